/*
 * Serves reads and seeks over its own copy of the bytes, with a position kept between zero and the
 * size.
 */
#include "platform/AudioMemorySource.h"

#include <algorithm>
#include <cstring>

namespace platform
{

AudioMemorySource::AudioMemorySource(const void* data, size_t size)
    : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

int64_t AudioMemorySource::Read(void* buffer, int64_t count)
{
    // With 10 bytes, position 8 and count 5, n is 2; a negative count gives 0.
    const int64_t n = std::clamp<int64_t>(Size() - m_position, 0, std::max<int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t AudioMemorySource::Seek(int64_t offset, int whence)
{
    const int64_t base = whence == 0 ? 0 : whence == 1 ? m_position : Size();
    const int64_t target = base + offset;
    // The end itself is allowed; a refused seek leaves the position unchanged.
    if (target < 0 || target > Size())
        return -1;
    m_position = target;
    return m_position;
}

} // namespace platform
