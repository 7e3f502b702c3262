#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// Encodes 16-bit 5-6-5 frames (rows top down) into a compressed movie file that
// MovieDecoder plays: MPEG-4 video in an AVI container, whatever the file's extension, with an
// optional sound track of plain signed 16-bit samples.
class MovieEncoder
{
public:
    MovieEncoder() = default;
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // Width and height must be even. 'codecName' picks another encoder of the media library
    // (for example "mjpeg"); empty takes MPEG-4.
    // 'soundChannels' 1 or 2 with a 'soundRate' adds the sound track; 0 makes a silent movie.
    bool Open(const std::string& nativePath, uint32_t width, uint32_t height, uint32_t framesPerSecond,
              const std::string& codecName = std::string(), uint32_t soundChannels = 0, uint32_t soundRate = 0);
    bool AddFrame(const uint16_t* pixels, uint32_t pitchPixels);
    // Appends interleaved samples to the sound track; false without one.
    bool AddSound(const int16_t* samples, uint32_t frameCount);
    // Flushes the encoder and finishes the file; false when anything went wrong on the way.
    bool Close();

private:
    struct State;
    bool Drain();

    State* m_state = nullptr;
    bool m_failed = false;
};

} // namespace platform
