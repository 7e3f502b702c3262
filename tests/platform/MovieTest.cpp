/*
 * Writes short movies with the encoder and the AVI writer, then plays them back through the
 * decoder and compares pixels, counts and timing. Encoded movies are lossy, so their colours are
 * compared with a tolerance, while the uncompressed AVI must match bit for bit. The container
 * library is also used directly, to read the AVI's header fields without going through the decoder
 * under test.
 */
#include "platform/AviWriter.h"
#include "platform/MovieDecoder.h"
#include "platform/MovieEncoder.h"

#include "TempDir.h"

#include <gtest/gtest.h>

extern "C"
{
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <cstring>
#include <vector>

using platform::AviWriter;
using platform::MovieDecoder;
using platform::MovieEncoder;
using platform::MoviePixelFormat;

namespace
{

// Drops the low bits of each channel: red 255 becomes 31 in the top five bits, 0xF800. Green keeps
// six bits, one more than the others.
uint16_t Rgb565(int r, int g, int b)
{
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Frame i of the test movies: one flat colour per frame, far apart so lossy coding keeps them apart.
const uint16_t kColours[] = {Rgb565(255, 0, 0), Rgb565(0, 255, 0), Rgb565(0, 0, 255), Rgb565(255, 255, 255),
                             Rgb565(0, 0, 0)};

// Compares channel by channel, because one step of red changes the packed number by 2048 and one
// step of blue by 1. Green has twice as many steps, so it gets twice the tolerance.
bool Near565(uint16_t actual, uint16_t expected)
{
    auto diff = [](int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; };
    return diff(actual >> 11, expected >> 11, 4) && diff((actual >> 5) & 63, (expected >> 5) & 63, 8) &&
           diff(actual & 31, expected & 31, 4);
}

// Writes one frame per entry of kColours at 25 frames a second and returns the path. The file name
// is fixed, so a second movie in the same folder would replace the first.
std::string MakeMovie(const TempDir& dir, uint32_t width, uint32_t height, const std::string& codec = "")
{
    std::string path = dir / "Movie.vid";
    MovieEncoder encoder;
    EXPECT_TRUE(encoder.Open(path, width, height, 25, codec));
    std::vector<uint16_t> frame(width * height);
    for (uint16_t colour : kColours)
    {
        std::fill(frame.begin(), frame.end(), colour);
        EXPECT_TRUE(encoder.AddFrame(frame.data(), width));
    }
    EXPECT_TRUE(encoder.Close());
    return path;
}

} // namespace

TEST(MovieDecoder, PlaysAnEncodedMovieFrameByFrame)
{
    for (std::string codec : {"", "mjpeg"})
    {
        SCOPED_TRACE(codec.empty() ? "mpeg4" : codec);
        TempDir dir;
        std::string path = MakeMovie(dir, 64, 32, codec);
        MovieDecoder movie;
        ASSERT_TRUE(movie.Open(path));
        EXPECT_EQ(movie.GetWidth(), 64u);
        EXPECT_EQ(movie.GetHeight(), 32u);
        EXPECT_EQ(movie.GetFrameCount(), 5u);
        EXPECT_DOUBLE_EQ(movie.GetFrameRate(), 25.0);

        // A buffer taller than the movie: the frame lands at row 8 and nothing else is touched.
        std::vector<uint16_t> buffer(64 * 48);
        for (uint32_t i = 0; i < 5; i++)
        {
            EXPECT_EQ(movie.GetCurrentFrame(), i);
            ASSERT_TRUE(movie.DecodeFrame());
            // Refilled for every frame, so that pixels left from the frame before cannot pass as
            // new ones.
            std::fill(buffer.begin(), buffer.end(), 0x1234);
            // The pitch is in bytes: 64 pixels of 2 bytes are 128. The 32 movie rows fill rows 8
            // to 39, so rows 7 and 40 checked below must keep the fill value.
            ASSERT_TRUE(movie.CopyToBuffer(buffer.data(), 128, 64, 48, 0, 8, MoviePixelFormat::Rgb565));
            EXPECT_EQ(buffer[7 * 64 + 10], 0x1234);
            EXPECT_EQ(buffer[40 * 64 + 10], 0x1234);
            EXPECT_TRUE(Near565(buffer[20 * 64 + 30], kColours[i]))
                << "frame " << i << " " << buffer[20 * 64 + 30];
            movie.NextFrame();
        }
        // Five calls to NextFrame have moved past the last frame, so there is nothing left to
        // decode.
        EXPECT_FALSE(movie.DecodeFrame());
    }
}

TEST(MovieDecoder, ClipsFramesToTheBufferAndConvertsTo555)
{
    TempDir dir;
    std::string path = MakeMovie(dir, 32, 64);
    MovieDecoder movie;
    ASSERT_TRUE(movie.Open(path));
    ASSERT_TRUE(movie.DecodeFrame());
    // 16 x 16 pixels inside a pitch of 24: a frame taller and wider than the buffer, drawn from
    // above its top, writes only the buffer's own pixels (the guard lanes stay untouched).
    std::vector<uint16_t> buffer(24 * 18, 0x5555);
    // Starting 24 pixels in leaves row 0 as a guard, and row 17 is the guard below. The offsets -4
    // and -24 put movie columns 4 to 19 and rows 24 to 39 into the 16 x 16 area, so the clipping
    // works on all four sides.
    ASSERT_TRUE(movie.CopyToBuffer(buffer.data() + 24, 48, 16, 16, -4, -24, MoviePixelFormat::Rgb555));
    for (int x = 0; x < 24; x++)
    {
        EXPECT_EQ(buffer[x], 0x5555);
        EXPECT_EQ(buffer[17 * 24 + x], 0x5555);
    }
    for (int y = 1; y <= 16; y++)
        for (int x = 16; x < 24; x++)
            ASSERT_EQ(buffer[y * 24 + x], 0x5555);
    // Inside the picture, in row 4 and column 5 of the area. The first frame is red, which 5-5-5
    // keeps in bits 10 to 14, so a value near 31 is expected there and almost no green.
    uint16_t red = buffer[5 * 24 + 5];
    EXPECT_GE(red >> 10, 28) << red;
    EXPECT_LE((red >> 5) & 31, 3);
}

TEST(MovieDecoder, RefusesWhatIsNoMovie)
{
    TempDir dir;
    MovieDecoder movie;
    EXPECT_FALSE(movie.Open(dir / "missing.vid"));
    // The file exists and can be read, so the refusal must come from its contents. After that the
    // decoder stays closed and gives no frame.
    EXPECT_FALSE(movie.Open(dir.Write("junk.vid", std::string(4096, 'x'))));
    EXPECT_FALSE(movie.DecodeFrame());
    EXPECT_FALSE(movie.IsOpen());
}

TEST(MovieDecoder, WaitsForTheFrameRate)
{
    TempDir dir;
    MovieDecoder movie;
    ASSERT_TRUE(movie.Open(MakeMovie(dir, 16, 16)));
    EXPECT_FALSE(movie.ShouldWait()) << "nothing shown yet";
    ASSERT_TRUE(movie.DecodeFrame());
    EXPECT_TRUE(movie.ShouldWait()) << "a frame stays 40 ms";
    auto start = std::chrono::steady_clock::now();
    while (movie.ShouldWait())
    {
    }
    // The limit is below 40 ms because the frame's time was already running before start was
    // taken.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(AviWriter, WritesAnUncompressedMovieThatReadsBack)
{
    TempDir dir;
    std::string path = dir / "Tavish.avi";
    const uint32_t width = 8, height = 4;
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path, width, height, 25));
    std::vector<uint16_t> frame(width * height);
    for (uint32_t i = 0; i < 3; i++)
    {
        // The frame number goes into the red bits and the pixel index, 0 to 31, into the blue
        // ones, so each pixel shows which frame and place it came from.
        for (uint32_t p = 0; p < frame.size(); p++)
            frame[p] = uint16_t((i << 10) | p); // bottom row first in the file
        ASSERT_TRUE(writer.WriteFrame(i, frame.data(), uint32_t(frame.size() * 2)));
    }
    // Positions 0 to 2 are taken, so the writer cannot go back to 1. The next call has a free
    // position but brings 6 bytes where a frame needs 64.
    EXPECT_FALSE(writer.WriteFrame(1, frame.data(), uint32_t(frame.size() * 2)))
        << "position already written";
    EXPECT_FALSE(writer.WriteFrame(3, frame.data(), 6)) << "wrong size";
    EXPECT_TRUE(writer.Close());
    // Closing a second time must succeed too.
    EXPECT_TRUE(writer.Close());

    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    ASSERT_EQ(format->nb_streams, 1u);
    AVStream* stream = format->streams[0];
    EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_RAWVIDEO);
    EXPECT_EQ(stream->codecpar->format, AV_PIX_FMT_RGB555LE);
    EXPECT_EQ(stream->codecpar->width, 8);
    EXPECT_EQ(stream->codecpar->height, 4);
    EXPECT_EQ(stream->nb_frames, 3);
    EXPECT_EQ(av_q2d(stream->avg_frame_rate), 25.0);
    avformat_close_input(&format);

    MovieDecoder movie;
    ASSERT_TRUE(movie.Open(path));
    EXPECT_EQ(movie.GetFrameCount(), 3u);
    std::vector<uint16_t> shown(width * height);
    for (uint32_t i = 0; i < 3; i++)
    {
        ASSERT_TRUE(movie.DecodeFrame());
        ASSERT_TRUE(
            movie.CopyToBuffer(shown.data(), width * 2, width, height, 0, 0, MoviePixelFormat::Rgb555));
        // Rows run bottom up in the file: the file's first row is the picture's last.
        EXPECT_EQ(shown[(height - 1) * width + 0], uint16_t((i << 10) | 0));
        // The top row shown is the last one written: row 3, column 5 is pixel 3 * 8 + 5 = 29.
        EXPECT_EQ(shown[0 * width + 5], uint16_t((i << 10) | (3 * width + 5)));
        movie.NextFrame();
    }
}

