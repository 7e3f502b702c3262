#pragma once

#include "platform/AudioByteSource.h"
#include "platform/AudioStreamSource.h"

#include <cstdint>
#include <memory>

namespace platform
{

// A sound file decoded block by block (WAV and the other formats the sound-file library reads),
// from any byte source. Frames come out as signed 16-bit, whatever the file stores.
class AudioFileStream : public AudioStreamSource
{
public:
    // Longest file taken, in frames, and the rates taken: anything else is no sound.
    static constexpr uint64_t kMaxFrames = uint64_t(1) << 26;
    static constexpr uint32_t kMaxRate = 192000;

    AudioFileStream();
    ~AudioFileStream() override;
    AudioFileStream(const AudioFileStream&) = delete;
    AudioFileStream& operator=(const AudioFileStream&) = delete;

    // False when the bytes are no sound file, or one out of the bounds above.
    bool Open(std::unique_ptr<AudioByteSource> source);

    uint32_t Channels() const override { return m_channels; }
    uint32_t Rate() const override { return m_rate; }
    uint64_t FrameCount() const override { return m_frames; }
    // 8 for files of 8-bit samples, else 16.
    uint32_t BitsPerSample() const { return m_bits; }
    uint32_t Read(int16_t* out, uint32_t frames) override;
    bool Seek(uint64_t frame) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
    uint32_t m_channels = 0;
    uint32_t m_rate = 0;
    uint64_t m_frames = 0;
    uint32_t m_bits = 16;
};

} // namespace platform
