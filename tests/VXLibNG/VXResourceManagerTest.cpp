/*
 * Writes small resource files into a temporary directory, loads them through VXResourceManager and
 * compares what comes back with the source data. Pictures make a full round trip: MakePicture
 * builds known pixels, ResourceFileWriter stores them, the manager turns them into surfaces of the
 * draw manager, and SurfaceWords reads those back as 16-bit words. The comparison works word for
 * word because the fixture selects the 5-6-5 format before the draw manager is initialized.
 * Several tests also rely on surface ids rising, to tell when a surface was made. The remaining
 * tests cover damaged files, release and reload, a second reading thread and the report of
 * unanswered requests.
 */
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXDrawManager.h"

#include "tools/ResourceFileWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <tuple>

namespace
{

using platform::DisplayDevice;
using platform::PixelFormat;

// A 5-6-5 picture whose pixels tell its seed and position apart.
std::unique_ptr<VXPicture16> MakePicture(u16 width, u16 height, u16 seed, u32 compression = 0)
{
    // Two bytes per pixel; ownership of the buffer passes to the picture in SetPixels below.
    std::unique_ptr<u8[]> pixels(new u8[width * height * 2]);
    for (u32 i = 0; i < static_cast<u32>(width) * height; ++i)
    {
        // Three neighbouring pixels share a value, so the data holds short runs as well as
        // changes. Each seed step adds 0x0841, which is one step of red, two of green and one of
        // blue: seed 2 starts at 0x1082, and pixel 3 is 0x1083.
        const u16 c = static_cast<u16>(seed * 0x0841 + i / 3);
        // Low byte first, the order in which PictureWords puts the words together again.
        pixels[i * 2] = static_cast<u8>(c);
        pixels[i * 2 + 1] = static_cast<u8>(c >> 8);
    }
    auto picture = std::make_unique<VXPicture16>();
    // Format 3 is the one a picture read back from a 5-6-5 surface reports; the 15-bit test below
    // shows format 2 for 5-5-5.
    picture->SetPixels(3, width, height, std::move(pixels));
    picture->SetCompression(compression);
    return picture;
}

// Joins byte pairs, low byte first, so pictures compare as pixel values whatever compression they
// were given. The bound i + 1 < size keeps the second read inside the data: an odd last byte is
// dropped, and an empty picture gives an empty list.
std::vector<u16> PictureWords(const VXPicture& picture)
{
    std::vector<u16> words;
    for (u32 i = 0; i + 1 < picture.GetDataSize(); i += 2)
        words.push_back(static_cast<u16>(picture.GetPixels()[i] | (picture.GetPixels()[i + 1] << 8)));
    return words;
}

class ResourceManagerTest : public ::testing::Test
{
protected:
    // The default format has to be set before Initialize, since the expected words are 5-6-5. If
    // an assertion fails here, gtest skips the test body but still runs TearDown, where resetting
    // an empty pointer does nothing.
    void SetUp() override
    {
        DisplayDevice::SetDefaultFormat(PixelFormat::Rgb565);
        drawManager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(drawManager->Initialize(64, 48, 0));
        resources = std::make_unique<VXResourceManager>();
    }
    void TearDown() override
    {
        // The resource manager goes first, so the draw manager that holds its surfaces still
        // exists while it is destroyed.
        resources.reset();
        drawManager.reset();
    }

    // Returns the path even when saving failed; the failure is recorded and the AddFile that
    // follows then works on whatever is there. Tests that use two files at once pass separate
    // names.
    std::string Save(const ResourceFileWriter& writer, const std::string& name = "test.res")
    {
        const std::string path = dir / name;
        EXPECT_TRUE(writer.Save(path));
        return path;
    }

    // Reads a surface back through a picture. EXPECT is used because gtest's ASSERT macros return
    // without a value and so cannot stand in a function that returns one.
    std::vector<u16> SurfaceWords(VXSurfaceId surface)
    {
        VXPicture copy;
        EXPECT_TRUE(copy.CopyFromSurface(drawManager.get(), surface));
        return PictureWords(copy);
    }

    // The id the draw manager hands out next, found without keeping a surface.
    VXSurfaceId NextSurfaceId()
    {
        // Relies on ids being handed out one after another and not reused after a delete. The
        // probe itself uses up an id, so each call moves the counter on by one.
        const VXSurfaceId probe = drawManager->CreateSurface(1, 1);
        drawManager->DeleteSurface(probe);
        return probe + 1;
    }

