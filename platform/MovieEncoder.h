#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// Encodes 16-bit 5-6-5 frames (rows top down) into a compressed movie file that
// MovieDecoder plays: MPEG-4 video in an AVI container, whatever the file's extension.
class MovieEncoder
{
public:
    MovieEncoder() = default;
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // Width and height must be even. 'codecName' picks another encoder of the media library
    // (for example "mjpeg"); empty takes MPEG-4.
    bool Open(const std::string& nativePath, uint32_t width, uint32_t height, uint32_t framesPerSecond,
              const std::string& codecName = std::string());
    bool AddFrame(const uint16_t* pixels, uint32_t pitchPixels);
    // Flushes the encoder and finishes the file; false when anything went wrong on the way.
    bool Close();

private:
    struct State;
    bool Drain();

    State* m_state = nullptr;
    bool m_failed = false;
};

} // namespace platform
