#pragma once

#include <cstddef>
#include <string>

namespace platform
{

// A read-only view of a whole file in memory.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file; on failure returns null and leaves the reason in LastErrorText().
    const void* Map(const std::string& path);
    void Unmap();

    const void* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    const std::string& LastErrorText() const { return m_error; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
    std::string m_error;
};

} // namespace platform
