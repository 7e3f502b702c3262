#pragma once

#include "VXLibNG/VXTypes.h"
#include "platform/Cpu.h"

#include <functional>
#include <string>

// What the processor says about itself: vendor, a type code, clock speed, instruction-set
// extensions and cache sizes. Filled once at construction; nothing changes behaviour on it,
// the console and the options menu only print it.
class VXSystemInfo
{
public:
    // Processor type codes.
    enum : u32
    {
        TYPE_NONE = 0,
        TYPE_PENTIUM = 1,
        TYPE_PENTIUM_MMX = 2,
        TYPE_PENTIUM_PRO = 3,
        TYPE_PENTIUM_II = 4,
        TYPE_PENTIUM_III = 5,
        TYPE_CELERON = 6,
        TYPE_CELERON_A = 7,
        TYPE_K5 = 8,
        TYPE_K6 = 9,
        TYPE_K6_II = 10,
        TYPE_K6_III = 11,
        TYPE_ATHLON = 12,
        TYPE_6X86 = 13,
        TYPE_CYRIX_MEDIA_GX = 14,
        TYPE_6X86MX = 15,
        TYPE_CYRIX_GXM = 16,
        TYPE_OTHER = 17,
    };
    static constexpr u16 CACHE_UNKNOWN = 0xFFFF;

    using CpuidFunction = std::function<platform::CpuidResult(u32 leaf)>;
    using SpeedFunction = std::function<u16()>;

    // Asks this machine's processor (and spends about a second measuring its clock).
    VXSystemInfo();
    // Identifies from given answers: 'hasCpuid' false stands for a processor without CPUID.
    VXSystemInfo(bool hasCpuid, const CpuidFunction& cpuid, const SpeedFunction& measureSpeed);
    virtual ~VXSystemInfo() = default;

    const std::string& GetVendor() const { return m_vendor; }
    u32 GetType() const { return m_type; }
    u16 GetSpeed() const { return m_speed; }
    u8 HasMMX() const { return m_mmx; }
    u8 Has3DNow() const { return m_3dnow; }
    u8 HasExtended3DNow() const { return m_3dnowExtended; }
    u8 HasSSE() const { return m_sse; }
    u8 HasFPU() const { return m_fpu; }
    u8 IsMultiprocessor() const { return m_multiprocessor; }
    u16 GetL1DataCache() const { return m_l1Data; }
    u16 GetL1InstructionCache() const { return m_l1Instruction; }
    u16 GetL2Cache() const { return m_l2; }

private:
    void Identify(bool hasCpuid, const CpuidFunction& cpuid, const SpeedFunction& measureSpeed);
    void IdentifyIntel(const CpuidFunction& cpuid, u32 maxLeaf, u32 family, u32 model);
    void IdentifyAmd(const CpuidFunction& cpuid, u32 family, u32 model);

    std::string m_vendor;
    u32 m_type = TYPE_OTHER;
    u16 m_speed = 0;
    u8 m_mmx = 0;
    u8 m_3dnow = 0;
    u8 m_3dnowExtended = 0;
    u8 m_sse = 0;
    u8 m_fpu = 0;
    u8 m_multiprocessor = 0;
    u16 m_l1Data = CACHE_UNKNOWN;
    u16 m_l1Instruction = CACHE_UNKNOWN;
    u16 m_l2 = CACHE_UNKNOWN;
};

// The 64-bit cycle counter (0 where the processor has none).
u64 ReadTimeStampCounter();
// The clock speed in MHz, measured by spinning for a little over one second of wall-clock time
// (also while a virtual clock is installed).
u16 MeasureCpuMHz();

// Memory sizes in whole MB, rounded down. The swap stands for the page file.
u32 GetTotalPhysicalMemoryMB();
u32 GetFreePhysicalMemoryMB();
u32 GetTotalPageFileMB();
u32 GetFreePageFileMB();
