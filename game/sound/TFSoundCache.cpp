/*
 * Turns bank and speech files into registered samples and hands out the sample behind a sound id,
 * loading it when it is needed. Effects and speech go through groups that hold pool indices, while
 * clashes, sources and menu sounds are keyed directly by id. A Get call resolves the id, loads the
 * entry if it must and prolongs the life of one that is used again. AgeSamples wears that life
 * down and unloads what has run out, but the entry stays registered for a later load. Source
 * samples and music loops belong to a level and have to be set again after each Clear.
 */
#include "game/sound/TFSoundCache.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/engine/TFEngine.h"
#include "game/campaign/TFRandom.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr u32 kBankMagic = 0x4B425846;        // "FXBK" as read little-endian
constexpr u32 kExclamationMagic = 0x4655454E; // "NEUF"
// The smallest member record of a bank group: two u32, two u16 and an empty name.
constexpr u32 kBankMemberSize = 12;

// Little-endian fields of a sound bank or speech set; a field the file does not hold, or a count
// that the bytes left cannot hold, is a broken file and fatal with the file's own report.
class SoundBankInput
{
public:
    SoundBankInput(VXFile& file, std::string broken) : m_file(file), m_broken(std::move(broken)) {}

    // The bytes go straight into a native integer, so this reads the file correctly on a
    // little-endian host.
    u32 U32()
    {
        u32 v = 0;
        Read(&v, 4);
        return v;
    }
    u16 U16()
    {
        u16 v = 0;
        Read(&v, 2);
        return v;
    }
    // The comparison comes first because the unsigned difference would wrap to a huge count if the
    // position were past the end.
    u32 Left() const { return m_file.GetSize() > m_file.GetPosition() ? m_file.GetSize() - m_file.GetPosition() : 0; }
    // The product is taken in 64 bits: a damaged count of 0xFFFFFFFF times 12 would wrap in 32
    // bits and could pass as small. Checking before the records are read also stops a broken count
    // from driving a very long loop.
    void CheckCount(u64 count, u32 recordSize)
    {
        if (count * recordSize > Left())
            Broken();
    }
    // A name of L bytes: confined to the Sounds folder, ".wav" added when it has no extension.
    std::string Name()
    {
        const u16 length = U16();
        CheckCount(length, 1);
        std::string name(length, '\0');
        if (length)
            Read(name.data(), length);
        // The name comes from the file and becomes part of a path, so one that would lead out of
        // the folder counts as a broken file.
        if (!platform::FileSystem::IsConfined(name))
            Broken();
        return WithExtension(name);
    }
    void Skip(u32 bytes)
    {
        CheckCount(bytes, 1);
        // Inside the file: counted just above.
        static_cast<void>(m_file.Seek(static_cast<i32>(m_file.GetPosition() + bytes), 0));
    }
    [[noreturn]] void Broken() const
    {
        // The abort keeps the noreturn promise even if the report should come back, so callers
        // need no code for the failed case.
        ReportError(1, __FILE__, __LINE__, "%s", m_broken.c_str());
        std::abort();
    }

    static std::string WithExtension(std::string name)
    {
        // A dot in the fourth place from the end counts as an extension: "clang" becomes
        // "clang.wav", and "clang.wav" stays as it is. The size is tested first so that the index
        // cannot fall before the start of a short name.
        if (name.size() > 4 && name[name.size() - 4] != '.')
            name += ".wav";
        return name;
    }

private:
    void Read(void* p, u32 n)
    {
        if (m_file.Serialize(p, n) != VXFILE_OK)
            Broken();
    }

    VXFile& m_file;
    std::string m_broken;
};

