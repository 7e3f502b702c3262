#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

struct TFCharacterProfile;

// A row of "Missions.csv": where a mission is played, when it may be offered, what it requires
// and what winning, losing or letting it expire does to the campaign.
struct TFMissionProfile
{
    static constexpr int kColumnCount = 44;
    static constexpr u32 kNoMoneyMaximum = 200000;
    static constexpr int kAresFlagCount = 10;
    // The table's columns, column 0 first.
    enum Column : i32
    {
        ColumnId = 0,
        ColumnLevelName = 1,
        ColumnMissionName = 2,
        ColumnTitle = 3,
        ColumnType = 4,
        ColumnLocation = 5,
        ColumnHubFlag = 6,
        ColumnAgeLimit = 7,
        ColumnObligatory = 8,
        ColumnValue9 = 9,
        // Not read.
        ColumnUnused10 = 10,
        ColumnMoneyMinimum = 11,
        ColumnMoneyMaximum = 12,
        ColumnRequiredMissions = 13,
        ColumnForbiddenMissions = 14,
        ColumnGangMinimum = 15,
        ColumnGangMaximum = 16,
        ColumnOfferChance = 17,
        ColumnPriority = 18,
        ColumnRequiredCharacters = 19,
        ColumnAresRule = 20,
        // The ARES flags, flag i in column 21 + i.
        ColumnFirstAresFlag = 21,
        ColumnAresOnWin = 31,
        ColumnAresOnLoss = 32,
        ColumnAresOnExpiry = 33,
        ColumnRecruitsMinimum = 34,
        ColumnRecruitsMaximum = 35,
        ColumnBlazonTotal = 36,
        ColumnBlazonOffset = 37,
        ColumnBlazonPrice = 38,
        ColumnValue39 = 39,
        ColumnPeasantsPerBlazon = 40,
        ColumnText41 = 41,
        ColumnText42 = 42,
        ColumnText43 = 43,
    };

    u32 id = 0; // two characters: second * 256 + first
    std::string levelName;
    std::string missionName;
    std::string title;
    u32 type = 7; // TFMissionType
    u8 hubFlag = 0;
    u32 location = 10; // TFMissionLocation; 10 none
    u32 moneyMinimum = 0;
    u32 moneyMaximum = 0;
    u16 gangMinimum = 0;
    u16 gangMaximum = 0;
    u16 ageLimit = 0;
    u16 offerChance = 0;
    u16 priority = 0;
    u16 value9 = 0;
    u8 aresRule = 0;
    u8 aresFlags[kAresFlagCount] = {};
    u8 obligatory = 0;
    u8 aresOnWin = 0;
    u8 aresOnLoss = 0;
    u8 aresOnExpiry = 0;
    u16 recruitsMinimum = 0;
    u16 recruitsMaximum = 0;
    u16 blazonTotal = 0;
    u16 blazonOffset = 0;
    u16 blazonPrice = 0;
    u16 value39 = 0;
    u16 peasantsPerBlazon = 0;
    u16 pcSlotCount = 0; // from the mission file's start slots
    std::vector<const TFCharacterProfile*> requiredCharacters;
    std::vector<u32> neededActions; // PCAction codes of the start slots' needs
    std::vector<u32> requiredMissions;
    std::vector<u32> forbiddenMissions;
    std::string texts[3]; // columns 41 to 43
    // Added for a forced mission that no row describes: it lives only in the run that added it.
    u8 forced = 0;
};
