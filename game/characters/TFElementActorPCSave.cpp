#include "game/characters/TFElementActorPC.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFFieldArchive.h"
#include "game/characters/TFGangMember.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/script/TFSequence.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"

#include <algorithm>

// The PC's savegame record: its own fields, the human's record in the middle, then the rest.

namespace
{

bool SerializeSlotSequence(VXFile& file, std::unique_ptr<TFSequence>& sequence)
{
    u8 present = sequence ? 1 : 0;
    if (!TFSaveFields(file).Flag("TFElementActorPC slots sequence", present))
        return false;
    if (file.IsReading())
        sequence = present ? TFSequence::CreateForLoad() : nullptr;
    return !sequence || sequence->Serialize(file, false);
}

} // namespace

bool TFElementActorPC::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    if (!SerializeClassSignature(file, "TFElementActorPC"))
        return false;
    TFSaveFields f(file);
    if ((!reading || file.GetVersion() >= ArchivePCZone) && !f.Plain("TFElementActorPC zone", zone))
        return false;

    // The member by its place in the campaign's roster: a dead PC's member has left the gang, but
    // stays in the roster.
    TFCampaign* campaign = TFCampaign::GetInstance();
    i32 memberIndex = campaign ? campaign->IndexInRoster(gangMember) : -1;
    if (!f.Plain("TFElementActorPC gangMember", memberIndex))
        return false;
    if (reading)
    {
        TFGangMember* member = campaign ? campaign->GetRosterMember(memberIndex) : nullptr;
        if (!member)
            return TFSaveFields::Refuse("TFElementActorPC gangMember",
                                        "a member the campaign's roster lacks");
        gangMember = member;
        pcStatus = member;
        profile = member->profile;
        status = member;
    }

    if (!file.IsReading())
    {
        portraitInBar = portrait ? portrait->inPartyBar : 0;
        // The spare byte keeps whether a script made this PC invisible to the NPCs.
        spareByte = scriptInvisible;
    }
    // The selectable byte is the level record's, the invulnerable one the startup options', as
    // they stand; the spare byte carries the script's invisibility.
    auto flags = [&](const char* field, u8(&bytes)[3])
    {
        for (u8& byte : bytes)
            if (!f.Flag(field, byte))
                return false;
        return true;
    };
    if (!f.Plain("TFElementActorPC selectable", selectable) ||
        !f.Plain("TFElementActorPC startSlot", startSlot) ||
        !f.Flag("TFElementActorPC selectionFlashStarted", selectionFlashStarted) ||
        !f.Plain("TFElementActorPC displayBytes", displayBytes[1]) ||
        !f.Plain("TFElementActorPC displayBytes", displayBytes[2]) ||
        !f.Plain("TFElementActorPC displayBytes", displayBytes[0]) ||
        !f.Plain("TFElementActorPC pcInvulnerable", pcInvulnerable) ||
        !f.Flag("TFElementActorPC frozen", frozen) || !f.Plain("TFElementActorPC spareByte", spareByte) ||
        !f.Plain("TFElementActorPC afterimageCount", afterimageCount) ||
        !f.Plain("TFElementActorPC selectedAction", selectedAction) ||
        !f.Plain("TFElementActorPC pendingAction", pendingAction) ||
        !flags("TFElementActorPC actionDisabled", actionDisabled) ||
        !flags("TFElementActorPC actionLocked", actionLocked) ||
        !f.Plain("TFElementActorPC portraitInBar", portraitInBar) ||
        !f.Coordinate("TFElementActorPC afterimagePoint", afterimagePoint.x) ||
        !f.Coordinate("TFElementActorPC afterimagePoint", afterimagePoint.y))
        return false;
    // The length the afterimage's alphas are taken from. Older files lack it: their afterimage
    // could only be a script move's.
    if (file.GetVersion() >= ArchiveAfterimageMaskAndPartners)
    {
        if (!f.Plain("TFElementActorPC afterimageLength", afterimageLength))
            return false;
    }
    else if (reading)
        afterimageLength = afterimageCount > 0 ? std::max(afterimageCount, kMoveAfterimageFrames) : 0;
    if (reading && afterimageCount > afterimageLength)
        return TFSaveFields::Refuse("TFElementActorPC afterimageCount", "above the afterimage's length");
    if (file.IsReading())
        scriptInvisible = spareByte ? 1 : 0;
    for (TFActionSlot& slot : slots)
    {
        // A kind outside the four a slot knows is a broken record.
        if (!f.Plain("TFElementActorPC slots word", slot.word) ||
            !f.Range("TFElementActorPC slots kind", slot.kind, 0u, 3u) ||
            !f.Plain("TFElementActorPC slots markId", slot.markId) ||
            !f.Plain("TFElementActorPC slots useMode", slot.useMode) ||
            !TFElement::SerializeElementPointer(file, slot.element, "TFElementActorPC slots element"))
            return false;
    }
    for (TFActionSlot& slot : slots)
        if (!SerializeSlotSequence(file, slot.first) || !SerializeSlotSequence(file, slot.second))
            return false;
    u8 shown = selectable;
    if (!f.Plain("TFElementActorPC shown", shown))
        return false;
    // The byte repeats the selectable flag.
    if (reading && shown != selectable)
        return TFSaveFields::Refuse("TFElementActorPC shown", "a shown flag unlike the selectable one");
    if (file.IsReading() && portrait && portraitInBar == 1)
    {
        portrait->inPartyBar = 0;
        if (TFGame* game = TFGame::GetInstance())
            game->AddToPartyBar(portrait.get());
    }
    if (reading)
    {
        // The portrait shows or hides as the saved PC did, and its buttons start over from the
        // armed action.
        TFButtonMessage show(shown ? BtnCharacterAvailable : BtnCharacterUnavailable, GetHandle());
        TFMessenger::Instance().Dispatch(show);
        if (portrait)
        {
            portrait->DeselectActionButtons();
            if (selectedAction != 0)
                portrait->SelectActionButton(static_cast<u16>(GetActionIndex(selectedAction)));
        }
    }

    if (!TFElementActorHuman::Serialize(file))
        return false;
    // The portrait's own record, behind a presence byte: a PC of a game without an interface has none.
    u8 hasPortrait = portrait ? 1 : 0;
    if (!f.Flag("TFElementActorPC portrait", hasPortrait))
        return false;
    if (hasPortrait && !portrait)
        return TFSaveFields::Refuse("TFElementActorPC portrait", "a portrait record for a PC without one");
    if (hasPortrait && !portrait->Serialize(&file))
        return false;
    // The portrait's record holds its place in the party bar too.
    if (reading && hasPortrait && file.GetVersion() >= ArchivePortraitInPartyBar &&
        portrait->inPartyBar != portraitInBar)
        return TFSaveFields::Refuse("TFElementActorPC portraitInBar",
                                    "a party bar place unlike the portrait's");
    if (reading)
    {
        // The buttons take the saved disabled and locked states again; the armed and the pending
        // action stay as saved, which locking a button would move from one to the other.
        const u32 armed = selectedAction, pending = pendingAction;
        for (u32 i = 0; i < 3; ++i)
        {
            if (actionDisabled[i])
                DisableAction(i);
            else if (actionLocked[i])
                LockAction(i);
            else
            {
                EnableAction(i);
                UnlockAction(i);
            }
        }
        selectedAction = armed;
        pendingAction = pending;
    }
    // Of the member only its status part: its character and in-level flag belong to the
    // campaign's record of it, which loading a PC must not rewrite.
    // The held actor's state is its posture (a dead one's 13).
    if (!TFElement::SerializeElementPointer(file, heldActor, "TFElementActorPC heldActor") ||
        !f.Range("TFElementActorPC heldActorState", heldActorState, 0u, kLastPosture) ||
        !f.Coordinate("TFElementActorPC partnerPoint", partnerPoint.x) ||
        !f.Coordinate("TFElementActorPC partnerPoint", partnerPoint.y) ||
        !f.Coordinate("TFElementActorPC partnerPoint", partnerPoint.z) ||
        !TFElement::SerializeElementPointer(file, partner, "TFElementActorPC partner") ||
        !TFElement::SerializeElementPointer(file, helpedBy, "TFElementActorPC helpedBy") ||
        !pcStatus->TFPCStatus::Serialize(file))
        return false;
    if (reading)
    {
        drawn = 0;
        SetHealth(static_cast<i16>(pcStatus->GetHealth()), 0, 0);
    }
    if (!TFElement::SerializeElementPointer(file, captor, "TFElementActorPC captor") ||
        !f.Plain("TFElementActorPC tickTimer", tickTimer) ||
        !f.Coordinate("TFElementActorPC dropPoint", dropPoint.x) ||
        !f.Coordinate("TFElementActorPC dropPoint", dropPoint.y) ||
        !TFElement::SerializeElementPointer(file, dropPile, "TFElementActorPC dropPile") ||
        !f.Flag("TFElementActorPC mergeByte", mergeByte) ||
        !f.Range("TFElementActorPC dropFacing", dropFacing, u8{0}, u8{15}))
        return false;
    return file.GetVersion() < ArchiveAfterimageMaskAndPartners || SerializeRemarksAndFinishOff(file);
}

