/*
 * Checks the stored form of class signatures and of counted strings, narrow and wide, by comparing
 * exact bytes. Stored runs a write on a real file and returns its contents, while OpenBytes puts
 * chosen bytes on disk and opens them for reading, so the two directions are tested apart. A
 * signature that does not match ends the process, so those reads sit in disabled tests that a
 * parent test starts in a child process by name.
 */
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXFile.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Takes ints so that values such as 0xd0 need no cast at the call. The result keeps zero bytes,
// which a string built from a plain literal would stop at.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Runs a write routine into a fresh file and gives back what it stored.
template <typename Write> std::string Stored(const TempDir& dir, Write write)
{
    std::string path = dir / "out.bin";
    VXFile file;
    EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
    write(file);
    // Close comes before reading back, so that data still held by the file object reaches the
    // disk.
    EXPECT_EQ(file.Close(), VXFILE_OK);
    return TempDir::Read(path);
}

// Opens stored bytes for reading.
void OpenBytes(const TempDir& dir, VXFile& file, const std::string& bytes)
{
    // ASSERT_EQ leaves a function with a plain return, so this helper has to be void.
    ASSERT_EQ(file.Open(dir.Write("in.bin", bytes), VXFILE_READ), VXFILE_OK);
}

} // namespace

TEST(ClassSignature, IsTheDigestOfTheClassName)
{
    TempDir dir;
    std::string stored =
        Stored(dir, [](VXFile& f) { EXPECT_TRUE(SerializeClassSignature(f, "TFCampaign")); });
    EXPECT_EQ(stored, Bytes({0xd0, 0x6e, 0x02, 0xfb, 0x66, 0x44, 0x00, 0xa6, 0xdd, 0xe4, 0x69, 0x55, 0x32,
                             0xf6, 0xff, 0x96}));

    VXFile file;
    // The extra byte proves that reading takes exactly the 16 signature bytes and leaves the 17th
    // for the next field.
    OpenBytes(dir, file, stored + "x");
    EXPECT_TRUE(SerializeClassSignature(file, "TFCampaign"));
    EXPECT_EQ(file.Tell(), 16u);
}

// Disabled because the read is expected to end the process. The parent test below names it as a
// string, so a rename must be made in both places.
TEST(ClassSignatureChild, DISABLED_ReadsAnotherClass)
{
    TempDir dir;
    std::string stored = Stored(dir, [](VXFile& f) { SerializeClassSignature(f, "TFCampaign"); });
    VXFile file;
    OpenBytes(dir, file, stored);
    SerializeClassSignature(file, "TFCampaignX");
}

TEST(ClassSignatureChild, DISABLED_ReadsAShortSignature)
{
    TempDir dir;
    std::string stored = Stored(dir, [](VXFile& f) { SerializeClassSignature(f, "TFCampaign"); });
    VXFile file;
    // One byte less than the 16 a signature needs.
    OpenBytes(dir, file, stored.substr(0, 15));
    SerializeClassSignature(file, "TFCampaign");
}

TEST(ClassSignature, AForeignOrShortSignatureIsFatal)
{
    for (const char* child : {"ClassSignatureChild.DISABLED_ReadsAnotherClass",
                              "ClassSignatureChild.DISABLED_ReadsAShortSignature"})
    {
        TempDir folder;
        std::string errors;
        // 255 tells the fatal exit apart from a child whose test passed (0) or merely failed an
        // expectation (1).
        EXPECT_EQ(RunTestInFolder(folder.Path(), child, &errors), 255) << child;
        EXPECT_NE(errors.find("Digital signature of readed stream is not valid"), std::string::npos) << child;
    }
}

