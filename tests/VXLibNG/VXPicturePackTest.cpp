/*
 * Writes picture packs into a temporary folder, reads them back, and plays them as slide shows and
 * loading screens. The playing functions get just a name and a number, so the tests steer them
 * through shared state: the current folder, the draw manager made by the fixture, and the playback
 * host that supplies keys and clicks. Results are read from screen pixels and from the time a show
 * took. Files written behind the file system's back, or after a folder change, need ForgetListings
 * before they are looked up.
 */
#include "VXLibNG/VXPicturePack.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXThreadedInput.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

#include "ScriptedPlaybackHost.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace
{

using platform::DisplayDevice;
using platform::PixelFormat;

// Packs of flat-coloured pictures shown on a headless 64 x 48 screen, in a folder of the test's own.
class PicturePackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_oldFolder = platform::FileSystem::CurrentDirectory();
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
        // Listings remembered from the old folder would hide the files of the new one.
        platform::FileSystem::ForgetListings();
        // Has to come before the manager sets up its screen: the tests compare raw 5-6-5 words
        // such as 0xF800 with what Pixel reads.
        DisplayDevice::SetDefaultFormat(PixelFormat::Rgb565);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
    }
    void TearDown() override
    {
        // The manager goes first, then the process leaves the folder. The current folder is
        // process-wide, and m_folder is destroyed only after TearDown.
        manager.reset();
        ASSERT_EQ(chdir(m_oldFolder.c_str()), 0);
        platform::FileSystem::ForgetListings();
    }

    // Fills a picture by calling 'colour' for each position, row by row, and hands the buffer over
    // to it.
    static void Flat(VXPicture16& picture, u16 width, u16 height, const std::function<u16(int, int)>& colour)
    {
        // The cast makes the product a size_t; two u16 factors would otherwise be multiplied as
        // int, which large sizes overflow.
        std::unique_ptr<u8[]> bytes(new u8[size_t(width) * height * 2]);
        u16* pixels = reinterpret_cast<u16*>(bytes.get());
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixels[y * width + x] = colour(x, y);
        picture.SetPixels(VXPICTURE_16BIT, width, height, std::move(bytes));
    }

    // Writes one picture per colour into a new pack. A failed ASSERT in here ends this helper but
    // not the test that called it.
    void WritePack(const std::string& name, const std::vector<u16>& colours, u16 width = 64, u16 height = 48)
    {
        platform::FileSystem::CreateDirectory("Data");
        platform::FileSystem::CreateDirectory("Data/Interface");
        VXPicturePack pack;
        ASSERT_TRUE(pack.Create(name));
        u32 compression = 0;
        for (u16 colour : colours)
        {
            VXPicture16 picture;
            Flat(picture, width, height, [colour](int, int) { return colour; });
            // Counts 0, 1, 2 and starts again, so a pack of three colours uses each compression
            // once.
            picture.SetCompression(compression++ % 3);
            ASSERT_TRUE(pack.Append(picture));
        }
        ASSERT_TRUE(pack.Close());
        platform::FileSystem::ForgetListings();
    }

    u16 Pixel(VXSurfaceId id, int x, int y, u32 flags = 0)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(id, view, flags));
        // The value is copied out before the viewport is released, since the view must not be read
        // after that.
        u16 value = view.At(x, y);
        manager->ReleaseViewport(view);
        return value;
    }

    // Plays a show and gives the milliseconds it took.
    u32 Play(const std::string& pack, u16 seconds)
    {
        u32 start = platform::Clock::TickCount();
        PlaySlideShow(pack, seconds);
        return platform::Clock::TickCount() - start;
    }

    std::unique_ptr<VXDrawManager> manager;
    ScriptedPlaybackHost input;

private:
    TempDir m_folder;
    std::string m_oldFolder;
};

} // namespace

