/*
 * Identifies the processor through CPUID and reports clock speed and memory sizes. Both
 * constructors run Identify, which reads the vendor, signature and feature bits, then hands Intel
 * and AMD processors to their own helpers for type and cache sizes. The CPUID and speed functions
 * are passed in, so canned answers take the same path as the real processor.
 */
#include "VXLibNG/VXSystemInfo.h"

#include "platform/Clock.h"
#include "platform/MemoryInfo.h"

#include <cstring>

VXSystemInfo::VXSystemInfo()
{
    Identify(platform::Cpu::HasCpuid(), &platform::Cpu::Query, &MeasureCpuMHz);
}

VXSystemInfo::VXSystemInfo(bool hasCpuid, const CpuidFunction& cpuid, const SpeedFunction& measureSpeed)
{
    Identify(hasCpuid, cpuid, measureSpeed);
}

void VXSystemInfo::Identify(bool hasCpuid, const CpuidFunction& cpuid, const SpeedFunction& measureSpeed)
{
    m_type = TYPE_OTHER;
    // CACHE_UNKNOWN means no cache information was read, while the helpers use 0 for no size
    // found. Vendors without a helper keep the unknown value.
    m_l1Data = m_l1Instruction = m_l2 = CACHE_UNKNOWN;
    if (!hasCpuid)
    {
        m_type = TYPE_NONE;
        return;
    }

    platform::CpuidResult leaf0 = cpuid(0);
    // The vendor text arrives in the order ebx, edx, ecx: "Genu", "ineI", "ntel". The thirteenth
    // byte stays zero and ends the string for strcmp.
    char vendor[13] = {};
    std::memcpy(vendor + 0, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    u32 maxLeaf = leaf0.eax;

    platform::CpuidResult leaf1 = cpuid(1);
    u32 signature = leaf1.eax;
    // A signature of 0x673 gives model 7 and family 6.
    u32 model = (signature >> 4) & 0xF;
    u32 family = (signature >> 8) & 0xF;
    u32 kind = (signature >> 12) & 0x7;
    m_fpu = (leaf1.edx >> 0) & 1;
    m_mmx = (leaf1.edx >> 23) & 1;
    m_sse = (leaf1.edx >> 25) & 1;
    // Bit 4 announces the time stamp counter. Without it the speed stays 0 and the one-second
    // measurement is skipped.
    m_speed = (leaf1.edx & (1u << 4)) ? measureSpeed() : 0;

    // The highest extended leaf is checked first, because the answer to an unsupported leaf has no
    // meaning as feature bits.
    if (cpuid(0x80000000).eax >= 0x80000001)
    {
        platform::CpuidResult extended = cpuid(0x80000001);
        m_3dnow = (extended.edx >> 31) & 1;
        if (m_3dnow)
            m_3dnowExtended = (extended.edx >> 30) & 1;
    }

    if (std::strcmp(vendor, "CyrixInstead") == 0)
    {
        if (model == 2)
            m_type = TYPE_6X86;
        else if (model == 4 && family == 4)
            m_type = TYPE_CYRIX_MEDIA_GX;
        else if (model == 0)
            m_type = TYPE_6X86MX;
        else if (model == 4 && family == 5)
            m_type = TYPE_CYRIX_GXM;
    }
    else if (std::strcmp(vendor, "GenuineIntel") == 0)
    {
        m_multiprocessor = kind == 2;
        IdentifyIntel(cpuid, maxLeaf, family, model);
    }
    else if (std::strcmp(vendor, "AuthenticAMD") == 0)
    {
        IdentifyAmd(cpuid, signature, model);
    }
    m_vendor = vendor;
}

// Family and model give a first type, which the L2 size may then turn into one of the Celeron
// types, so the descriptors must be read after it.
void VXSystemInfo::IdentifyIntel(const CpuidFunction& cpuid, u32 maxLeaf, u32 family, u32 model)
{
    bool sixthGeneration = family == 6 && model != 1;
    if (family == 5)
        m_type = m_mmx ? TYPE_PENTIUM_MMX : TYPE_PENTIUM;
    else if (family == 6)
        m_type = model == 1 ? TYPE_PENTIUM_PRO : (m_sse ? TYPE_PENTIUM_III : TYPE_PENTIUM_II);

    // Leaving before the sizes are zeroed keeps them unknown and stops the final L2 test from
    // naming a Celeron without evidence.
    if (maxLeaf <= 1)
        return;
    m_l1Data = m_l1Instruction = m_l2 = 0;
    u32 descriptors = cpuid(2).edx;
    // Each byte is a separate descriptor and their order is irrelevant. 0x0C040843 gives L2 512
    // KB, instruction cache 16 KB, nothing for 0x04, and data cache 16 KB.
    for (int i = 0; i < 4; i++)
    {
        switch ((descriptors >> (8 * i)) & 0xFF)
        {
        case 0x06:
            m_l1Instruction = 8;
            break;
        case 0x08:
            m_l1Instruction = 16;
            break;
        case 0x0A:
            m_l1Data = 8;
            break;
        case 0x0C:
            m_l1Data = 16;
            break;
        case 0x41:
            m_l2 = 128;
            if (sixthGeneration)
                m_type = TYPE_CELERON_A;
            break;
        case 0x42:
            m_l2 = 256;
            break;
        case 0x43:
            m_l2 = 512;
            break;
        case 0x44:
            m_l2 = 1024;
            break;
        case 0x45:
            m_l2 = 2048;
            break;
        default:
            break;
        }
    }
    if (m_l2 == 0 && sixthGeneration)
        m_type = TYPE_CELERON;
}

void VXSystemInfo::IdentifyAmd(const CpuidFunction& cpuid, u32 signature, u32 model)
{
    // The masks work on the whole signature, not the extracted family: 0x58C contains 0x500 and
    // has model 8, so it becomes TYPE_K6_II.
    bool k5Family = (signature & 0x500) == 0x500;
    bool athlonFamily = (signature & 0x600) == 0x600;
    // A matching family with an unlisted model keeps TYPE_OTHER from Identify.
    if (!k5Family && !athlonFamily)
        m_type = TYPE_NONE;
    if (k5Family && model <= 3)
        m_type = TYPE_K5;
    else if (k5Family && (model == 6 || model == 7))
        m_type = TYPE_K6;
    else if (k5Family && model == 8)
        m_type = TYPE_K6_II;
    else if (k5Family && model == 9)
        m_type = TYPE_K6_III;
    else if (athlonFamily && model == 1)
        m_type = TYPE_ATHLON;

    platform::CpuidResult level1 = cpuid(0x80000005);
    // The top byte is the size in KB: 0x40020140 gives 64.
    m_l1Data = u16(level1.ecx >> 24);
    m_l1Instruction = u16(level1.edx >> 24);
    // These types have no L2 cache on the chip, so the L2 leaf is not queried for them.
    if (m_type == TYPE_K5 || m_type == TYPE_K6 || m_type == TYPE_K6_II)
        m_l2 = 0;
    else
        m_l2 = u16(cpuid(0x80000006).ecx >> 16);
}

u64 ReadTimeStampCounter()
{
    return platform::Cpu::ReadTimeStampCounter();
}

u16 MeasureCpuMHz()
{
    if (!platform::Cpu::HasTimeStampCounter())
        return 0;
    // The counter runs in real time, so it is timed on the wall clock: a virtual clock installed
    // for the game never advances while this spins. Start on a fresh timer step so that the second
    // counted is a whole one.
    u32 begin = platform::Clock::SystemTickCount();
    u32 start = begin;
    while ((start = platform::Clock::SystemTickCount()) - begin < 2)
    {
    }
    u64 cycles = ReadTimeStampCounter();
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps past zero.
    while (platform::Clock::SystemTickCount() - start < 1001)
    {
    }
    // The full 64-bit difference: the low word alone wraps on clocks above about 4.3 GHz.
    u64 mhz = (ReadTimeStampCounter() - cycles) / 1000000;
    return mhz > 0xFFFF ? 0xFFFF : u16(mhz);
}

u32 GetTotalPhysicalMemoryMB()
{
    // Shifting by 20 divides bytes by 1048576, so 536870911 bytes gives 511.
    return u32(platform::MemoryInfo::Query().totalPhysical >> 20);
}

u32 GetFreePhysicalMemoryMB()
{
    return u32(platform::MemoryInfo::Query().availablePhysical >> 20);
}

u32 GetTotalPageFileMB()
{
    return u32(platform::MemoryInfo::Query().totalPageFile >> 20);
}

u32 GetFreePageFileMB()
{
    return u32(platform::MemoryInfo::Query().availablePageFile >> 20);
}