    // Declared first and therefore destroyed last: the directory object outlives the resource
    // manager, which may go back to a saved file for on-demand pictures.
    TempDir dir;
    std::unique_ptr<VXDrawManager> drawManager;
    std::unique_ptr<VXResourceManager> resources;
};

} // namespace

TEST_F(ResourceManagerTest, FileHeadersAreChecked)
{
    ResourceFileWriter empty;
    // A file without any resource is valid; looking up an id in it gives a count of 0 and no
    // error.
    EXPECT_TRUE(resources->AddFile(Save(empty, "empty.res")));
    EXPECT_EQ(resources->GetPictureCount(1), 0u);
    EXPECT_FALSE(resources->HasPicture(1));

    ResourceFileWriter newer;
    newer.AddTexts(5, {u"hello"});
    // Saved with 0x101 in place of the default that Save uses elsewhere. AddFile refuses the file
    // before taking anything from it, so text 5 stays unknown too.
    ASSERT_TRUE(newer.Save(dir / "newer.res", 0x101));
    EXPECT_FALSE(resources->AddFile(dir / "newer.res"));
    EXPECT_FALSE(resources->HasText(5));

    EXPECT_FALSE(resources->AddFile(dir.Write("other.res", "SRIS\0\1\0\0\0\0\0\0")));
    EXPECT_FALSE(resources->AddFile(dir.Write("short.res", "SR")));
    EXPECT_FALSE(resources->AddFile(dir / "missing.res"));
}

// The mask says which slots have a picture, and the pictures are stored without gaps in bit order.
// Mask 5 is binary 101, so the two pictures of id 10 go to slots 0 and 2 and slot 1 stays empty.
// The slot count comes from the kind and not from the mask: 6, 4, 7, 5 and 6 for the five kinds
// here.
TEST_F(ResourceManagerTest, MaskedKindsFillTheirSlots)
{
    auto a = MakePicture(8, 4, 1, 0), b = MakePicture(5, 9, 2, 1), c = MakePicture(3, 3, 3, 2);
    auto d = MakePicture(2, 2, 4), e = MakePicture(2, 2, 5);
    const std::vector<u16> aWords = PictureWords(*a), bWords = PictureWords(*b), cWords = PictureWords(*c);
    ResourceFileWriter writer;
    writer.AddMasked(VXRESOURCE_NPTF, 10, 0, 5, {a.get(), b.get()});
    // 0x28 sets bits 3 and 5. Bit 3 takes the only picture; bit 5 must not make the reader look
    // for a second one, or it would lose its place before the next resource.
    writer.AddMasked(VXRESOURCE_BTTN, 11, 2, 0x28, {c.get()}); // bit 5 lies past the 4 slots
    writer.AddMasked(VXRESOURCE_RDO, 12, 0, 0x40, {d.get()});
    writer.AddMasked(VXRESOURCE_TOGL, 13, 0, 0x11, {e.get(), d.get()});
    writer.AddMasked(VXRESOURCE_SLID, 14, 2, 1, {e.get()});
    ASSERT_TRUE(resources->AddFile(Save(writer)));

    EXPECT_EQ(resources->GetPictureCount(10), 6u);
    // A value no call should leave behind, so that a surface of 0 further down is known to have
    // been written by the call.
    VXSurfaceId surface = 99;
    ASSERT_TRUE(resources->GetPictureSurface(10, 0, surface));
    EXPECT_EQ(SurfaceWords(surface), aWords);
    // An empty slot inside the range is a success with surface 0, so callers have to check the
    // surface as well as the result. An index past the last slot, such as 6 below, returns false
    // and also sets the surface to 0.
    EXPECT_TRUE(resources->GetPictureSurface(10, 1, surface));
    EXPECT_EQ(surface, 0u);
    ASSERT_TRUE(resources->GetPictureSurface(10, 2, surface));
    EXPECT_EQ(SurfaceWords(surface), bWords);
    EXPECT_EQ(drawManager->GetSurfaceWidth(surface), 5);
    surface = 99;
    EXPECT_FALSE(resources->GetPictureSurface(10, 6, surface));
    EXPECT_EQ(surface, 0u);
    VXGeoPoint2D size;
    // Width and height are the largest of each, taken separately: pictures of 8x4 and 5x9 give
    // 8x9, a size neither of them has.
    ASSERT_TRUE(resources->GetPictureSize(10, size));
    EXPECT_EQ(size.x, 8.0f);
    EXPECT_EQ(size.y, 9.0f);

    EXPECT_EQ(resources->GetPictureCount(11), 4u);
    ASSERT_TRUE(resources->GetPictureSurface(11, 3, surface));
    EXPECT_EQ(SurfaceWords(surface), cWords);
    EXPECT_EQ(resources->GetPictureCount(12), 7u);
    EXPECT_TRUE(resources->GetPictureSurface(12, 6, surface));
    EXPECT_NE(surface, 0u);
    EXPECT_EQ(resources->GetPictureCount(13), 5u);
    EXPECT_EQ(resources->GetPictureCount(14), 6u);

    // Slide pictures are not released on request; buttons are, and come back on the next one.
    VXSurfaceId slide = 0, button = 0;
    ASSERT_TRUE(resources->GetPictureSurface(14, 0, slide));
    resources->ReleaseResource(14);
    EXPECT_TRUE(drawManager->HasSurface(slide));
    ASSERT_TRUE(resources->GetPictureSurface(11, 3, button));
    resources->ReleaseResource(11);
    EXPECT_FALSE(drawManager->HasSurface(button));
    ASSERT_TRUE(resources->GetPictureSurface(11, 3, surface));
    // A new id shows that the picture was loaded again and not merely left in place.
    EXPECT_NE(surface, button);
    EXPECT_EQ(SurfaceWords(surface), cWords);
}