bool TFElementActorPC::SerializeRemarksAndFinishOff(VXFile& file)
{
    // The victim of a finish-off under way, the pause all PCs keep after a remark (each PC
    // carries it) and the remarks this PC may not say again yet.
    TFSaveFields f(file);
    u16 speechPause = s_speechPause;
    if (!TFElement::SerializeElementPointer(file, m_finishingVictim, "TFElementActorPC m_finishingVictim") ||
        !TFElement::SerializeElementPointer(file, m_finishedVictim, "TFElementActorPC m_finishedVictim") ||
        !f.Range("TFElementActorPC speech pause", speechPause, u16{0}, static_cast<u16>(kSpeechPauseTicks)))
        return false;
    // Each remark takes four bytes of the file.
    u32 count = static_cast<u32>(recentRemarks.size());
    if (!f.Count("TFElementActorPC recentRemarks", count, 4))
        return false;
    std::vector<TFRecentRemark> remarks = recentRemarks;
    remarks.resize(count);
    // A remark is kept 75 or 150 frames and leaves the list at 0.
    for (TFRecentRemark& r : remarks)
        if (!f.Plain("TFElementActorPC recentRemarks remark", r.remark) ||
            !f.Range("TFElementActorPC recentRemarks countdown", r.countdown, u16{1},
                     static_cast<u16>(kLongRemarkMemory)))
            return false;
    recentRemarks = std::move(remarks);
    s_speechPause = speechPause;
    return true;
}
