#pragma once

#include "VXLibNG/VXTypes.h"

#include <array>
#include <vector>

// The frame holder's memory pool as the debug console sees it: 2 MB blocks split into entries
// kept in 17 size classes. No frame data comes from it; the console reports its sizes and can
// merge neighbouring free entries.
class TFFrameBlockPool
{
public:
    static constexpr u32 kBlockSize = 2097152;
    static constexpr u32 kClassCount = 17;

    struct Entry
    {
        u32 address = 0; // offset in the pool: block index x kBlockSize + offset in the block
        u32 size = 0;
        u32 block = 0;
    };

    TFFrameBlockPool();

    // max(0, floor(log2 size) - 4), at most 16.
    static u32 SizeClass(u32 size);

    u32 GetPhysicalSize() const { return static_cast<u32>(m_blockCount) * kBlockSize; }
    u32 GetAllocatedSize() const;
    // Merges free entries that follow each other in memory; returns the number of merges.
    u32 Compact();
    // Free entries of one size class (the console's before/after figures).
    u32 GetFreeCount(u32 sizeClass) const;
    // Adds a free entry (the pool's own bookkeeping and the tests).
    void AddFree(const Entry& entry);

private:
    static void InsertSorted(std::vector<Entry>& list, const Entry& entry);

    u32 m_blockCount = 0;
    std::array<std::vector<Entry>, kClassCount> m_free;
    std::array<std::vector<Entry>, kClassCount> m_allocated;
};
