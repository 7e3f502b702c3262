#include "game/campaign/TFPlayerProfileManager.h"

#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFFileReplace.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

TFPlayerProfileManager& TFPlayerProfileManager::Instance()
{
    static TFPlayerProfileManager manager;
    return manager;
}

TFPlayerProfile& TFPlayerProfileManager::Current()
{
    TFPlayerProfileManager& manager = Instance();
    return manager.m_current ? *manager.m_current : manager.m_default;
}

TFPlayerProfileManager::TFPlayerProfileManager()
    : m_baseFolder(g_startupRecord.savegameFolder.empty() ? "Data\\Savegame" : g_startupRecord.savegameFolder),
      m_default(m_baseFolder)
{
}

void TFPlayerProfileManager::Reset()
{
    m_current = nullptr;
    m_profiles.clear();
    m_nextId = 0;
    m_firstRun = 0;
    m_archiveKept = 0;
    m_archiveProblem.clear();
    m_createRefusal.clear();
}

bool TFPlayerProfileManager::Load()
{
    const std::string path = GetArchivePath();
    m_archiveProblem.clear();
    m_archiveKept = 0;
    RemoveLitter();
    // Looked for where it belongs only: a missing archive is no reason to ask the player. A save
    // that died between keeping the last good archive and writing the new one leaves only that.
    if (!platform::FileSystem::Exists(path))
    {
        if (platform::FileSystem::Exists(GetLastGoodArchivePath()))
            return ReplaceDamagedArchive(ArchiveRead());
        ReportError(0, "TFPlayerProfileManager", __LINE__,
                    "Warning : no current player profile archive. Creating default player profiles.");
        return CreateDefaultProfiles();
    }
    {
        VXFile file;
        if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        {
            // There but unreadable (a folder in its place, a disk error): every profile may still
            // be in it, so it is left as it is and this run plays on the default profile without
            // storing it.
            ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to open the profile file");
            KeepUnreadableArchive("cannot be read; it is left as it is and no profile is stored");
            return false;
        }
    }
    ArchiveRead read = ReadArchive(path);
    if (!read.complete)
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__,
                    "Warning : invalid profile archive file. Recreating the archive.");
        return ReplaceDamagedArchive(std::move(read));
    }
    m_current = nullptr;
    m_profiles = std::move(read.profiles);
    m_nextId = read.nextId;
    if (m_profiles.empty())
        return CreateDefaultProfiles();
    m_current = read.current >= 0 && static_cast<u32>(read.current) < m_profiles.size()
                    ? m_profiles[static_cast<u32>(read.current)].get()
                    : nullptr;
    return true;
}

void TFPlayerProfileManager::RemoveLitter() const
{
    // A process killed while saving leaves its unfinished "<file>.tmp" beside the archive, the
    // savegames and the campaign backup; the finished files beside them are whole.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path backup =
        platform::FileSystem::ToNative(TFFileReplace::TemporaryPath(TFCampaign::GetBackupPath()));
    if (fs::is_regular_file(backup, ec))
        fs::remove(backup, ec);
    const fs::path base = platform::FileSystem::ToNative(m_baseFolder);
    auto sweep = [](const fs::path& folder)
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file(error) && entry.path().extension() == ".tmp")
                fs::remove(entry.path(), error);
    };
    sweep(base);
    for (const auto& entry : fs::directory_iterator(base, ec))
        if (entry.is_directory(ec) && entry.path().filename().string().rfind("Profile_", 0) == 0)
            sweep(entry.path());
    platform::FileSystem::ForgetListings();
}

