// The PC's deeds on others and on its own: tying a knocked-out NPC, finishing one off, listening,
// whistling, the beggar's disguise, taking a body's money and the wait while a lock is picked.

#include "game/characters/TFElementActorPC.h"

#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFViewConeMode.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"

namespace
{
constexpr u32 kListenMode = 15;
// The portrait messages carry this number when the disguise starts and ends; the PC's item code
// tests its button under the same number, so the two must stay equal.
constexpr u32 kBeggarMode = 18;
// Within 750 of a listening PC (the ground's y stretched to its true length).
constexpr float kListenRangeSquared = 562500.0f;
// A y difference of 100 on the ground counts as about 174 in the distance test.
constexpr float kGroundStretch = 1.7434468f;
// Coins within 100 of a PC in disguise are not seen lying.
constexpr float kCoinCoverSquared = 10000.0f;
constexpr u32 kWhistleNoise = 10;

// The PC is named by its handle, and the mode tells the receiver which of its actions the button
// message is about.
void TellPortraitMode(u32 button, const TFElement* pc, u32 mode)
{
    TFButtonMessage message(button, pc->GetHandle(), mode);
    TFMessenger::Instance().Dispatch(message);
}

// Compares squares, so no root is needed, and a distance of exactly 750 is out. With dx 300, dy
// 400 and dz 0, dy stretches to about 697 and the sum is about 576337, above 562500: not heard,
// though the unstretched distance is only 500.
bool InListeningRange(const TFElement& listener, const TFElement& other)
{
    const VXGeoVector3D& a = listener.GetPlacement().worldPoint;
    const VXGeoVector3D& b = other.GetPlacement().worldPoint;
    const float dx = b.x - a.x, dy = kGroundStretch * (b.y - a.y), dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz < kListenRangeSquared;
}

// The coins lying within 100 of the PC are hidden from the NPCs (or shown again).
void CoverCoins(const TFElement& pc, u8 hidden)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    const VXGeoPoint2D at = pc.GetPlacement().mapPoint;
    // Distance is taken between map points without the y stretch used for listening, and a coin at
    // exactly 100 still counts. Elements that are not coins keep their flag as it was.
    for (TFElement* e : engine->allElements.items)
        if (auto* coin = dynamic_cast<TFElementObject*>(e); coin && coin->GetItemIndex() == ItemCoin)
            if (VXGeoVector2D(at, coin->GetPlacement().mapPoint).GetSquareLength(1.0f) <= kCoinCoverSquared)
                coin->hidden = hidden;
}
} // namespace

// Ends a mode begun with BtnSetPendingAction. For a selected PC the portrait is told to cancel;
// for one outside the selection, or with no engine, the chosen action is set to 0 here directly.
void TFElementActorPC::EndModeActionOf(u32 mode)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (engine && engine->selection.Find(this, 1) != -1)
        TellPortraitMode(BtnCancelPendingAction, this, mode);
    else
        SelectAction(0);
}

// Called again and again while the order runs, with first set on the opening call. That call tests
// the current element with range; later ones test the order's own element without range, so a
// victim shifted a little does not break off the tying.
u32 TFElementActorPC::TieUp(TFOrder* order, bool first)
{
    auto* victim = dynamic_cast<TFElementActorHuman*>(order->target);
    if (first)
    {
        if (!currentElement || !IsInteractionValid(currentElement, 1) || !victim)
            return OrderStop;
        // Only sets the direction wanted; the call to TurnTowardTarget below does the turning, a
        // step on each call, while the animation already plays.
        FaceToward(victim->GetPlacement().mapPoint);
    }
    else if (!order->owner || !IsInteractionValid(order->owner, 0) || !victim)
        return OrderStop;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, AnimTieUp);
    if (result == TF_PLAY_FINISHED)
    {
        // TF_PLAY_FINISHED marks the frame on which the deed takes effect. The posture changes
        // before the idle element is launched, so the idle finds the victim already held down.
        victim->SetPosture(PostureHeldDown);
        if (TFElementActorNPC::IsSoldier(victim))
            victim->PlayRemark(RemarkMuffledCry, 0);
        victim->LaunchIdleElement();
    }
    return result;
}

