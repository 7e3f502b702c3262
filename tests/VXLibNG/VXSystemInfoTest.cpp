/*
 * Checks how processor type, features, caches and speed are derived from CPUID answers.
 * FakeProcessor holds a table of answers and hands VXSystemInfo two callbacks, one for a leaf and
 * one for measuring the speed, so processors of several vendors can be tried on any machine. Tests
 * fill or change the table first and then call Identify, which builds a new object from the table
 * as it stands. The last pair runs the real probe in a child process under a virtual clock.
 */
#include "VXLibNG/VXSystemInfo.h"
#include "platform/ManualClock.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{

// A processor made of a table of CPUID answers; leaves not in the table answer zeros.
struct FakeProcessor
{
    // Tests change this directly between calls to Identify.
    std::map<u32, platform::CpuidResult> leaves;
    int speedCalls = 0;

    FakeProcessor(const char* vendor, u32 maxLeaf, u32 signature, u32 features)
    {
        platform::CpuidResult leaf0;
        leaf0.eax = maxLeaf;
        // Leaf 0 returns the vendor name in the order EBX, EDX, ECX, so "GenuineIntel" is split
        // into "Genu", "ineI" and "ntel". The name must have at least 12 characters.
        std::memcpy(&leaf0.ebx, vendor + 0, 4);
        std::memcpy(&leaf0.edx, vendor + 4, 4);
        std::memcpy(&leaf0.ecx, vendor + 8, 4);
        leaves[0] = leaf0;
        leaves[1].eax = signature;
        leaves[1].edx = features;
    }

    VXSystemInfo Identify()
    {
        // count is asked before the lookup so that a missing leaf is not added to the table. Both
        // callbacks hold this, so the fake must outlive their use.
        return VXSystemInfo(
            true, [this](u32 leaf) { return leaves.count(leaf) ? leaves[leaf] : platform::CpuidResult{}; },
            [this]() -> u16
            {
                // Counted so that tests can tell a speed that was not measured from one that was.
                speedCalls++;
                return 450;
            });
    }
};

// Bit positions in EDX of leaf 1.
constexpr u32 FPU = 1u << 0, TSC = 1u << 4, MMX = 1u << 23, SSE = 1u << 25;

u32 Signature(u32 family, u32 model, u32 kind = 0)
{
    // The layout of EAX in leaf 1, with the stepping left at 0. Family 6, model 8 gives 0x680.
    // Family and model must stay below 16 or they run into the next field.
    return (kind << 12) | (family << 8) | (model << 4);
}

} // namespace

TEST(VXSystemInfo, ProcessorWithoutCpuidKnowsNothing)
{
    // Null callbacks are fine here because without CPUID neither has to be called.
    VXSystemInfo info(false, nullptr, nullptr);
    EXPECT_EQ(info.GetType(), VXSystemInfo::TYPE_NONE);
    EXPECT_EQ(info.GetVendor(), "");
    EXPECT_EQ(info.GetSpeed(), 0);
    EXPECT_EQ(info.HasMMX() + info.Has3DNow() + info.HasExtended3DNow() + info.HasSSE() + info.HasFPU() +
                  info.IsMultiprocessor(),
              0);
    // 0xFFFF means the size is not known, as opposed to 0 for a cache that was not reported.
    EXPECT_EQ(info.GetL1DataCache(), 0xFFFF);
    EXPECT_EQ(info.GetL1InstructionCache(), 0xFFFF);
    EXPECT_EQ(info.GetL2Cache(), 0xFFFF);
}

