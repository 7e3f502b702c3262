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
// without. Channel 0 is never handed out as a free channel: the level music asks for it by
// number. No channel is ever taken from a sound that plays; a paused channel counts as playing.
//
// Every call takes the mixer's lock, so the device's thread may mix while the game calls in.
class AudioMixer
{
public:
    static constexpr uint32_t kOutputRate = 44100;
    // Runs on the mixing thread, under the mixer's lock, when a stream that does not loop ends.
    using EndCallback = std::function<void()>;

    explicit AudioMixer(uint32_t channelCount);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    uint32_t GetChannelCount() const { return static_cast<uint32_t>(m_channels.size()); }
    void SetHighQuality(bool on);

    // channel -1: the first channel from 1 that does not play. Otherwise that channel (whatever
    // played there stops). The channel, or -1 when none is free or the arguments are no sound.
    int PlayClip(int channel, std::shared_ptr<const AudioClip> clip, bool loop, bool paused);
    int PlayStream(int channel, std::shared_ptr<AudioStreamSource> stream, bool loop, EndCallback onEnd,
                   bool paused);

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
    // The whole output: while paused, Mix gives silence and nothing moves on.
    void SetOutputPaused(bool paused);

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

    // Mixes the next 'frames' frames into 'out' (stereo, interleaved).
    void Mix(int16_t* out, uint32_t frames);

private:
    struct Channel;

    bool Valid(int channel) const { return channel >= 0 && channel < static_cast<int>(m_channels.size()); }
    int Choose(int channel) const;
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