// Runs in stages over many calls: both actors turn, the animation plays, the victim is laid down
// at the action frame, sinks while the PC holds its last frame, and takes the blow when the cycle
// ends. m_finishingVictim lasts from the first call until ReleaseUnfinishedVictim;
// m_finishedVictim only from the action frame to the end of the cycle.
u32 TFElementActorPC::FinishOff(TFOrder* order, bool first)
{
    auto* victim = dynamic_cast<TFElementActorHuman*>(order->target);
    auto* npc = dynamic_cast<TFElementActorNPC*>(victim);
    TFPositionInterface& p = GetPlacement();
    if (first)
    {
        m_finishedVictim = nullptr;
        if (!currentElement || !IsInteractionValid(currentElement, 1) || !victim)
            return OrderStop;
        if (npc)
        {
            npc->AddFlags(4); // it runs no more
            // Remembered for NPCs only, so that ReleaseUnfinishedVictim can tell whether the
            // target it is given is the one held here.
            m_finishingVictim = npc;
        }
        const VXGeoPoint2D to = victim->GetPlacement().mapPoint;
        const u16 d = VXGeoVector2D(p.mapPoint, to).GetDirection16(0.57357645f);
        // Both get the direction from the PC to the victim, so the victim ends with its back to
        // the PC.
        p.targetDirection = d;
        victim->GetPlacement().targetDirection = d;
    }
    if (!victim)
        return OrderStop;
    // The victim starts turning only once the PC has finished, since the second call is skipped
    // while the first returns true. The animation waits for both.
    if (p.TurnTowardTarget() || victim->GetPlacement().TurnFastTowardTarget())
        return OrderRunning;
    u32 status = PlayOrder(order, AnimFinishOff);
    if (status == TF_PLAY_FINISHED)
    {
        // The victim falls beside the PC, on the nearest free place.
        victim->CopyPlacement(*this, false);
        TFPositionInterface& at = victim->GetPlacement();
        // The footprint is relative to its owner, so it is shifted to the map point before
        // obstacles are tested. The box is then pushed clear of them, and its centre becomes the
        // victim's place; if no place is found the order stops before m_finishedVictim is set.
        VXGeoBoundingBox2D box = at.footprint + VXGeoVector2D(at.mapPoint.x, at.mapPoint.y);
        TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
        if (levelGrid && at.layer < levelGrid->GetLayerCount() &&
            !levelGrid->ExtractBoxFromObstaclesToward(box, p.mapPoint, at.layer))
            return OrderStop;
        at.SetMapPoint(box.GetCenter());
        at.Validate();
        victim->Hold();
        if (TFSprite* theirs = victim->GetSprite())
        {
            // Drawn by where it now lies, not where it lay before it was moved.
            theirs->SetDepthNextTo(nullptr, 0);
            theirs->SetAnimation(164, p.direction & 15);
        }
        victim->PlayRemark(TFElementActorNPC::IsCivilian(victim) ? 85 : 31, 2);
        // Set last, which opens the branch below for the following calls; the frame that laid the
        // victim down does not also advance it.
        m_finishedVictim = victim;
    }
    else if (m_finishedVictim == victim)
    {
        // The victim sinks a frame each time the PC holds its last frame.
        TFSprite* mine = GetSprite();
        TFSprite* theirs = victim->GetSprite();
        // Frames count from 0, so in a sequence of 12 the test first holds at frame 11.
        if (mine && theirs && mine->GetFrame() + 1 >= mine->GetFrameCount(mine->GetSequence()))
            theirs->Animate(0);
    }
    // Tested apart from the branches above, so it also runs on a call that has just advanced the
    // victim's sprite.
    if (status == TF_PLAY_CYCLE_ENDED)
    {
        // The victim stays this PC's until the element ends, which gives it back its watch.
        m_finishedVictim = nullptr;
        victim->FitLyingBody();
        // A sober soldier, still awake, feels the attack; a drunk one (bit 5 of his drink level) and
        // anyone else take a blow of their whole health.
        auto* soldierMind = TFElementActorNPC::IsSoldier(victim) ? dynamic_cast<TFArtificialMalignity*>(victim) : nullptr;
        if (soldierMind && !(soldierMind->missionFlag & 0x20))
        {
            // The bit is cleared before the event goes out, as in ReleaseUnfinishedVictim, so the
            // soldier's mind meets the attack with it already off.
            soldierMind->busyFlags = static_cast<u8>(soldierMind->busyFlags & ~4u);
            soldierMind->SendEventWithValue(EventGotHit, this);
        }
        else if (TFSequenceManager* manager = Manager())
            manager->LaunchElement(new TFSequenceElementDamage(1, ActionStrongHit, victim,
                                                               static_cast<u16>(victim->GetHealth()), 0));
    }
    return status;
}

