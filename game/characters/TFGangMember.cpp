#include "game/characters/TFGangMember.h"

#include "VXLibNG/ReportError.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSaveFields.h"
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
    TFCharacterProfile* character = profile;
    if (!TFPCStatus::Serialize(file) || !TFProfileManager::GetInstance()->SerializeCharacterReference(file, character))
        return false;
    // Every use of a member reads its character: a record naming no row of the tables is broken,
    // and the member keeps the character it had.
    if (!character)
        return TFSaveFields::Refuse("TFGangMember profile", "the member names no character");
    profile = character;
    // A failed last byte is a failed record too: callers must not take a half-read member.
    return TFSaveFields(file).Flag("TFGangMember placed", placed);
}
