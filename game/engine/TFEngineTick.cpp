// One step of the level: mission script checks, loss checks, element updates and the mission end.

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElement.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/menus/TFMenuDebriefing.h"
#include "game/menus/TFMenuDialogue.h"
#include "game/menus/TFMenuInGame.h"
#include "game/menus/TFMenuPopupText.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"

bool TFEngine::IsAnyPCHeld()
{
    for (TFElement* pc : pcs)
        if (pc->GetCaptor())
            return true;
    return false;
}

void TFEngine::WinMission(bool showVictoryText)
{
    missionWon = 1;
    victoryTextPending = showVictoryText ? 1 : 0;
    // Without the text the running game enables its first mission-end button at once.
    if (TFGame* game = TFGame::GetInstance(); game && !showVictoryText)
    {
        game->ShowMissionButtonA(true);
        game->ShowMissionButtonB(false);
    }
}

u32 TFEngine::Tick()
{
    // The running game locks its mission-end buttons while a PC is held.
    const bool held = IsAnyPCHeld();
    TFGame* game = TFGame::GetInstance();
    if (game)
    {
        game->LockMissionButtonA(held);
        game->LockMissionButtonB(held);
    }
    // A won mission cannot be left while a PC is held: the held PCs' portraits say who.
    if (held && missionWon)
        for (TFElement* element : pcs)
            if (auto* pc = dynamic_cast<TFElementActorPC*>(element); pc && pc->GetCaptor() && pc->GetPortrait())
                pc->GetPortrait()->FlashPortrait();
    // A knocked-out PC's guard button blinks while someone guards it.
    for (TFElement* element : pcs)
        if (auto* pc = dynamic_cast<TFElementActorPC*>(element); pc && pc->guardingElement && pc->GetPortrait())
            pc->GetPortrait()->CycleGuard();
    // The PCs' shared speech pause.
    TFElementActorPC::TickSpeechPause();
    // The victory text waits until no PC is held; its popup's yes ends the mission.
    if (victoryTextPending && !held)
    {
        victoryTextPending = 0;
        if (game)
        {
            game->ShowMissionStatePopup(QuestionLeaveWon);
            game->ShowMissionButtonB(false);
        }
    }
    // A decided mission ends here, its minimap hidden at once.
    if (endWonRequest == 1 || endAbortRequest == 1 || endLostRequest == 1)
        HideMinimapAtOnce();
    if (endWonRequest == 1)
    {
        if (AreScriptsRunning())
            scriptProxy->Finalize(0);
        return 2;
    }
    if (endAbortRequest == 1)
    {
        endAbortRequest = 0;
        EndMission();
        return 1;
    }
    if (endLostRequest == 1)
    {
        if (AreScriptsRunning())
            scriptProxy->Finalize(1);
        return 3;
    }
    // Deferred console displays: every dialogue, debriefing, popup text and short briefing of
    // the mission, each once.
    if (deferredInterfaceCalls[0])
    {
        deferredInterfaceCalls[0] = 0;
        TFMenuDialogue::PlayAllDialogues();
    }
    if (deferredInterfaceCalls[1])
    {
        deferredInterfaceCalls[1] = 0;
        TFMenuDebriefing::ShowAllDebriefings();
    }
    if (deferredInterfaceCalls[2])
    {
        deferredInterfaceCalls[2] = 0;
        TFMenuPopupText::ShowAllPopupTexts();
    }
    if (deferredInterfaceCalls[3])
    {
        deferredInterfaceCalls[3] = 0;
        TFMenuInGame::ShowStatic();
    }
    // The mission script's clock: every second, and a victory check every third second or on request.
    if (tick % 25 == 0 && AreScriptsRunning())
    {
        const u32 seconds = tick / 25;
        scriptProxy->Hourglass(seconds);
        if (seconds % 3 == 0 || victoryCheckRequested == 1)
        {
            victoryCheckRequested = 0;
            const u32 result = scriptProxy->CheckVictoryCondition(seconds);
            if (result == 1 && !missionWon)
                WinMission(mission.kind != 3 && mission.kind != 6);
            else if (result == 2)
            {
                HideMinimapAtOnce();
                EndMission();
                return 1;
            }
        }
    }
    ++tick;
    // Nothing moves while a zoom step is accepted.
    if (zoomInRequested || zoomOutRequested)
        return 0;
    // Loss checks.
    bool usable = false;
    for (TFElement* pc : pcs)
        usable = usable || (pc->available && !pc->GetCaptor());
    if (!usable)
    {
        HideMinimapAtOnce();
        EndMission();
        return 1;
    }
    if (missionLossElement)
    {
        CentreViewOnElement(missionLossElement);
        HideMinimapAtOnce();
        EndMission();
        return 1;
    }
    for (TFElement* npc : npcs)
        if ((npc->kind & 31) == ElementCivilian && npc->IsDead() && !npc->IsDeathAllowed())
        {
            HideMinimapAtOnce();
            CentreViewOnElement(npc);
            EndMission();
            return 1;
        }
    // The PCs' tick timers; one that runs out tells the interface.
    for (TFElement* pc : pcs)
        if (pc->TickTimer())
            SendButton(BtnTickNotice, pc);
    // Every 256 ticks the sequence manager drops finished sequences.
    if ((tick & 255) == 0)
        UpdateSequenceManager();
    // Path results and damage zones.
    DispatchPathResults(GetVisibleBox());
    UpdateDamageZones();
    // A debug box shows that the selection is fighting.
    const bool fighting = IsSelectionStateSet();
    if (debugFightBox && fighting && drawManager)
    {
        const VXGeoBoundingBox2D box(20, 70, 70, 120);
        drawManager->Fill(VXSURFACE_SCREEN, &box, 31);
    }
    // Element updates; the size is read again at every step, so elements added by an update
    // are updated in the same pass. An element that answers false only leaves the world.
    for (u32 i = 0; i < allElements.Size(); ++i)
    {
        TFElement* element = allElements[i];
        if (!element->Update())
            RemoveElement(element, false, true);
    }
    // Pending sequence elements go to their owners.
    sequenceManager.StartPendingElements();
    // A fight that ended in this tick while the player drew a gesture trail: the held button
    // neither clicks nor holds on the map once the fighters are free.
    if (fighting && !IsSelectionStateSet() && messenger && messenger->leftDrag)
        MarkClickConsumed(true, true, true);
    // The overlay marks age.
    titbits.Update();
    // Deselect the fallen: the messenger's handling takes them out of the selection.
    std::vector<TFElement*> fallen;
    for (i32 i = selection.GetCount(); i-- > 0;)
    {
        TFElement* actor = *selection.GetAt(i);
        if (actor->GetHealth() < 1 || actor->IsKnockedOut())
            fallen.push_back(actor);
    }
    for (TFElement* actor : fallen)
        SendButton(BtnDeselect, actor);
    // Delayed sequence elements count down.
    CountDownDelayedElements();
    return 0;
}

