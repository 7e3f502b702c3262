#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class VXFile;
struct TFMissionProfile;

// The campaign's record of one mission profile: how often it was offered and passed over, what
// a blazon costs in it and how it ended.
class TFMission
{
    template <class> friend struct TFSavedMembersProbe;

public:
    enum State : u32
    {
        kAvailable = 0,
        kWon = 1,
        kLost = 2,
    };

    TFMission() = default;
    explicit TFMission(TFMissionProfile* profile);

    // The availability check against the current campaign.
    bool IsAvailable() const;
    // The same check; the first failed condition's message, or "OK".
    bool GetAvailabilityReport(std::string& reason) const;
    // Attack or pseudo.
    bool IsSpecial() const;
    // Attack or tactical: these go with a special mission.
    bool IsAttackOrTactical() const;

    // Marks a pseudo mission that offers no blazon won at once.
    static void AutoWinPseudo(TFMission* mission);

    // Class signature, age, cost, state, two reserved words, the profile as a table index.
    bool Serialize(VXFile& file);

    // The candidate filter's orderings.
    static bool ObligatoryFirst(const TFMission* a, const TFMission* b);
    static bool ByLevelThenPriority(const TFMission* a, const TFMission* b);

    TFMissionProfile* profile = nullptr;
    u16 age = 0;
    u16 cost = 0;
    u32 state = kAvailable;
};
