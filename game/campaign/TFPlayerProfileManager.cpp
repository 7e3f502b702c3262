#include "game/campaign/TFPlayerProfileManager.h"

#include "game/campaign/TFFileReplace.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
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
    VXFile file;
    m_archiveProblem.clear();
    m_archiveKept = 0;
    // Looked for where it belongs only: a missing archive is no reason to ask the player.
    if (!platform::FileSystem::Exists(path))
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__,
                    "Warning : no current player profile archive. Creating default player profiles.");
        return CreateDefaultProfiles();
    }
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        // There but unreadable (a folder in its place, a disk error): every profile may still be
        // in it, so it is left as it is and this run plays on the default profile without
        // storing it.
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to open the profile file");
        KeepUnreadableArchive("cannot be read; it is left as it is and no profile is stored");
        return false;
    }
    u32 magic = 0, version = 0;
    const bool headerRead = file.Serialize(&magic, 4) == VXFILE_OK;
    if (!headerRead || magic != kMagic)
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__,
                    "Warning : invalid profile archive file. Recreating the archive.");
        file.Close();
        return ReplaceDamagedArchive();
    }
    if (file.Serialize(&version, 4) != VXFILE_OK || version != kVersion)
    {
        ReportError(0, "TFPlayerProfileManager", __LINE__,
                    "Warning : invalid profile archive version. Recreating the archive.");
        file.Close();
        return ReplaceDamagedArchive();
    }
    const u32 nextIdBefore = m_nextId;
    m_current = nullptr;
    m_profiles.clear();
    if (!ReadProfiles(file))
    {
        // Nothing of a damaged archive is kept: it waits beside the new one for inspection.
        ReportError(0, "TFPlayerProfileManager", __LINE__,
                    "Warning : invalid profile archive file. Recreating the archive.");
        file.Close();
        m_current = nullptr;
        m_profiles.clear();
        m_nextId = nextIdBefore;
        return ReplaceDamagedArchive();
    }
    if (m_profiles.empty())
    {
        file.Close();
        return CreateDefaultProfiles();
    }
    return true;
}

bool TFPlayerProfileManager::ReadProfiles(VXFile& file)
{
    u32 count = 0;
    if (file.Serialize(&m_nextId, 4) != VXFILE_OK || file.Serialize(&count, 4) != VXFILE_OK)
        return false;
    if (count == 0)
        return true;
    // Every record takes its minimum size, and the current index follows them.
    const u32 left = file.GetSize() - file.GetPosition();
    if (left < 4 || count > (left - 4) / TFPlayerProfile::kMinimumRecordBytes)
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        auto profile = std::make_unique<TFPlayerProfile>(m_baseFolder);
        if (!profile->Serialize(file))
            return false;
        m_profiles.push_back(std::move(profile));
    }
    i32 current = -1;
    if (file.Serialize(&current, 4) != VXFILE_OK)
        return false;
    m_current = current >= 0 && static_cast<u32>(current) < m_profiles.size() ? m_profiles[current].get() : nullptr;
    return true;
}

bool TFPlayerProfileManager::ReplaceDamagedArchive()
{
    // The damaged archive waits beside the new one for inspection, under the first free name:
    // "Profiles.bad", then "Profiles.bad1", ... (an older one is never deleted). When it cannot
    // be moved it is not overwritten either.
    std::error_code ec;
    const std::string from = platform::FileSystem::ToNative(GetArchivePath());
    std::string kept = GetArchivePath() + ".bad";
    for (u32 n = 1; platform::FileSystem::Exists(kept) && n < 1000; ++n)
        kept = GetArchivePath() + ".bad" + std::to_string(n);
    std::filesystem::rename(from, platform::FileSystem::ToNative(kept), ec);
    platform::FileSystem::ForgetListings();
    if (ec)
    {
        KeepUnreadableArchive("is damaged and cannot be moved aside; it is left as it is and no profile is stored");
        return false;
    }
    const bool stored = CreateDefaultProfiles();
    m_archiveProblem = "The profiles archive '" + GetArchivePath() + "' was damaged: it is kept as '" + kept +
                       "' and a new archive was made.";
    return stored;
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
        ReportError(0, "TFPlayerProfileManager", __LINE__, "Unable to open the profile file");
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
        TFFileReplace::Discard(path);
        return false;
    }
    return TFFileReplace::Commit(path);
}

TFPlayerProfile* TFPlayerProfileManager::CreateProfile(const std::u16string& name, u32 difficulty)
{
    m_createRefusal.clear();
    TFPlayerProfile* profile = AppendProfile(name, difficulty);
    if (profile->CreateFolder())
        return profile;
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
