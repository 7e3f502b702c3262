#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform
{

// Writes an uncompressed AVI file: one video stream of 16-bit RGB frames (5-5-5, rows bottom
// up, as the recorder fills them) at a fixed frame rate, with the index that players need to
// seek. Frames go to the file as they come; the header sizes and the index are completed by
// Close.
class AviWriter
{
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates or overwrites the file. Fails on a file that cannot be written and on a size
    // of zero.
    bool Open(const std::string& nativePath, uint32_t width, uint32_t height, uint32_t framesPerSecond);
    // Stores frame 'position' of width x height x 2 bytes. Positions skipped over since the
    // last frame become empty frames, which players show as a repeat of the one before.
    // Fails when not open, on a wrong size, a position already written, or once the file
    // would grow past what the format's 32-bit sizes can describe.
    bool WriteFrame(uint32_t position, const void* pixels, uint32_t byteCount);
    // Completes the header and the index and closes the file; harmless when not open.
    bool Close();

    bool IsOpen() const { return m_file != nullptr; }
    uint32_t GetFrameCount() const { return uint32_t(m_index.size()); }

private:
    struct IndexEntry
    {
        uint32_t offset;
        uint32_t size;
    };

    bool WriteChunk(const char* id, const void* data, uint32_t size);

    std::FILE* m_file = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_rate = 0;
    uint32_t m_frameBytes = 0;
    long m_moviStart = 0;
    uint64_t m_fileSize = 0;
    std::vector<IndexEntry> m_index;
};

} // namespace platform