TEST_F(ResourceManagerTest, OnDemandPicturesLoadAtTheirFirstRequest)
{
    auto single = MakePicture(6, 4, 7, 2);
    auto first = MakePicture(4, 4, 8, 1), second = MakePicture(3, 2, 9, 0);
    const std::vector<u16> singleWords = PictureWords(*single), secondWords = PictureWords(*second);
    ResourceFileWriter writer;
    writer.AddPicture(20, VXRESOURCE_ON_DEMAND, single.get());
    writer.AddPictureList(21, VXRESOURCE_ON_DEMAND, {first.get(), second.get()});
    // Stands behind two resources whose pictures are deferred, so reading it shows that AddFile
    // steps over their data by the right length.
    writer.AddTexts(22, {u"after"});
    ASSERT_TRUE(resources->AddFile(Save(writer)));

    // Taken after AddFile: any surface made while the file was read has a smaller id than this
    // one.
    const VXSurfaceId before = NextSurfaceId();
    EXPECT_TRUE(resources->HasPicture(20));
    VXSurfaceId surface = 0;
    ASSERT_TRUE(resources->GetPictureSurface(20, 0, surface));
    EXPECT_GE(surface, before); // made now, not when the file was added
    EXPECT_EQ(SurfaceWords(surface), singleWords);

    resources->ReleaseResource(20);
    EXPECT_FALSE(drawManager->HasSurface(surface));
    VXSurfaceId again = 0;
    ASSERT_TRUE(resources->GetPictureSurface(20, 0, again));
    // The second load makes a new surface, so an id kept from before ReleaseResource is no longer
    // valid.
    EXPECT_NE(again, surface);
    EXPECT_EQ(SurfaceWords(again), singleWords);

    // The count is known before any picture of the list has been requested, and the second picture
    // can be fetched without the first.
    EXPECT_EQ(resources->GetPictureCount(21), 2u);
    ASSERT_TRUE(resources->GetPictureSurface(21, 1, surface));
    EXPECT_EQ(SurfaceWords(surface), secondWords);
    std::u16string text;
    EXPECT_TRUE(resources->GetText(22, 0, text));
    EXPECT_EQ(text, u"after");

    // Releasing an id that is not loaded does nothing harmful, while loading one that no file
    // holds reports false.
    resources->ReleaseResource(0xFFFFFFFF);
    resources->ReleaseResource(999);
    EXPECT_FALSE(resources->LoadById(999));
}