TEST_F(PicturePackTest, PackReadsBackEveryPictureInEachCompression)
{
    WritePack("Data\\Interface\\Three.pak", {0xF800, 0x07E0, 0x001F});
    VXPicturePack pack;
    // The name differs in case from the file written and uses backslashes; the lookup must cope
    // with both.
    ASSERT_TRUE(pack.Open("DATA\\INTERFACE\\three.pak"));
    std::vector<u16> seen;
    while (pack.HasMore())
    {
        VXPicture16 picture;
        ASSERT_TRUE(pack.ReadNext(picture));
        EXPECT_EQ(picture.GetWidth(), 64);
        // Word 100 of a 64-wide picture is column 36 of row 1.
        seen.push_back(reinterpret_cast<const u16*>(picture.GetPixels())[100]);
    }
    EXPECT_EQ(seen, (std::vector<u16>{0xF800, 0x07E0, 0x001F}));

    // A record cut short stops the reader instead of reading on out of step.
    std::string bytes = TempDir::Read("Data/Interface/Three.pak");
    // Ten bytes off the end damage the third record alone, so two pictures still read. The
    // temporary stream closes at the end of the statement, before the pack is opened.
    std::ofstream("Data/Interface/Cut.pak", std::ios::binary) << bytes.substr(0, bytes.size() - 10);
    platform::FileSystem::ForgetListings();
    ASSERT_TRUE(pack.Open("Data\\Interface\\Cut.pak"));
    int good = 0;
    VXPicture16 picture;
    while (pack.ReadNext(picture))
        good++;
    EXPECT_EQ(good, 2);
    EXPECT_FALSE(pack.HasMore());
}

// A pack whose bytes reach the disk only at its close says so when the disk is full.
TEST_F(PicturePackTest, ClosingAPackThatCouldNotBeWrittenFails)
{
    VXPicturePack pack;
    ASSERT_TRUE(pack.Create("/dev/full"));
    VXPicture16 picture;
    Flat(picture, 8, 8, [](int, int) { return u16(0x1234); });
    // /dev/full refuses data with a disk-full error when it is written out. The 8 x 8 picture is
    // small enough to wait in the buffer, so Append succeeds and Close has to report the loss.
    ASSERT_TRUE(pack.Append(picture));
    EXPECT_FALSE(pack.Close());
    EXPECT_TRUE(pack.Close()) << "nothing left open";
}

TEST_F(PicturePackTest, EscapeEndsTheShowAfterTheFirstSlide)
{
    WritePack("Data\\Interface\\Show.pak", {0xF800, 0x07E0, 0x001F});
    input.Press(1);
    // Three slides of 4 seconds would take 12 seconds. The first colour still on surface 1 shows
    // that the later slides were never drawn.
    EXPECT_LT(Play("Show.pak", 4), 2000u);
    EXPECT_EQ(Pixel(1, 10, 10), 0xF800);
}

TEST_F(PicturePackTest, KeysAndTheLeftButtonSkipSlides)
{
    WritePack("Data\\Interface\\Show.pak", {0xF800, 0x07E0, 0x001F});
    // A key that stays down ends every slide at its first check.
    input.Press(0x39);
    EXPECT_LT(Play("Show.pak", 4), 2000u);
    EXPECT_EQ(Pixel(1, 10, 10), 0x001F) << "the last slide was shown";
    EXPECT_EQ(Pixel(0, 10, 10, VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT), 0x001F);

    // The key has to go up first, or it would skip the slides by itself and the click would prove
    // nothing.
    input.Release(0x39);
    input.Click();
    EXPECT_LT(Play("Show.pak", 4), 2000u);
    EXPECT_EQ(Pixel(1, 10, 10), 0x001F);
}

