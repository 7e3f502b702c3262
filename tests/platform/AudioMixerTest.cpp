// The mixer to exact samples, the device's lockstep recording, and decoding sound files.

#include "ScopedEnvironment.h"
#include "TempDir.h"

#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioFileStream.h"
#include "platform/AudioMemorySource.h"
#include "platform/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using platform::AudioClip;
using platform::AudioMixer;

namespace
{

std::vector<int16_t> Mix(AudioMixer& mixer, uint32_t frames)
{
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

std::vector<int16_t> Left(const std::vector<int16_t>& stereo)
{
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

// A stream from memory at its own rate.
class FramesStream : public platform::AudioStreamSource
{
public:
    FramesStream(std::vector<int16_t> frames, uint32_t rate) : m_frames(std::move(frames)), m_rate(rate) {}
    uint32_t Channels() const override { return 1; }
    uint32_t Rate() const override { return m_rate; }
    uint64_t FrameCount() const override { return m_frames.size(); }
    uint32_t Read(int16_t* out, uint32_t frames) override
    {
        const uint32_t n = std::min<uint32_t>(frames, static_cast<uint32_t>(m_frames.size() - m_at));
        std::copy(m_frames.begin() + m_at, m_frames.begin() + m_at + n, out);
        m_at += n;
        return n;
    }
    bool Seek(uint64_t frame) override
    {
        if (frame > m_frames.size())
            return false;
        m_at = static_cast<size_t>(frame);
        return true;
    }

private:
    std::vector<int16_t> m_frames;
    uint32_t m_rate;
    size_t m_at = 0;
};

// A RIFF WAVE file of plain samples.
std::vector<uint8_t> Wave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames)
{
    std::vector<uint8_t> data(frames * channels * bits / 8);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> out;
    auto u32 = [&out](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    u32(static_cast<uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace

// One channel's volume and pan to exact output samples: (sample x volume x side) >> 16, where
// the side is 2 x its share of the pan, at most 255.
TEST(AudioMixer, VolumeAndPanToExactSamples)
{
    struct Case
    {
        int16_t sample;
        uint8_t volume, pan;
        int16_t left, right;
    } cases[] = {{1000, 255, 128, 988, 992},      {-1000, 255, 128, -989, -993}, {1000, 128, 64, 498, 250},
                 {1000, 200, 0, 778, 0},          {1000, 255, 255, 0, 992},      {20000, 255, 128, 19766, 19844},
                 {-20000, 255, 0, -19845, 0},     {1000, 0, 128, 0, 0}};
    for (const Case& c : cases)
    {
        AudioMixer mixer(4);
        ASSERT_EQ(mixer.PlayClip(-1, AudioClip::FromFrames({c.sample, c.sample}, 1, 44100), false, false), 1);
        mixer.SetVolume(1, c.volume);
        mixer.SetPan(1, c.pan);
        const std::vector<int16_t> out = Mix(mixer, 1);
        EXPECT_EQ(out[0], c.left) << c.sample << " " << int(c.volume) << " " << int(c.pan);
        EXPECT_EQ(out[1], c.right) << c.sample << " " << int(c.volume) << " " << int(c.pan);
    }
}

// A ramp at half the output rate: linear interpolation gives the midpoints, nearest repeats.
TEST(AudioMixer, ResampledRamp)
{
    for (bool quality : {true, false})
    {
        AudioMixer mixer(2);
        mixer.SetHighQuality(quality);
        mixer.PlayClip(1, AudioClip::FromFrames({0, 2000, 4000, 6000}, 1, 22050), false, false);
        mixer.SetPan(1, 0);
        const std::vector<int16_t> expected =
            quality ? std::vector<int16_t>{0, 992, 1984, 2976, 3968, 4961, 5953, 5953, 0}
                    : std::vector<int16_t>{0, 1984, 1984, 3968, 3968, 5953, 5953, 5953, 0};
        EXPECT_EQ(Left(Mix(mixer, 9)), expected) << (quality ? "linear" : "nearest");
        EXPECT_FALSE(mixer.IsPlaying(1));
    }
}

// A looping clip wraps to its start; one that does not loop ends and frees its channel.
TEST(AudioMixer, LoopsWrap)
{
    AudioMixer mixer(3);
    mixer.PlayClip(1, AudioClip::FromFrames({10000, 20000, 24000}, 1, 44100), true, false);
    mixer.PlayClip(2, AudioClip::FromFrames({10000, 20000, 24000}, 1, 44100), false, false);
    mixer.SetPan(1, 0);
    mixer.SetPan(2, 255);
    const std::vector<int16_t> out = Mix(mixer, 7);
    EXPECT_EQ(Left(out), std::vector<int16_t>({9922, 19844, 23812, 9922, 19844, 23812, 9922}));
    EXPECT_EQ(out[2 * 5 + 1], 0);
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_FALSE(mixer.IsPlaying(2));
    EXPECT_EQ(mixer.GetPosition(1), 1u);
}

// A paused channel gives nothing and keeps its place, and still counts as playing (no free
// channel is taken from it); a paused output gives silence and nothing moves on.
TEST(AudioMixer, PausedChannelsHoldTheirPlace)
{
    AudioMixer mixer(2);
    mixer.PlayClip(-1, AudioClip::FromFrames({10000, 20000, 24000}, 1, 44100), false, false);
    mixer.SetPan(1, 0);
    Mix(mixer, 1);
    mixer.SetPaused(1, true);
    EXPECT_EQ(Left(Mix(mixer, 2)), std::vector<int16_t>({0, 0}));
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_EQ(mixer.PlayClip(-1, AudioClip::FromFrames({1}, 1, 44100), false, true), 0);
    EXPECT_EQ(mixer.PlayClip(-1, AudioClip::FromFrames({1}, 1, 44100), false, false), -1);
    mixer.Stop(0);
    mixer.SetAllPaused(false);
    mixer.SetOutputPaused(true);
    EXPECT_EQ(Left(Mix(mixer, 2)), std::vector<int16_t>({0, 0}));
    mixer.SetOutputPaused(false);
    EXPECT_EQ(Left(Mix(mixer, 2)), std::vector<int16_t>({19844, 23812}));
}

// A movie's channel lies outside the game's output: the output's pause, which silences the
// game's channels, lets it play on; the mark goes with the sound it was given to.
TEST(AudioMixer, AChannelOutsideTheOutputPlaysThroughItsPause)
{
    AudioMixer mixer(2);
    const int game =
        mixer.PlayClip(-1, AudioClip::FromFrames({1000, 1000, 1000, 1000}, 1, 44100), false, false);
    const int movie =
        mixer.PlayClip(-1, AudioClip::FromFrames({30, 30, 30, 30, 30, 30}, 1, 44100), false, false);
    EXPECT_FALSE(mixer.SetOutsideOutput(2, true));
    ASSERT_TRUE(mixer.SetOutsideOutput(movie, true));
    mixer.SetPan(game, 0);
    mixer.SetPan(movie, 0);
    mixer.SetOutputPaused(true);
    const std::vector<int16_t> paused = Left(Mix(mixer, 2));
    EXPECT_EQ(paused[0], paused[1]);
    EXPECT_GT(paused[0], 0);
    EXPECT_LT(paused[0], 100) << "the game's channel stays silent";
    mixer.SetOutputPaused(false);
    EXPECT_GT(Left(Mix(mixer, 1))[0], 900) << "the game's channel held its place";
    // A new sound on the movie's channel is inside the output again.
    mixer.PlayClip(movie, AudioClip::FromFrames({30, 30}, 1, 44100), false, false);
    mixer.Stop(game);
    mixer.SetOutputPaused(true);
    EXPECT_EQ(Left(Mix(mixer, 2)), std::vector<int16_t>({0, 0}));
}

// A stream that ends calls its end callback once, on the mixing thread, and frees its channel.
TEST(AudioMixer, AStreamsEndIsToldOnce)
{
    AudioMixer mixer(2);
    int ended = 0;
    auto stream = std::make_shared<FramesStream>(std::vector<int16_t>(5000, 1000), 22050);
    ASSERT_EQ(mixer.PlayStream(0, stream, false, [&ended] { ++ended; }, false), 0);
    EXPECT_EQ(mixer.PlayClip(-1, AudioClip::FromFrames({1, 2}, 1, 44100), true, false), 1);
    Mix(mixer, 9000);
    EXPECT_EQ(ended, 0);
    Mix(mixer, 2000);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(mixer.IsPlaying(0));
    Mix(mixer, 2000);
    EXPECT_EQ(ended, 1);
    // A looping stream goes round and never ends.
    auto loop = std::make_shared<FramesStream>(std::vector<int16_t>(300, 500), 44100);
    mixer.PlayStream(0, loop, true, [&ended] { ++ended; }, false);
    Mix(mixer, 1000);
    EXPECT_TRUE(mixer.IsPlaying(0));
    EXPECT_EQ(mixer.GetPosition(0), 100u);
    EXPECT_EQ(ended, 1);
}

// Who gets a channel: a free one first, channel 0 last of them; when every channel plays (paused
// or not), the sound of the lowest priority below the asking one gives way, and nobody gives way
// to an equal. Asked for by number, a channel is taken whatever its priority.
TEST(AudioMixer, PriorityDecidesWhenEveryChannelIsBusy)
{
    AudioMixer mixer(3);
    auto clip = AudioClip::FromFrames(std::vector<int16_t>(1000, 100), 1, 44100);
    EXPECT_EQ(mixer.PlayClip(-1, clip, true, false, 50), 1);
    EXPECT_EQ(mixer.PlayClip(-1, clip, true, true, 20), 2);
    EXPECT_EQ(mixer.PlayClip(-1, clip, true, false, 100), 0);
    struct Case
    {
        uint8_t asking;
        int taken;
        uint8_t priorities[3]; // of channels 0, 1, 2 afterwards
    } cases[] = {{20, -1, {100, 50, 20}},
                 {60, 2, {100, 50, 60}},
                 {60, 1, {100, 60, 60}},
                 {60, -1, {100, 60, 60}},
                 {AudioMixer::kStreamPriority, 1, {100, 255, 60}}};
    for (const Case& c : cases)
    {
        const int taken = c.asking == AudioMixer::kStreamPriority
                              ? mixer.PlayStream(-1, std::make_shared<FramesStream>(std::vector<int16_t>(500, 7), 44100),
                                                 false, {}, false)
                              : mixer.PlayClip(-1, clip, false, false, c.asking);
        EXPECT_EQ(taken, c.taken) << int(c.asking);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(mixer.GetPriority(ch), c.priorities[ch]) << int(c.asking) << " channel " << ch;
    }
    // The taken channel plays the newcomer from its start, unpaused.
    EXPECT_FALSE(mixer.IsPaused(2));
    EXPECT_EQ(mixer.GetClip(2), clip.get());
    EXPECT_EQ(mixer.GetPosition(2), 0u);
    // The level music asks for channel 0 by number and gets it from a sound of any priority.
    mixer.SetPriority(0, 255);
    EXPECT_EQ(mixer.PlayStream(0, std::make_shared<FramesStream>(std::vector<int16_t>(500, 7), 44100), false, {},
                               false),
              0);
}

// Loud moments bend below full scale instead of clipping: sums up to the knee pass unchanged,
// above it the curve rises without a step, keeps its sign and never reaches the ceiling.
TEST(AudioMixer, LoudSumsBendBelowFullScale)
{
    struct Case
    {
        int32_t sum;
        int16_t out;
    } cases[] = {{0, 0},
                 {-1, -1},
                 {AudioMixer::kLimiterKnee, AudioMixer::kLimiterKnee},
                 {-AudioMixer::kLimiterKnee, -AudioMixer::kLimiterKnee},
                 {AudioMixer::kLimiterKnee + 2, AudioMixer::kLimiterKnee + 1},
                 {32767, 28176},
                 {-32768, -28176},
                 {4 * 32767, 30634}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioMixer::Limit(c.sum), c.out) << c.sum;
    int16_t last = AudioMixer::Limit(0);
    for (int32_t sum = 0; sum <= 40 * 32768; sum += 97)
    {
        const int16_t out = AudioMixer::Limit(sum);
        ASSERT_GE(out, last) << sum;
        ASSERT_LE(out - last, 97) << sum;
        ASSERT_LT(out, AudioMixer::kLimiterCeiling) << sum;
        ASSERT_EQ(AudioMixer::Limit(-sum), -out) << sum;
        last = out;
    }
    // Four full-scale clips in phase: the mix is loud but no sample reaches full scale.
    AudioMixer mixer(5);
    for (int i = 0; i < 4; ++i)
        mixer.PlayClip(-1, AudioClip::FromFrames({32767, -32768, 32767, 16000}, 1, 44100), false, false);
    const std::vector<int16_t> out = Mix(mixer, 4);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_GT(std::abs(out[i]), AudioMixer::kLimiterKnee) << i;
        EXPECT_LT(std::abs(out[i]), AudioMixer::kLimiterCeiling) << i;
    }
}

// In lockstep the disk driver's file holds exactly the queued frames, the same bytes every time.
TEST(AudioDevice, LockstepRecordingsAreTheQueuedFrames)
{
    TempDir dir;
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "0");
    std::vector<std::vector<uint8_t>> files;
    std::vector<int16_t> mixed;
    for (int run = 0; run < 2; ++run)
    {
        const std::string path = dir / ("run" + std::to_string(run) + ".raw");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", path.c_str());
        AudioMixer mixer(4);
        std::vector<int16_t> ramp;
        for (int i = 0; i < 1000; ++i)
            ramp.push_back(static_cast<int16_t>(i * 30 - 15000));
        mixer.PlayClip(-1, AudioClip::FromFrames(ramp, 1, 22050), true, false);
        mixer.SetPan(1, 40);
        platform::AudioDevice device;
        std::string error;
        ASSERT_TRUE(device.Open("", nullptr, true, error)) << error;
        mixed.clear();
        for (int frame = 0; frame < 25; ++frame)
        {
            std::vector<int16_t> block = Mix(mixer, 1764);
            device.Queue(block.data(), 1764);
            mixed.insert(mixed.end(), block.begin(), block.end());
        }
        device.Close();
        std::ifstream in(path, std::ios::binary);
        files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(files[0].size(), mixed.size() * 2);
    EXPECT_EQ(std::memcmp(files[0].data(), mixed.data(), files[0].size()), 0);
    EXPECT_EQ(files[0], files[1]);
}

// Sound files decode from any byte source; samples convert once to the output rate and keep
// their own length, rate and width; rates past 192,000 Hz and bytes that are no sound are none.
TEST(AudioDecoding, FilesAndTheirBounds)
{
    struct Case
    {
        uint32_t rate;
        uint16_t channels, bits;
        uint32_t frames;
        bool opens;
    } cases[] = {{11025, 1, 8, 300, true}, {22050, 1, 16, 441, true}, {44100, 2, 16, 100, true},
                 {200000, 1, 16, 100, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const std::vector<uint8_t> bytes = Wave(c.rate, c.channels, c.bits, c.frames);
        platform::AudioFileStream file;
        ASSERT_EQ(file.Open(std::make_unique<platform::AudioMemorySource>(bytes.data(), bytes.size())), c.opens);
        if (!c.opens)
            continue;
        EXPECT_EQ(file.Channels(), c.channels);
        EXPECT_EQ(file.BitsPerSample(), c.bits);
        const std::shared_ptr<AudioClip> clip = AudioClip::Load(file, 44100);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->SourceFrames(), c.frames);
        EXPECT_EQ(clip->SourceRate(), c.rate);
        EXPECT_EQ(clip->SourceBits(), c.bits);
        EXPECT_EQ(clip->Rate(), 44100u);
        EXPECT_NEAR(clip->FrameCount(), c.frames * 44100.0 / c.rate, 4.0);
    }
    const char junk[] = "RIFF....WAVEfmt not a sound at all";
    platform::AudioFileStream file;
    EXPECT_FALSE(file.Open(std::make_unique<platform::AudioMemorySource>(junk, sizeof junk)));
}
