#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/campaign/TFSaveGameManager.h"
#include "game/sound/TFSoundConfig.h"
#include "game/start/TFGraphicConfig.h"
#include "game/start/TFKeyConfig.h"

#include <string>

class TFCampaign;
class VXFile;

// What belongs to one player rather than to one game: the name, the difficulty (0 easy, 1 normal,
// 2 hard), the key, sound and graphic settings, the minimap's place, a summary of the campaign for
// the menus, and (as a savegame list) the player's savegames in the profile's own folder.
class TFPlayerProfile : public TFSaveGameManager
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Names are kept to this many UTF-16 units; a longer stored name is cut.
    static constexpr u32 kNameLimit = 30;
    // The minimap's place while none was chosen.
    static constexpr float kNoMinimapPosition = 65536.0f;
    // The size of a record with an empty name and an empty savegame list.
    static constexpr u32 kMinimumRecordBytes = 16 + 7 * 4 + 2 * (16 + 2 + TFKeyConfig::kBlockSize) +
                                               (16 + TFSoundConfig::kFieldBytes) + (16 + 4 + 8) + 8 + 4 +
                                               TFSaveGameManager::kEmptyRecordBytes;

    // A profile to read a record into: id 0, difficulty 1, nothing played, default settings.
    // baseFolder: the savegame folder that holds the profile folders.
    explicit TFPlayerProfile(const std::string& baseFolder);
    // A new player's profile; its folder is created at once.
    TFPlayerProfile(const std::string& baseFolder, u32 profileId, const std::u16string& playerName,
                    u32 level);

    // "<base folder>\Profile_%03i".
    std::string GetFolder() const override;
    // "<baseFolder>\Profile_NNN", the folder of profile id NNN.
    static std::string FolderFor(const std::string& baseFolder, u32 profileId);

    const std::u16string& GetName() const { return name; }
    void SetName(const std::u16string& text) { name = text; }
    // Texts 34, 35 and 36 for 0, 1 and 2; another level shows the text of its own number.
    static std::u16string GetDifficultyText(u32 level);

    // The campaign's summary: score, money, completion, the game's seconds added to the play time,
    // and the share of soldiers spared.
    void UpdateFromCampaign(const TFCampaign& campaign);

    // An existing folder is left alone; nothing is reported. True when the folder stands
    // afterwards (a file in its place, or a base folder that is a file, gives false).
    bool CreateFolder() const;
    // Every file of the folder (not the sub-folders), then the folder.
    void DeleteFolder() const;

    // The profile record. Reading refuses (returns false, reports nothing fatal) a record that is
    // cut short or holds another class's data where a settings record belongs; a name longer than
    // the limit is cut, and a screen size that is not a number or lies outside 320-4096 reads as
    // 800 x 600.
    bool Serialize(VXFile& file);

    u32 id = 0;
    u32 difficulty = 1;
    i32 score = 0;
    i32 ransomMoney = 0;
    u32 sparedPercent = 0;
    u32 completionPercent = 0;
    u32 playTime = 0; // seconds
    TFKeyConfig keys;
    TFKeyConfig customKeys;
    TFSoundConfig sound;
    TFGraphicConfig graphic;
    std::u16string name;
    VXGeoPoint2D minimapPosition{kNoMinimapPosition, kNoMinimapPosition};

private:
    std::string m_baseFolder;
};
