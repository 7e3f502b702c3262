/*
 * Maps a whole file read-only and holds the view until Unmap. Map drops the earlier view before
 * anything else, so pointers from it become invalid even when the new file fails to open.
 */
#include "platform/MappedFile.h"

#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform
{

MappedFile::~MappedFile()
{
    Unmap();
}

const void* MappedFile::Map(const std::string& path)
{
    Unmap();
    m_failure = Failure::None;
    int fd = open(FileSystem::ToNative(path).c_str(), O_RDONLY);
    if (fd < 0)
    {
        m_error = std::strerror(errno);
        m_failure = Failure::Open;
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0)
    {
        m_error = std::strerror(errno);
        m_failure = Failure::Mapping;
        close(fd);
        return nullptr;
    }
    m_size = static_cast<size_t>(st.st_size);
    // An empty file maps to a valid, empty view.
    void* data = mmap(nullptr, m_size ? m_size : 1, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved at once because close may change errno; the mapping itself stays valid after the
    // descriptor is closed.
    int mapError = errno;
    close(fd);
    if (data == MAP_FAILED)
    {
        m_error = std::strerror(mapError);
        m_failure = Failure::View;
        m_size = 0;
        return nullptr;
    }
    m_data = data;
    return m_data;
}

void MappedFile::Unmap()
{
    // The length must repeat the one given to mmap, which is 1 for an empty file.
    if (m_data)
        munmap(m_data, m_size ? m_size : 1);
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform
