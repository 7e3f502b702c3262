/*
 * Keeps the level's sound sources in a list of slots whose index is the id. LoadChunk appends a
 * slot for each record, Add appends one for a source handed in, and Remove empties a slot in
 * place, so lookups have to expect null. Serialize writes the list slot by slot and rebuilds it
 * with the same ids. Only RemoveAll shortens the list, after which ids start again from 0.
 */
#include "game/sound/TFSoundSourceManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundSource.h"
#include "game/world/TFHunkReader.h"

namespace
{

// The smallest 'LOUD' record: id, active, mode, global, altitude and the ambiance mask.
constexpr u32 kSmallestSourceRecord = 12;
// Cannot clash with an index in Serialize: the count there is at most 65535, so the last index is
// 65534.
constexpr u16 kEmptySlot = 0xFFFF;

} // namespace

TFSoundSourceManager::TFSoundSourceManager(TFSound* owner) : m_owner(owner)
{
}

// Defined here because deleting the sources needs the complete TFSoundSource, which the header
// only declares.
TFSoundSourceManager::~TFSoundSourceManager() = default;

void TFSoundSourceManager::LoadChunk(VXFile& file, u32 ambianceMask, std::set<u32>& ids)
{
    OpenChunk(file, MakeChunkId("LOUD"), 2);
    TFHunkReader in(file);
    const u16 count = in.U16();
    in.CheckCount(count, kSmallestSourceRecord, "sound sources");
    for (u16 i = 0; i < count; ++i)
    {
        auto source = std::make_unique<TFSoundSource>();
        source->Load(file);
        // The mask is known only once the whole record has been read. A source whose own mask is 0
        // is never kept.
        if (source->ambianceMask & ambianceMask)
        {
            ids.insert(source->soundId);
            m_slots.push_back(std::move(source));
        }
        else
            m_slots.push_back(nullptr);
    }
    CloseChunk(file);
}

TFSoundSource* TFSoundSourceManager::GetSource(u16 id) const
{
    if (id >= m_slots.size())
        ReportError(1, __FILE__, __LINE__, "Invalid sound source ID !");
    return m_slots[id].get();
}

bool TFSoundSourceManager::Add(TFSoundSource* source)
{
    if (!source)
        return false;
    if (IndexOf(source) >= 0)
    {
        ReportError(0, __FILE__, __LINE__, "Sound source already managed");
        return false;
    }
    source->active = 0;
    // The slot takes ownership, so the caller must not delete the source after a true return.
    m_slots.emplace_back(source);
    return true;
}

bool TFSoundSourceManager::Remove(TFSoundSource* source)
{
    if (!source)
        return true;
    const i32 index = IndexOf(source);
    if (index < 0)
        return false;
    m_slots[static_cast<size_t>(index)].reset();
    return true;
}

i32 TFSoundSourceManager::IndexOf(const TFSoundSource* source) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (source && m_slots[i].get() == source)
            return static_cast<i32>(i);
    return -1;
}

void TFSoundSourceManager::RemoveAll()
{
    for (size_t i = m_slots.size(); i-- > 0;)
        m_slots[i].reset();
    m_slots.clear();
}

void TFSoundSourceManager::MarkLoopingSamples()
{
    for (const auto& source : m_slots)
        if (source)
            m_owner->cache.FindSourceEntry(source->soundId)->loop =
                source->playMode == TFSoundSource::PlayLoop ? 1 : 0;
}

bool TFSoundSourceManager::Serialize(VXFile& file)
{
    SerializeClassSignature(file, "TFSoundSourceManager");
    TFSaveFields f(file);
    u16 count = static_cast<u16>(m_slots.size());
    const bool reading = file.IsReading();
    // Happens before any field is read, so a load that fails later has already lost the old
    // sources.
    if (reading)
        RemoveAll();
    if (!f.Count("TFSoundSourceManager slots", count, 2))
        return false;
    if (reading)
        m_slots.resize(count);
    for (u16 i = 0; i < count; ++i)
    {
        u16 marker = m_slots[i] ? i : kEmptySlot;
        if (!f.Plain("TFSoundSourceManager slot", marker))
            return false;
        if (marker == kEmptySlot)
            continue;
        if (marker != i)
            return TFSaveFields::Refuse("TFSoundSourceManager slot", "a sound source out of its slot");
        if (reading)
            m_slots[i] = std::make_unique<TFSoundSource>();
        // When loading, this is read past and not compared: the source keeps the id from its own
        // record.
        u32 id = m_slots[i]->soundId;
        if (!m_slots[i]->Serialize(file) || !f.Plain("TFSoundSourceManager sound id", id))
            return false;
    }
    return true;
}
