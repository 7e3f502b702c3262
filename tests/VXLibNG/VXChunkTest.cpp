/*
 * Builds chunk byte strings in memory, writes them to a temporary file and reads that file back
 * through the chunk functions. Well-formed chunks are opened, consumed, skipped and closed in
 * nesting order, with the file position and the shared ChunkStack checked on the way. A mismatch
 * ends the process, so those reads sit in disabled ChunkChild tests, which MismatchesAreFatal runs
 * one at a time in child processes, checking the exit code and the message.
 */
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string U32(u32 v)
{
    // The low byte goes first: 14 becomes 0E 00 00 00. The cast keeps just the low eight bits of
    // each shift.
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

// A stored chunk: the id's characters in reading order, size (version plus payload), version.
std::string Chunk(const char* id, u32 version, const std::string& payload)
{
    // The size leaves out the id and the size field itself: a 10-byte payload gives size 14 and 22
    // stored bytes.
    return std::string(id, 4) + U32(static_cast<u32>(payload.size()) + 4) + U32(version) + payload;
}

// Takes the size as given, where Chunk derives it, so a test can claim more bytes than the file
// holds.
std::string Header(const char* id, u32 size, u32 version)
{
    return std::string(id, 4) + U32(size) + U32(version);
}

struct ChunkFile
{
    // Declared before the file, so the file is destroyed first, while its directory object still
    // exists.
    TempDir dir;
    VXFile file;

    explicit ChunkFile(const std::string& bytes)
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(file.Open(dir.Write("level.tfm", bytes), VXFILE_READ), VXFILE_OK);
    }
    void Consume(u32 count)
    {
        std::string buffer(count, '\0');
        EXPECT_EQ(file.Serialize(buffer.data(), count), VXFILE_OK);
    }
};

constexpr u32 GULP = MakeChunkId("GULP");
constexpr u32 TEXT = MakeChunkId("TEXT");

// Each child reads a broken file through the chunk functions and must die with the message.
struct FatalCase
{
    const char* child;
    const char* message;
};

} // namespace

TEST(Chunk, IdsPutTheFirstCharacterInTheTopByte)
{
    EXPECT_EQ(GULP, 0x47554C50u);
}

TEST(Chunk, NestedChunksOpenAndCloseWhenFullyRead)
{
    std::string inner = Chunk("TEXT", 2, "0123456789");
    ChunkFile f(Chunk("GULP", 7, inner + Chunk("SKIP", 1, "abc")) + Chunk("TAIL", 0, ""));

    EXPECT_EQ(PeekChunkId(f.file), GULP);
    EXPECT_TRUE(IsNextChunk(f.file, GULP, 7));
    EXPECT_FALSE(IsNextChunk(f.file, GULP, 6));
    EXPECT_FALSE(IsNextChunk(f.file, TEXT, 7));
    EXPECT_EQ(f.file.Tell(), 0u);

    OpenChunk(f.file, GULP, 7);
    EXPECT_EQ(ChunkStack::Depth(), 1u);
    EXPECT_EQ(ChunkStack::Entries().back().start, 12u);
    // Children count with their headers: 4 for the version, 12 + 10 for TEXT and 12 + 3 for SKIP
    // make 41.
    EXPECT_EQ(ChunkStack::Entries().back().size, 4u + 22 + 15);

    OpenChunk(f.file, TEXT, 2);
    EXPECT_EQ(ChunkStack::Entries().back().size, 14u);
    f.Consume(10);
    CloseChunk(f.file);

    u32 before = f.file.Tell();
    EXPECT_EQ(PeekChunkId(f.file), MakeChunkId("SKIP"));
    EXPECT_EQ(f.file.Tell(), before);
    EXPECT_EQ(SkipChunk(f.file), VXFILE_OK);
    EXPECT_EQ(f.file.Tell(), before + 15);
    CloseChunk(f.file);
    EXPECT_EQ(ChunkStack::Depth(), 0u);

    // With an empty payload the version alone makes up the size of 4, so the chunk closes without
    // a Consume.
    OpenChunk(f.file, MakeChunkId("TAIL"), 0);
    CloseChunk(f.file);
    EXPECT_EQ(f.file.Tell(), f.file.GetSize());
}

TEST(Chunk, SkipPassesIdSizeAndTheSizedBytes)
{
    ChunkFile f(Chunk("TEXT", 1, "0123456789") + "rest");
    EXPECT_EQ(SkipChunk(f.file), VXFILE_OK);
    EXPECT_EQ(f.file.Tell(), 22u);
    EXPECT_EQ(ChunkStack::Depth(), 0u);
}

