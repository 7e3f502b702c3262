#pragma once

#include "game/sound/TFSoundCacheEntry.h"

#include <memory>
#include <string>
#include <vector>

class TFSoundLibrary;

// Entries of a bank's samples, referred to by index. It grows 200 entries at a time; entries
// never move, so indexes and pointers stay valid while the pool lives.
class TFSamplePool
{
public:
    static constexpr u32 kGrowth = 200;

    // A new entry with the name; its index.
    u32 Allocate(TFSoundLibrary* library, const std::string& name);
    TFSoundCacheEntry* At(u32 index) const { return index < m_entries.size() ? m_entries[index].get() : nullptr; }
    u32 GetCount() const { return static_cast<u32>(m_entries.size()); }
    u32 GetCapacity() const { return static_cast<u32>(m_entries.capacity()); }
    void Clear() { m_entries.clear(); }

    template <class F> void ForEach(F f)
    {
        for (auto& entry : m_entries)
            f(*entry);
    }

private:
    std::vector<std::unique_ptr<TFSoundCacheEntry>> m_entries;
};
