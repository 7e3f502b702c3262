/*
 * Records a painted screen to AVI files and reads them back to check size, frame count, pixel
 * conversion and file naming. The fixture moves into a temporary folder, so relative names land
 * there. A test calls MakeScreen, then Paint, then starts the recorder, captures and stops it;
 * only then does ReadFrame decode the file. ReadFrame and FFmpeg's own reader serve as two
 * separate judges of the result.
 */
#include "VXLibNG/AviRecorder.h"
#include "VXLibNG/VXDrawManager.h"
#include "platform/FileSystem.h"
#include "platform/MovieDecoder.h"

#include "TempDir.h"

#include <gtest/gtest.h>

// FFmpeg's headers are plain C and declare no linkage of their own, so without this the linker
// would look for C++ names.
extern "C"
{
#include <libavformat/avformat.h>
}

#include <fstream>
#include <functional>
#include <unistd.h>

namespace
{

using platform::DisplayDevice;
using platform::PixelFormat;

// A headless draw manager with a 64 x 48 back buffer, run inside a folder of the test's own
// (recordings go to the current folder).
class AviRecorderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_oldFolder = platform::FileSystem::CurrentDirectory();
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
        platform::FileSystem::ForgetListings();
    }
    // Order matters: the manager goes while the test's folder is still current, and the process
    // leaves that folder before m_folder's destructor removes it.
    void TearDown() override
    {
        manager.reset();
        ASSERT_EQ(chdir(m_oldFolder.c_str()), 0);
        platform::FileSystem::ForgetListings();
    }

    // The pixel format is set before the manager is made, so call this before Paint or a
    // recorder's Start. It decides whether a capture has to convert 5-6-5 pixels or may copy 5-5-5
    // ones.
    void MakeScreen(PixelFormat format)
    {
        DisplayDevice::SetDefaultFormat(format);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
    }

    // Row 0 is the top of the screen, so y == 47 is the bottom row of the 48, the one an AVI
    // stores first.
    void Paint(const std::function<u16(int x, int y)>& colour)
    {
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(1, view));
        for (int y = 0; y < view.height; y++)
            for (int x = 0; x < view.width; x++)
                view.At(x, y) = colour(x, y);
        manager->ReleaseViewport(view);
    }

    // Frame 'index' of a recording as the file stores it, rows bottom up.
    std::vector<u16> ReadFrame(const std::string& name, u32 index, u32 width, u32 height)
    {
        // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // this method returns a vector.
        platform::MovieDecoder movie;
        std::vector<u16> pixels(width * height);
        EXPECT_TRUE(movie.Open(name));
        // Frames are decoded in turn from the first up to 'index', and only the wanted one is
        // copied out.
        for (u32 i = 0; i <= index; i++)
        {
            EXPECT_TRUE(movie.DecodeFrame());
            if (i == index)
            {
                EXPECT_TRUE(movie.CopyToBuffer(pixels.data(), width * 2, width, height, 0, 0,
                                               platform::MoviePixelFormat::Rgb555));
            }
            movie.NextFrame();
        }
        // The decoder turns the picture upright; turn it back to the file's order.
        std::vector<u16> fileOrder(pixels.size());
        // With 48 rows, file row 0 takes decoded row 47 and file row 47 takes decoded row 0.
        for (u32 y = 0; y < height; y++)
            std::copy_n(&pixels[(height - 1 - y) * width], width, &fileOrder[y * width]);
        return fileOrder;
    }

    std::unique_ptr<VXDrawManager> manager;

private:
    TempDir m_folder;
    std::string m_oldFolder;
};

} // namespace

TEST_F(AviRecorderTest, RecordsTheSurfaceIntoAStandardAvi)
{
    MakeScreen(PixelFormat::Rgb565);
    AviRecorder recorder;
    std::string name = "Tavish";
    ASSERT_TRUE(recorder.Start(name, 0, 0, 1));
    EXPECT_EQ(name, "Tavish.avi");
    for (int frame = 0; frame < 3; frame++)
    {
        // 0x0841 is one step of red, two of green and one of blue in 5-6-5, so each frame differs
        // from the last, and x makes the columns differ.
        Paint([frame](int x, int y) -> u16
              { return (x == 5 && y == 47) ? 0xFFFF : u16(frame * 0x0841 + x); });
        EXPECT_TRUE(recorder.CaptureFrame());
    }
    EXPECT_EQ(recorder.GetFrameIndex(), 3);
    EXPECT_TRUE(recorder.Stop());
    EXPECT_TRUE(recorder.Stop()) << "a second Stop is harmless";
    EXPECT_FALSE(recorder.IsRecording());

    // FFmpeg reads the file directly here, so the header is judged without the game's own decoder.
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, "Tavish.avi", nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    AVStream* stream = format->streams[0];
    EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(stream->codecpar->format, AV_PIX_FMT_RGB555LE);
    EXPECT_EQ(stream->codecpar->width, 64);
    EXPECT_EQ(stream->codecpar->height, 48);
    EXPECT_EQ(stream->nb_frames, 3);
    EXPECT_EQ(av_q2d(stream->avg_frame_rate), 25.0);
    avformat_close_input(&format);

    std::vector<u16> frame = ReadFrame("Tavish.avi", 2, 64, 48);
    EXPECT_EQ(frame[5], 0x7FDF) << "white loses the lowest green bit; the file's first row is the bottom row";
    u16 source = u16(2 * 0x0841 + 9);
    // For frame 2 and column 9 the source is 0x1082 + 9 = 0x108B. Halved and masked it gives
    // 0x0840, the blue bits add 0x0B, and the file holds 0x084B.
    EXPECT_EQ(frame[64 + 9], u16(((source >> 1) & 0x7FC0) | (source & 0x1F)));
}

