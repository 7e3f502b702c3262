/*
 * Appends separately allocated cache entries, so growth moves only the pointers to them.
 */
#include "game/sound/TFSamplePool.h"

u32 TFSamplePool::Allocate(TFSoundLibrary* library, const std::string& name)
{
    // Holds for a fresh pool too: 0 equals 0, reserving 200.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.capacity() + kGrowth);
    m_entries.push_back(std::make_unique<TFSoundCacheEntry>(library));
    m_entries.back()->name = name;
    return static_cast<u32>(m_entries.size() - 1);
}
