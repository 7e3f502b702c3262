/*
 * Sums a fixed set of channels, each playing a clip or a stream, into stereo 16-bit output.
 * PlayClip and PlayStream pick a channel through Choose and reset it, so volume, pan and the
 * outside-output mark must be set after the play call. Mix walks the channels, with MixClip
 * reading its data directly and MixStream going through StreamFrame's blocks, and bends the 32-bit
 * sums into range with Limit. One mutex guards the channels, and Mix holds it for a whole buffer,
 * so other calls may wait that long.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{

constexpr uint64_t kOne = uint64_t(1) << 32;
constexpr uint64_t kHalf = uint64_t(1) << 31;
// Source frames fetched from a stream at a time.
constexpr uint32_t kStreamBlock = 4096;

// Source frames per output frame, with 32 bits of fraction: half the output rate gives 1 << 31,
// the output rate itself exactly kOne, which MixClip tests for.
uint64_t StepFor(uint32_t rate)
{
    return (static_cast<uint64_t>(rate) << 32) / AudioMixer::kOutputRate;
}

// Gains of the two sides, volume times pan share, 0-65025: the centre keeps (nearly) the whole
// volume on both sides, a hard pan silences the other side.
void Gains(uint8_t volume, uint8_t pan, int32_t& left, int32_t& right)
{
    // With volume 255 and pan 128, left is 255 * 254 = 64770 and right 255 * 255 = 65025. A 16-bit
    // sample times such a gain still fits 32 bits, and the later shift by 16 turns 10000 into 9883
    // on the left.
    left = volume * std::min(255, 2 * (255 - pan));
    right = volume * std::min(255, 2 * pan);
}

} // namespace

// While active it holds either a clip or a stream, not both, since each play call resets it first;
// an inactive one holds neither and is free for Choose.
struct AudioMixer::Channel
{
    bool active = false;
    bool paused = false;
    bool loop = false;
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioStreamSource> stream;
    EndCallback onEnd;
    uint64_t position = 0; // source frames, 32 bits of fraction
    uint64_t step = kOne;
    uint8_t volume = 255;
    uint8_t pan = 128;
    uint8_t priority = 128;
    int32_t peakLeft = 0;
    int32_t peakRight = 0;
    // A stream's current block of source frames, and the frame before it for interpolation.
    std::vector<int16_t> block;
    // Source frame number of the block's first frame; the next read begins at blockStart +
    // blockFrames.
    uint64_t blockStart = 0;
    uint32_t blockFrames = 0;
    uint32_t blockChannels = 1;
    int32_t carry[2] = {0, 0};
    bool carryValid = false;
    bool sourceDone = false;
    bool outsideOutput = false;

    // Also lets go of the clip or stream, and drops onEnd without calling it.
    void Reset()
    {
        *this = Channel();
    }
};

AudioMixer::AudioMixer(uint32_t channelCount)
{
    m_channels.reserve(channelCount);
    for (uint32_t i = 0; i < channelCount; ++i)
        m_channels.push_back(std::make_unique<Channel>());
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::SetHighQuality(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_highQuality = on;
}

// The caller holds the lock. A channel asked for by number is taken even while it plays; a
// negative number leaves the choice to the search. With 4 channels its order is 1, 2, 3, 0.
int AudioMixer::Choose(int channel, uint8_t priority) const
{
    if (channel >= 0)
        return Valid(channel) ? channel : -1;
    const size_t count = m_channels.size();
    // Channel 0 is looked at last: the level music comes back to it by number.
    for (size_t k = 1; k <= count; ++k)
        if (!m_channels[k % count]->active)
            return static_cast<int>(k % count);
    // All are busy: cut off the lowest priority strictly below the new sound's, the first met on a
    // tie. If none is lower, the result is -1.
    int lowest = -1;
    for (size_t k = 1; k <= count; ++k)
    {
        const Channel& c = *m_channels[k % count];
        if (c.priority < priority && (lowest < 0 || c.priority < m_channels[static_cast<size_t>(lowest)]->priority))
            lowest = static_cast<int>(k % count);
    }
    return lowest;
}

int AudioMixer::PlayClip(int channel, std::shared_ptr<const AudioClip> clip, bool loop, bool paused,
                         uint8_t priority)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked before Choose and Reset, so that a refused clip does not cut off a playing sound.
    // MixClip's wrap by modulo also needs at least one frame.
    if (!clip || clip->FrameCount() == 0)
        return -1;
    const int chosen = Choose(channel, priority);
    if (chosen < 0)
        return -1;
    Channel& c = *m_channels[static_cast<size_t>(chosen)];
    c.Reset();
    c.active = true;
    c.priority = priority;
    c.paused = paused;
    c.loop = loop;
    c.step = StepFor(clip->Rate());
    c.clip = std::move(clip);
    return chosen;
}

int AudioMixer::PlayStream(int channel, std::shared_ptr<AudioStreamSource> stream, bool loop, EndCallback onEnd,
                           bool paused, uint8_t priority)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!stream || stream->Rate() == 0)
        return -1;
    const int chosen = Choose(channel, priority);
    if (chosen < 0)
        return -1;
    Channel& c = *m_channels[static_cast<size_t>(chosen)];
    c.Reset();
    c.active = true;
    c.priority = priority;
    c.paused = paused;
    c.loop = loop;
    c.step = StepFor(stream->Rate());
    c.stream = std::move(stream);
    c.onEnd = std::move(onEnd);
    // Room for two channels whatever the stream has now, since StreamFrame asks for the channel
    // count anew at each block.
    c.block.resize(static_cast<size_t>(kStreamBlock) * 2);
    return chosen;
}

bool AudioMixer::Stop(int channel)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[static_cast<size_t>(channel)]->Reset();
    return true;
}

bool AudioMixer::SetPaused(int channel, bool paused)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[static_cast<size_t>(channel)]->paused = paused;
    return true;
}

bool AudioMixer::SetVolume(int channel, uint8_t volume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[static_cast<size_t>(channel)]->volume = volume;
    return true;
}

bool AudioMixer::SetPan(int channel, uint8_t pan)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[static_cast<size_t>(channel)]->pan = pan;
    return true;
}

bool AudioMixer::SetPriority(int channel, uint8_t priority)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[static_cast<size_t>(channel)]->priority = priority;
    return true;
}

bool AudioMixer::SetPosition(int channel, uint64_t frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    Channel& c = *m_channels[static_cast<size_t>(channel)];
    if (!c.active)
        return false;
    if (c.clip)
    {
        if (frame >= c.clip->FrameCount())
            return false;
        c.position = frame << 32;
        return true;
    }
    if (!c.stream->Seek(frame))
        return false;
    c.position = frame << 32;
    // An empty block at the new frame makes StreamFrame read from there. The carry belongs to the
    // old place, and a finished stream may be read again.
    c.blockStart = frame;
    c.blockFrames = 0;
    c.carryValid = false;
    c.sourceDone = false;
    return true;
}

void AudioMixer::SetAllPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& c : m_channels)
        if (c->active)
            c->paused = paused;
}

void AudioMixer::SetOutputPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_outputPaused = paused;
}

// Marks a channel that plays on while the output is paused. The channel's next Reset clears the
// mark.
bool AudioMixer::SetOutsideOutput(int channel, bool outside)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[static_cast<size_t>(channel)]->outsideOutput = outside;
    return true;
}

bool AudioMixer::IsPlaying(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) && m_channels[static_cast<size_t>(channel)]->active;
}

bool AudioMixer::IsPaused(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) && m_channels[static_cast<size_t>(channel)]->paused;
}

uint64_t AudioMixer::GetPosition(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel) || !m_channels[static_cast<size_t>(channel)]->active)
        return 0;
    return m_channels[static_cast<size_t>(channel)]->position >> 32;
}

bool AudioMixer::GetLevels(int channel, float& left, float& right) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!Valid(channel))
        return false;
    const Channel& c = *m_channels[static_cast<size_t>(channel)];
    // A peak of 16384 reads as 0.5. Mix skips a paused channel before clearing its peaks, so that
    // one keeps its last levels.
    left = c.active ? std::min(1.0f, static_cast<float>(c.peakLeft) / 32768.0f) : 0.0f;
    right = c.active ? std::min(1.0f, static_cast<float>(c.peakRight) / 32768.0f) : 0.0f;
    return true;
}

// The pointer is borrowed: the channel gives up its share of the stream when it is reset, and the
// lock no longer holds after the return.
const AudioStreamSource* AudioMixer::GetStream(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) ? m_channels[static_cast<size_t>(channel)]->stream.get() : nullptr;
}

const AudioClip* AudioMixer::GetClip(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) ? m_channels[static_cast<size_t>(channel)]->clip.get() : nullptr;
}

uint8_t AudioMixer::GetVolume(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) ? m_channels[static_cast<size_t>(channel)]->volume : 0;
}

uint8_t AudioMixer::GetPan(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) ? m_channels[static_cast<size_t>(channel)]->pan : 0;
}

uint8_t AudioMixer::GetPriority(int channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return Valid(channel) ? m_channels[static_cast<size_t>(channel)]->priority : 0;
}

int16_t AudioMixer::Limit(int32_t sum)
{
    const int64_t magnitude = sum < 0 ? -static_cast<int64_t>(sum) : sum;
    if (magnitude <= kLimiterKnee)
        return static_cast<int16_t>(sum);
    // knee + room x over / (over + room): slope 1 at the knee, the ceiling only at infinity.
    const int64_t room = kLimiterCeiling - kLimiterKnee, over = magnitude - kLimiterKnee;
    // When over equals room, the result lies halfway between knee and ceiling. over / (over +
    // room) stays below 1, so louder sums come closer to the ceiling without crossing it.
    const int64_t bent = kLimiterKnee + room * over / (over + room);
    return static_cast<int16_t>(sum < 0 ? -bent : bent);
}

void AudioMixer::Mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const bool anyOutside =
        m_outputPaused &&
        std::any_of(m_channels.begin(), m_channels.end(),
                    [](const auto& c) { return c->active && !c->paused && c->outsideOutput; });
    // The channels are not touched here, so their positions stand still until the output resumes.
    if (m_outputPaused && !anyOutside)
    {
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
        return;
    }
    // Zeroed for each buffer, as the channels only add to it. Limiting waits for the full sum, so
    // that parts of opposite sign can cancel first.
    m_accumulator.assign(static_cast<size_t>(frames) * 2, 0);
    int32_t* acc = m_accumulator.data();
    for (auto& channel : m_channels)
    {
        Channel& c = *channel;
        if (!c.active || c.paused || (m_outputPaused && !c.outsideOutput))
            continue;
        c.peakLeft = c.peakRight = 0;
        if (c.clip)
            MixClip(c, acc, frames);
        else
            MixStream(c, acc, frames);
    }
    for (size_t i = 0; i < m_accumulator.size(); ++i)
        out[i] = Limit(acc[i]);
}

// Adds whole stretches when the clip is at the output rate, else single frames. The end is tested
// before each step, so a short looping clip can wrap several times in one buffer.
void AudioMixer::MixClip(Channel& c, int32_t* acc, uint32_t frames)
{
    const AudioClip& clip = *c.clip;
    const int16_t* data = clip.Data();
    const uint32_t count = clip.FrameCount();
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    const bool stereo = clip.Channels() == 2;
    int32_t gl = 0, gr = 0;
    Gains(c.volume, c.pan, gl, gr);
    int32_t peakL = 0, peakR = 0;
    uint32_t i = 0;
    while (i < frames)
    {
        if (c.position >= end)
        {
            if (!c.loop)
            {
                c.Reset();
                return;
            }
            // Keeps the overshoot, so the loop stays in time: with 100 frames, position 100.25
            // becomes 0.25.
            c.position %= end;
        }
        // At step kOne the position moves by whole frames, so a fraction of zero stays zero and no
        // resampling is needed.
        if (c.step == kOne && (c.position & 0xFFFFFFFFu) == 0)
        {
            // Frame for frame: the clip is at the output rate.
            const uint32_t at = static_cast<uint32_t>(c.position >> 32);
            // With 512 frames to fill and 100 left in the clip, n is 100; the next turn of the
            // loop wraps or ends the clip.
            const uint32_t n = std::min(frames - i, count - at);
            int32_t* a = acc + 2 * static_cast<size_t>(i);
            if (stereo)
            {
                const int16_t* s = data + 2 * static_cast<size_t>(at);
                for (uint32_t k = 0; k < n; ++k)
                {
                    const int32_t l = (s[2 * k] * gl) >> 16, r = (s[2 * k + 1] * gr) >> 16;
                    a[2 * k] += l;
                    a[2 * k + 1] += r;
                    peakL = std::max(peakL, std::abs(l));
                    peakR = std::max(peakR, std::abs(r));
                }
            }
            else
            {
                const int16_t* s = data + at;
                int32_t peak = 0;
                for (uint32_t k = 0; k < n; ++k)
                {
                    const int32_t v = s[k];
                    a[2 * k] += (v * gl) >> 16;
                    a[2 * k + 1] += (v * gr) >> 16;
                    peak = std::max(peak, std::abs(v));
                }
                // Both sides come from one sample, so one peak is kept before the gain and scaled
                // once per stretch.
                peakL = std::max(peakL, (peak * gl) >> 16);
                peakR = std::max(peakR, (peak * gr) >> 16);
            }
            i += n;
            c.position += static_cast<uint64_t>(n) << 32;
            continue;
        }
        // Resampling: linear between a frame and the next (the first again when looping), or
        // the nearest frame.
        const uint32_t at = static_cast<uint32_t>(c.position >> 32);
        const int32_t fraction = static_cast<int32_t>((c.position >> 16) & 0xFFFF);
        int32_t l = 0, r = 0;
        if (m_highQuality)
        {
            const uint32_t next = at + 1 < count ? at + 1 : (c.loop ? 0 : at);
            const int32_t l0 = stereo ? data[2 * at] : data[at];
            const int32_t r0 = stereo ? data[2 * at + 1] : l0;
            const int32_t l1 = stereo ? data[2 * next] : data[next];
            const int32_t r1 = stereo ? data[2 * next + 1] : l1;
            l = l0 + (((l1 - l0) * fraction) >> 16);
            r = r0 + (((r1 - r0) * fraction) >> 16);
        }
        else
        {
            // Adding half a frame rounds: in a clip of 3 frames, position 2.5 gives 3, which is
            // past the end and becomes 0 when looping, else 2.
            uint32_t nearest = static_cast<uint32_t>((c.position + kHalf) >> 32);
            if (nearest >= count)
                nearest = c.loop ? 0 : count - 1;
            l = stereo ? data[2 * nearest] : data[nearest];
            r = stereo ? data[2 * nearest + 1] : l;
        }
        l = (l * gl) >> 16;
        r = (r * gr) >> 16;
        acc[2 * i] += l;
        acc[2 * i + 1] += r;
        peakL = std::max(peakL, std::abs(l));
        peakR = std::max(peakR, std::abs(r));
        c.position += c.step;
        ++i;
    }
    c.peakLeft = peakL;
    c.peakRight = peakR;
}

// Puts source frame n into sample as a left and right pair, reading on as needed. Behind the
// current block it can reach only the one carried frame. On false, sourceDone tells MixStream
// whether the stream has ended or is merely dry.
bool AudioMixer::StreamFrame(Channel& c, uint64_t n, int32_t* sample)
{
    // Looking ahead from a block's last frame loads the next block. If the next output frame still
    // falls on that last frame, it comes from the carry: frame 4095 once the block at 4096 is
    // loaded.
    if (n + 1 == c.blockStart && c.carryValid)
    {
        sample[0] = c.carry[0];
        sample[1] = c.carry[1];
        return true;
    }
    while (n >= c.blockStart + c.blockFrames)
    {
        if (c.sourceDone)
            return false;
        // Saved before the read overwrites the block and before blockChannels changes. After a dry
        // read the block is empty, and the earlier carry stays.
        if (c.blockFrames > 0)
        {
            const int16_t* last = c.block.data() + static_cast<size_t>(c.blockFrames - 1) * c.blockChannels;
            c.carry[0] = last[0];
            c.carry[1] = c.blockChannels == 2 ? last[1] : last[0];
            c.carryValid = true;
        }
        c.blockStart += c.blockFrames;
        c.blockChannels = std::clamp<uint32_t>(c.stream->Channels(), 1, 2);
        // Asked again with each block, so a changed rate takes effect at a block boundary.
        c.step = StepFor(c.stream->Rate());
        c.blockFrames = c.stream->Read(c.block.data(), kStreamBlock);
        if (c.blockFrames == 0)
        {
            // A stream with an end is done; a pushed one is only dry for now.
            c.sourceDone = c.stream->FrameCount() != 0;
            return false;
        }
    }
    if (n < c.blockStart)
        return false;
    const int16_t* frame = c.block.data() + static_cast<size_t>(n - c.blockStart) * c.blockChannels;
    sample[0] = frame[0];
    sample[1] = c.blockChannels == 2 ? frame[1] : frame[0];
    return true;
}

void AudioMixer::MixStream(Channel& c, int32_t* acc, uint32_t frames)
{
    int32_t gl = 0, gr = 0;
    Gains(c.volume, c.pan, gl, gr);
    int32_t peakL = 0, peakR = 0;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const uint64_t at = c.position >> 32;
        int32_t s0[2];
        if (!StreamFrame(c, at, s0))
        {
            // The position has not moved past the missing frame, so the next Mix tries it again.
            if (!c.sourceDone)
                break; // dry: silence until more is pushed
            // The empty read left blockStart just after the last frame, so it is the length to
            // wrap by. Requiring it above zero keeps a stream that gives nothing from rewinding
            // forever.
            const uint64_t end = c.blockStart;
            if (c.loop && end > 0 && c.stream->Seek(0))
            {
                c.position -= end << 32;
                c.blockStart = 0;
                c.blockFrames = 0;
                c.carryValid = false;
                c.sourceDone = false;
                // Does this output frame again from the stream's start; at i = 0 the unsigned
                // value wraps, and the loop's increment brings it back to 0.
                --i;
                continue;
            }
            // Moved out first, since Reset would destroy it. The channel is already free when it
            // runs, but Mix still holds the lock, so the callback must not call a mixer method
            // that takes it.
            EndCallback onEnd = std::move(c.onEnd);
            c.Reset();
            if (onEnd)
                onEnd();
            return;
        }
        int32_t l = s0[0], r = s0[1];
        const int32_t fraction = static_cast<int32_t>((c.position >> 16) & 0xFFFF);
        if (fraction != 0)
        {
            if (m_highQuality)
            {
                int32_t s1[2];
                // At the end, or when the stream is dry, there is no next frame and the present
                // one is used unchanged.
                if (StreamFrame(c, at + 1, s1))
                {
                    l += ((s1[0] - l) * fraction) >> 16;
                    r += ((s1[1] - r) * fraction) >> 16;
                }
            }
            else if (fraction >= 0x8000)
            {
                int32_t s1[2];
                if (StreamFrame(c, at + 1, s1))
                {
                    l = s1[0];
                    r = s1[1];
                }
            }
        }
        l = (l * gl) >> 16;
        r = (r * gr) >> 16;
        acc[2 * i] += l;
        acc[2 * i + 1] += r;
        peakL = std::max(peakL, std::abs(l));
        peakR = std::max(peakR, std::abs(r));
        c.position += c.step;
    }
    // Also reached after running dry, with the peaks of the frames played before that.
    c.peakLeft = peakL;
    c.peakRight = peakR;
}

} // namespace platform
