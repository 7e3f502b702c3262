/*
 * Serves reads and seeks from a VXFile, cutting a read to the bytes left and refusing a seek
 * outside the file.
 */
#include "game/sound/TFSoundFileSource.h"

#include <algorithm>

bool TFSoundFileSource::Open(const std::string& path)
{
    return m_file.Open(path, VXFILE_READ) == VXFILE_OK && m_file.IsOpen();
}

int64_t TFSoundFileSource::Read(void* buffer, int64_t count)
{
    const int64_t left = static_cast<int64_t>(m_file.GetSize()) - static_cast<int64_t>(m_file.GetPosition());
    // With 40 bytes left, a request for 100 reads 40; at the end, or for a negative count, it
    // reads none.
    const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(left, 0));
    if (n == 0 || m_file.Serialize(buffer, static_cast<u32>(n)) != VXFILE_OK)
        return 0;
    return n;
}

int64_t TFSoundFileSource::Seek(int64_t offset, int whence)
{
    const int64_t base = whence == 0 ? 0 : whence == 1 ? static_cast<int64_t>(m_file.GetPosition()) : Size();
    // A target equal to the size is allowed, so a caller can seek to the end.
    const int64_t target = base + offset;
    if (target < 0 || target > Size() || m_file.Seek(static_cast<i32>(target), 0) != VXFILE_OK)
        return -1;
    return target;
}