void TFEngine::UpdateDamageZones()
{
    // Each pair once: a human whose map point lies on a mobile's platform is run over, harder
    // while the mobile moves.
    const std::vector<TFElement*>& all = allElements.items;
    for (size_t i = all.size(); i-- > 1;)
        for (size_t j = i; j-- > 0;)
        {
            TFElement* a = all[i];
            TFElement* b = all[j];
            if ((a->kind & 7) != ElementHuman)
                std::swap(a, b);
            if ((a->kind & 7) != ElementHuman || (b->kind & 3) != ElementMobile)
                continue;
            auto* mobile = dynamic_cast<TFElementMobile*>(b);
            if (!mobile || mobile->stopped || !mobile->IsRunningOver(a->GetMapPoint()))
                continue;
            const u16 amount = mobile->HasMovedSinceLastFrame() ? 50 : 10;
            sequenceManager.LaunchElement(
                new TFSequenceElementDamage(1, ActionStrongHitFromBehind, a, mobile, amount, amount));
        }
    for (TFElement* element : mobiles)
        if (auto* mobile = dynamic_cast<TFElementMobile*>(element))
            mobile->RememberFramePoint();
}

bool TFEngine::AddPCToGang(TFElementActorPC& pc)
{
    TFCampaign* campaign = TFCampaign::GetInstance();
    TFGangMember* member = pc.GetGangMember();
    if (!campaign || !member || campaign->IsGangMember(member) ||
        (pc.GetProfile() && pc.GetProfile()->hero && campaign->IsInGang(pc.GetProfile())))
        return false;
    campaign->AddGangMember(member);
    missionStat.AddRecruit(*member);
    return true;
}

void TFEngine::HideMinimapAtOnce()
{
    if (TFGame* game = TFGame::GetInstance(); game && game->minimap)
        game->minimap->Show(false, true);
}

void TFEngine::EndMission()
{
    // The campaign records the result of its current mission.
    TFCampaign* campaign = TFCampaign::GetInstance();
    if (campaign)
        campaign->SetMissionResult(missionWon != 0, nullptr);
    // Soldiers of side 1: spared or killed.
    u32 spared = 0, killed = 0, points = 0;
    for (TFElement* npc : npcs)
    {
        if ((npc->kind & 31) != ElementSoldier || npc->GetSide() != 1)
            continue;
        if (npc->GetHealth() > 0)
        {
            ++missionStat.soldiersAlive;
            ++spared;
            if (npc->posture == PostureHeldDown || npc->IsKnockedOut())
                points += 70;
        }
        else
            ++killed;
    }
    // Nobody of the gang stays knocked out after the mission.
    for (TFElement* pc : pcs)
        if (auto* character = dynamic_cast<TFElementActorPC*>(pc); character && character->IsKnockedOut())
            character->Resuscitate();
    if (!missionWon)
    {
        missionStat.peasantsRecruited = 0;
        endLostRequest = 1;
        return;
    }
    // The campaign's soldier counters and score; an ambush earns no mission bonus.
    if (campaign)
    {
        campaign->AddValue(4, static_cast<i32>(spared));
        campaign->AddValue(5, static_cast<i32>(killed));
        campaign->AddValue(2, static_cast<i32>(points));
        if (const i32 bonus = TFMissionRecord::WonBonus(mission.kind))
            campaign->AddValue(2, bonus);
    }
    // Recruits by the share of spared soldiers, weighed by the difficulty.
    const float r0 = spared + killed == 0 ? 0.0f : static_cast<float>(spared) / static_cast<float>(spared + killed);
    float r = r0;
    if (difficulty == 0)
        r = 1.0f - (1.0f - r0) * 0.5f;
    else if (difficulty == 2)
        r = std::max(0.0f, 1.0f - 2.0f * (1.0f - r0));
    const float span = static_cast<float>(mission.recruitMax) - static_cast<float>(mission.recruitMin);
    const u32 n = static_cast<u32>(span * r + static_cast<float>(mission.recruitMin));
    if (campaign)
    {
        campaign->ClearRecruitedFromPool();
        for (u32 i = 0; i < n; ++i)
            campaign->RecruitMember(TFCampaign::kAnyRecruit);
    }
    missionStat.peasantsRecruited = static_cast<i32>(n);
    // The running game applies what the mission did to the blazon counter.
    if (TFGame* game = TFGame::GetInstance(); game && campaign && campaign->GetSpecialMission())
        game->UpdateBlazonNumber(nullptr, nullptr, nullptr, false);
    endWonRequest = 1;
}
