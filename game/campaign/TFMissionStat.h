#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class TFGangMember;

// What happened during one mission: money, soldiers, recruits, losses and score. The level
// engine owns one for the level; each counter's source adds to it in place.
class TFMissionStat
{
public:
    // The ransom money's changes through TFCampaign::AddValue, gains and losses alike.
    i32 moneyGained = 0;
    // Money lying in the mission's bonuses and carried by its civilians and soldiers.
    i32 moneyInBonuses = 0;
    i32 moneyCarried = 0;
    // Soldiers of side 1 alive when the mission ended, and the mission's soldiers.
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
};