// Acts only when the target is the NPC remembered by FinishOff; for another target, or none, it
// just forgets both victims.
void TFElementActorPC::ReleaseUnfinishedVictim(TFElement* target)
{
    auto* npc = dynamic_cast<TFElementActorNPC*>(target);
    // Must be worked out before the pointers are cleared, as it compares against one of them.
    const bool cut = npc && npc == m_finishingVictim;
    m_finishingVictim = nullptr;
    m_finishedVictim = nullptr;
    if (!cut)
        return;
    // Let go, cut short or after the whole hold, the victim runs again: his idle starts, he feels
    // the attack (a soldier turns on the one who held him) and his view cone is the normal one.
    npc->LaunchIdleElement();
    npc->busyFlags = static_cast<u8>(npc->busyFlags & ~4u);
    npc->SendEventWithValue(EventGotHit, this);
    npc->SetViewMode(ViewConeAhead);
}

// Serves the three orders that ActionListen queues one after the other: the start, the listening
// itself and the end. The default branch is the end, which ActionStopListening also queues alone.
u32 TFElementActorPC::Listen(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    switch (order->code)
    {
    case AnimListenStart:
    {
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, AnimListenStart);
        if (result == TF_PLAY_CYCLE_ENDED)
        {
            // With this posture and state a later idle goes on listening instead of falling back
            // to the common idle.
            SetPostureAndActionState(PostureStanding, StateListening);
            TellPortraitMode(BtnSetPendingAction, this, kListenMode);
        }
        return result;
    }
    case AnimListen:
    {
        // The count drops already on this first call, to 24, and reaches 0 on the 25th, when the
        // search is made. The drawing code reads the same counter: from 4 down to 1 it paints
        // rings of radius 150, 300, 450 and 600.
        if (first)
            waitCounter = 25;
        if (waitCounter > 0 && --waitCounter == 0)
        {
            // The ear at the wall: whatever hides within 750 is heard.
            if (TFEngine* engine = TFEngine::GetInstance())
                for (TFElement* e : engine->allElements.items)
                {
                    if (e == this || !InListeningRange(*this, *e))
                        continue;
                    // The low four bits of kind hold the element's class, which is what makes the
                    // static cast below valid. Targets are told whether or not they show as a
                    // blip, and skip the blip test.
                    if ((e->kind & 15) == TFElementKindBits::ElementTarget)
                    {
                        static_cast<TFElementTarget*>(e)->NotifyListener(this);
                        continue;
                    }
                    const bool npc = TFElementActorNPC::IsNPC(e);
                    const bool object = dynamic_cast<TFElementObject*>(e) != nullptr;
                    if (e->blip && (npc || object))
                        e->UnBlip();
                }
            // Hands over to the end order without playing a frame of this one.
            return OrderAdvance;
        }
        p.TurnTowardTarget();
        if (PlayOrder(order, AnimListen) == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateListening);
        // The animation's own result does not end this order; only the counter above does.
        return OrderRunning;
    }
    default:
    {
        p.TurnTowardTarget();
        const u32 result = PlayOrder(order, AnimListenEnd);
        if (result == TF_PLAY_CYCLE_ENDED)
        {
            // The state is relaxed before the idle is launched, because an idle that starts
            // standing and still listening queues AnimListen again.
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            LaunchIdleElement();
            EndModeActionOf(kListenMode);
        }
        return result;
    }
    }
}

// The noise goes out at the action frame, not when the order starts, so a whistle cut short before
// that frame is not heard.
u32 TFElementActorPC::Whistle(TFOrder* order)
{
    const u32 result = PlayOrder(order, AnimWhistle);
    if (result == TF_PLAY_FINISHED)
    {
        TFMapLocation at;
        GetPlacement().GetLocation(at);
        TFElementActorNPC::BroadcastNoise(kWhistleNoise, at, GetPlacement().worldPoint.z, this);
    }
    return result;
}

