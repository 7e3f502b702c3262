#pragma once

#include "platform/AudioStreamSource.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace platform
{

// Sound that a producer pushes while it plays (a movie's track): a queue of frames without an
// end. Running dry gives silence, not an end. The format is the one of the latest push; a push
// of another format drops what was queued. At most ten seconds are kept, the oldest dropped.
class AudioPushStream : public AudioStreamSource
{
public:
    AudioPushStream(uint32_t channels, uint32_t rate);

    // Any thread.
    void Push(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate);
    uint32_t Queued() const;

    uint32_t Channels() const override;
    uint32_t Rate() const override;
    uint64_t FrameCount() const override { return 0; }
    uint32_t Read(int16_t* out, uint32_t frames) override;
    bool Seek(uint64_t) override { return false; }

private:
    mutable std::mutex m_lock;
    std::deque<int16_t> m_samples;
    uint32_t m_channels;
    uint32_t m_rate;
};

} // namespace platform
