#include "game/characters/TFGangMember.h"

#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFFieldArchive.h"

TFGangMember::TFGangMember(TFCharacterProfile* characterProfile, bool withStartingAmmunition)
    : TFPCStatus(*characterProfile, withStartingAmmunition), profile(characterProfile)
{
}

bool TFGangMember::HasAction(u32 action) const
{
    return profile && (profile->actions[0] == action || profile->actions[1] == action || profile->actions[2] == action);
}

bool TFGangMember::Serialize(VXFile& file)
{
    // A failed last byte is a failed record too: callers must not take a half-read member.
    return TFPCStatus::Serialize(file) && TFProfileManager::GetInstance()->SerializeCharacterReference(file, profile) &&
           TFFieldArchive::Transfer(file, placed);
}