// The order's code is also the animation to play, and chooses what follows: putting the disguise
// on, taking it off, or sitting in it.
u32 TFElementActorPC::Disguise(TFOrder* order, bool /*first*/)
{
    const u32 code = order->code;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, code);
    switch (code)
    {
    case AnimDisguise:
        if (result == TF_PLAY_CYCLE_ENDED)
        {
            // Posture first, then the idle: an idle begun in PostureBegging queues
            // AnimDisguisedIdle, which keeps the PC sitting.
            SetPostureAndActionState(PostureBegging, StateRelaxed);
            LaunchIdleElement();
            TellPortraitMode(BtnSetPendingAction, this, kBeggarMode);
            CoverCoins(*this, 1);
            TFElementActorNPC::BroadcastBeggar(this);
        }
        return result;
    case AnimEndDisguise:
        if (result == TF_PLAY_CYCLE_ENDED)
        {
            SetPostureAndActionState(PostureStanding, StateRelaxed);
            LaunchIdleElement();
            EndModeActionOf(kBeggarMode);
            CoverCoins(*this, 0);
        }
        return result;
    default:
        // Sitting in disguise, the PC is thrown a coin by the first walker who falls for it.
        if (result == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureBegging, StateRelaxed);
        // The search is repeated on each call while the PC sits, and the break allows one walker
        // per call.
        if (TFEngine* engine = TFEngine::GetInstance())
            for (TFElement* e : engine->npcs.items)
                if (auto* npc = dynamic_cast<TFElementActorNPC*>(e); npc && npc->CanBeRobbedBy(this))
                {
                    npc->Rob(this);
                    break;
                }
        return OrderRunning;
    }
}

// A failed test on the first call returns OrderAdvance, not OrderStop as in TieUp. Reach is 60 map
// units, from the limit of 3600 on the squared distance.
u32 TFElementActorPC::TakeFromBody(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 1)))
        return OrderAdvance;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, order->code);
    if (result != TF_PLAY_FINISHED)
        return result;
    SetPostureAndActionState(order->code == AnimTakeFromBody ? PostureStanding : PostureCrouched,
                             StateRelaxed);
    // Tested again at the action frame, since the body may have moved or changed while the
    // animation played.
    if (!currentElement || !IsInteractionValid(currentElement, 1))
        return result;
    TFElement* body = ElementTarget(currentElement);
    if (auto* npc = dynamic_cast<TFElementActorNPC*>(body); npc && npc->money > 0)
    {
        const i32 money = static_cast<i32>(npc->money);
        if (TFCampaign* campaign = TFCampaign::GetInstance())
            campaign->AddValue(1, money);
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->titbits.AddTitbit(body->GetPlacement().worldPoint, body->layer, 4, nullptr, static_cast<u16>(money),
                                      nullptr, false, -1);
        // Emptied once the sum is credited, so a second search finds no money and takes the branch
        // below, which reaches only scripted targets.
        npc->money = 0;
        Speak(21, 0, 255);
    }
    else
        TellScriptedTarget(body, ActionActivatedBySearch);
    return result;
}

// Serves both lock-picking animations, for a door and for a jump; at the action frame only a door
// has anything to open.
u32 TFElementActorPC::PickLockWait(TFOrder* order, bool first)
{
    if (first && (!currentElement || !IsInteractionValid(currentElement, 1)))
        return OrderAdvance;
    GetPlacement().TurnTowardTarget();
    const u32 result = PlayOrder(order, order->code);
    // The kindTag test is what allows the static cast to a generic element below.
    if (result != TF_PLAY_FINISHED || !currentElement || currentElement->kindTag != ElementKindGeneric)
        return result;
    // The lock gives: the door's four bars are lifted.
    TFPassage* passage = static_cast<TFSequenceElementGeneric*>(currentElement)->GetParamPassage(36);
    if (passage && passage->kind == TFPassage::kDoor)
    {
        auto* door = static_cast<TFDoor*>(passage);
        door->pcLocked = 0;
        door->closedToSoldiers = 0;
        door->closedToCivilians = 0;
        door->pcMayUnlock = 0;
    }
    return result;
}
