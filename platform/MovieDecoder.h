#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform
{

// The 16-bit frame buffer layouts a movie is copied into.
enum class MoviePixelFormat
{
    Rgb555, // red bits 14-10, green 9-5, blue 4-0
    Rgb565, // red bits 15-11, green 10-5, blue 4-0
};

// Receives the movie's sound as it is decoded: interleaved signed 16-bit samples.
using MovieSoundHandler =
    std::function<void(const int16_t* samples, uint32_t frameCount, uint32_t channels, uint32_t sampleRate)>;

// Plays a movie file one frame at a time: decode the current frame, copy it into a locked
// frame buffer, wait until it has been on screen for its time, advance. Any container and
// codec that the system's media libraries read will do.
class MovieDecoder
{
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // False when the file is missing or holds no video stream that can be decoded.
    bool Open(const std::string& nativePath);
    void Close();
    bool IsOpen() const;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    double GetFrameRate() const { return m_frameRate; }
    // Seconds each frame stays on screen: the rate's period, at most one second.
    double GetFrameTime() const;
    // The number of frames the movie holds. Containers that do not say are counted once at
    // opening, so the number is exact either way.
    uint32_t GetFrameCount() const { return m_frameCount; }
    uint32_t GetCurrentFrame() const { return m_currentFrame; }

    // Decodes the current frame (again, only once). False when the stream has no more frames.
    bool DecodeFrame();
    // Converts the decoded frame into a 16-bit buffer with its top-left corner at (x, y).
    // Only what lies inside the buffer's 'bufferWidth' x 'bufferHeight' pixels is written.
    bool CopyToBuffer(void* pixels, uint32_t pitchBytes, uint32_t bufferWidth, uint32_t bufferHeight,
                      int32_t x, int32_t y, MoviePixelFormat format);
    // True while the current frame has not yet been shown for its time.
    bool ShouldWait() const;
    void NextFrame();

    // The movie's sound goes here; without a handler it is skipped.
    void SetSoundHandler(MovieSoundHandler handler) { m_soundHandler = std::move(handler); }

private:
    struct State;

    bool CountFrames(const std::string& nativePath);
    void HandleSoundPacket();

    State* m_state = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    double m_frameRate = 25.0;
    uint32_t m_frameCount = 0;
    uint32_t m_currentFrame = 0;
    bool m_decoded = false;
    bool m_pacing = false;
    std::chrono::steady_clock::time_point m_due;
    MovieSoundHandler m_soundHandler;
};

} // namespace platform