TEST_F(PicturePackTest, SlidesStayForTheirTimeAndSmallerOnesAreStretched)
{
    WritePack("Data\\Interface\\Two.pak", {0x07E0, 0xFFE0}, 16, 12);
    u32 elapsed = Play("Two.pak", 1);
    // Two slides of one second each make 2000 ms the least; the upper limit leaves room for
    // drawing.
    EXPECT_GE(elapsed, 2000u);
    EXPECT_LT(elapsed, 4000u);
    EXPECT_EQ(Pixel(1, 0, 0), 0xFFE0);
    // A 16 x 12 slide has to grow fourfold to reach this last pixel of the 64 x 48 screen.
    EXPECT_EQ(Pixel(1, 63, 47), 0xFFE0);
}

TEST_F(PicturePackTest, MissingShowIsSkipped)
{
    EXPECT_LT(Play("Nowhere.pak", 4), 500u);
}

TEST_F(PicturePackTest, LoadingScreenShowsTheCentreOfALargerFirstPicture)
{
    platform::FileSystem::CreateDirectory("Data");
    platform::FileSystem::CreateDirectory("Data/Interface");
    VXPicturePack pack;
    ASSERT_TRUE(pack.Create("Data\\Interface\\Start.sxt"));
    VXPicture16 big, second;
    // Each pixel holds its own coordinates, x in the low 7 bits (79 at most) and y above them, so
    // one screen pixel tells which part of the picture is shown.
    Flat(big, 80, 60, [](int x, int y) { return u16((y << 7) | x); });
    Flat(second, 64, 48, [](int, int) { return u16(0x1234); });
    ASSERT_TRUE(pack.Append(big));
    ASSERT_TRUE(pack.Append(second));
    ASSERT_TRUE(pack.Close());
    platform::FileSystem::ForgetListings();

    ShowLoadingScreen("Data\\Interface\\Start.sxt", 0);
    u32 front = VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT;
    EXPECT_EQ(Pixel(0, 0, 0, front), u16((6 << 7) | 8)) << "(80 - 64 + 1) / 2 = 8, (60 - 48 + 1) / 2 = 6";
    // The far corner keeps the same offset: 6 + 47 = 53 and 8 + 63 = 71.
    EXPECT_EQ(Pixel(0, 63, 47, front), u16((53 << 7) | 71));

    // A smaller picture sits in the top-left corner.
    ASSERT_TRUE(pack.Create("Small.sxt"));
    VXPicture16 small;
    Flat(small, 20, 10, [](int, int) { return u16(0x0F0F); });
    ASSERT_TRUE(pack.Append(small));
    ASSERT_TRUE(pack.Close());
    platform::FileSystem::ForgetListings();
    ShowLoadingScreen("Small.sxt", 0);
    EXPECT_EQ(Pixel(0, 19, 9, front), 0x0F0F);
    // The picture covers columns 0 to 19, so column 20 is the first one outside it.
    EXPECT_NE(Pixel(0, 20, 9, front), 0x0F0F);

    // Nothing readable, nothing shown.
    ShowLoadingScreen("Missing.sxt", 0);
    EXPECT_EQ(Pixel(0, 19, 9, front), 0x0F0F);
}

TEST_F(PicturePackTest, ThreadedInputQueueSkipsTheShowByDefault)
{
    WritePack("Data\\Interface\\Show.pak", {0xF800, 0x07E0, 0x001F});
    // Replaces the scripted host, so the show takes its input from the VXThreadedInput queue.
    VXPlaybackHost::Get() = VXPlaybackHost::Default();
    VXThreadedInput::ClearEvents();
    VXInputEvent escape;
    escape.kind = VXINPUT_EVENT_KEYBOARD;
    escape.offset = 1;
    escape.data = 0x80;
    VXThreadedInput::PushEvent(escape);
    EXPECT_LT(Play("Show.pak", 4), 2000u);
    // The show takes the key event out of the queue, so it cannot act again on whatever runs next.
    EXPECT_EQ(VXThreadedInput::GetEventCount(), 0u);
    EXPECT_EQ(Pixel(1, 10, 10), 0xF800);
}
