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
    if (!TFFieldArchive::Transfer(file, present))
        return false;
    if (file.IsReading())
        sequence = present ? TFSequence::CreateForLoad() : nullptr;
    return !sequence || sequence->Serialize(file, false);
}

} // namespace

bool TFElementActorPC::Serialize(VXFile& file)
{
    using TFFieldArchive::Transfer;
    const bool reading = file.IsReading();
    if (!SerializeClassSignature(file, "TFElementActorPC"))
        return false;
    if ((!reading || file.GetVersion() >= ArchivePCZone) && !Transfer(file, zone))
        return false;

    // The member by its place in the campaign's roster: a dead PC's member has left the gang, but
    // stays in the roster.
    TFCampaign* campaign = TFCampaign::GetInstance();
    i32 memberIndex = campaign ? campaign->IndexInRoster(gangMember) : -1;
    if (!Transfer(file, memberIndex))
        return false;
    if (reading)
    {
        TFGangMember* member = campaign ? campaign->GetRosterMember(memberIndex) : nullptr;
        if (!member)
        {
            ReportError(0, __FILE__, __LINE__, "TFElementActorPC: saved gang member %d is not in the roster",
                        static_cast<int>(memberIndex));
            return false;
        }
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
    if (!Transfer(file, selectable, startSlot, selectionFlashStarted, displayBytes[1], displayBytes[2], displayBytes[0],
                  pcInvulnerable, frozen, spareByte, afterimageCount, selectedAction, pendingAction, actionDisabled,
                  actionLocked, portraitInBar) ||
        !afterimagePoint.Serialize(file))
        return false;
    // The length the afterimage's alphas are taken from. Older files lack it: their afterimage
    // could only be a script move's.
    if (file.GetVersion() >= ArchiveAfterimageMaskAndPartners)
    {
        if (!Transfer(file, afterimageLength))
            return false;
    }
    else if (reading)
        afterimageLength = afterimageCount > 0 ? std::max(afterimageCount, kMoveAfterimageFrames) : 0;
    if (reading && afterimageCount > afterimageLength)
    {
        ReportError(0, __FILE__, __LINE__, "TFElementActorPC: afterimage count %u above its length %u",
                    static_cast<unsigned>(afterimageCount), static_cast<unsigned>(afterimageLength));
        return false;
    }
    if (file.IsReading())
        scriptInvisible = spareByte ? 1 : 0;
    for (TFActionSlot& slot : slots)
    {
        if (!Transfer(file, slot.word, slot.kind, slot.markId, slot.useMode) ||
            !TFElement::SerializeElementPointer(file, slot.element))
            return false;
        // A kind outside the four a slot knows is a broken record.
        if (slot.kind > 3)
        {
            ReportError(0, __FILE__, __LINE__, "TFElementActorPC: action slot kind %u", static_cast<unsigned>(slot.kind));
            return false;
        }
    }
    for (TFActionSlot& slot : slots)
        if (!SerializeSlotSequence(file, slot.first) || !SerializeSlotSequence(file, slot.second))
            return false;
    u8 shown = selectable;
    if (!Transfer(file, shown))
        return false;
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
    if (!Transfer(file, hasPortrait))
        return false;
    if (hasPortrait && !portrait)
    {
        TFSaveFields::Refuse("PC", "a portrait record for a PC without one");
        return false;
    }
    if (hasPortrait && !portrait->Serialize(&file))
        return false;
    if (reading)
        for (u32 i = 0; i < 3; ++i)
        {
            // The buttons take the saved disabled and locked states again.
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
    // Of the member only its status part: its character and in-level flag belong to the
    // campaign's record of it, which loading a PC must not rewrite.
    if (!TFElement::SerializeElementPointer(file, heldActor) || !Transfer(file, heldActorState) ||
        !partnerPoint.Serialize(file) || !TFElement::SerializeElementPointer(file, partner) ||
        !TFElement::SerializeElementPointer(file, helpedBy) || !pcStatus->TFPCStatus::Serialize(file))
        return false;
    if (reading)
    {
        drawn = 0;
        SetHealth(static_cast<i16>(pcStatus->GetHealth()), 0, 0);
    }
    if (!TFElement::SerializeElementPointer(file, captor) || !Transfer(file, tickTimer) ||
        !dropPoint.Serialize(file) || !TFElement::SerializeElementPointer(file, dropPile) ||
        !Transfer(file, mergeByte, dropFacing))
        return false;
    return file.GetVersion() < ArchiveAfterimageMaskAndPartners || SerializeRemarksAndFinishOff(file);
}

bool TFElementActorPC::SerializeRemarksAndFinishOff(VXFile& file)
{
    using TFFieldArchive::Transfer;
    // The victim of a finish-off under way, the pause all PCs keep after a remark (each PC
    // carries it) and the remarks this PC may not say again yet.
    u16 speechPause = s_speechPause;
    if (!TFElement::SerializeElementPointer(file, m_finishingVictim) ||
        !TFElement::SerializeElementPointer(file, m_finishedVictim) || !Transfer(file, speechPause))
        return false;
    if (file.IsReading() && speechPause > kSpeechPauseTicks)
    {
        ReportError(0, __FILE__, __LINE__, "TFElementActorPC: speech pause %u",
                    static_cast<unsigned>(speechPause));
        return false;
    }
    u32 count = static_cast<u32>(recentRemarks.size());
    if (!Transfer(file, count))
        return false;
    // Each remark takes four bytes of the file.
    if (file.IsReading() && count > (file.GetSize() - file.GetPosition()) / 4)
    {
        ReportError(0, __FILE__, __LINE__, "TFElementActorPC: %u recent remarks",
                    static_cast<unsigned>(count));
        return false;
    }
    std::vector<TFRecentRemark> remarks = recentRemarks;
    remarks.resize(count);
    for (TFRecentRemark& r : remarks)
    {
        if (!Transfer(file, r.remark, r.countdown))
            return false;
        // A remark is kept 75 or 150 frames and leaves the list at 0.
        if (file.IsReading() && (r.countdown == 0 || r.countdown > kLongRemarkMemory))
        {
            ReportError(0, __FILE__, __LINE__, "TFElementActorPC: remark %u kept %u frames",
                        static_cast<unsigned>(r.remark), static_cast<unsigned>(r.countdown));
            return false;
        }
    }
    recentRemarks = std::move(remarks);
    s_speechPause = speechPause;
    return true;
}