TEST(VXSystemInfo, IntelTypesAndCacheDescriptors)
{
    struct Case
    {
        // descriptors goes into EDX of leaf 2, one cache descriptor per byte, in any position.
        // 0x0C0642 holds 0x42 for 256 KB of L2, 0x06 for 8 KB of instruction cache and 0x0C for 16
        // KB of data cache.
        u32 family, model, features, descriptors, type, l1Data, l1Instruction, l2;
    } cases[] = {
        {6, 8, FPU | MMX | SSE, 0x43, VXSystemInfo::TYPE_PENTIUM_III, 0, 0, 512},
        {6, 8, FPU | MMX, 0x00080A00, VXSystemInfo::TYPE_CELERON, 8, 16, 0},
        {6, 5, FPU | MMX, 0x41, VXSystemInfo::TYPE_CELERON_A, 0, 0, 128},
        {6, 1, FPU, 0x0C0642, VXSystemInfo::TYPE_PENTIUM_PRO, 16, 8, 256},
        {5, 2, FPU, 0x45, VXSystemInfo::TYPE_PENTIUM, 0, 0, 2048},
        {5, 4, FPU | MMX, 0x44, VXSystemInfo::TYPE_PENTIUM_MMX, 0, 0, 1024},
        {15, 2, FPU | MMX | SSE, 0, VXSystemInfo::TYPE_OTHER, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " model " << c.model);
        // The highest leaf is 2, so the descriptors are read; a row with none gives sizes of 0,
        // not 0xFFFF.
        FakeProcessor cpu("GenuineIntel", 2, Signature(c.family, c.model), c.features);
        cpu.leaves[2].edx = c.descriptors;
        VXSystemInfo info = cpu.Identify();
        EXPECT_EQ(info.GetVendor(), "GenuineIntel");
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetL1DataCache(), c.l1Data);
        EXPECT_EQ(info.GetL1InstructionCache(), c.l1Instruction);
        EXPECT_EQ(info.GetL2Cache(), c.l2);
        EXPECT_EQ(info.GetSpeed(), 0) << "no time-stamp counter, no measurement";
        EXPECT_EQ(cpu.speedCalls, 0);
    }
}

TEST(VXSystemInfo, IntelWithoutLeafTwoKeepsCachesUnknownAndMeasuresWithCounter)
{
    // A highest leaf of 1 leaves the descriptors unread. Kind 2 sets bit 13 of the signature,
    // which makes IsMultiprocessor 1, and the TSC bit allows the speed to be measured.
    FakeProcessor cpu("GenuineIntel", 1, Signature(6, 3, 2), FPU | TSC | MMX);
    VXSystemInfo info = cpu.Identify();
    EXPECT_EQ(info.GetType(), VXSystemInfo::TYPE_PENTIUM_II);
    EXPECT_EQ(info.GetL2Cache(), 0xFFFF);
    EXPECT_EQ(info.IsMultiprocessor(), 1);
    EXPECT_EQ(info.GetSpeed(), 450);
    EXPECT_EQ(cpu.speedCalls, 1);
    EXPECT_EQ(info.HasFPU(), 1);
    EXPECT_EQ(info.HasMMX(), 1);
    EXPECT_EQ(info.HasSSE(), 0);
}

TEST(VXSystemInfo, ExtendedThreeDNowNeedsThreeDNow)
{
    FakeProcessor cpu("AuthenticAMD", 1, Signature(6, 1), FPU | MMX);
    cpu.leaves[0x80000000].eax = 0x80000006;
    // Bit 30 reports the extended instructions and bit 31 the basic ones. Bit 30 alone must count
    // for nothing.
    cpu.leaves[0x80000001].edx = 1u << 30;
    EXPECT_EQ(cpu.Identify().HasExtended3DNow(), 0);
    EXPECT_EQ(cpu.Identify().Has3DNow(), 0);

    cpu.leaves[0x80000001].edx = (1u << 31) | (1u << 30);
    EXPECT_EQ(cpu.Identify().Has3DNow(), 1);
    EXPECT_EQ(cpu.Identify().HasExtended3DNow(), 1);

    // An extended leaf range that stops short of 0x80000001 is not asked.
    cpu.leaves[0x80000000].eax = 0x80000000;
    // Both feature bits are still in the table, so the answer 0 comes from the range check.
    EXPECT_EQ(cpu.Identify().Has3DNow(), 0);
}