TEST_F(ResourceManagerTest, TextsAndSoundNamesAreCutAtTheirLimits)
{
    std::u16string longText(5000, u'x');
    // Index 4095 is the last character that survives the limit of 4096, so finding it at the end
    // shows the cut is exact and not one short.
    longText[4095] = u'y';
    std::u16string withZero = u"ab";
    // Appended piece by piece because a literal with a zero inside would end there when turned
    // into a string. All five characters are handed to the writer, yet reading gives only the two
    // before the zero.
    withZero += u'\0';
    withZero += u"cd";
    ResourceFileWriter writer;
    writer.AddTexts(30, {u"Erste", longText, u"next", withZero});
    writer.AddWaves(31, {"sound\\a.wav", std::string(5000, 'w'), "b.wav"});
    ASSERT_TRUE(resources->AddFile(Save(writer)));

    std::u16string text = u"unchanged";
    // Four texts have indexes 0 to 3. A failed GetText leaves the caller's string as it was,
    // unlike GetPictureSurface, which sets its result to 0.
    EXPECT_FALSE(resources->GetText(30, 4, text));
    EXPECT_EQ(text, u"unchanged");
    ASSERT_TRUE(resources->GetText(30, 0, text));
    EXPECT_EQ(text, u"Erste");
    ASSERT_TRUE(resources->GetText(30, 1, text));
    EXPECT_EQ(text.size(), 4096u);
    EXPECT_EQ(text.back(), u'y');
    // The 904 characters beyond the limit must still be skipped in the file; otherwise this text
    // would start in the middle of the long one.
    ASSERT_TRUE(resources->GetText(30, 2, text));
    EXPECT_EQ(text, u"next");
    ASSERT_TRUE(resources->GetText(30, 3, text));
    EXPECT_EQ(text, u"ab");
    EXPECT_TRUE(resources->HasText(30));
    EXPECT_TRUE(resources->HasPicture(30)); // any known id answers
    EXPECT_EQ(resources->GetPictureCount(30), 0u);

    EXPECT_EQ(resources->GetWaveCount(31), 3u);
    std::string name;
    ASSERT_TRUE(resources->GetWaveName(31, 1, name));
    // Sound names have the same limit of 4096, here counted in bytes, and the name after the long
    // one must again be found intact.
    EXPECT_EQ(name.size(), 4096u);
    ASSERT_TRUE(resources->GetWaveName(31, 2, name));
    EXPECT_EQ(name, "b.wav");
    EXPECT_FALSE(resources->GetWaveName(31, 3, name));
    // Ids are shared by all kinds, so asking for the wrong kind has to give 0 or false and not
    // misread the other kind's data.
    EXPECT_EQ(resources->GetWaveCount(30), 0u);
    EXPECT_FALSE(resources->GetText(31, 0, text));
}

TEST_F(ResourceManagerTest, CursorsKeepTheirRecordAndFrames)
{
    auto f0 = MakePicture(4, 4, 1), f1 = MakePicture(4, 4, 2, 1);
    const std::vector<u16> f1Words = PictureWords(*f1);
    ResourceFileWriter writer;
    // After the id come the draw mode 0x13, the hot spot 3,5 and the frame delay 4, each different
    // so that swapped fields would show. The second frame is compressed differently from the
    // first.
    writer.AddCursor(40, 0x13, 3, 5, 4, {f0.get(), f1.get()});
    ASSERT_TRUE(resources->AddFile(Save(writer)));

    EXPECT_EQ(resources->GetCursorDrawMode(40), 0x13);
    EXPECT_EQ(resources->GetCursorFrameDelay(40), 4);
    const VXGeoPoint2D hotSpot = resources->GetCursorHotSpot(40);
    EXPECT_EQ(hotSpot.x, 3.0f);
    EXPECT_EQ(hotSpot.y, 5.0f);
    EXPECT_EQ(resources->GetPictureCount(40), 2u);
    VXSurfaceId frame = 0;
    ASSERT_TRUE(resources->GetPictureSurfaceUnchecked(40, 1, frame));
    EXPECT_EQ(SurfaceWords(frame), f1Words);
    resources->ReleaseResource(40); // cursors are never released
    EXPECT_TRUE(drawManager->HasSurface(frame));

    // The cursor getters have no way to report failure; an unknown id gives zeros, which a caller
    // cannot tell from a cursor that really holds zeros.
    EXPECT_EQ(resources->GetCursorDrawMode(41), 0);
    EXPECT_EQ(resources->GetCursorHotSpot(41).x, 0.0f);
}

