/*
 * Files free memory entries into lists by size class, each ascending by size. Insertions go
 * through AddFree, so Compact can empty the lists, merge neighbours in address order and file the
 * results under their new classes.
 */
#include "game/engine/TFFrameBlockPool.h"

#include <algorithm>

TFFrameBlockPool::TFFrameBlockPool()
{
    m_blockCount = 1;
    AddFree({0, kBlockSize, 0});
}

u32 TFFrameBlockPool::SizeClass(u32 size)
{
    // Below 16 the unsigned log - 4 would wrap.
    if (size < 32)
        return 0;
    u32 log = 0;
    while ((size >> (log + 1)) != 0)
        ++log;
    // Size 100 gives log 6, so class 2; from 1 MB up the cap holds.
    return std::min<u32>(log - 4, kClassCount - 1);
}

void TFFrameBlockPool::InsertSorted(std::vector<Entry>& list, const Entry& entry)
{
    auto at = std::upper_bound(list.begin(), list.end(), entry,
                               [](const Entry& a, const Entry& b) { return a.size < b.size; });
    list.insert(at, entry);
}

void TFFrameBlockPool::AddFree(const Entry& entry)
{
    InsertSorted(m_free[SizeClass(entry.size)], entry);
}

u32 TFFrameBlockPool::GetAllocatedSize() const
{
    u32 total = 0;
    for (const auto& list : m_allocated)
        for (const Entry& e : list)
            total += e.size;
    return total;
}

u32 TFFrameBlockPool::GetFreeCount(u32 sizeClass) const
{
    return sizeClass < kClassCount ? static_cast<u32>(m_free[sizeClass].size()) : 0;
}

u32 TFFrameBlockPool::Compact()
{
    std::vector<Entry> all;
    for (auto& list : m_free)
    {
        all.insert(all.end(), list.begin(), list.end());
        list.clear();
    }
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.address < b.address; });
    u32 merges = 0;
    size_t i = 0;
    while (i < all.size())
    {
        Entry run = all[i];
        size_t next = i + 1;
        // Addresses run on across block borders, so the block test keeps a run inside one block.
        while (next < all.size() && all[next].block == run.block &&
               all[next].address == run.address + (run.size & ~1U))
        {
            // Bit 0 is not length: 33 at address 0 meets 64 at address 32 and gives 96.
            run.size = (run.size & ~1U) + all[next].size;
            ++merges;
            ++next;
        }
        AddFree(run);
        i = next;
    }
    return merges;
}