std::string ExclamationText(const char* format, const std::string& name)
{
    // The format must take exactly one string; a text longer than the buffer is cut, not overrun.
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

// The four characters of a speaker code, first in the low byte; empty when one is not a letter
// or a digit.
std::string SpeakerName(u32 code)
{
    std::string name;
    for (int i = 0; i < 4; ++i)
    {
        // The code 0x34333231 gives "1234". The result becomes part of a file name, so anything
        // but letters and digits, such as a path separator, is refused. The cast to unsigned char
        // matters because isalnum is undefined for negative values.
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::string();
        name += c;
    }
    return name;
}

// BuildClashSet derives the clash ids from positions in these tables, so reordering or inserting
// an element changes which file an id plays.
const char* const kClashFamilies[3] = {"ssw", "slp", "shp"};
// Four two-letter parts give ten unordered pairs, each listed once: there is "wost" but no "stwo".
const char* const kClashPairs[10] = {"wowo", "wost", "woci", "wosw", "stst", "stci", "stsw", "cici", "cisw", "swsw"};
const char* const kImpactKinds[12] = {"wolt", "wocm", "wopl", "stlt", "stcm", "stpl",
                                      "cilt", "cicm", "cipl", "swlt", "swcm", "swpl"};
// These words and the ones below serve the reports only, indexed by music mode; no file name is
// made from them.
const char* const kMusicModes[3] = {"quiet", "alert", "fight"};
const char* const kMusicColours[3] = {"green", "yellow", "red"};

} // namespace

// --- Registration -------------------------------------------------------------------------------

void TFSoundCache::CheckSample(TFSoundCacheEntry& entry)
{
    // With the flag on, each sample is loaded once at registration to prove that it exists and
    // then unloaded again, so the check costs time but keeps no sample in memory. A missing sample
    // is reported and clears allSamplesPresent, yet its entry stays registered.
    if (!g_startupRecord.checkSoundData)
        return;
    if (!entry.Load(samples3D, kKeepAlive) || !entry.IsLoaded())
    {
        ReportError(0, __FILE__, __LINE__, "TFSoundCache: Unable to load sample \"%s\" !\n", entry.name.c_str());
        allSamplesPresent = false;
    }
    entry.Unload();
}

// An id registered a second time replaces the earlier entry and destroys it, so pointers to that
// entry must not be kept across a registration.
void TFSoundCache::RegisterSample(u32 id, const std::string& name, EntryMap& map)
{
    auto entry = std::make_unique<TFSoundCacheEntry>(m_library);
    entry->name = name;
    CheckSample(*entry);
    map[id] = std::move(entry);
}

// Groups store the returned index instead of a pointer, and PoolEntry turns it back into an entry.
u32 TFSoundCache::RegisterPoolSample(const std::string& name, TFSamplePool& pool)
{
    const u32 index = pool.Allocate(m_library, name);
    CheckSample(*pool.At(index));
    return index;
}

// --- Banks --------------------------------------------------------------------------------------

void TFSoundCache::LoadMenuBank()
{
    VXFile file;
    if (file.Open(g_startupRecord.soundsFolder + "\\menu\\menu.fxg", VXFILE_READ) != VXFILE_OK)
        ReportError(1, __FILE__, __LINE__, "Unable to open menu sound bank !");
    ReadMenuBank(file);
}

void TFSoundCache::ReadMenuBank(VXFile& file)
{
    // The layout is a 16-byte header (magic, two skipped fields, record count) and then the
    // groups, each with a 16-byte head and its members. Any kind but a material group is refused
    // here, because the size of its body would not be known to this loop.
    SoundBankInput in(file, "Invalid menu sound bank file !");
    if (in.Left() < 16 || in.U32() != kBankMagic)
        ReportError(1, __FILE__, __LINE__, "Invalid FX ID bank file");
    in.U32();
    in.U32();
    const u32 records = in.U32();
    // The header counts members as well as groups, so a group of two members adds 3. The 64-bit
    // counter cannot wrap back below the total when a damaged file gives large counts.
    u64 counted = 0;
    while (counted < records)
    {
        if (in.U32() != TFSoundGroup::Material)
            ReportError(1, __FILE__, __LINE__, "Invalid menu sound bank file !");
        const u32 id = in.U32();
        in.U16();
        in.U16();
        const u32 members = in.U32();
        in.CheckCount(members, kBankMemberSize);
        // The first two members are the group's two sounds; a group of fewer has what it has.
        for (u32 m = 0; m < members; ++m)
        {
            in.U32();
            in.U32();
            in.U16();
            const std::string name = in.Name();
            // Further members are still read, since their names have varying lengths and the next
            // group starts behind them. Group 5 yields the keys 0x50000 and 0x50001, the form
            // GetMenuEntry expects.
            if (m < 2)
                RegisterSample((id << 16) | m, "\\Menu\\" + name, m_menu);
        }
        counted += static_cast<u64>(members) + 1;
    }
}

