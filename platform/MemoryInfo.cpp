#include "platform/MemoryInfo.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/sysinfo.h>

namespace platform
{

MemoryInfo MemoryInfo::Query()
{
    MemoryInfo info;
    struct sysinfo si
    {
    };
    if (sysinfo(&si) == 0)
    {
        uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        info.totalPhysical = uint64_t(si.totalram) * unit;
        info.availablePhysical = uint64_t(si.freeram) * unit;
        info.totalPageFile = uint64_t(si.totalswap) * unit;
        info.availablePageFile = uint64_t(si.freeswap) * unit;
    }
    // Free memory alone leaves out the page cache the system hands back on demand; the kernel's
    // own estimate of available memory is what a program can still have.
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line))
    {
        std::istringstream fields(line);
        std::string key;
        uint64_t kilobytes = 0;
        if (fields >> key >> kilobytes && key == "MemAvailable:")
        {
            info.availablePhysical = kilobytes * 1024;
            break;
        }
    }
    return info;
}

} // namespace platform