TEST(AviWriter, FillsSkippedPositionsWithRepeats)
{
    TempDir dir;
    std::string path = dir / "gap.avi";
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path, 2, 2, 25));
    uint16_t frame[4] = {1, 2, 3, 4};
    // The first write goes to position 2, so the writer fills 0 and 1 itself and counts three
    // frames. The 8 bytes are four pixels of two bytes.
    ASSERT_TRUE(writer.WriteFrame(2, frame, 8));
    EXPECT_EQ(writer.GetFrameCount(), 3u);
    ASSERT_TRUE(writer.Close());
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(format->streams[0]->nb_frames, 3);
    avformat_close_input(&format);
    EXPECT_FALSE(writer.Open(dir / "no/such/folder.avi", 2, 2, 25));
    EXPECT_FALSE(writer.Open(dir / "empty.avi", 0, 2, 25));
}

// Widths that are no multiple of the converters' block size once made the frame conversion write
// past its buffer (seen by glibc's heap checks: the media library is not instrumented).
TEST(MovieDecoder, SmallOddSizedFramesConvertInsideTheirBuffer)
{
    TempDir dir;
    std::string path = dir / "small.vid";
    const uint32_t width = 10, height = 6;
    MovieEncoder encoder;
    ASSERT_TRUE(encoder.Open(path, width, height, 25, ""));
    std::vector<uint16_t> frame(width * height);
    // Red and blue differ in both channels compared below, so a frame out of order would be
    // noticed.
    for (uint16_t colour : {kColours[0], kColours[2]})
    {
        std::fill(frame.begin(), frame.end(), colour);
        ASSERT_TRUE(encoder.AddFrame(frame.data(), width));
    }
    ASSERT_TRUE(encoder.Close());

    MovieDecoder movie;
    ASSERT_TRUE(movie.Open(path));
    EXPECT_EQ(movie.GetFrameCount(), 2u);
    std::vector<uint16_t> shown(width * height);
    for (uint16_t colour : {kColours[0], kColours[2]})
    {
        ASSERT_TRUE(movie.DecodeFrame());
        for (MoviePixelFormat format : {MoviePixelFormat::Rgb565, MoviePixelFormat::Rgb555})
            ASSERT_TRUE(movie.CopyToBuffer(shown.data(), width * 2, width, height, 0, 0, format));
        // The last conversion was to 5-5-5: compare its red and blue.
        const uint16_t p = shown[3 * width + 5];
        // Asks just whether a channel is high or low. Full is 31 and empty is 0, so a limit of 24
        // leaves room for coding losses on both sides.
        EXPECT_EQ((p >> 10) >= 24, (colour >> 11) >= 24) << p;
        EXPECT_EQ((p & 31) >= 24, (colour & 31) >= 24) << p;
        movie.NextFrame();
    }
    EXPECT_FALSE(movie.DecodeFrame());
}