void TFSoundCache::LoadEffectBank()
{
    VXFile file;
    if (file.Open(g_startupRecord.soundsFolder + "\\tavish fenn.fxg", VXFILE_READ) != VXFILE_OK)
        ReportError(1, __FILE__, __LINE__, "Unable to open FX bank");
    ReadEffectBank(file);
    // The clash and impact samples are not listed in the bank; their names are composed in code.
    BuildClashSet();
}

void TFSoundCache::ReadEffectBank(VXFile& file)
{
    SoundBankInput in(file, "Invalid FX ID bank file");
    if (in.Left() < 16 || in.U32() != kBankMagic)
        ReportError(1, __FILE__, __LINE__, "Invalid FX ID bank file");
    in.U32();
    in.U32();
    const u32 records = in.U32();
    u64 counted = 0;
    while (counted < records)
    {
        const u32 kind = in.U32();
        const u32 id = in.U32();
        in.U16();
        if (id > 0xFFFF)
            ReportError(1, __FILE__, __LINE__, "Found an invalid FX ID : %x", id);
        // A repeated id would silently replace the first group, so it is treated as a fatal error
        // in the data.
        if (m_effectGroups.count(id))
            ReportError(1, __FILE__, __LINE__, "FATAL: Sound group %d already allocated.", id);
        auto group = std::make_unique<TFSoundGroup>();
        group->kind = kind;
        if (kind == TFSoundGroup::Material || kind == TFSoundGroup::Random)
        {
            group->value = in.U16();
            // In a random group the value is the number of silent slots, which PickRandom adds to
            // the range of the draw.
            if (kind == TFSoundGroup::Random)
                group->silentSlots = static_cast<u16>(group->value);
            const u32 members = in.U32();
            in.CheckCount(members, kBankMemberSize);
            for (u32 m = 0; m < members; ++m)
            {
                in.U32();
                in.U32();
                in.U16();
                group->members.push_back(RegisterPoolSample(in.Name(), m_effectPool));
            }
            counted += static_cast<u64>(members) + 1;
        }
        else
        {
            // A single has its name right after the common head, with no value or member count.
            // Other kinds have no body at all; their group is stored without members, so a lookup
            // finds it and plays nothing.
            if (kind == TFSoundGroup::Single)
                group->members.push_back(RegisterPoolSample(in.Name(), m_effectPool));
            counted += 1;
        }
        m_effectGroups[id] = std::move(group);
    }
}

void TFSoundCache::BuildClashSet()
{
    // Ids 0-59 are clashes, 60-71 and 72-83 the two sets of impacts. Family 1, pair 3, variant 1
    // gives 20 + 6 + 1 = 27 and the file "slp2wosw.wav"; impact 4 gives 64 for "ila_stcm.wav" and
    // 76 for "iha_stcm.wav". TFSound::ClashId has to number clashes the same way.
    for (u32 family = 0; family < 3; ++family)
        for (u32 pair = 0; pair < 10; ++pair)
            for (u32 variant = 0; variant < 2; ++variant)
                RegisterSample(20 * family + 2 * pair + variant,
                               std::string(kClashFamilies[family]) + char('1' + variant) + kClashPairs[pair] + ".wav",
                               m_clashes);
    for (u32 i = 0; i < 12; ++i)
    {
        RegisterSample(60 + i, std::string("ila_") + kImpactKinds[i] + ".wav", m_clashes);
        RegisterSample(72 + i, std::string("iha_") + kImpactKinds[i] + ".wav", m_clashes);
    }
}

