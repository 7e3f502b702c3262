#pragma once

#include "VXLibNG/VXTypes.h"

#include <memory>
#include <set>
#include <vector>

class TFSound;
class TFSoundSource;
class VXFile;

// Owns every sound source of the level. A source's id is its slot: slots are never compacted,
// so a removed source leaves an empty slot and ids stay valid.
class TFSoundSourceManager
{
    template <class> friend struct TFSavedMembersProbe;

public:
    explicit TFSoundSourceManager(TFSound* owner);
    ~TFSoundSourceManager();
    TFSoundSourceManager(const TFSoundSourceManager&) = delete;
    TFSoundSourceManager& operator=(const TFSoundSourceManager&) = delete;

    // Chunk 'LOUD' version 2: the sources whose ambiances share a bit with the mask take the next
    // slots, the others leave their slots empty; the kept sources' sound ids go into 'ids'.
    void LoadChunk(VXFile& file, u32 ambianceMask, std::set<u32>& ids);
    // Null for an empty slot; fatal for an id past the slots.
    TFSoundSource* GetSource(u16 id) const;
    u32 GetSlotCount() const { return static_cast<u32>(m_slots.size()); }
    // Takes the source (cleared of its active flag) into a new slot; false (reported) when it is
    // already managed.
    bool Add(TFSoundSource* source);
    // Deletes the source and empties its slot; null gives true, a source not managed false.
    bool Remove(TFSoundSource* source);
    i32 IndexOf(const TFSoundSource* source) const;
    void RemoveAll();
    // Looping sources' samples loop.
    void MarkLoopingSamples();
    // Signature "TFSoundSourceManager", the slot count, and per slot 0xFFFF or its index with the
    // source's record and its sound id. Reading replaces every source; a slot that is neither
    // empty nor its own index, or a count the file cannot hold, refuses the load.
    bool Serialize(VXFile& file);

private:
    TFSound* m_owner;
    std::vector<std::unique_ptr<TFSoundSource>> m_slots;
};
