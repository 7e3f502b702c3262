#pragma once

#include <cstdint>

namespace platform
{

// Memory sizes in bytes as the system reports them; the swap stands for the page file.
struct MemoryInfo
{
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t availablePageFile = 0;

    static MemoryInfo Query();
};

} // namespace platform