void TFSoundCache::LoadActorSpeech()
{
    TFProfileManager* profiles = TFProfileManager::GetInstance();
    // Several profiles may share a voice. The set makes each code load once; a second load would
    // meet its own group ids and fail as already allocated.
    std::set<u32> codes;
    for (const TFCharacterProfile* p : profiles->GetCharacters())
        codes.insert(p->voice);
    for (const TFSoldierProfile* p : profiles->GetSoldiers())
        codes.insert(p->voice);
    for (const TFCivilianProfile* p : profiles->GetCivilians())
        codes.insert(p->voice);
    for (u32 code : codes)
    {
        if (code == 0)
            continue;
        const std::string speaker = SpeakerName(code);
        if (speaker.empty())
        {
            ReportError(0, __FILE__, __LINE__, "TFSoundCache: speaker code %08x names no speech set", code);
            continue;
        }
        // Only the upper two characters of the code go into the group ids, as the lower 16 bits
        // hold the exclamation's number. Two voices that differ only in their first two characters
        // would therefore collide.
        LoadExclamations("actor" + speaker + ".dat", code & 0xFFFF0000u);
    }
}

void TFSoundCache::LoadExclamations(const std::string& fileName, u32 base)
{
    VXFile file;
    if (file.Open(g_startupRecord.soundsFolder + "\\Exclamations\\" + fileName, VXFILE_READ) != VXFILE_OK)
        ReportError(1, __FILE__, __LINE__, "Missing exclamation file %s", fileName.c_str());
    ReadExclamations(file, fileName, base);
}

void TFSoundCache::ReadExclamations(VXFile& file, const std::string& name, u32 base)
{
    SoundBankInput in(file, ExclamationText("Invalid file %s", name));
    if (in.Left() < 16 || in.U32() != kExclamationMagic)
        in.Broken();
    if (in.U32() != 1)
        ReportError(1, __FILE__, __LINE__, "Invalid file version for %s", name.c_str());
    const u32 resource = in.U32();
    const u32 exclamations = in.U32();
    // Each exclamation takes at least the four bytes of its variant count, and each variant the
    // four bytes of its index.
    in.CheckCount(exclamations, 4);
    // An exclamation's number shares the group id with the speaker's code: at most 16 bits.
    if (exclamations > 0x10000)
        in.Broken();
    VXResourceManager* resources = VXResourceManager::GetInstance();
    // Without a resource manager the wave count is 0, so the index test below fails first and the
    // null pointer is never used.
    const u32 waves = resources ? resources->GetWaveCount(resource) : 0;
    for (u32 e = 0; e < exclamations; ++e)
    {
        const u32 variants = in.U32();
        in.CheckCount(variants, 4);
        // With the base 0x34330000, exclamation 5 gets the group id 0x34330005.
        const u32 id = base | e;
        if (m_speechGroups.count(id))
            ReportError(1, __FILE__, __LINE__, "FATAL: Sound group %d already allocated.", id);
        auto group = std::make_unique<TFSoundGroup>();
        group->kind = TFSoundGroup::Random;
        for (u32 v = 0; v < variants; ++v)
        {
            const u32 index = in.U32();
            std::string wave;
            if (index >= waves || !resources->GetWaveName(resource, index, wave))
                ReportError(1, __FILE__, __LINE__,
                            "Invalid exclamation resource index ! (ID = %u, Exclamation = %u, Variant = %u)",
                            (base >> 16) & 0xFF, e, v);
            if (!platform::FileSystem::IsConfined(wave))
                in.Broken();
            group->members.push_back(RegisterPoolSample("Exclamations\\" + wave, m_speechPool));
        }
        m_speechGroups[id] = std::move(group);
    }
}

// --- Level --------------------------------------------------------------------------------------

void TFSoundCache::RegisterSourceSamples(const std::set<u32>& ids)
{
    for (u32 id : ids)
    {
        char name[32];
        // The id is padded to at least three digits: 7 gives "snd_007.wav" and 1234 gives
        // "snd_1234.wav".
        std::snprintf(name, sizeof name, "snd_%03u.wav", id);
        RegisterSample(id, name, m_sources);
    }
}

void TFSoundCache::SetMusicLoops(const TFMissionProfile* mission)
{
    // The first three texts of the mission name the loops in the order of the music modes. Without
    // a mission all three become empty.
    for (u32 mode = 0; mode < 3; ++mode)
    {
        m_music[mode].clear();
        std::string name = mission ? mission->texts[mode] : std::string();
        // The name becomes part of a file name: it must name one in the Musics folder.
        if (!name.empty() && !TFEngine::IsSafeFileName(name))
        {
            ReportError(0, __FILE__, __LINE__, "TFSoundCache: music loop \"%s\" cannot name a file", name.c_str());
            name.clear();
        }
        if (name.empty() && g_startupRecord.checkSoundData)
            ReportError(0, __FILE__, __LINE__, "TFSoundCache: missing %s music loop", kMusicColours[mode]);
        // An empty name is stored too, so each mode has exactly one loop and GetMusicLoop with
        // index 0 returns an empty string instead of reporting a missing loop.
        m_music[mode].push_back(name);
    }
}

