#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform
{

class AudioFileStream;

// A whole sound in memory, ready for the mixer: signed 16-bit frames, one or two channels
// interleaved. It also keeps what its file said (length, rate and sample width), which the game
// reads back as the sample's own values. Immutable once made; channels share it.
class AudioClip
{
public:
    // Frames of a converted clip may not exceed this either: a file of a few frames at a very low
    // rate must not grow without bound.
    static constexpr uint64_t kMaxFrames = uint64_t(1) << 26;

    // Decodes the rest of the file and converts it once to 'outputRate'; null when the file gives
    // no frames or the converted clip would be too long.
    static std::shared_ptr<AudioClip> Load(AudioFileStream& file, uint32_t outputRate);
    // A clip of ready frames at their own rate (tests and benchmarks).
    static std::shared_ptr<AudioClip> FromFrames(std::vector<int16_t> frames, uint32_t channels, uint32_t rate,
                                                 uint32_t bits = 16);

    const int16_t* Data() const { return m_frames.data(); }
    uint32_t FrameCount() const { return static_cast<uint32_t>(m_frames.size() / m_channels); }
    uint32_t Channels() const { return m_channels; }
    uint32_t Rate() const { return m_rate; }
    uint32_t SourceFrames() const { return m_sourceFrames; }
    uint32_t SourceRate() const { return m_sourceRate; }
    uint32_t SourceBits() const { return m_sourceBits; }

private:
    std::vector<int16_t> m_frames;
    uint32_t m_channels = 1;
    uint32_t m_rate = 0;
    uint32_t m_sourceFrames = 0;
    uint32_t m_sourceRate = 0;
    uint32_t m_sourceBits = 16;
};

} // namespace platform
