#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXTypes.h"

#include <memory>
#include <vector>

// Fixed-size records handed out from blocks allocated once, for the view cone's rasteriser,
// which makes hundreds of small records a frame. Records are never given back one by one: the
// whole pool is reset, keeping only its first block, so a frame normally allocates nothing and
// memory grown for a busy frame is returned at the next reset. Records never move: a pointer
// stays valid until the next reset. A record's contents are whatever its last user left.
template <typename T> class TFRecordPool
{
public:
    // A run of free records of one block.
    struct Range
    {
        u32 first = 0;
        u32 count = 0;
    };
    // Invariant: free equals the sum of the ranges' counts; no range has count 0.
    struct Block
    {
        u32 free = 0;
        TFIndexedList<Range> ranges;
    };

    explicit TFRecordPool(u32 recordsPerBlock) : m_perBlock(recordsPerBlock > 0 ? recordsPerBlock : 1) { AddBlock(); }
    virtual ~TFRecordPool() = default;
    TFRecordPool(const TFRecordPool&) = delete;
    TFRecordPool& operator=(const TFRecordPool&) = delete;

    T* Allocate()
    {
        // The first block, in block order, with a free record; a new one when all are full.
        size_t b = m_firstFree;
        while (b < m_descriptors.size() && m_descriptors[b].free == 0)
            ++b;
        if (b == m_descriptors.size())
            AddBlock();
        m_firstFree = b;
        Block& block = m_descriptors[b];
        --block.free;
        Range& range = *block.ranges.GetAt(0);
        T* record = &m_blocks[b][range.first];
        ++range.first;
        if (--range.count == 0)
            block.ranges.RemoveAt(0);
        return record;
    }

    // Frees every block but the first and makes the first wholly free again.
    void Reset()
    {
        m_blocks.resize(1);
        m_descriptors.clear();
        m_descriptors.emplace_back();
        FillDescriptor(m_descriptors.back());
        m_firstFree = 0;
    }

    u32 GetRecordsPerBlock() const { return m_perBlock; }
    size_t GetBlockCount() const { return m_blocks.size(); }
    const std::vector<Block>& GetDescriptors() const { return m_descriptors; }

private:
    void FillDescriptor(Block& block)
    {
        block.free = m_perBlock;
        block.ranges.Append(Range{0, m_perBlock});
    }

    void AddBlock()
    {
        m_blocks.push_back(std::make_unique<T[]>(m_perBlock));
        m_descriptors.emplace_back();
        FillDescriptor(m_descriptors.back());
    }

    u32 m_perBlock;
    std::vector<Block> m_descriptors;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    // Blocks before this one are full (only a reset frees records), so the search starts here.
    size_t m_firstFree = 0;
};