std::string TFSoundCache::GetMusicLoop(u32 mode, u16 index) const
{
    // After Clear the lists are empty, and asking for a loop is then no error. An index is held to
    // be wrong only when the mode has loops.
    if (mode > 2 || m_music[mode].empty())
        return std::string();
    if (index >= m_music[mode].size())
        ReportError(1, __FILE__, __LINE__, "Trying to get an non existing music loop for %s mode", kMusicModes[mode]);
    return m_music[mode][index];
}

// --- Entries ------------------------------------------------------------------------------------

TFSoundCacheEntry* TFSoundCache::MapEntry(EntryMap& map, TFSoundStatistics& stats, bool touch, u32 id, bool loop)
{
    // With touch the caller means to play: a loaded sample counts as a hit and lives longer.
    // Without touch it wants the entry's data, and a known duration is enough, so the returned
    // entry may be unloaded. Null means an unknown id only; after a failed load the entry is still
    // returned, so a player has to check IsLoaded.
    auto it = map.find(id);
    if (it == map.end())
        return nullptr;
    TFSoundCacheEntry& entry = *it->second;
    // The loop flag belongs to the shared entry, so the latest lookup decides it for everyone who
    // uses this sample.
    entry.loop = loop ? 1 : 0;
    if (touch && entry.IsLoaded())
    {
        ++stats.hits;
        // The sum is capped because a wrapped 16-bit value would make a much used sample look
        // nearly expired.
        entry.keepAlive = static_cast<u16>(std::min<u32>(entry.keepAlive + kReplayBonus, 0xFFFF));
        return &entry;
    }
    if (!touch && entry.duration != 0)
        return &entry;
    // samples3D is read at the moment of loading, so a change reaches samples already in memory
    // only after they have been unloaded.
    if (entry.Load(samples3D, kKeepAlive) && entry.IsLoaded())
    {
        ++stats.loads;
        stats.bytes += entry.size;
    }
    return &entry;
}

TFSoundCacheEntry* TFSoundCache::PoolEntry(TFSamplePool& pool, TFSoundStatistics& stats, bool touch, u32 index)
{
    // Follows the same rules as MapEntry for samples found by pool index, but leaves the loop flag
    // alone.
    TFSoundCacheEntry* entry = pool.At(index);
    if (!entry)
        return nullptr;
    if (entry->IsLoaded())
    {
        if (touch)
        {
            ++stats.hits;
            entry->keepAlive = static_cast<u16>(std::min<u32>(entry->keepAlive + kReplayBonus, 0xFFFF));
        }
        return entry;
    }
    if (!touch && entry->duration != 0)
        return entry;
    if (entry->Load(samples3D, kKeepAlive) && entry->IsLoaded())
    {
        ++stats.loads;
        stats.bytes += entry->size;
    }
    return entry;
}

i32 TFSoundCache::PickRandom(const TFSoundGroup& group)
{
    // The draw is scaled to members plus silent slots and truncated; whatever lands at or past the
    // member count is silence, returned as -1. With 3 members and 1 silent slot, a draw of 16384
    // gives 2, the last member, and 30000 gives 3, silence. The same test covers an empty group
    // and the top of the random range.
    const u32 count = static_cast<u32>(group.members.size());
    const u32 r = static_cast<u32>(static_cast<float>(TFRandom::NextHeard()) * static_cast<float>(count + group.silentSlots) *
                                   (1.0f / 32767.0f));
    return r >= count ? -1 : static_cast<i32>(r);
}

