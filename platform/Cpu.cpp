/*
 * Reads CPUID and the time-stamp counter through compiler helpers where the target is x86, and
 * answers with constants elsewhere.
 */
#include "platform/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TF_HAS_X86 1
#else
#define TF_HAS_X86 0
#endif

namespace platform
{

bool Cpu::HasCpuid()
{
#if TF_HAS_X86
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

CpuidResult Cpu::Query(uint32_t leaf)
{
    CpuidResult result;
#if TF_HAS_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(leaf, &a, &b, &c, &d))
        result = CpuidResult{a, b, c, d};
#else
    (void)leaf;
#endif
    return result;
}

bool Cpu::HasTimeStampCounter()
{
    // Leaf 1 reports the counter in EDX bit 4; Query's zeros make this false without CPUID.
    return (Query(1).edx & (1u << 4)) != 0;
}

uint64_t Cpu::ReadTimeStampCounter()
{
#if TF_HAS_X86
    return __rdtsc();
#else
    return 0;
#endif
}

} // namespace platform
