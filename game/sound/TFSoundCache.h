#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/sound/TFSamplePool.h"
#include "game/sound/TFSoundCacheEntry.h"
#include "game/sound/TFSoundGroup.h"
#include "game/sound/TFSoundStatistics.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TFSoundLibrary;
class VXFile;
struct TFMissionProfile;

// Every sample the game may play, each loaded only when it is first needed and unloaded when it
// stays idle: the effect bank's groups, the melee clash set, the level's source samples, the
// speech sets of the speakers and the menu sounds; and the names of the level's music pieces.
//
// Readers of outside bytes: the effect and menu banks ("FXBK") and the speech sets ("NEUF").
// Every count is checked against the bytes left and every name must stay in the Sounds folder;
// a broken file is fatal.
class TFSoundCache
{
public:
    // Ageing steps per frame of each store; a touch adds kReplayBonus, a load starts at kKeepAlive.
    static constexpr u16 kKeepAlive = 400;
    static constexpr u16 kReplayBonus = 200;
    static constexpr u32 kMaterialCount = 9;

    explicit TFSoundCache(TFSoundLibrary* library) : m_library(library) {}

    // Start-up, in this order.
    void LoadMenuBank();
    void LoadEffectBank();
    void LoadActorSpeech();
    // The readers themselves, on an open file (the name is for reports).
    void ReadMenuBank(VXFile& file);
    void ReadEffectBank(VXFile& file);
    void ReadExclamations(VXFile& file, const std::string& name, u32 base);
    // The speech set of one speaker code (four characters, the first in the low byte).
    void LoadExclamations(const std::string& fileName, u32 base);
    void BuildClashSet();

    // Level.
    void RegisterSourceSamples(const std::set<u32>& ids);
    void SetMusicLoops(const TFMissionProfile* mission);

    // Entries: touching loads the sample (it is about to play); querying only needs the duration.
    TFSoundCacheEntry* GetEffectEntry(bool touch, u32 id, u8 material);
    TFSoundCacheEntry* GetClashEntry(bool touch, u32 id);
    TFSoundCacheEntry* GetSourceEntry(bool touch, u32 id, bool loop);
    TFSoundCacheEntry* GetSpeechEntry(bool touch, u32 id, i32 variant);
    TFSoundCacheEntry* GetMenuEntry(u32 key);
    bool IsMaterialGroup(u32 id) const;
    // Fatal for an id without an entry.
    TFSoundCacheEntry* FindSourceEntry(u32 id);
    // mode 0 quiet, 1 alert, 2 fight; empty for an empty list or another mode; fatal past a list.
    std::string GetMusicLoop(u32 mode, u16 index) const;
    u32 GetMusicLoopCount(u32 mode) const { return mode < 3 ? static_cast<u32>(m_music[mode].size()) : 0; }

    void AgeSamples();
    void UnloadAll();
    void Clear(bool all);
    void ResetStatistics();
    // Hits, loads and bytes of the effect pool, the source store and the speech pool, then the
    // three sums.
    void GetStatistics(u32 stats[12]) const;

    const TFSoundGroup* FindEffectGroup(u32 id) const;
    const TFSoundGroup* FindSpeechGroup(u32 id) const;
    u32 GetMenuEntryCount() const { return static_cast<u32>(m_menu.size()); }
    TFSamplePool& GetEffectPool() { return m_effectPool; }

    bool samples3D = false;
    bool allSamplesPresent = true;

private:
    using EntryMap = std::map<u32, std::unique_ptr<TFSoundCacheEntry>>;

    void RegisterSample(u32 id, const std::string& name, EntryMap& map);
    u32 RegisterPoolSample(const std::string& name, TFSamplePool& pool);
    void CheckSample(TFSoundCacheEntry& entry);
    TFSoundCacheEntry* MapEntry(EntryMap& map, TFSoundStatistics& stats, bool touch, u32 id, bool loop);
    TFSoundCacheEntry* PoolEntry(TFSamplePool& pool, TFSoundStatistics& stats, bool touch, u32 index);
    static i32 PickRandom(const TFSoundGroup& group);

    TFSoundLibrary* m_library;
    TFSamplePool m_effectPool;
    std::map<u32, std::unique_ptr<TFSoundGroup>> m_effectGroups;
    TFSoundStatistics m_effectStats;
    EntryMap m_clashes;
    TFSoundStatistics m_clashStats;
    EntryMap m_sources;
    TFSoundStatistics m_sourceStats;
    TFSamplePool m_speechPool;
    std::map<u32, std::unique_ptr<TFSoundGroup>> m_speechGroups;
    TFSoundStatistics m_speechStats;
    EntryMap m_menu;
    TFSoundStatistics m_menuStats;
    std::vector<std::string> m_music[3];
};
