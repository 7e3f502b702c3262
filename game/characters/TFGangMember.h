#pragma once

#include "game/characters/TFPCStatus.h"

struct TFCharacterProfile;

// A member of the campaign's band: its status record, who it is, and whether a player character
// stands for it in the current level. The campaign owns the members; player characters point to
// them, so what a mission changes stays with the member.
class TFGangMember : public TFPCStatus
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Before loading: a default status, no profile.
    TFGangMember() = default;
    // Recruits pass false; members for a level's or the command line's characters pass true.
    TFGangMember(TFCharacterProfile* characterProfile, bool withStartingAmmunition);

    // Whether one of the profile's three actions is the action.
    bool HasAction(u32 action) const;

    // The status record, the profile as its table index and the in-level flag: the campaign's
    // record of the member. A PC saves the status part alone (TFPCStatus::Serialize, called by
    // name), so this must not be reached through a status pointer.
    bool Serialize(VXFile& file) override;

    TFCharacterProfile* profile = nullptr; // not owned
    u8 placed = 0;                         // a player character stands for the member in the level
};