TFPlayerProfileManager::ArchiveRead TFPlayerProfileManager::ReadArchive(const std::string& path) const
{
    ArchiveRead read;
    VXFile file;
    if (!platform::FileSystem::Exists(path) || file.Open(path, VXFILE_READ) != VXFILE_OK)
        return read;
    u32 magic = 0, version = 0, count = 0;
    if (file.Serialize(&magic, 4) != VXFILE_OK || magic != kMagic || file.Serialize(&version, 4) != VXFILE_OK ||
        version != kVersion || file.Serialize(&read.nextId, 4) != VXFILE_OK ||
        file.Serialize(&count, 4) != VXFILE_OK)
        return read;
    // Every record takes its minimum size, and the current index follows them: a count beyond
    // that is damaged, and the records are then looked for as far as the file goes.
    const u32 left = file.GetSize() - file.GetPosition();
    bool damaged = count != 0 && (left < 4 || count > (left - 4) / TFPlayerProfile::kMinimumRecordBytes);
    const u32 wanted = damaged ? kMaximumProfiles : count;
    while (read.profiles.size() < wanted && file.GetPosition() < file.GetSize())
    {
        const u32 start = file.GetPosition();
        auto profile = std::make_unique<TFPlayerProfile>(m_baseFolder);
        if (profile->Serialize(file))
        {
            read.profiles.push_back(std::move(profile));
            continue;
        }
        // On to the next record's signature.
        damaged = true;
        u32 next = start + 1;
        for (; next + 16 <= file.GetSize(); ++next)
        {
            static_cast<void>(file.Seek(static_cast<i32>(next), 0)); // inside the file: the loop bounds it
            if (PeekClassSignature(file, "TFPlayerProfile", 7 * 4))
                break;
        }
        if (next + 16 > file.GetSize())
            break;
    }
    // Ids name the profiles' folders: one that another record shares, or that the counter has not
    // handed out yet, may name another player's folder. Such records are passed over too.
    std::vector<u32> ids;
    for (const auto& profile : read.profiles)
        ids.push_back(profile->id);
    std::vector<std::unique_ptr<TFPlayerProfile>> usable;
    for (auto& profile : read.profiles)
        if (profile->id < read.nextId && std::count(ids.begin(), ids.end(), profile->id) == 1)
            usable.push_back(std::move(profile));
    damaged = damaged || usable.size() != ids.size();
    read.profiles = std::move(usable);
    // An empty list ends at its count.
    i32 current = -1;
    if (!damaged && read.profiles.size() == count && (count == 0 || file.Serialize(&current, 4) == VXFILE_OK))
    {
        read.complete = true;
        read.current = current;
    }
    return read;
}

