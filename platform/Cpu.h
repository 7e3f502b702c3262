#pragma once

#include <cstdint>

namespace platform
{

// The four registers one CPUID leaf answers with.
struct CpuidResult
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// The processor's identification instruction and cycle counter. On processors other than
// x86 neither exists: HasCpuid is false, Query answers zeros and the counter reads 0.
class Cpu
{
public:
    static bool HasCpuid();
    // Leaves above the processor's highest one answer zeros rather than what the processor
    // would repeat for them.
    static CpuidResult Query(uint32_t leaf);
    static bool HasTimeStampCounter();
    static uint64_t ReadTimeStampCounter();
};

} // namespace platform
