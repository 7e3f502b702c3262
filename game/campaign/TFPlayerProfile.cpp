/*
 * Keeps one player's settings and campaign summary, manages the folder named after the profile's
 * id, and streams the whole record. Serialize uses one sequence for both directions and, when
 * reading, peeks at each nested signature before that part consumes its bytes. The id has to be
 * read before the folder is created, and the folder has to stand before the savegame list, which
 * comes last. The base folder is given at construction and is not stored in the record.
 */
#include "game/campaign/TFPlayerProfile.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "platform/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{

// Texts of the three difficulty levels.
constexpr u32 kDifficultyTexts = 34;
// A stored screen size outside this range would open no usable display.
constexpr float kSmallestScreen = 320.0f;
constexpr float kLargestScreen = 4096.0f;

bool IsUsableScreenSize(float size)
{
    return std::isfinite(size) && size >= kSmallestScreen && size <= kLargestScreen;
}

bool SerializeWord(VXFile& file, void* word)
{
    if (file.Serialize(word, 4) == VXFILE_OK)
        return true;
    ReportError(0, "TFPlayerProfile", __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
}

} // namespace

// Creates no folder, since the id is unknown until Serialize has read it.
TFPlayerProfile::TFPlayerProfile(const std::string& baseFolder) : m_baseFolder(baseFolder)
{
}

TFPlayerProfile::TFPlayerProfile(const std::string& baseFolder, u32 profileId, const std::u16string& playerName,
                                 u32 level)
    : id(profileId), difficulty(level), ransomMoney(100), name(playerName), m_baseFolder(baseFolder)
{
    // A failure goes unnoticed here; TFPlayerProfileManager::CreateProfile calls CreateFolder
    // again and drops the profile when that returns false.
    CreateFolder();
}

std::string TFPlayerProfile::GetFolder() const
{
    return FolderFor(m_baseFolder, id);
}

std::string TFPlayerProfile::FolderFor(const std::string& baseFolder, u32 profileId)
{
    char folder[32];
    // Id 7 gives "\Profile_007" and id 1000 keeps its four digits; ten digits, the longest a u32
    // has, still fit the buffer.
    std::snprintf(folder, sizeof folder, "\\Profile_%03u", static_cast<unsigned>(profileId));
    return baseFolder + folder;
}

std::u16string TFPlayerProfile::GetDifficultyText(u32 level)
{
    return GetText(level <= 2 ? kDifficultyTexts + level : level);
}

// Play time is added to while the other fields are replaced, so a second call with the same
// campaign counts its seconds twice.
void TFPlayerProfile::UpdateFromCampaign(const TFCampaign& campaign)
{
    score = campaign.GetValue(2);
    ransomMoney = campaign.GetValue(1);
    completionPercent = campaign.GetCompletionPercent();
    playTime += static_cast<u32>(campaign.GetValue(6));
    const i64 spared = campaign.GetValue(4);
    const i64 killed = campaign.GetValue(5);
    // Rounds down: 1 spared and 2 killed give 100 / 3 = 33. With nobody spared or killed the share
    // is 0, which avoids dividing by zero.
    sparedPercent = spared + killed != 0 ? static_cast<u32>(spared * 100 / (spared + killed)) : 0;
}

bool TFPlayerProfile::CreateFolder() const
{
    const std::string folder = GetFolder();
    if (!platform::FileSystem::Exists(folder))
        platform::FileSystem::CreateDirectory(folder);
    platform::FileSystem::ForgetListings();
    // Asks what stands there now rather than whether creation worked, so a folder that already
    // existed counts as success.
    return platform::FileSystem::IsDirectory(folder);
}

void TFPlayerProfile::DeleteFolder() const
{
    std::error_code ec;
    const std::filesystem::path folder = platform::FileSystem::ToNative(GetFolder());
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            std::filesystem::remove(entry.path(), ec);
    // Removes only an empty directory, so a folder that still has a sub-folder stays, without a
    // report.
    std::filesystem::remove(folder, ec);
    platform::FileSystem::ForgetListings();
}

bool TFPlayerProfile::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    if (reading && !PeekClassSignature(file, "TFPlayerProfile", 7 * 4))
        return false;
    SerializeClassSignature(file, "TFPlayerProfile");
    // The statistics in the archive's order, which is not the declaration's.
    for (void* word : {static_cast<void*>(&id), static_cast<void*>(&score), static_cast<void*>(&ransomMoney),
                       static_cast<void*>(&sparedPercent), static_cast<void*>(&playTime),
                       static_cast<void*>(&completionPercent), static_cast<void*>(&difficulty)})
        if (!SerializeWord(file, word))
            return false;
    for (TFKeyConfig* config : {&keys, &customKeys})
    {
        if (reading && !PeekClassSignature(file, "TFKeyConfig", 2 + TFKeyConfig::kBlockSize))
            return false;
        if (!config->Serialize(file))
            return false;
    }
    if (reading && !PeekClassSignature(file, "TFSoundConfig", TFSoundConfig::kFieldBytes))
        return false;
    if (!sound.Serialize(file))
        return false;
    if (reading && !PeekClassSignature(file, "TFGraphicConfig", 4 + 8))
        return false;
    if (!graphic.Serialize(file))
        return false;
    // One bad side replaces both: 1024 x 0 becomes 800 x 600, never a mix of stored and default
    // sizes.
    if (reading && (!IsUsableScreenSize(graphic.resolution.x) || !IsUsableScreenSize(graphic.resolution.y)))
        graphic.resolution = VXGeoVector2D(800.0f, 600.0f);
    if (!minimapPosition.Serialize(file))
        return false;

    // The name: a u32 count of UTF-16 units, then the units.
    u32 count = static_cast<u32>(name.size());
    if (!SerializeWord(file, &count))
        return false;
    if (reading)
    {
        // A count the rest of the file cannot hold is a damaged record, not an allocation.
        if (count > (file.GetSize() - file.GetPosition()) / 2)
            return false;
        // All units are read before the cut, so the file stands at the savegame list even after a
        // long name: a count of 40 reads 80 bytes and keeps 30 units. The separate buffer leaves
        // the old name in place if the read fails.
        std::u16string units(count, u'\0');
        if (count != 0 && file.Serialize(units.data(), count * 2) != VXFILE_OK)
            return false;
        if (units.size() > kNameLimit)
            units.resize(kNameLimit);
        name = units;
        // The savegame entries that follow look for their files in it.
        CreateFolder();
        if (!PeekClassSignature(file, "TFSaveGameManager", 8))
            return false;
    }
    else if (count != 0 && file.Serialize(name.data(), count * 2) != VXFILE_OK)
    {
        ReportError(0, "TFPlayerProfile", __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    // The class name is needed: a plain Serialize(file) would call this function again instead of
    // the base's.
    return TFSaveGameManager::Serialize(file);
}