// An id no file holds is looked up once; a file added later that holds it is still read.
TEST_F(ResourceManagerTest, AnIdNoFileHoldsIsFoundOnceAFileBringsIt)
{
    EXPECT_EQ(resources->GetPictureCount(35), 0u);
    // Asked again on purpose: the second request meets an id already found missing and has to give
    // the same answer.
    EXPECT_EQ(resources->GetPictureCount(35), 0u);
    EXPECT_EQ(resources->GetCursorFrameDelay(35), 0);
    auto frame = MakePicture(4, 4, 1);
    ResourceFileWriter writer;
    writer.AddCursor(35, 2, 8, 8, 4, {frame.get()});
    ASSERT_TRUE(resources->AddFile(Save(writer)));
    EXPECT_EQ(resources->GetPictureCount(35), 1u);
    EXPECT_EQ(resources->GetCursorFrameDelay(35), 4);
}

// Within one file the first resource with an id wins. The later one is read past and dropped, and
// AddFile still returns true.
TEST_F(ResourceManagerTest, LaterResourceWithAKnownIdIsNotKept)
{
    auto first = MakePicture(2, 2, 1), second = MakePicture(3, 3, 2);
    const std::vector<u16> firstWords = PictureWords(*first);
    ResourceFileWriter writer;
    writer.AddPicture(50, 0, first.get());
    writer.AddPicture(50, 0, second.get());
    writer.AddTexts(51, {u"one"});
    writer.AddTexts(51, {u"two"});
    const VXSurfaceId before = NextSurfaceId();
    ASSERT_TRUE(resources->AddFile(Save(writer)));
    // If the first probe got id 7, before is 8. The kept picture takes 8, the second probe takes 9
    // and the call returns 10, which is before + 2. A surface for the dropped picture would make
    // it 11.
    EXPECT_EQ(NextSurfaceId(), before + 2); // one surface made, plus the first probe
    VXSurfaceId surface = 0;
    ASSERT_TRUE(resources->GetPictureSurface(50, 0, surface));
    EXPECT_EQ(SurfaceWords(surface), firstWords);
    std::u16string text;
    ASSERT_TRUE(resources->GetText(51, 0, text));
    EXPECT_EQ(text, u"one");
}

TEST_F(ResourceManagerTest, UnknownKindStopsReadingButKeepsWhatCameBefore)
{
    auto picture = MakePicture(4, 2, 3, 1);
    const std::vector<u16> words = PictureWords(*picture);
    ResourceFileWriter writer;
    writer.AddPicture(60, VXRESOURCE_ON_DEMAND, picture.get());
    writer.AddRaw(VXResourceKind("XXXX"), 61, "junk");
    writer.AddTexts(62, {u"never read"});
    // False does not mean that nothing was added: resources ahead of the unknown kind remain
    // usable, and those behind it are not reached.
    EXPECT_FALSE(resources->AddFile(Save(writer)));

    // The file stays open for the on-demand picture read before the unknown kind.
    VXSurfaceId surface = 0;
    ASSERT_TRUE(resources->GetPictureSurface(60, 0, surface));
    EXPECT_EQ(SurfaceWords(surface), words);
    EXPECT_FALSE(resources->HasText(62));
    EXPECT_FALSE(resources->HasPicture(61));
}

TEST_F(ResourceManagerTest, CountsLargerThanTheFileAreRefused)
{
    ResourceFileWriter pictures;
    // The length is given because the bytes start with zeros, at which a plain literal would end.
    // The count is stored low byte first, so 00 00 00 10 means 268,435,456 pictures in a file of a
    // few bytes.
    pictures.AddRaw(VXRESOURCE_PICC, 70, std::string("\0\0\0\0\0\0\0\x10", 8)); // 0x10000000 pictures
    EXPECT_FALSE(resources->AddFile(Save(pictures, "picc.res")));
    EXPECT_FALSE(resources->HasPicture(70));

    ResourceFileWriter cursor;
    // The record ends in four 0xFF bytes, the largest 32-bit value. The cursor must not be half
    // registered, so its frame delay reads as 0 afterwards.
    cursor.AddRaw(VXRESOURCE_CUR, 71, std::string("\0\0\0\0\1\0\0\0\0\0\1\0\xff\xff\xff\xff", 16));
    EXPECT_FALSE(resources->AddFile(Save(cursor, "cur.res")));
    EXPECT_EQ(resources->GetCursorFrameDelay(71), 0);
}

