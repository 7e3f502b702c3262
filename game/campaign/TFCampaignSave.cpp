#include "game/campaign/TFCampaign.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/VXWideFormat.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFFileReplace.h"
#include "game/campaign/TFSaveFields.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSaveGuard.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

// The campaign's saved form, its backup file and the state report.

namespace
{

constexpr u32 kNoMissionIndex = 65535;

std::string g_backupProblem;

// Keeps why the backup failed and says it in the release log: a save refused for it names the
// file, which the player can then find (a folder of that name, a full disk).
bool BackupFailed(const std::string& problem)
{
    g_backupProblem = problem;
    DebugPrintf("campaign backup: %s", problem.c_str());
    return false;
}

// What stands in the way of the backup file at 'path'.
std::string BackupFileProblem(const std::string& path, const char* doing)
{
    std::error_code ec;
    if (std::filesystem::is_directory(platform::FileSystem::ToNative(path), ec))
        return "'" + path + "' is a folder, not a file";
    return "'" + path + "' cannot be " + doing;
}
// The version the backup file is written at: the last that changed the campaign record, since a
// savegame copies the backup's record in unchanged and reads it at its own version.
constexpr u32 kCampaignBackupVersion = ArchiveScriptSetValues;
// The least a saved mission record, gang member and given name take: counts read from a file
// are held against the bytes left before anything is built for them.
constexpr u32 kSavedMissionBytes = 16 + 12 + 2;
constexpr u32 kSavedMemberBytes = 16;

bool CampaignTransfer(VXFile& file, void* value, u32 size)
{
    return TFSaveFields(file).Bytes("TFCampaign backup", value, size);
}

} // namespace

bool TFCampaign::SerializeMissionRef(VXFile& file, TFMission*& mission)
{
    u16 index = kNoMissionIndex;
    if (!file.IsReading() && mission && mission->profile)
    {
        for (size_t i = 0; i < m_missions.size() && i < kNoMissionIndex; ++i)
            if (m_missions[i].profile && m_missions[i].profile->id == mission->profile->id)
            {
                index = static_cast<u16>(i);
                break;
            }
    }
    if (!TFSaveFields(file).Plain("TFCampaign mission", index))
        return false;
    if (file.IsReading())
    {
        // The game writes a record's index or none: anything else names no record.
        if (index != kNoMissionIndex && index >= m_missions.size())
            return TFSaveFields::Refuse("TFCampaign mission", "a mission record the campaign does not have");
        mission = index == kNoMissionIndex ? nullptr : &m_missions[index];
    }
    return true;
}

bool TFCampaign::SerializeMissionList(VXFile& file, std::vector<TFMission*>& list)
{
    u32 count = static_cast<u32>(list.size());
    if (!TFSaveFields(file).Count("TFCampaign mission count", count, 2))
        return false;
    if (file.IsReading())
        list.assign(count, nullptr);
    for (TFMission*& mission : list)
        if (!SerializeMissionRef(file, mission))
            return false;
    if (file.IsReading())
        // A saved record whose profile the tables lost (a forced mission lives only in its run)
        // cannot be ordered or reported: it is dropped from the lists.
        list.erase(std::remove_if(list.begin(), list.end(), [](TFMission* m) { return !m || !m->profile; }),
                   list.end());
    return true;
}

bool TFCampaign::SerializeMemberList(VXFile& file, std::vector<TFGangMember*>& list, const char* field,
                                     const char* twice)
{
    TFSaveFields f(file);
    u32 count = static_cast<u32>(list.size());
    if (!f.Count(field, count, 4))
        return false;
    if (file.IsReading())
        list.clear();
    // A member is named by his place in the roster; -1, one the roster has lost, names none.
    const i32 last = static_cast<i32>(m_roster.size()) - 1;
    for (u32 i = 0; i < count; ++i)
    {
        i32 index = file.IsReading() ? -1 : IndexInRoster(list[i]);
        if (!f.Range(field, index, -1, last))
            return false;
        if (file.IsReading())
        {
            if (TFGangMember* member = GetRosterMember(index))
            {
                // One member held twice would stand in the team twice and get two PCs.
                if (std::find(list.begin(), list.end(), member) != list.end())
                    return TFSaveFields::Refuse(field, twice);
                list.push_back(member);
            }
        }
    }
    return true;
}