TEST(Chunk, LookingAheadAtTheEndOfTheFileKeepsThePosition)
{
    ChunkFile f(Chunk("TEXT", 1, "") + "ab");
    // Leaves two bytes, too few for an id, so the peek yields 0.
    f.Consume(12);
    EXPECT_EQ(PeekChunkId(f.file), 0u);
    EXPECT_EQ(f.file.Tell(), 12u);
    EXPECT_FALSE(IsNextChunk(f.file, TEXT, 1));
    EXPECT_EQ(f.file.Tell(), 12u);
}

TEST(ChunkChild, DISABLED_WrongId)
{
    ChunkFile f(Chunk("TEXT", 1, ""));
    OpenChunk(f.file, GULP, 1);
}

TEST(ChunkChild, DISABLED_WrongVersion)
{
    ChunkFile f(Chunk("TEXT", 3, ""));
    OpenChunk(f.file, TEXT, 2);
}

TEST(ChunkChild, DISABLED_PayloadNotFullyRead)
{
    ChunkFile f(Chunk("TEXT", 1, "0123456789"));
    OpenChunk(f.file, TEXT, 1);
    // Nine bytes plus the version make 13, against the stored 14.
    f.Consume(9);
    CloseChunk(f.file);
}

TEST(ChunkChild, DISABLED_ReadPastTheChunk)
{
    // The trailing bytes let the 6-byte read succeed, so the mismatch shows at the close: 6 + 4 =
    // 10 against 8.
    ChunkFile f(Chunk("TEXT", 1, "0123") + "more");
    OpenChunk(f.file, TEXT, 1);
    f.Consume(6);
    CloseChunk(f.file);
}

TEST(ChunkChild, DISABLED_OpenWithAHugeSize)
{
    ChunkFile f(Header("TEXT", 0x80000000u, 1) + "0123");
    OpenChunk(f.file, TEXT, 1);
}

TEST(ChunkChild, DISABLED_OpenWithASizePastTheEnd)
{
    // Past the id and size, 8 bytes are left (version and 0123), so 9 is the smallest size that is
    // too large.
    ChunkFile f(Header("TEXT", 9, 1) + "0123");
    OpenChunk(f.file, TEXT, 1);
}

TEST(ChunkChild, DISABLED_SkipWithAHugeSize)
{
    // Read as a signed 32-bit number this is -12, so a signed comparison would let it pass.
    ChunkFile f(Header("TEXT", 0xFFFFFFF4u, 1) + "0123");
    SkipChunk(f.file);
}

TEST(ChunkChild, DISABLED_SkipWithASizePastTheEnd)
{
    ChunkFile f(Header("TEXT", 9, 1) + "0123");
    SkipChunk(f.file);
}

TEST(ChunkChild, DISABLED_TruncatedHeader)
{
    ChunkFile f(std::string("TEX"));
    OpenChunk(f.file, TEXT, 0);
}

TEST(Chunk, MismatchesAreFatal)
{
    // The messages spell ids backwards: GULP appears as PLUG and TEXT as TXET.
    const FatalCase cases[] = {
        {"WrongId", "Expected chunk PLUG, found TXET"},
        {"WrongVersion", "Chunk version 3 does not match 2 in chunk TXET"},
        {"PayloadNotFullyRead", "Read size 13 does not match expected size 14"},
        {"ReadPastTheChunk", "Read size 10 does not match expected size 8"},
        {"OpenWithAHugeSize", "Chunk size 2147483648 of chunk TXET exceeds the 8 bytes left in the file"},
        {"OpenWithASizePastTheEnd", "Chunk size 9 of chunk TXET exceeds the 8 bytes left in the file"},
        {"SkipWithAHugeSize", "Chunk size 4294967284 of chunk TXET exceeds the 8 bytes left in the file"},
        {"SkipWithASizePastTheEnd", "Chunk size 9 of chunk TXET exceeds the 8 bytes left in the file"},
        {"TruncatedHeader", "Expected chunk TXET, found "},
    };
    for (const FatalCase& c : cases)
    {
        TempDir folder;
        std::string errors;
        EXPECT_EQ(RunTestInFolder(folder.Path(), std::string("ChunkChild.DISABLED_") + c.child, &errors), 255)
            << c.child;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.child << ": " << errors;
    }
}