TFSoundCacheEntry* TFSoundCache::GetEffectEntry(bool touch, u32 id, u8 material)
{
    // Null covers an unknown id, a wrong material, a group with nothing for this material and a
    // silent draw, so callers must take it as "play nothing" and not as a failure.
    auto it = m_effectGroups.find(id);
    if (it == m_effectGroups.end())
        return nullptr;
    const TFSoundGroup& group = *it->second;
    i32 member = -1;
    switch (group.kind)
    {
    case TFSoundGroup::Material:
        if (material >= kMaterialCount)
        {
            ReportError(0, __FILE__, __LINE__,
                        "Warning: Incorrect material type supplied (SFX id %d). Probably due an inccorect edition of "
                        "the animation !",
                        id);
            return nullptr;
        }
        // A group with fewer members than materials has nothing for the others.
        member = material < group.members.size() ? material : -1;
        break;
    case TFSoundGroup::Random:
        // Each lookup draws again, with or without touch. Two calls for one sound can give
        // different members, so a caller that needs the same sample twice should keep the entry.
        member = PickRandom(group);
        break;
    case TFSoundGroup::Single:
        member = group.members.empty() ? -1 : 0;
        break;
    default:
        break;
    }
    if (member < 0)
        return nullptr;
    return PoolEntry(m_effectPool, m_effectStats, touch, group.members[static_cast<size_t>(member)]);
}

TFSoundCacheEntry* TFSoundCache::GetClashEntry(bool touch, u32 id)
{
    return MapEntry(m_clashes, m_clashStats, touch, id, false);
}

TFSoundCacheEntry* TFSoundCache::GetSourceEntry(bool touch, u32 id, bool loop)
{
    return MapEntry(m_sources, m_sourceStats, touch, id, loop);
}

TFSoundCacheEntry* TFSoundCache::GetSpeechEntry(bool touch, u32 id, i32 variant)
{
    // A variant of -1 lets chance choose; any other value must name an existing member and is
    // reported if it does not.
    auto it = m_speechGroups.find(id);
    if (it == m_speechGroups.end())
        return nullptr;
    const TFSoundGroup& group = *it->second;
    if (group.kind != TFSoundGroup::Random)
        ReportError(1, __FILE__, __LINE__, "Speech groups MUST be random ones !");
    i32 member = variant;
    if (variant == -1)
        member = PickRandom(group);
    else if (variant < 0 || static_cast<u32>(variant) >= group.members.size())
    {
        ReportError(0, __FILE__, __LINE__, "Trying to get a speech variant that doesn't exists !");
        return nullptr;
    }
    if (member < 0)
        return nullptr;
    return PoolEntry(m_speechPool, m_speechStats, touch, group.members[static_cast<size_t>(member)]);
}

TFSoundCacheEntry* TFSoundCache::GetMenuEntry(u32 key)
{
    // The key is the group id in the upper 16 bits and 0 or 1 below, as ReadMenuBank built it.
    auto it = m_menu.find(key);
    if (it == m_menu.end())
        return nullptr;
    TFSoundCacheEntry& entry = *it->second;
    if (entry.IsLoaded())
    {
        ++m_menuStats.hits;
        entry.keepAlive = static_cast<u16>(std::min<u32>(entry.keepAlive + kReplayBonus, 0xFFFF));
        return &entry;
    }
    // Menu samples load with false in place of samples3D, so the 3D setting of the level does not
    // affect them.
    if (entry.Load(false, kKeepAlive) && entry.IsLoaded())
    {
        ++m_sourceStats.loads;
        m_sourceStats.bytes += entry.size;
    }
    return &entry;
}

bool TFSoundCache::IsMaterialGroup(u32 id) const
{
    auto it = m_effectGroups.find(id);
    return it != m_effectGroups.end() && it->second->kind == TFSoundGroup::Material;
}

TFSoundCacheEntry* TFSoundCache::FindSourceEntry(u32 id)
{
    // Unlike GetSourceEntry, this neither loads nor touches the sample, and an unknown id is an
    // error instead of a null result.
    auto it = m_sources.find(id);
    if (it == m_sources.end())
        ReportError(1, __FILE__, __LINE__, "Unable to find cache entry for id %d !", id);
    return it->second.get();
}

const TFSoundGroup* TFSoundCache::FindEffectGroup(u32 id) const
{
    // Looks at the group alone: no random draw and no load, so asking has no effect on what is
    // heard.
    auto it = m_effectGroups.find(id);
    return it == m_effectGroups.end() ? nullptr : it->second.get();
}