bool TFCampaign::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    const u32 version = file.GetVersion();
    if (reading && !PeekClassSignature(file, "TFCampaign", 0))
        return TFSaveFields::Refuse("TFCampaign signature", "not a campaign record");
    if (!SerializeClassSignature(file, "TFCampaign"))
        return false;
    TFSaveFields f(file);
    if ((!reading || version >= ArchivePoolFlagAndPendingList) &&
        !f.Flag("TFCampaign recruitedFromPool", m_recruitedFromPool))
        return false;
    // The script's values and state: any number is one (a campaign that is over is refused by
    // the savegame's load, which plays a level).
    if (!f.Bytes("TFCampaign values", m_values, sizeof m_values) || !f.Plain("ARES", m_ares))
        return false;

    u32 count = static_cast<u32>(m_missions.size());
    if (!f.Count("TFCampaign mission records", count, kSavedMissionBytes))
        return false;
    if (reading)
    {
        m_accessible.clear();
        m_tactical.clear();
        m_history.clear();
        m_previous = m_current = m_chosen = m_special = nullptr;
        m_missions.clear();
        for (u32 i = 0; i < count; ++i)
        {
            m_missions.emplace_back();
            if (!m_missions.back().Serialize(file))
                return false;
        }
    }
    else
    {
        for (TFMission& mission : m_missions)
            if (!mission.Serialize(file))
                return false;
    }
    if (!SerializeMissionList(file, m_accessible) || !SerializeMissionList(file, m_tactical))
        return false;

    count = static_cast<u32>(m_roster.size());
    if (!f.Count("TFCampaign roster", count, kSavedMemberBytes))
        return false;
    if (reading)
    {
        m_gang.clear();
        m_pool.clear();
        m_team.clear();
        // Members of the roster read before stay alive: PCs of a game being torn down may point
        // at them until they go. Those of the load before are gone with their game.
        m_retired.clear();
        for (auto& member : m_roster)
            m_retired.push_back(std::move(member));
        m_roster.clear();
        for (u32 i = 0; i < count; ++i)
        {
            auto member = std::make_unique<TFGangMember>();
            if (!member->Serialize(file))
                return false;
            m_roster.push_back(std::move(member));
        }
    }
    else
    {
        for (auto& member : m_roster)
            if (!member->Serialize(file))
                return false;
    }
    if (!SerializeMemberList(file, m_gang, "TFCampaign gang", "the gang list names a roster member twice") ||
        !SerializeMemberList(file, m_pool, "TFCampaign pool",
                             "the candidate pool names a roster member twice") ||
        !SerializeMemberList(file, m_team, "TFCampaign team",
                             "the next mission's team names a roster member twice"))
        return false;
    // A candidate still in the gang would join it a second time when recruited.
    if (reading &&
        std::any_of(m_pool.begin(), m_pool.end(), [this](TFGangMember* m) { return IsGangMember(m); }))
        return TFSaveFields::Refuse("TFCampaign pool", "the candidate pool names a member of the gang");

    count = static_cast<u32>(m_productions.size());
    if (!f.Count("TFCampaign productions", count, TFSectorProduction::kMinimumSavedBytes))
        return false;
    if (reading)
        m_productions.assign(count, TFSectorProduction());
    for (TFSectorProduction& production : m_productions)
        if (!production.Serialize(file, *this))
            return false;

    count = static_cast<u32>(m_relics.size());
    if (!f.Count("TFCampaign relics", count, 4))
        return false;
    if (reading)
        m_relics.assign(count, 0);
    if (count != 0 && !f.Bytes("TFCampaign relics", m_relics.data(), count * 4))
        return false;

    count = static_cast<u32>(m_givenNames.size());
    if (!f.Count("TFCampaign givenNames", count, 2))
        return false;
    if (reading)
        m_givenNames.assign(count, std::u16string());
    for (std::u16string& name : m_givenNames)
        if (!SerializeWideString(file, name))
            return false;

    for (TFMission** single : {&m_previous, &m_current, &m_chosen, &m_special})
    {
        if (!SerializeMissionRef(file, *single))
            return false;
        // A game is built for the current or chosen mission's level: a record whose profile the
        // tables lack names none.
        if (reading && *single && !(*single)->profile)
            return TFSaveFields::Refuse("TFCampaign mission", "a mission it names has no mission profile");
    }

    if (!reading || version >= ArchiveCampaignHistoryAndBegCooldown)
    {
        std::vector<TFMission*> history(m_history.begin(), m_history.end());
        if (!SerializeMissionList(file, history))
            return false;
        if (reading)
        {
            m_history.assign(history.begin(), history.end());
            m_historyChanged = 1;
        }
    }
    if (!reading || version >= ArchivePseudoResult)
    {
        if (!f.Plain("TFCampaign pseudoResult", m_pseudoResult))
            return false;
    }
    else
        m_pseudoResult = 0;
    if ((!reading || version >= ArchivePseudoMissionId) &&
        !f.Plain("TFCampaign pseudoMissionId", m_pseudoMissionId))
        return false;
    return true;
}

