/*
 * Checks VXMD5 against known digests, then checks that piecewise feeding and storage in a file
 * leave the digest unchanged. A digest is built by calls to Update and fixed by Final; before that
 * the hex text is empty. ComputeStringDigest does all of it for one string, and Init starts over.
 */
#include "VXLibNG/VXMD5.h"
#include "VXLibNG/VXFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct DigestCase
{
    const char* text;
    const char* hex;
};

// The test suite of RFC 1321.
const DigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(VXMD5, MatchesTheRfcSuite)
{
    for (const DigestCase& c : kRfcSuite)
        EXPECT_EQ(ComputeStringDigest(c.text).GetHexDigest(), c.hex) << '"' << c.text << '"';
}

TEST(VXMD5, PiecesAcrossBlockBordersGiveTheSameDigest)
{
    std::string message;
    // 300 bytes make four full blocks of 64 and a rest of 44. The values run from 'A' to 'u', so
    // no zero byte ends the C string early.
    for (int i = 0; i < 300; ++i)
        message.push_back(static_cast<char>('A' + i % 53));
    std::string whole = ComputeStringDigest(message.c_str()).GetHexDigest();

    // The sizes lie around 64, the block size, and 56, where MD5 padding leaves room for the
    // 8-byte message length.
    for (u32 piece : {1u, 55u, 56u, 63u, 64u, 65u, 128u})
    {
        VXMD5 md5;
        for (size_t at = 0; at < message.size(); at += piece)
            md5.Update(message.data() + at, static_cast<u32>(std::min<size_t>(piece, message.size() - at)));
        md5.Final();
        EXPECT_EQ(md5.GetHexDigest(), whole) << "pieces of " << piece;
    }
}

TEST(VXMD5, DigestIsFixedOnlyByFinal)
{
    VXMD5 md5;
    md5.Update("abc", 3);
    EXPECT_EQ(md5.GetHexDigest(), "");
    md5.Final();
    // Once fixed, the digest ignores further Update and Final calls: it stays that of "abc".
    md5.Update("more", 4);
    md5.Final();
    EXPECT_EQ(md5.GetHexDigest(), "900150983cd24fb0d6963f7d28e17f72");

    VXMD5 same = ComputeStringDigest("abc");
    EXPECT_TRUE(md5.Equals(same.GetDigest()));
    EXPECT_FALSE(md5.Equals(ComputeStringDigest("abd").GetDigest()));
    EXPECT_TRUE(md5.NotEquals(ComputeStringDigest("abd").GetDigest()));

    md5.Init();
    EXPECT_EQ(md5.GetHexDigest(), "");
}

TEST(VXMD5, DigestGoesThroughAFileBothWays)
{
    TempDir dir;
    std::string path = dir / "digest.bin";
    VXMD5 written = ComputeStringDigest("message digest");
    {
        // The inner scope closes the file, so its bytes are on disk before they are read below.
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        EXPECT_EQ(written.SerializeDigest(file), VXFILE_OK);
    }
    EXPECT_EQ(TempDir::Read(path), std::string(reinterpret_cast<const char*>(written.GetDigest()), 16));

    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    VXMD5 read;
    // The same method reads or writes, depending on how the file was opened.
    EXPECT_EQ(read.SerializeDigest(file), VXFILE_OK);
    EXPECT_TRUE(read.Equals(written.GetDigest()));
    // The file holds 16 bytes, so a second read finds nothing left.
    EXPECT_EQ(read.SerializeDigest(file), VXFILE_READ_ERROR);
}