bool TFPlayerProfileManager::ReplaceDamagedArchive(ArchiveRead damaged)
{
    // The damaged archive waits beside the new one for inspection, under the first free name:
    // "Profiles.bad", then "Profiles.bad1", ... (an older one is never deleted). When it cannot
    // be moved it is not overwritten either.
    std::string kept;
    if (platform::FileSystem::Exists(GetArchivePath()))
    {
        std::error_code ec;
        const std::string from = platform::FileSystem::ToNative(GetArchivePath());
        kept = GetArchivePath() + ".bad";
        for (u32 n = 1; platform::FileSystem::Exists(kept) && n < 1000; ++n)
            kept = GetArchivePath() + ".bad" + std::to_string(n);
        std::filesystem::rename(from, platform::FileSystem::ToNative(kept), ec);
        platform::FileSystem::ForgetListings();
        if (ec)
        {
            KeepUnreadableArchive("is damaged and cannot be moved aside; it is left as it is and no profile is stored");
            return false;
        }
    }
    const std::string damagedText =
        kept.empty() ? "The profiles archive '" + GetArchivePath() + "' was missing"
                     : "The profiles archive '" + GetArchivePath() + "' was damaged: it is kept as '" + kept + "'";

    // The damaged file's records are the newer; the last good archive gives those it lacks.
    ArchiveRead last = ReadArchive(GetLastGoodArchivePath());
    m_current = nullptr;
    m_profiles.clear();
    m_nextId = std::max(damaged.nextId, last.nextId);
    const u32 fromDamaged = static_cast<u32>(damaged.profiles.size());
    for (auto& profile : damaged.profiles)
        if (m_profiles.size() < kMaximumProfiles)
            m_profiles.push_back(std::move(profile));
    u32 fromLast = 0;
    for (auto& profile : last.profiles)
    {
        const u32 id = profile->id;
        const bool known = std::any_of(m_profiles.begin(), m_profiles.end(),
                                       [id](const std::unique_ptr<TFPlayerProfile>& p) { return p->id == id; });
        if (!known && m_profiles.size() < kMaximumProfiles)
        {
            if (last.current >= 0 && &profile == &last.profiles[static_cast<u32>(last.current)])
                m_current = profile.get();
            m_profiles.push_back(std::move(profile));
            ++fromLast;
        }
        else if (known && last.current >= 0 && &profile == &last.profiles[static_cast<u32>(last.current)])
        {
            for (auto& p : m_profiles)
                if (p->id == id)
                    m_current = p.get();
        }
    }
    if (m_profiles.empty())
    {
        const bool stored = CreateDefaultProfiles();
        m_archiveProblem = damagedText + ", no profile could be read from it or from the last good archive, and a "
                                         "new archive was made.";
        return stored;
    }
    for (const auto& profile : m_profiles)
        m_nextId = std::max(m_nextId, profile->id + 1);
    if (!m_current)
        m_current = m_profiles.front().get();
    ReportError(0, "TFPlayerProfileManager", __LINE__,
                "Warning : %u profiles brought back from the damaged archive and %u from the last good one.",
                fromDamaged, fromLast);
    std::string text = damagedText + ". ";
    if (fromLast == 0)
        text += std::to_string(fromDamaged) + " profile(s) that could be read from it were brought back.";
    else if (fromDamaged == 0)
        text += "The last good archive '" + GetLastGoodArchivePath() + "' was taken: " + std::to_string(fromLast) +
                " profile(s).";
    else
        text += std::to_string(fromDamaged) + " profile(s) were read from it and " + std::to_string(fromLast) +
                " more taken from the last good archive '" + GetLastGoodArchivePath() + "'.";
    m_archiveProblem = text;
    return Save();
}

void TFPlayerProfileManager::KeepUnreadableArchive(const char* what)
{
    m_current = nullptr;
    m_profiles.clear();
    const std::string name = kDefaultName;
    m_current = AppendProfile(std::u16string(name.begin(), name.end()), 1);
    m_archiveKept = 1;
    m_archiveProblem = "The profiles archive '" + GetArchivePath() + "' " + what + ".";
}

bool TFPlayerProfileManager::Save()
{
    // Written beside the archive and renamed over it, so a failed write keeps every old profile.
    const std::string path = GetArchivePath();
    if (m_archiveKept)
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to open the profile file");
        return false;
    }
    VXFile file;
    if (file.Open(TFFileReplace::TemporaryPath(path), VXFILE_WRITE) != VXFILE_OK)
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to open the profile file '%s'", path.c_str());
        return false;
    }
    u32 magic = kMagic, version = kVersion, count = GetCount();
    bool ok = file.Serialize(&magic, 4) == VXFILE_OK && file.Serialize(&version, 4) == VXFILE_OK &&
              file.Serialize(&m_nextId, 4) == VXFILE_OK && file.Serialize(&count, 4) == VXFILE_OK;
    i32 current = -1;
    for (u32 i = 0; ok && i < count; ++i)
    {
        if (m_profiles[i].get() == m_current)
            current = static_cast<i32>(i);
        ok = m_profiles[i]->Serialize(file);
    }
    ok = ok && file.Serialize(&current, 4) == VXFILE_OK;
    if (file.Close() != VXFILE_OK || !ok)
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to write the profile file '%s'", path.c_str());
        TFFileReplace::Discard(path);
        return false;
    }
    // The archive being replaced read or was written whole: it stays beside the new one as the
    // last good archive, for the day the new one cannot be read.
    if (platform::FileSystem::Exists(path) && !TFFileReplace::Copy(path, GetLastGoodArchivePath()))
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to keep the last good profile file '%s'",
                    GetLastGoodArchivePath().c_str());
    if (!TFFileReplace::Commit(path))
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to replace the profile file '%s'", path.c_str());
        return false;
    }
    return true;
}

