#pragma once

#include "platform/AudioByteSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform
{

// A sound file held in memory (a copy of the bytes it is given).
class AudioMemorySource : public AudioByteSource
{
public:
    AudioMemorySource(const void* data, size_t size);

    int64_t Size() override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int whence) override;
    int64_t Tell() override { return m_position; }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_position = 0;
};

} // namespace platform