TEST(VXSystemInfo, AmdTypesAndCaches)
{
    struct Case
    {
        // The cache leaves report the same 256 KB of L2 for every row, so an l2 of 0 shows that
        // the type overrides the report for K5, K6 and K6-II.
        u32 family, model, type, l2;
    } cases[] = {
        {5, 0, VXSystemInfo::TYPE_K5, 0},       {5, 7, VXSystemInfo::TYPE_K6, 0},
        {5, 8, VXSystemInfo::TYPE_K6_II, 0},    {5, 9, VXSystemInfo::TYPE_K6_III, 256},
        {6, 1, VXSystemInfo::TYPE_ATHLON, 256}, {6, 2, VXSystemInfo::TYPE_OTHER, 256},
        {4, 1, VXSystemInfo::TYPE_NONE, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " model " << c.model);
        FakeProcessor cpu("AuthenticAMD", 1, Signature(c.family, c.model), FPU);
        // These leaves give sizes in KB: L1 data in the top byte of ECX, L1 instruction in the top
        // byte of EDX, and L2 in the upper half of ECX in the next leaf.
        cpu.leaves[0x80000005].ecx = 64u << 24;
        cpu.leaves[0x80000005].edx = 32u << 24;
        cpu.leaves[0x80000006].ecx = 256u << 16;
        VXSystemInfo info = cpu.Identify();
        EXPECT_EQ(info.GetType(), c.type);
        EXPECT_EQ(info.GetL1DataCache(), 64);
        EXPECT_EQ(info.GetL1InstructionCache(), 32);
        EXPECT_EQ(info.GetL2Cache(), c.l2);
    }
}

TEST(VXSystemInfo, CyrixAndOtherVendors)
{
    struct Case
    {
        // For Cyrix, family and model decide together: 5/2 and 5/4 are different types, and an
        // unlisted pair such as 6/5 is TYPE_OTHER.
        const char* vendor;
        u32 family, model, type;
    } cases[] = {
        {"CyrixInstead", 5, 2, VXSystemInfo::TYPE_6X86},
        {"CyrixInstead", 4, 4, VXSystemInfo::TYPE_CYRIX_MEDIA_GX},
        {"CyrixInstead", 6, 0, VXSystemInfo::TYPE_6X86MX},
        {"CyrixInstead", 5, 4, VXSystemInfo::TYPE_CYRIX_GXM},
        {"CyrixInstead", 6, 5, VXSystemInfo::TYPE_OTHER},
        {"CentaurHauls", 6, 1, VXSystemInfo::TYPE_OTHER},
    };
    for (const Case& c : cases)
    {
        FakeProcessor cpu(c.vendor, 1, Signature(c.family, c.model), FPU);
        VXSystemInfo info = cpu.Identify();
        EXPECT_EQ(info.GetVendor(), c.vendor);
        EXPECT_EQ(info.GetType(), c.type) << c.vendor << " " << c.family << "/" << c.model;
        // No cache size is derived for these vendors, so the unknown value remains.
        EXPECT_EQ(info.GetL2Cache(), 0xFFFF);
    }
}

// Run with the virtual clock that tests and tools install, in a child so that a probe waiting for
// that clock cannot hang the run.
TEST(VXSystemInfoChild, DISABLED_ThisMachineUnderAVirtualClock)
{
    // Must be made before info, since the speed is measured while info is being constructed.
    platform::ManualClock clock;
    VXSystemInfo info;
    // The clock has not moved, so the measurement neither advanced the virtual clock nor depended
    // on its advancing.
    EXPECT_EQ(clock.Now(), 1000u);
#if defined(__x86_64__)
    EXPECT_EQ(info.GetVendor().size(), 12u);
    EXPECT_EQ(info.HasFPU(), 1);
    EXPECT_GT(info.GetSpeed(), 0);
#else
    // Without x86 CPUID the machine is reported like the processor in the first test.
    EXPECT_EQ(info.GetType(), VXSystemInfo::TYPE_NONE);
#endif
    EXPECT_GT(GetTotalPhysicalMemoryMB(), 0u);
    EXPECT_LE(GetFreePhysicalMemoryMB(), GetTotalPhysicalMemoryMB());
    // The total may be 0 on a machine without a page file, so only the order of the two values is
    // checked.
    EXPECT_LE(GetFreePageFileMB(), GetTotalPageFileMB());
}

TEST(VXSystemInfo, ThisMachineIsIdentifiedAlsoUnderAVirtualClock)
{
    TempDir dir;
    std::string errors;
    // Exit code 0 means the child's checks passed; its error output is shown otherwise. The string
    // must follow any renaming of the child test.
    EXPECT_EQ(RunTestInFolder(dir.Path(), "VXSystemInfoChild.DISABLED_ThisMachineUnderAVirtualClock", &errors, 60), 0)
        << errors;
}