std::string TFCampaign::GetBackupPath()
{
    return "Campaign.bck";
}

bool TFCampaign::WriteBackup()
{
    return WriteBackupImage(SaveImage());
}

bool TFCampaign::WriteBackupImage(const std::vector<u8>& image)
{
    const std::string path = GetBackupPath();
    VXFile file;
    if (image.empty() || file.Open(TFFileReplace::TemporaryPath(path), VXFILE_CREATE) != VXFILE_OK)
    {
        ReportError(0, "TFCampaign", __LINE__, "Unable to create the campaign backup file !");
        return BackupFailed(BackupFileProblem(path, "written"));
    }
    file.SetVersion(kCampaignBackupVersion);
    u32 version = kCampaignBackupVersion;
    std::vector<u8> bytes = image;
    const bool written = CampaignTransfer(file, &version, 4) &&
                         CampaignTransfer(file, bytes.data(), static_cast<u32>(bytes.size()));
    if (file.Close() != VXFILE_OK || !written)
    {
        TFFileReplace::Discard(path);
        ReportError(0, "TFCampaign", __LINE__, "Unable to create the campaign backup file !");
        return BackupFailed(BackupFileProblem(path, "written"));
    }
    if (!TFFileReplace::Commit(path))
        return BackupFailed(BackupFileProblem(path, "written"));
    g_backupProblem.clear();
    return true;
}

const std::string& TFCampaign::GetBackupProblem()
{
    return g_backupProblem;
}

bool TFCampaign::ReadBackup(VXFile& archive)
{
    const std::string path = GetBackupPath();
    VXFile backup;
    if (!platform::FileSystem::Exists(path) || backup.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(0, "TFCampaign", __LINE__, "Unable to open the campaign backup file !");
        return BackupFailed(platform::FileSystem::Exists(path) ? BackupFileProblem(path, "read")
                                                               : "'" + path + "' is missing");
    }
    u32 version = 0;
    if (backup.Serialize(&version, 4) != VXFILE_OK || backup.GetSize() <= 4)
    {
        ReportError(0, "TFCampaign", __LINE__, "Unable to open the campaign backup file !");
        return BackupFailed(BackupFileProblem(path, "read"));
    }
    // The copy goes into the savegame as a record of the savegame's own version, unread: a
    // backup of another version (or a damaged one) would make every later load refuse it.
    if (version != kCampaignBackupVersion || !PeekClassSignature(backup, "TFCampaign", 4))
    {
        ReportError(0, "TFCampaign", __LINE__, "Serialize failed reason is %s", "the campaign backup is of another version");
        return BackupFailed("'" + path + "' is of another version");
    }
    u8 block[512];
    for (u32 left = backup.GetSize() - 4; left > 0;)
    {
        const u32 size = std::min<u32>(left, sizeof block);
        if (backup.Serialize(block, size) != VXFILE_OK || archive.Serialize(block, size) != VXFILE_OK)
        {
            ReportError(0, "TFCampaign", __LINE__, "Serialize failed reason is %s", "the campaign backup copy failed");
            return BackupFailed("'" + path + "' could not be copied");
        }
        left -= size;
    }
    g_backupProblem.clear();
    return true;
}

