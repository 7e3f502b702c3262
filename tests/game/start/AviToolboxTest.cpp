/*
 * These tests encode small movies, play them on a 640 x 480 screen with no window and check the
 * pixels left there, the returned result and the elapsed ticks. A case runs in its own temporary
 * working directory, once for each of two 16-bit pixel formats. MakeMovie writes the file, Play
 * runs it to its end or until skipped, and Expect reads the screen back. Files written by a test
 * must be followed by ForgetListings before playback looks them up.
 */
#include "game/start/AviToolbox.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MovieEncoder.h"

#include "ScriptedPlaybackHost.h"
#include "ScopedSearchPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

using platform::DisplayDevice;
using platform::PixelFormat;

// Movie pixels are packed this way whichever format the screen has. The low bits are dropped:
// (255, 255, 0) gives 31 << 11 | 63 << 5, which is 0xFFE0.
u16 Rgb565(int r, int g, int b)
{
    return u16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Channels of a pixel in the screen's format, scaled to 0-255.
void Channels(u16 pixel, bool sixteen, int& r, int& g, int& b)
{
    if (sixteen)
    {
        r = (pixel >> 11) << 3;
        g = ((pixel >> 5) & 63) << 2;
        b = (pixel & 31) << 3;
    }
    else
    {
        // The top bit is masked off here, as 5-5-5 leaves it unused. White reads back as 248 in
        // each channel, not 255.
        r = ((pixel >> 10) & 31) << 3;
        g = ((pixel >> 5) & 31) << 3;
        b = (pixel & 31) << 3;
    }
}

// Movies made by the test, played on a headless 640 x 480 screen.
class CinematicTest : public testing::TestWithParam<PixelFormat>
{
protected:
    void SetUp() override
    {
        m_oldFolder = platform::FileSystem::CurrentDirectory();
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
        platform::FileSystem::ForgetListings();
        // Set before the manager is created, because Expect decodes the screen by this same
        // parameter.
        DisplayDevice::SetDefaultFormat(GetParam());
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(640, 480, 1));
    }
    void TearDown() override
    {
        manager.reset();
        // The old directory is restored while m_folder still exists, since the fixture's members
        // are destroyed after TearDown.
        ASSERT_EQ(chdir(m_oldFolder.c_str()), 0);
        platform::FileSystem::ForgetListings();
    }

    bool Sixteen() const { return GetParam() == PixelFormat::Rgb565; }

    // A movie whose frame i has colour(i, x, y).
    void MakeMovie(const std::string& name, u32 width, u32 height, u32 frames,
                   const std::function<u16(u32, u32, u32)>& colour)
    {
        platform::MovieEncoder encoder;
        ASSERT_TRUE(encoder.Open(platform::FileSystem::ToNative(name), width, height, 25));
        std::vector<u16> pixels(width * height);
        for (u32 f = 0; f < frames; f++)
        {
            for (u32 y = 0; y < height; y++)
                for (u32 x = 0; x < width; x++)
                    pixels[y * width + x] = colour(f, x, y);
            ASSERT_TRUE(encoder.AddFrame(pixels.data(), width));
        }
        // The file is complete before the listings are dropped, so the next lookup finds it whole.
        ASSERT_TRUE(encoder.Close());
        platform::FileSystem::ForgetListings();
    }

    void Expect(int x, int y, int r, int g, int b)
    {
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(1, view));
        int pr, pg, pb;
        Channels(view.At(x, y), Sixteen(), pr, pg, pb);
        // Released before the checks, since the channels are already copied out.
        manager->ReleaseViewport(view);
        // The margin covers lost low bits and encoding loss: for an expected 255, a five-bit
        // channel passes from 216 to 248.
        EXPECT_NEAR(pr, r, 40) << "at " << x << "," << y;
        EXPECT_NEAR(pg, g, 40) << "at " << x << "," << y;
        EXPECT_NEAR(pb, b, 40) << "at " << x << "," << y;
    }

    u32 Play(const char* path, bool* result = nullptr)
    {
        u32 start = platform::Clock::TickCount();
        bool shown = PlayCinematic(path);
        if (result)
            *result = shown;
        // Unsigned subtraction stays right even if the tick count wraps during playback.
        return platform::Clock::TickCount() - start;
    }

    std::unique_ptr<VXDrawManager> manager;
    // Not passed to PlayCinematic: a test scripts it before Play and reads its counters
    // afterwards.
    ScriptedPlaybackHost input;

private:
    TempDir m_folder;
    std::string m_oldFolder;
};

INSTANTIATE_TEST_SUITE_P(Formats, CinematicTest, testing::Values(PixelFormat::Rgb565, PixelFormat::Rgb555),
                         [](const auto& info)
                         { return info.param == PixelFormat::Rgb565 ? "Rgb565" : "Rgb555"; });