// Cuts one file after every possible number of bytes. The wave resource is written last, so each
// cut leaves it incomplete: AddFile has to fail each time and the wave name can never be there.
TEST_F(ResourceManagerTest, TruncatedFilesFailWithoutHarm)
{
    auto a = MakePicture(6, 5, 1, 2), b = MakePicture(4, 4, 2, 0), c = MakePicture(3, 3, 3, 1);
    ResourceFileWriter writer;
    writer.AddTexts(80, {u"first", u"second"});
    writer.AddPicture(81, 0, a.get());
    writer.AddPicture(82, VXRESOURCE_ON_DEMAND, b.get());
    writer.AddCursor(83, 1, 0, 0, 2, {c.get()});
    writer.AddWaves(84, {"last.wav"});
    const std::string full = TempDir::Read(Save(writer));

    for (size_t length = 0; length < full.size(); ++length)
    {
        // The same file is overwritten in each round. The manager is local to the loop body, so
        // the previous one is gone before its file is replaced.
        const std::string path = dir.Write("cut.res", full.substr(0, length));
        VXResourceManager manager;
        EXPECT_FALSE(manager.AddFile(path)) << length;
        // Whatever was read before the cut answers; the rest is simply absent.
        VXSurfaceId surface = 0;
        // An on-demand picture is only loaded later, so its presence is a promise that the data is
        // all there. A cut inside its pixels must therefore leave the id unknown, not merely make
        // the later load fail.
        if (manager.HasPicture(82))
        {
            EXPECT_TRUE(manager.GetPictureSurface(82, 0, surface)) << length;
        }
        std::string name;
        EXPECT_FALSE(manager.GetWaveName(84, 0, name));
    }
    // The counterpart to the loop: the same bytes at full length load, so the failures above come
    // from the cuts alone.
    VXResourceManager whole;
    EXPECT_TRUE(whole.AddFile(dir.Write("whole.res", full)));
    EXPECT_EQ(whole.GetWaveCount(84), 1u);
}