std::vector<u8> TFCampaign::SaveImage()
{
    VXFile image;
    image.OpenMemory();
    image.SetVersion(kCampaignBackupVersion);
    if (!Serialize(image))
        return {};
    return image.TakeBytes();
}

bool TFCampaign::RestoreImage(const std::vector<u8>& image)
{
    VXFile file;
    file.OpenMemory(image);
    file.SetVersion(kCampaignBackupVersion);
    return !image.empty() && Serialize(file);
}

bool TFCampaign::LoadSaveGame(TFSaveGame& saveGame)
{
    return LoadSaveGameFile(saveGame.GetFilePath());
}

bool TFCampaign::LoadSaveGameFile(const std::string& path)
{
    m_loadRefusal.clear();
    VXFile file;
    if (!platform::FileSystem::Exists(path) || file.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(0, "TFCampaign", __LINE__, "Unable to open the savegame '%s'.", path.c_str());
        m_loadRefusal = "load refused: " + path + ": cannot be opened";
        return false;
    }
    // What the read replaces is held aside as it stands, not as an image to read back: a
    // refusal puts it back whole, whatever it holds, and the program goes on. The lists of
    // pointers still name the held missions and members, which move without being copied.
    std::vector<std::unique_ptr<TFGangMember>> roster = std::move(m_roster);
    std::vector<std::unique_ptr<TFGangMember>> retired = std::move(m_retired);
    std::deque<TFMission> missions = std::move(m_missions);
    m_roster.clear();
    m_retired.clear();
    m_missions.clear();
    const std::vector<u32> relics = m_relics;
    const std::vector<TFSectorProduction> productions = m_productions;
    i32 values[kValueCount];
    std::copy(std::begin(m_values), std::end(m_values), std::begin(values));
    const u8 ares = m_ares;
    const std::vector<TFGangMember*> gang = m_gang;
    const std::vector<TFGangMember*> pool = m_pool;
    const std::vector<TFGangMember*> team = m_team;
    const std::vector<std::u16string> givenNames = m_givenNames;
    const std::vector<TFMission*> accessible = m_accessible;
    const std::vector<TFMission*> tactical = m_tactical;
    TFMission* const singles[] = {m_previous, m_current, m_chosen, m_special};
    const std::deque<TFMission*> history = m_history;
    const u8 historyChanged = m_historyChanged;
    const i32 pseudoResult = m_pseudoResult;
    const u32 pseudoMissionId = m_pseudoMissionId;
    const u8 recruitedFromPool = m_recruitedFromPool;
    std::string reason;
    bool read = false;
    {
        TFSaveGuard guard;
        try
        {
            // The backup image, then the campaign image to check it, then the backup again: the
            // game is built for the campaign as the saved mission began.
            TFSaveGameHeader header;
            read = TFSaveGame::SerializeHeader(file, header);
            if (read && file.GetVersion() >= ArchiveCampaignBackup)
            {
                TFSaveGuard::SetRecord("campaign backup");
                const u32 backup = file.GetPosition();
                read = Serialize(file);
                if (read)
                {
                    TFSaveGuard::SetRecord("campaign");
                    read = Serialize(file) && file.Seek(static_cast<i32>(backup), 0) == VXFILE_OK;
                }
                if (read)
                    TFSaveGuard::SetRecord("campaign backup");
            }
            else if (read)
                TFSaveGuard::SetRecord("campaign");
            read = read && Serialize(file);
            // A savegame holds a mission under way: a campaign that is over (state 0) plays no
            // level, and would end the program with its last words in place of the savegame.
            if (read && m_ares == 0)
                read = TFSaveFields::Refuse("ARES",
                                            "a campaign that is over, in a savegame of a mission under way");
            if (!read)
                reason = TFSaveGuard::GetReason("the record cannot be read");
        }
        catch (const TFSaveGuard::Refused& refused)
        {
            // The header may have read before the record that refused.
            read = false;
            reason = refused.what();
        }
    }
    if (read)
        return true;
    m_loadRefusal = "load refused: " + path + ": " + TFSaveGuard::GetRecord() + ": " + reason;
    DebugPrintf("%s", m_loadRefusal.c_str());
    m_roster = std::move(roster);
    m_retired = std::move(retired);
    m_missions = std::move(missions);
    m_relics = relics;
    m_productions = productions;
    std::copy(std::begin(values), std::end(values), std::begin(m_values));
    m_ares = ares;
    m_gang = gang;
    m_pool = pool;
    m_team = team;
    m_givenNames = givenNames;
    m_accessible = accessible;
    m_tactical = tactical;
    m_previous = singles[0];
    m_current = singles[1];
    m_chosen = singles[2];
    m_special = singles[3];
    m_history = history;
    m_historyChanged = historyChanged;
    m_pseudoResult = pseudoResult;
    m_pseudoMissionId = pseudoMissionId;
    m_recruitedFromPool = recruitedFromPool;
    return false;
}