TEST_F(AviRecorderTest, FifteenBitPixelsAreCopiedAndDivisorShrinks)
{
    MakeScreen(PixelFormat::Rgb555);
    Paint([](int x, int y) -> u16 { return (x == 0 && y == 47) ? 0x7FFF : u16(y * 64 + x); });
    AviRecorder recorder;
    std::string name = "Small";
    ASSERT_TRUE(recorder.Start(name, 0, 0, 2));
    EXPECT_EQ(recorder.GetFrameWidth(), 32);
    EXPECT_EQ(recorder.GetFrameHeight(), 24);
    recorder.CaptureFrame();
    recorder.CaptureFrameAveraged();
    recorder.Stop();
    // Both captures must give the same picture: with 5-5-5 pixels the averaged capture also takes
    // one pixel of each block. Frame[1] is screen pixel (2, 47), 47 * 64 + 2 = 3010, not a mean of
    // its four neighbours.
    for (u32 index : {0u, 1u})
    {
        std::vector<u16> frame = ReadFrame("Small.avi", index, 32, 24);
        EXPECT_EQ(frame[0], 0x7FFF);
        EXPECT_EQ(frame[1], u16(47 * 64 + 2)) << "every second column";
        EXPECT_EQ(frame[32 + 3], u16(45 * 64 + 6)) << "every second row, from the bottom";
    }
}

TEST_F(AviRecorderTest, AveragedCaptureOfFiveSixFiveBlocks)
{
    MakeScreen(PixelFormat::Rgb565);
    // Each 2 x 2 block at the bottom left: greens 63, 63 on the bottom row, 62, 0 above it.
    Paint(
        [](int x, int y) -> u16
        {
            // Red alternates 1 and 31 along a row, so a block's mean is 64 / 4 = 16. The greens
            // would average 47 if their lowest bits were kept, which would give 23 and not 22.
            u16 red = u16(x & 1 ? 31 : 1), blue = 3;
            u16 green = y == 47 ? 63 : (x & 1 ? 0 : 62);
            return u16((red << 11) | (green << 5) | blue);
        });
    AviRecorder recorder;
    std::string name = "Avg";
    ASSERT_TRUE(recorder.Start(name, 0, 1, 2));
    recorder.CaptureFrameAveraged();
    recorder.Stop();
    std::vector<u16> frame = ReadFrame("Avg.avi", 0, 32, 24);
    EXPECT_EQ((frame[0] >> 5) & 0x1F, 22) << "(62 + 62 + 62 + 0) / 4 = 46, which is 22 in 5-5-5 (not 23)";
    EXPECT_EQ(frame[0] >> 10, (1 + 31 + 1 + 31) / 4);
    EXPECT_EQ(frame[0] & 0x1F, 3);
}

TEST_F(AviRecorderTest, EachRecordingIsANewFileNumberedFromItsFirstFrame)
{
    MakeScreen(PixelFormat::Rgb565);
    std::ofstream("B.avi") << "taken";
    std::ofstream("B_000.avi") << "taken";
    AviRecorder recorder;
    std::string name = "B";
    ASSERT_TRUE(recorder.Start(name, 0, 0, 1));
    EXPECT_EQ(name, "B_001.avi");
    for (int i = 0; i < 4; i++)
        recorder.CaptureFrame();
    recorder.Stop();

    // Start has overwritten the name with the file it chose, so the plain one is set again to make
    // the search for a free number begin anew.
    name = "B";
    ASSERT_TRUE(recorder.Start(name, 0, 0, 1));
    EXPECT_EQ(name, "B_002.avi");
    EXPECT_EQ(recorder.GetFrameIndex(), 0);
    recorder.CaptureFrame();
    recorder.Stop();
    platform::MovieDecoder second;
    ASSERT_TRUE(second.Open("B_002.avi"));
    EXPECT_EQ(second.GetFrameCount(), 1u) << "the new file starts at frame 0, without empty frames before it";

    std::string bad = "C";
    EXPECT_FALSE(recorder.Start(bad, 0, 99, 1)) << "no such surface";
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_TRUE(recorder.CaptureFrame()) << "a capture without a recording does nothing";
}
