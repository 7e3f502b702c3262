#pragma once

#include <cstdint>

namespace platform
{

// The bytes of a sound file, as the decoder reads them: the game hands it a reader over its own
// file layer (search folders, confinement), tests and fuzz targets one over memory.
class AudioByteSource
{
public:
    virtual ~AudioByteSource() = default;
    virtual int64_t Size() = 0;
    // Copies up to 'count' bytes from the read position; the number copied (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // whence: 0 from the start, 1 from the read position, 2 from the end. The new position, or
    // -1 (position unchanged) when it would lie before the start or past the end.
    virtual int64_t Seek(int64_t offset, int whence) = 0;
    virtual int64_t Tell() = 0;
};

} // namespace platform
