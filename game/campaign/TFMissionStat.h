#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <string_view>
#include <vector>

class TFGangMember;
class VXFile;

// What happened during one mission: money, soldiers, recruits, losses and score. The level
// engine owns one for the level and saves it with the level; each counter's source adds to it in
// place.
class TFMissionStat
{
    template <class> friend struct TFSavedMembersProbe;

public:
    virtual ~TFMissionStat() = default;

    // The ransom money's changes through TFCampaign::AddValue, gains and losses alike.
    i32 moneyGained = 0;
    // Money lying in the mission's bonuses and carried by its civilians and soldiers.
    i32 moneyInBonuses = 0;
    i32 moneyCarried = 0;
    // Soldiers of side 1 alive when the mission ended, and those of side 1 the mission file placed.
    i32 soldiersAlive = 0;
    i32 soldiersInMission = 0;
    // Peasants recruited at the end of a won mission (0 after a loss).
    i32 peasantsRecruited = 0;
    // Gang members who are not heroes and left the level.
    i32 peasantsLost = 0;
    // Soldiers of side 0 that left the level.
    i32 soldiersLeft = 0;
    // The score's changes through TFCampaign::AddValue.
    i32 scoreGained = 0;
    // Names of the members the level's script added to the gang and who are still in the level.
    std::vector<std::u16string> recruitNames;

    void AddRecruit(const TFGangMember& member);
    // Removes the first name equal to the member's; a name not in the list changes nothing.
    void RemoveRecruit(const TFGangMember& member);

    // The statistics text of the mission-end menu, one line per counter; playSeconds is the
    // game's play time (campaign value 6). The line texts come from the text table: a text whose
    // conversions do not fit its numbers is shown as it stands.
    virtual std::u16string GetReportText(u32 playSeconds) const;

    // Signature, the nine counters, the count of names and the names. Reading refuses a count the
    // bytes left cannot hold; a failed counter stops before the names.
    bool Serialize(VXFile& file);

    // Keeps formats from data honest: true when the format's conversions (besides "%%") are
    // exactly `kinds`, one letter each: 'd' an integer (d, i, u, x, X), 's' a text.
    static bool FitsArguments(const std::u16string& format, std::string_view kinds);
};