const TFSoundGroup* TFSoundCache::FindSpeechGroup(u32 id) const
{
    auto it = m_speechGroups.find(id);
    return it == m_speechGroups.end() ? nullptr : it->second.get();
}

// --- Ageing and clearing ------------------------------------------------------------------------

namespace
{

void AgeEntry(TFSoundCacheEntry& entry, u16 step, TFSoundStatistics& stats)
{
    // A sample that is playing does not age at all, so it cannot be unloaded under its channel.
    if (entry.playCount != 0 || entry.keepAlive == 0)
        return;
    // The life stops at zero instead of wrapping: 7 with a step of 5 becomes 2, and the next step
    // makes it 0 and unloads the sample.
    entry.keepAlive = entry.keepAlive > step ? static_cast<u16>(entry.keepAlive - step) : 0;
    if (entry.keepAlive == 0 && entry.IsLoaded())
    {
        // The byte count may have been reset while samples stayed loaded, as Clear(false) does;
        // the minimum keeps the unsigned count from wrapping.
        stats.bytes -= std::min(stats.bytes, entry.size);
        entry.Unload();
    }
}

} // namespace

void TFSoundCache::AgeSamples()
{
    // The step sets how fast a kind fades when unused: sources last longest at 2 a call, menu
    // sounds go soonest at 10.
    m_effectPool.ForEach([this](TFSoundCacheEntry& e) { AgeEntry(e, 5, m_effectStats); });
    for (auto& [id, e] : m_clashes)
        AgeEntry(*e, 5, m_clashStats);
    for (auto& [id, e] : m_sources)
        AgeEntry(*e, 2, m_sourceStats);
    m_speechPool.ForEach([this](TFSoundCacheEntry& e) { AgeEntry(e, 5, m_speechStats); });
    for (auto& [id, e] : m_menu)
        AgeEntry(*e, 10, m_sourceStats);
}

void TFSoundCache::UnloadAll()
{
    // Entries and groups stay registered, so the next lookup loads a sample afresh. Unlike ageing,
    // this does not look at playCount, so samples go even while they are in use.
    auto unload = [](TFSoundCacheEntry& e) { e.Unload(); };
    m_effectPool.ForEach(unload);
    m_speechPool.ForEach(unload);
    for (EntryMap* map : {&m_clashes, &m_sources, &m_menu})
        for (auto& [id, e] : *map)
            e->Unload();
    for (TFSoundStatistics* stats : {&m_effectStats, &m_clashStats, &m_sourceStats, &m_speechStats, &m_menuStats})
        stats->bytes = 0;
}

void TFSoundCache::Clear(bool all)
{
    // This destroys the source entries themselves, so no channel or voice may still hold a pointer
    // to one. With all false, effects, clashes, speech and menu sounds survive for the next level.
    m_sources.clear();
    for (auto& list : m_music)
        list.clear();
    ResetStatistics();
    if (!all)
        return;
    // Groups and their pool go together, because the indices in a group mean nothing once the pool
    // has been emptied.
    m_effectGroups.clear();
    m_effectPool.Clear();
    m_clashes.clear();
    m_speechGroups.clear();
    m_speechPool.Clear();
    m_menu.clear();
}

void TFSoundCache::ResetStatistics()
{
    for (TFSoundStatistics* stats : {&m_effectStats, &m_clashStats, &m_sourceStats, &m_speechStats, &m_menuStats})
        stats->Reset();
}

void TFSoundCache::GetStatistics(u32 stats[12]) const
{
    // The result is four rows of hits, loads and bytes: effects, sources, speech and their sum.
    const TFSoundStatistics* stores[3] = {&m_effectStats, &m_sourceStats, &m_speechStats};
    for (u32 i = 0; i < 3; ++i)
    {
        stats[3 * i] = stores[i]->hits;
        stats[3 * i + 1] = stores[i]->loads;
        stats[3 * i + 2] = stores[i]->bytes;
    }
    // Each total adds one column, for example stats[10] = stats[1] + stats[4] + stats[7] for the
    // loads.
    for (u32 k = 0; k < 3; ++k)
        stats[9 + k] = stats[k] + stats[3 + k] + stats[6 + k];
}