// The first and last colours differ, so the final pixel tells which frame playback stopped on.
// Longer movies must index this modulo 5.
const int kFrameColours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 255, 255}};

} // namespace

TEST_P(CinematicTest, PlaysEveryFrameCentredBetweenBlackBars)
{
    MakeMovie("Intro.vid", 640, 360, 5,
              [](u32 f, u32, u32)
              { return Rgb565(kFrameColours[f][0], kFrameColours[f][1], kFrameColours[f][2]); });
    bool shown = false;
    u32 elapsed = Play("Intro.vid", &shown);
    EXPECT_TRUE(shown);
    EXPECT_GE(elapsed, 150u) << "five frames at 25 a second";
    // Only that playback ends: a loaded machine or a thread checker may slow it down many times.
    EXPECT_LT(elapsed, 60000u);
    // 360 rows on 480 leave (480 - 360) / 2 = 60 black rows above and below, so the movie covers
    // rows 60 to 419.
    Expect(320, 59, 0, 0, 0);
    Expect(320, 60, 255, 255, 255);
    Expect(320, 419, 255, 255, 255);
    Expect(320, 420, 0, 0, 0);
}

TEST_P(CinematicTest, EscapeOrTheLeftButtonSkipAfterTheCurrentFrame)
{
    MakeMovie("Long.vid", 64, 32, 50,
              [](u32 f, u32, u32)
              { return Rgb565(kFrameColours[f % 5][0], kFrameColours[f % 5][1], kFrameColours[f % 5][2]); });
    for (bool escape : {true, false})
    {
        // The input is queued before playback starts, so the movie stops on its first frame, the
        // red one.
        if (escape)
            input.Press(1);
        else
            input.Click();
        EXPECT_LT(Play("Long.vid"), 1000u) << "two seconds of movie";
        // 32 rows are centred from row (480 - 32) / 2 = 224.
        Expect(10, 224 + 10, 255, 0, 0);
    }
}

TEST_P(CinematicTest, TallerMovieShowsItsMiddleRows)
{
    // 16 red rows at the top, 16 blue at the bottom: a 512-row frame on 480 rows shows neither.
    MakeMovie("Tall.vid", 64, 512, 2,
              [](u32, u32, u32 y) {
                  return y < 16 ? Rgb565(255, 0, 0) : y >= 496 ? Rgb565(0, 0, 255) : Rgb565(0, 255, 0);
              });
    EXPECT_LT(Play("Tall.vid"), 2000u);
    // Screen row y shows movie row y + 16, so rows 2 and 477 show 18 and 493, both green.
    Expect(10, 2, 0, 255, 0);
    Expect(10, 477, 0, 255, 0);
    // Column 100 lies right of the 64-pixel movie, which starts at the left edge and is not
    // stretched.
    Expect(100, 200, 0, 0, 0);
}

TEST_P(CinematicTest, MissingOrBrokenMoviesAreSkipped)
{
    bool shown = true;
    Play("Data\\Cinematics\\Outro.vid", &shown);
    EXPECT_FALSE(shown);
    std::ofstream("Broken.vid") << std::string(2000, 'x');
    platform::FileSystem::ForgetListings();
    Play("Broken.vid", &shown);
    EXPECT_FALSE(shown);
    Expect(10, 10, 0, 0, 0);

    std::string path = "Data\\Cinematics\\Outro.vid";
    PlayCinematicIfExists(path);
    // With no file found, the path keeps its text.
    EXPECT_EQ(path, "Data\\Cinematics\\Outro.vid");
}

TEST_P(CinematicTest, MovieInASearchFolderIsFound)
{
    platform::FileSystem::CreateDirectory("Disc");
    MakeMovie("Disc/Outro.vid", 64, 32, 2, [](u32, u32, u32) { return Rgb565(0, 0, 255); });
    ScopedSearchPaths restore;
    static_cast<void>(VXFile::AddSearchPath("Disc")); // one listed already is as good
    std::string path = "Outro.vid";
    PlayCinematicIfExists(path);
    // The path is taken by reference and changed when the movie turns up in a search folder.
    EXPECT_NE(path, "Outro.vid");
    Expect(10, 230, 0, 0, 255);
}

TEST_P(CinematicTest, WaitsWhileTheGameIsInactiveAndResumes)
{
    MakeMovie("Intro.vid", 64, 32, 5,
              [](u32 f, u32, u32)
              { return Rgb565(kFrameColours[f][0], kFrameColours[f][1], kFrameColours[f][2]); });
    input.inactiveWaits = 3;
    bool shown = false;
    Play("Intro.vid", &shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(input.waits, 3) << "only window messages while inactive";
    EXPECT_GE(input.peeks, 5) << "one message a frame once active";
    // White is the fifth frame, so playback went on to the end after the three waits.
    Expect(10, 224 + 10, 255, 255, 255);
}