// One thread keeps asking for a cursor frame while the main thread loads and releases other
// resources. The frame must keep its surface id throughout, even as entries for ids 91 and 92
// change around it.
TEST_F(ResourceManagerTest, InputThreadReadsCursorFramesWhileTheMainThreadLoads)
{
    auto frame = MakePicture(4, 4, 1), picture = MakePicture(8, 8, 2, 1);
    ResourceFileWriter writer;
    writer.AddCursor(90, 1, 0, 0, 1, {frame.get()});
    writer.AddPicture(91, VXRESOURCE_ON_DEMAND, picture.get());
    writer.AddPicture(92, VXRESOURCE_ON_DEMAND, picture.get());
    ASSERT_TRUE(resources->AddFile(Save(writer)));

    VXSurfaceId expected = 0;
    // Loaded before the thread starts, so the thread only ever asks for a frame that already
    // exists.
    ASSERT_TRUE(resources->GetPictureSurface(90, 0, expected));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread input(
        [&]
        {
            while (!stop)
            {
                VXSurfaceId surface = 0;
                // Failures are counted in an atomic and checked once after the join, so a broken
                // run gives one result and not a flood of messages.
                if (!resources->GetPictureSurfaceUnchecked(90, 0, surface) || surface != expected)
                    ++wrong;
            }
        });
    for (int i = 0; i < 300; ++i)
    {
        VXSurfaceId surface = 0;
        // i % 2 alternates between ids 91 and 92, giving 150 loads and releases of each. The
        // result is not checked, as only the cursor frame matters here.
        resources->GetPictureSurface(91 + i % 2, 0, surface);
        resources->ReleaseResource(91 + i % 2);
    }
    // The thread holds references to locals of this test, so it has to be stopped and joined
    // before they go out of scope.
    stop = true;
    input.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(ResourceManagerTest, PicturesCopyToAndFromSurfacesInTheScreenFormat)
{
    auto picture = MakePicture(5, 3, 4);
    const std::vector<u16> words = PictureWords(*picture);
    const VXSurfaceId surface = drawManager->CreateSurface(5, 3);
    const VXSurfaceId other = drawManager->CreateSurface(4, 3);
    // A 5x3 picture is not cropped to a surface of 4x3; the sizes must match. The refused copy
    // leaves the picture usable for the next one.
    EXPECT_FALSE(picture->CopyToSurface(drawManager.get(), other));
    ASSERT_TRUE(picture->CopyToSurface(drawManager.get(), surface));
    VXPicture back;
    ASSERT_TRUE(back.CopyFromSurface(drawManager.get(), surface));
    EXPECT_EQ(back.GetFormat(), 3u);
    // Five pixels of two bytes each, with no padding at the end of a row.
    EXPECT_EQ(back.GetPitch(), 10);
    EXPECT_EQ(PictureWords(back), words);
    EXPECT_FALSE(back.CopyFromSurface(drawManager.get(), 12345));
}

// Does not use the fixture, whose SetUp would select 5-6-5. The suite name also differs from the
// fixture's, since gtest does not allow TEST and TEST_F in one suite.
TEST(VXResourceManager, PicturesTakeThe15BitFormatOnA15BitScreen)
{
    DisplayDevice::SetDefaultFormat(PixelFormat::Rgb555);
    VXDrawManager drawManager(false);
    ASSERT_TRUE(drawManager.Initialize(32, 32, 0));
    ASSERT_EQ(drawManager.GetBitDepth(), 15);
    auto picture = MakePicture(2, 1, 0);
    // Low byte first, these are the 5-6-5 words 0xFFFF, white, and 0x07E0, full green. They
    // replace the pixels that MakePicture filled in.
    std::unique_ptr<u8[]> pixels(new u8[4]{0xFF, 0xFF, 0xE0, 0x07});
    picture->SetPixels(3, 2, 1, std::move(pixels));
    const VXSurfaceId surface = drawManager.CreateSurface(2, 1);
    ASSERT_TRUE(picture->CopyToSurface(&drawManager, surface));
    // CopyToSurface converts the picture itself and not just the copy: its format goes from 3 to
    // 2.
    EXPECT_EQ(picture->GetFormat(), 2u);
    VXPicture back;
    ASSERT_TRUE(back.CopyFromSurface(&drawManager, surface));
    EXPECT_EQ(back.GetFormat(), 2u);
    // Green loses its lowest bit and the fields above it move down by one: 0x07E0, green 63,
    // becomes 31 << 5, which is 0x03E0, and white becomes 0x7FFF with the top bit clear.
    EXPECT_EQ(PictureWords(back), (std::vector<u16>{0x7FFF, 0x03E0}));
    // The default format is shared by the whole process, so it is set back for the tests that run
    // after this one.
    DisplayDevice::SetDefaultFormat(PixelFormat::Rgb565);
}

// A tool lists what its data lacks: each request for a picture or text that is not there, by id
// and index, while presence tests and answered requests stay quiet.
TEST_F(ResourceManagerTest, TheMissRecorderHearsOfEveryUnansweredRequest)
{
    auto picture = MakePicture(2, 2, 1);
    ResourceFileWriter writer;
    writer.AddPicture(70, 0, picture.get());
    writer.AddTexts(71, {u"one"});
    ASSERT_TRUE(resources->AddFile(Save(writer)));
    std::vector<std::tuple<char, u32, u32>> misses;
    // Set after AddFile, so only the requests below can reach it. The first argument is 'P' for a
    // picture and 'T' for a text.
    resources->SetMissRecorder([&](char kind, u32 id, u32 index) { misses.emplace_back(kind, id, index); });

    VXSurfaceId surface = 0;
    std::u16string text;
    EXPECT_TRUE(resources->GetPictureSurface(70, 0, surface));
    EXPECT_TRUE(resources->GetText(71, 0, text));
    EXPECT_TRUE(resources->HasPicture(70) && !resources->HasPicture(72) && !resources->HasText(73));
    // A known id with an index out of range counts as a miss just like an unknown id, and the
    // unchecked getter reports as well. The list compared below also fixes the order, which is
    // that of the requests.
    EXPECT_FALSE(resources->GetPictureSurface(70, 1, surface));
    EXPECT_FALSE(resources->GetPictureSurface(72, 0, surface));
    EXPECT_FALSE(resources->GetPictureSurfaceUnchecked(74, 3, surface));
    EXPECT_FALSE(resources->GetText(71, 1, text));
    EXPECT_FALSE(resources->GetText(73, 0, text));
    EXPECT_EQ(misses, (std::vector<std::tuple<char, u32, u32>>{
                          {'P', 70, 1}, {'P', 72, 0}, {'P', 74, 3}, {'T', 71, 1}, {'T', 73, 0}}));
}
