#pragma once

#include <cstdint>

namespace platform
{

// PCM that a mixer channel pulls block by block: signed 16-bit frames, one or two channels
// interleaved, at the source's own rate. Called by the mixing thread under the mixer's lock.
class AudioStreamSource
{
public:
    virtual ~AudioStreamSource() = default;
    virtual uint32_t Channels() const = 0;
    virtual uint32_t Rate() const = 0;
    // Frames in the whole source; 0 when it has no end (a pushed stream).
    virtual uint64_t FrameCount() const = 0;
    // Copies up to 'frames' frames; fewer (0 included) at the end. A source without an end
    // answers 0 while it has nothing and stays open.
    virtual uint32_t Read(int16_t* out, uint32_t frames) = 0;
    // Moves the read position to a frame; false when the source cannot go there.
    virtual bool Seek(uint64_t frame) = 0;
};

} // namespace platform
