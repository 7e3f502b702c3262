#pragma once

#include "platform/AudioClip.h"
#include "platform/AudioStreamSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// The game's software mixer: a fixed set of channels, each playing a clip or a stream into one
// 44,100 Hz stereo signed 16-bit output. A channel has a position (source frames, 32 bits of
// fraction), a step (source rate / output rate), volume and pan 0-255 (128 the centre), a
// priority, a loop flag and a pause flag. Resampling is linear with high quality on, nearest
// without. A request for any free channel takes the first that does not play, channel 0 last
// (the level music asks for it by number, and takes it from whatever plays there); when every
// channel plays (a paused one counts as playing), it takes the channel of the lowest priority
// below its own, or none. The output passes a soft limiter, so that loud moments keep below full
// scale instead of clipping.
//
// Every call takes the mixer's lock, so the device's thread may mix while the game calls in.
class AudioMixer
{
public:
    static constexpr uint32_t kOutputRate = 44100;
    // The limiter: sums up to the knee pass unchanged; above it they bend towards the ceiling,
    // which they never reach (the slope is 1 at the knee, so a rising sum never jumps).
    static constexpr int32_t kLimiterKnee = 24576;
    static constexpr int32_t kLimiterCeiling = 31000;
    // A clip's priority until SetPriority changes it, as the sample's default; a stream's is the
    // highest, so that no effect ever takes the music's channel.
    static constexpr uint8_t kDefaultPriority = 128;
    static constexpr uint8_t kStreamPriority = 255;
    // Runs on the mixing thread, under the mixer's lock, when a stream that does not loop ends.
    using EndCallback = std::function<void()>;

    explicit AudioMixer(uint32_t channelCount);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    uint32_t GetChannelCount() const { return static_cast<uint32_t>(m_channels.size()); }
    void SetHighQuality(bool on);

    // channel -1: a free channel, or one taken from a sound of lower priority than 'priority'
    // (see above). Otherwise that channel (whatever played there stops). The channel, or -1 when
    // none can be had or the arguments are no sound. The new sound keeps 'priority'.
    int PlayClip(int channel, std::shared_ptr<const AudioClip> clip, bool loop, bool paused,
                 uint8_t priority = kDefaultPriority);
    int PlayStream(int channel, std::shared_ptr<AudioStreamSource> stream, bool loop, EndCallback onEnd,
                   bool paused, uint8_t priority = kStreamPriority);

    // Each false for a channel number out of range.
    bool Stop(int channel);
    bool SetPaused(int channel, bool paused);
    bool SetVolume(int channel, uint8_t volume);
    bool SetPan(int channel, uint8_t pan);
    bool SetPriority(int channel, uint8_t priority);
    // A clip's frame, or a stream's (the stream seeks there); false past a clip's end.
    bool SetPosition(int channel, uint64_t frame);
    // Pauses or resumes every channel.
    void SetAllPaused(bool paused);
    // The whole output: while paused, Mix gives silence and nothing moves on, but for the
    // channels that play outside it.
    void SetOutputPaused(bool paused);
    // A channel outside the game's output (a movie's sound) plays on while the output is paused.
    // The mark ends with what the channel plays. False for a channel number out of range.
    bool SetOutsideOutput(int channel, bool outside);

    bool IsPlaying(int channel) const;
    bool IsPaused(int channel) const;
    // The source frame a channel has reached; 0 for a channel that does not play.
    uint64_t GetPosition(int channel) const;
    // Peak output of the channel in the last mix, left and right, 0-1.
    bool GetLevels(int channel, float& left, float& right) const;
    // The stream a channel plays, null for none (to tell whose channel it still is).
    const AudioStreamSource* GetStream(int channel) const;
    const AudioClip* GetClip(int channel) const;
    uint8_t GetVolume(int channel) const;
    uint8_t GetPan(int channel) const;
    uint8_t GetPriority(int channel) const;

    // The limiter's curve for one summed sample.
    static int16_t Limit(int32_t sum);

    // Mixes the next 'frames' frames into 'out' (stereo, interleaved).
    void Mix(int16_t* out, uint32_t frames);

private:
    struct Channel;

    bool Valid(int channel) const { return channel >= 0 && channel < static_cast<int>(m_channels.size()); }
    int Choose(int channel, uint8_t priority) const;
    void MixClip(Channel& c, int32_t* acc, uint32_t frames);
    void MixStream(Channel& c, int32_t* acc, uint32_t frames);
    bool StreamFrame(Channel& c, uint64_t n, int32_t* sample);

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<Channel>> m_channels;
    std::vector<int32_t> m_accumulator;
    bool m_highQuality = true;
    bool m_outputPaused = false;
};

} // namespace platform