TFPlayerProfile* TFPlayerProfileManager::CreateProfile(const std::u16string& name, u32 difficulty)
{
    m_createRefusal.clear();
    TFPlayerProfile* profile = AppendProfile(name, difficulty);
    if (profile->CreateFolder())
    {
        if (Save())
            return profile;
        // Accepted in silence, it would be gone at the next start.
        m_profiles.pop_back();
        m_createRefusal = "The new profile was not made: the profiles archive '" + GetArchivePath() +
                          "' cannot be written (is the disk full?).";
        return nullptr;
    }
    // A profile whose savegames could never be written is not made: the player is told instead
    // of finding out at the first save.
    const std::string folder = profile->GetFolder();
    m_profiles.pop_back();
    ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to create the profile folder '%s'", folder.c_str());
    m_createRefusal = "The new profile was not made: its savegame folder '" + folder + "' cannot be created.";
    return nullptr;
}

TFPlayerProfile* TFPlayerProfileManager::AppendProfile(const std::u16string& name, u32 difficulty)
{
    // A folder left by a lost archive keeps its savegames: a new profile never takes it.
    while (platform::FileSystem::Exists(TFPlayerProfile::FolderFor(m_baseFolder, m_nextId)) && m_nextId < 100000)
        ++m_nextId;
    auto profile = std::make_unique<TFPlayerProfile>(m_baseFolder, m_nextId++, name, difficulty);
    profile->graphic = TFGraphicConfig();
    if (m_current)
        profile->graphic.resolution = m_current->graphic.resolution;
    else if (VXDrawManager* drawManager = VXDrawManager::GetInstance();
             drawManager && drawManager->GetSurfaceWidth(0) > 0 && drawManager->GetSurfaceHeight(0) > 0)
        profile->graphic.resolution = VXGeoVector2D(static_cast<float>(drawManager->GetSurfaceWidth(0)),
                                                    static_cast<float>(drawManager->GetSurfaceHeight(0)));
    m_profiles.push_back(std::move(profile));
    return m_profiles.back().get();
}

bool TFPlayerProfileManager::CreateDefaultProfiles()
{
    if (!platform::FileSystem::Exists(m_baseFolder))
        platform::FileSystem::CreateDirectory(m_baseFolder);
    const std::string name = kDefaultName;
    m_current = AppendProfile(std::u16string(name.begin(), name.end()), 1);
    m_firstRun = 1;
    return Save();
}

void TFPlayerProfileManager::SetCurrentProfileAt(u32 index)
{
    m_current = GetProfileAt(index);
}

TFPlayerProfile* TFPlayerProfileManager::GetProfileAt(u32 index) const
{
    return index < m_profiles.size() ? m_profiles[index].get() : nullptr;
}

i32 TFPlayerProfileManager::IndexOf(const TFPlayerProfile* profile) const
{
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].get() == profile)
            return static_cast<i32>(i);
    return -1;
}

bool TFPlayerProfileManager::DeleteProfileAt(u32 index)
{
    if (index >= m_profiles.size())
        return true;
    TFPlayerProfile* profile = m_profiles[index].get();
    profile->DeleteFolder();
    if (profile == m_current)
        m_current = nullptr;
    m_profiles.erase(m_profiles.begin() + index);
    return true;
}

bool TFPlayerProfileManager::DeleteProfile(TFPlayerProfile* profile)
{
    const i32 index = IndexOf(profile);
    if (index >= 0)
        DeleteProfileAt(static_cast<u32>(index));
    return true;
}
