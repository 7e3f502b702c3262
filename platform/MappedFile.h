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

    // The step at which the last Map failed.
    enum class Failure
    {
        None,
        Open,    // the file could not be opened
        Mapping, // its size could not be had, so no mapping could be made of it
        View,    // the view of its bytes could not be mapped
    };

    // Maps the file; on failure returns null and leaves the step and the reason in LastFailure()
    // and LastErrorText().
    const void* Map(const std::string& path);
    void Unmap();

    const void* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    const std::string& LastErrorText() const { return m_error; }
    Failure LastFailure() const { return m_failure; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
    std::string m_error;
    Failure m_failure = Failure::None;
};

} // namespace platform