void TFCampaign::Report(const std::function<void(const char*)>& print) const
{
    auto DebugPrintf = [&print](const char* format, auto... args)
    {
        char line[512];
        std::snprintf(line, sizeof line, format, args...);
        if (print)
            print(line);
        else
            ::DebugPrintf("%s", line);
    };
    DebugPrintf("\n");
    DebugPrintf("\n");
    DebugPrintf(" ---------- \n");
    DebugPrintf("| Campaign |\n");
    DebugPrintf(" ---------- \n");
    DebugPrintf(" - Ransom : %d\n", m_values[1]);
    DebugPrintf(" - Gang size : %d\n", static_cast<int>(m_gang.size()));
    DebugPrintf(" - ARES : %d\n", static_cast<int>(static_cast<i8>(m_ares)));
    DebugPrintf("\n");
    DebugPrintf("\n");
    DebugPrintf(" ---------- \n");
    DebugPrintf("| Missions |\n");
    DebugPrintf(" ---------- \n");
    static const char* const kStates[] = {"AVAILABLE", "WON", "LOST"};
    for (size_t i = 0; i < m_missions.size(); ++i)
    {
        const TFMission& mission = m_missions[i];
        std::string reason;
        const bool accessible = mission.GetAvailabilityReport(reason);
        const TFMissionProfile* profile = mission.profile;
        DebugPrintf(" - Mission[ %d ] \"%s\" (%s,%s) : %s - %s (%s)\n", static_cast<int>(i),
                    profile ? profile->title.c_str() : "", profile ? profile->missionName.c_str() : "",
                    profile ? profile->levelName.c_str() : "", mission.state < 3 ? kStates[mission.state] : "",
                    accessible ? "ACCESSIBLE" : "NOT ACCESSIBLE", accessible ? "OK" : reason.c_str());
    }
    DebugPrintf("\n");
    DebugPrintf("\n");
    DebugPrintf(" -------------- \n");
    DebugPrintf("| Tavish's gang |\n");
    DebugPrintf(" -------------- \n");
    for (size_t i = 0; i < m_gang.size(); ++i)
    {
        const TFGangMember* member = m_gang[i];
        DebugPrintf(" - Gang member[ %d ] \"%s\" (%s)\n", static_cast<int>(i), VXNarrow(member->GetName()).c_str(),
                    member->profile ? member->profile->lookupName.c_str() : "");
    }
}