TEST(StringField, StoresACountAndTheCharacters)
{
    struct Case
    {
        std::string text;
        std::string stored;
    };
    // The count is 16 bits, low byte first: 300 is 0x012c and is stored as 2c 01. 65535 is the
    // largest length it can hold.
    const Case cases[] = {
        {"", Bytes({0, 0})},
        {"abc", Bytes({3, 0, 'a', 'b', 'c'})},
        {std::string(300, 'z'), Bytes({0x2c, 0x01}) + std::string(300, 'z')},
        {std::string(65535, 'q'), Bytes({0xff, 0xff}) + std::string(65535, 'q')},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        // The same call serves reading and writing and takes a string it may change, so the const
        // case is copied first.
        std::string text = c.text;
        EXPECT_EQ(Stored(dir, [&](VXFile& f) { EXPECT_TRUE(SerializeString(f, text)); }), c.stored);

        VXFile file;
        OpenBytes(dir, file, c.stored);
        std::string read = "old";
        EXPECT_TRUE(SerializeString(file, read));
        EXPECT_EQ(read, c.text);
    }
}

TEST(StringField, ReadingStopsAtAStoredNulAndFailsOnAShortField)
{
    struct Case
    {
        std::string stored;
        bool ok;
        std::string text;
    };
    // A stored NUL ends the text but the read succeeds. A missing character or half a count fails,
    // and the caller's string keeps its old value.
    const Case cases[] = {
        {Bytes({3, 0, 'a', 0, 'b'}), true, "a"},
        {Bytes({3, 0, 'a', 'b'}), false, "old"},
        {Bytes({3}), false, "old"},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        VXFile file;
        OpenBytes(dir, file, c.stored);
        std::string read = "old";
        EXPECT_EQ(SerializeString(file, read), c.ok);
        EXPECT_EQ(read, c.text);
    }
}

TEST(StringField, ATextTooLongForItsCountIsRefusedNotCut)
{
    TempDir dir;
    // One more than the count can hold; cut to 16 bits, 65536 would be stored as 0 and 70000 as
    // 4464.
    std::string text(65536, 'x');
    std::u16string wide(70000, u'x');
    EXPECT_EQ(Stored(dir, [&](VXFile& f) { EXPECT_FALSE(SerializeString(f, text)); }), "");
    EXPECT_EQ(Stored(dir, [&](VXFile& f) { EXPECT_FALSE(SerializeWideString(f, wide)); }), "");
    EXPECT_EQ(text.size(), 65536u);
}

TEST(StringField, WriteToAClosedFileFails)
{
    VXFile file;
    std::string text = "abc";
    EXPECT_FALSE(SerializeString(file, text));
}

TEST(WideStringField, StoresCodeUnitsLittleEndian)
{
    TempDir dir;
    std::u16string text = u"A\u00e9\u20ac";
    std::string stored = Stored(dir, [&](VXFile& f) { EXPECT_TRUE(SerializeWideString(f, text)); });
    // The count is in code units, not bytes: 3 units take 6 bytes, and 0x20ac is stored as ac 20.
    EXPECT_EQ(stored, Bytes({3, 0, 0x41, 0, 0xe9, 0, 0xac, 0x20}));

    VXFile file;
    OpenBytes(dir, file, stored);
    std::u16string read;
    EXPECT_TRUE(SerializeWideString(file, read));
    EXPECT_EQ(read, text);

    // wchar_t is 32 bits wide on some platforms, yet the stored bytes must be the same.
    std::wstring wide = L"A\u00e9\u20ac";
    EXPECT_EQ(Stored(dir, [&](VXFile& f) { EXPECT_TRUE(SerializeWideString(f, wide)); }), stored);
}

TEST(WideStringField, ReadingStopsAtAZeroUnitAndFailsOnAShortField)
{
    TempDir dir;
    {
        VXFile file;
        OpenBytes(dir, file, Bytes({3, 0, 'a', 0, 0, 0, 'b', 0}));
        std::wstring read = L"old";
        EXPECT_TRUE(SerializeWideString(file, read));
        EXPECT_EQ(read, L"a");
        // 2 count bytes plus 3 units of 2 bytes: the whole field is consumed although the text
        // ends early, so the next field starts in the right place.
        EXPECT_EQ(file.Tell(), 8u);
    }
    {
        VXFile file;
        OpenBytes(dir, file, Bytes({2, 0, 'a', 0, 'b'}));
        std::u16string read = u"old";
        EXPECT_FALSE(SerializeWideString(file, read));
        EXPECT_EQ(read, u"old");
    }
}