TEST(MovieDecoder, AFrameNeverStaysLongerThanASecond)
{
    TempDir dir;
    std::string path = dir / "slow.avi";
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path, 2, 2, 25));
    uint16_t pixels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(writer.WriteFrame(0, pixels, 8));
    ASSERT_TRUE(writer.Close());
    MovieDecoder movie;
    ASSERT_TRUE(movie.Open(path));
    // At 25 frames a second one frame lasts 1 / 25 = 0.04 seconds.
    EXPECT_DOUBLE_EQ(movie.GetFrameTime(), 0.04);
    movie.Close();

    // The stream header claims one frame every 1,000 seconds.
    std::string bytes = TempDir::Read(path);
    const size_t header = bytes.find("strh");
    ASSERT_NE(header, std::string::npos);
    const uint32_t scale = 1000, rate = 1;
    // Tag and size take 8 bytes, and in the header data the scale lies at 20 and the rate at 24.
    // Rate over scale makes 1 / 1000 of a frame per second.
    std::memcpy(&bytes[header + 8 + 20], &scale, 4);
    std::memcpy(&bytes[header + 8 + 24], &rate, 4);
    const size_t mainHeader = bytes.find("avih");
    ASSERT_NE(mainHeader, std::string::npos);
    const uint32_t microseconds = 1000000000u;
    // The main header's data begins with the microseconds per frame. It is set to the same 1,000
    // seconds, so the two headers do not contradict each other.
    std::memcpy(&bytes[mainHeader + 8], &microseconds, 4);
    ASSERT_TRUE(movie.Open(dir.Write("slow2.avi", bytes)));
    EXPECT_LT(movie.GetFrameRate(), 0.01);
    // The reported rate stays as slow as the file says, but the 1,000 seconds per frame are cut to
    // 1.
    EXPECT_DOUBLE_EQ(movie.GetFrameTime(), 1.0);
}
