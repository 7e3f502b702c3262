// What a soldier does with its elements: the alert stance (taking it, leaving it, moving in it),
// looking about, swatting wasps, the lunge, the battle cry, drunken staggering, and what it
// offers a PC that points at it. Every other code and order goes to the NPC.

#include "game/characters/TFElementActorSoldier.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/characters/TFViewConeMode.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr u32 kSoldierVoiceLateCry = 0x4C484453; // its cry comes on the blow's 40th frame
// The icon of the mark over a soldier whose attack a slot holds.
constexpr u16 kAttackMark = 9;

// Both ends belong to the range, so 7 and 11 pass while 6 and 12 fail. The alert movement and the
// alert turn use it to stand back and leave a fighting soldier to the parent's animations.
bool InSoldierFightState(u32 state)
{
    return state >= 7 && state <= 11;
}

// Either result counts as the end, so a stance changes whichever one the animation reports, and
// setting it twice does no harm. PocketMoney and DrinkAle tell the two results apart because each
// result does different work there.
bool SoldierPlayEnds(u32 result)
{
    return result == TF_PLAY_FINISHED || result == TF_PLAY_CYCLE_ENDED;
}

// The soldier's own flag words; a dash of the table is "keep".
struct SoldierFlagRow
{
    u32 code;
    u32 allowed;
    u32 posture;
    // Wider than the u32 it is copied into, so that -1 can't collide with a real mask.
    i64 state; // -1 keep
};

// Codes are unique here, since the search stops at the first match. As an example of the masks,
// 141 allows 0x81, which lets an alert soldier stay alert, while 137 allows only 0x1, so
// PrepareFromActionState has him leave the alert stance first.
constexpr SoldierFlagRow kSoldierFlags[] = {
    {50, 0xA0, 0x1, 0x80},   {84, 0x81, 0x1, -1},    {141, 0x81, 0x1, -1},  {135, 0x81, 0x1, -1},   {136, 0x81, 0x1, -1},  {138, 0x81, 0x1, -1},
    {140, 0x81, 0x1, -1},    {131, 0xE1, 0x1, -1},   {132, 0x81, 0x1, 0x80}, {133, 0x81, 0x1, 0x80},
    {134, 0x81, 0x4001, -1}, {137, 0x1, 0x1, -1},    {139, 0x881, 0x1, -1},
};

} // namespace

// Turns an action into orders queued on the element; UpdateActionState plays them later. A nonzero
// codeOverride replaces the element's own code, which is how the Prepare methods put a
// transition's orders into an element meant for something else. A case that returns is complete,
// and one that breaks goes on to the NPC.
void TFElementActorSoldier::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    auto add = [&](u32 orderCode, TFElement* target = nullptr) { AddHumanOrder(element, orderCode, target); };
    switch (code)
    {
    case ActionAimFromAlert:
        add(AnimAimFromAlert);
        return;
    case ActionAimFromGuard:
        add(AnimAimFromGuard);
        return;
    case ActionCounterStrike:
        PlayRemark(RemarkComeOn, 0);
        add(AnimCounterStrike);
        return;
    case ActionEnterAlert:
        // Only a standing, relaxed soldier gets the animation, and then alertStance changes when
        // it ends. Otherwise no order is queued: the element is done at once and the stance is set
        // here.
        if (element->startPosture == PostureStanding && alertStance == 0)
            add(AnimEnterAlert);
        else
        {
            EndElement(element, ElementStateDone);
            alertStance = 1;
        }
        return;
    case ActionLeaveAlert:
        if (element->startPosture == PostureStanding)
            add(AnimLeaveAlert);
        else
        {
            EndElement(element, ElementStateDone);
            alertStance = 0;
        }
        return;
    case ActionLeaveAlertAnimated:
        add(AnimLeaveAlertAnimated);
        return;
    case ActionAlertLook:
        add(AnimToAlertStance);
        return;
    case ActionAlertCall:
        add(alertStance ? AnimAlertLookAroundCalm : AnimLookAroundCalm);
        return;
    case ActionAlertWave:
        add(alertStance ? AnimAlertLookAround : AnimLookAround);
        return;
    case ActionSwatWasps:
    {
        // Without a profile there are no swats. A running apple hit doubles the number, so a
        // value14 of 3 queues 6 orders, and each order draws its own random turn when it starts.
        u32 swats = profile ? profile->value14 : 0;
        if (appleHitTime > 0)
            swats *= 2;
        // Sent once for the action, not once for each swat.
        TellAI(this, NPCEventWasp);
        for (u32 i = 0; i < swats; ++i)
            add(AnimSwatWasps);
        return;
    }
    // The guard goes up in two steps, and the end action takes them back in reverse:
    // AnimAlertGuardUp leaves him in StateAlertFight, and AnimAlertGuardDown returns him to
    // StateFight before AnimGuardDown plays.
    case ActionAlertGuard:
        add(AnimGuardUp);
        add(AnimAlertGuardUp);
        return;
    case ActionAlertGuardEnd:
        add(AnimAlertGuardDown);
        add(AnimGuardDown);
        return;
    case ActionAlertIdle:
        add(AnimAlertWave);
        return;
    case ActionStandDown:
        add(AnimStandDown);
        return;
    case ActionPickUp:
    {
        // Money is put in the pocket; a net is the NPC's to gather; nothing else is picked up.
        TFElement* target = ElementTarget(element);
        // A target that is missing or is not an object gives item 0, which ends the element as
        // done without queuing an order.
        const auto* object = dynamic_cast<const TFElementObject*>(target);
        const u32 item = object ? object->GetItemIndex() : 0;
        if (item == 7 || item == 8)
        {
            add(AnimPickUp, target);
            return;
        }
        if (item == 9)
            break;
        EndElement(element, ElementStateDone);
        return;
    }
    case ActionDrink:
        add(AnimDrink, ElementTarget(element));
        return;
    case ActionWait:
    case ActionIdle:
    case ActionLiftRide:
        // The alert idle applies only when he stands relaxed, conscious and alive. In any other
        // case the code below still has to look for the alert posture before the NPC gets the
        // action.
        if (alertStance == 1 && posture == PostureStanding && actionState == StateRelaxed && !knockedOut &&
            !IsDead())
        {
            // The kind is tested before the cast because only a generic element has parameters to
            // read; for other kinds, and for the idle and lift codes, waitCounter keeps its value.
            if (code == ActionWait && element->kindTag == ElementKindGeneric)
                waitCounter = static_cast<TFSequenceElementGeneric*>(element)->GetParam(2);
            add(AnimAlertIdle);
            return;
        }
        if (posture != PostureAlert)
            break;
        if (code == ActionWait && element->kindTag == ElementKindGeneric)
            waitCounter = static_cast<TFSequenceElementGeneric*>(element)->GetParam(2);
        // The choice uses the element's startActionState, not the live actionState, because the
        // Prepare methods update that snapshot to the state the queued transitions will lead to.
        add(element->startActionState == StateFlatAim || element->startActionState == StateAlertAim ? 236
                                                                                                    : 209);
        return;
    default:
        break;
    }
    TFElementActorNPC::ExecuteAction(element, codeOverride);
}

// A row replaces the allowed and posture masks, but a state of -1 leaves stateNeeds as it came in,
// so the caller must have set it beforehand. Codes without a row are answered by the NPC.
void TFElementActorSoldier::GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds,
                                           u32& stateNeeds)
{
    for (const SoldierFlagRow& row : kSoldierFlags)
    {
        if (row.code != element->actionCode)
            continue;
        allowedStates = row.allowed;
        postureNeeds = row.posture;
        if (row.state >= 0)
            stateNeeds = static_cast<u32>(row.state);
        return;
    }
    TFElementActorNPC::GetActionFlags(element, allowedStates, postureNeeds, stateNeeds);
}

bool TFElementActorSoldier::PrepareFromActionState(u32 allowed, TFSequenceElement* element)
{
    // Leaving the stance is queued only if the action accepts 0x1 but not 0x80: 0x1 alone queues
    // it, 0x81 does not. There is no return here, because the aiming state still has to be dealt
    // with.
    if (alertStance == 1 && (allowed & 0x1) && !(allowed & 0x80))
        ExecuteAction(element, ActionLeaveAlert);
    if (actionState != StateAlertAim)
        return TFElementActorNPC::PrepareFromActionState(allowed, element);
    // From the alert aim he first gets back to the standing aim. With 0x8 allowed the bow stays
    // drawn; without it the bow is put away too. A mask of 0x81 therefore queues both actions and
    // records start state 0.
    if ((allowed & 0x1) && !(allowed & 0x10000))
    {
        ExecuteAction(element, ActionAimFromGuard);
        if (allowed & 0x8)
            element->startActionState = 4;
        else
        {
            ExecuteAction(element, ActionPutBowAway);
            element->startActionState = 0;
        }
    }
    return true;
}

bool TFElementActorSoldier::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    if (posture != PostureAlert)
        return TFElementActorNPC::PreparePosture(postureNeeds, element);
    // Bit 0x4000 lets the action run in the alert posture, so needs of 0x4001 queue nothing while
    // plain 0x1 makes him stand up.
    if ((postureNeeds & 0x1) && !(postureNeeds & 0x4000))
    {
        AddHumanOrder(element, AnimFromAlertStance);
        // The snapshot is moved on at once, since posture itself changes only when the animation
        // finishes and later steps such as ActionEnterAlert test startPosture.
        element->startPosture = 1;
    }
    return true;
}

bool TFElementActorSoldier::PrepareActionState(u32 stateNeeds, TFSequenceElement* element)
{
    // This need is answered first and returns, so when it queues the alert transition the other
    // bits of the mask are not looked at.
    if ((stateNeeds & 0x80) && alertStance == 0)
    {
        ExecuteAction(element, ActionEnterAlert);
        return true;
    }
    if ((stateNeeds & 0x4) && alertStance == 1)
        return true;
    if (stateNeeds & 0x200)
    {
        const u32 snapshot = element->startActionState;
        if (snapshot == PostureNone)
        {
            ExecuteAction(element, ActionDrawBow);
            ExecuteAction(element, ActionAimFromAlert);
        }
        else if (snapshot == PostureOnLift || snapshot == PostureOnLiftLow)
            ExecuteAction(element, ActionAimFromAlert);
        element->startActionState = 5;
        return true;
    }
    return TFElementActorNPC::PrepareActionState(stateNeeds, element);
}

u32 TFElementActorSoldier::GetActionPriority(TFSequenceElement* element)
{
    // An explicit priority on the element wins. The codes below matter only when the element
    // carries the value that asks its owner.
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    switch (element->actionCode)
    {
    case ActionPickUp:
    case ActionAlertGuard:
    case ActionAlertGuardEnd:
    case ActionAlertIdle:
    case ActionDrink:
    case ActionStandDown:
    case ActionAIStand:
        return 8;
    case ActionSwatWasps:
        return 7;
    default:
        return TFElementActorNPC::GetActionPriority(element);
    }
}

// Tried before the other orders in UpdateActionState. The caller must test handled and not the
// returned value, because 0 is also what comes back when the stance does not apply.
u32 TFElementActorSoldier::PlayAlertMovement(TFOrder* order, bool& handled)
{
    struct Row
    {
        u32 order;
        u32 animation;
        u32 mode;
        bool elementSpeed;
        bool onStart; // sets on the start, else when the animation ends
        u32 state;
    };
    // Rows that set their state on the start are the ones whose state must hold while they play:
    // order 6 plays 143 and takes state 2 at once. Order 5 plays 144 and takes state 0 only when
    // the animation ends.
    static const Row kRows[] = {
        {5, 144, 5, false, false, 0}, {6, 143, 1, true, true, 2},   {7, 151, 1, true, true, 2},
        {8, 146, 5, false, false, 0}, {9, 149, 5, false, false, 3}, {11, 147, 5, false, false, 2},
        {12, 148, 5, false, false, 0}, {51, 145, 5, false, false, 3},
    };
    handled = false;
    const u32 code = order->code;
    // These three orders are left to the NPC during a fight; the other rows apply in the alert
    // stance whatever the action state is.
    const bool needsCalm = code == AnimWalkLift || code == AnimRunFromRest || code == AnimRunLift;
    if (alertStance != 1 || (needsCalm && InSoldierFightState(actionState)))
        return 0;
    if (code == AnimRunLift)
    {
        handled = true;
        TFSequenceElementMovement* walk = AsMovement(currentElement);
        // When the current element is not a movement, walk is null and the direct form is played.
        const bool planned = walk && (walk->flags & 0x4);
        u32 r = 0;
        for (int i = 0; i < 2; ++i)
            r = planned ? PlayActionAnimation(order, GetSecondOrder(currentElement), 151, 2)
                        : PlayDirect(order, AnimWalkLift, 2, true);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateMoving);
        return r;
    }
    for (const Row& row : kRows)
    {
        if (row.order != code)
            continue;
        handled = true;
        u32 r;
        // A stop can be ordered without a movement element. There is then no path to track, so the
        // animation plays on the spot.
        if ((code == AnimWalkStop || code == AnimRunStop) && !AsMovement(currentElement))
            r = PlayInPlace(order, row.animation, 0);
        else
            r = PlayTracked(order, row.animation, row.mode, row.elementSpeed);
        if (row.onStart ? r == TF_PLAY_STARTED : SoldierPlayEnds(r))
            SetPostureAndActionState(PostureStanding, row.state);
        return r;
    }
    return 0;
}

// Advances the current order by one update and reports whether it runs on, ends or gives way.
// Posture, action state and stance change here, as animations start or end, so they follow what is
// seen and not what was queued. An order whose case breaks is played by the NPC.
u32 TFElementActorSoldier::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    // Has to come before the switch, whose cases use the sprite without testing it again.
    if (!sprite)
        return TFElementActorNPC::UpdateActionState(order);
    bool handled = false;
    // Goes first so that an order with an alert version is not also played by the switch or by the
    // NPC.
    const u32 moved = PlayAlertMovement(order, handled);
    if (handled)
        return moved;
    TFPositionInterface& p = GetPlacement();
    const u32 code = order->code;
    // Guards the steps that may happen only once per order, such as facing the target or drawing a
    // random turn; repeated every update, they would keep changing the direction.
    const bool first = newOrder != 0;
    auto play = [&](u32 animation, u32 mode = 0) { return PlayInPlace(order, animation, mode); };
    u32 r = 0;
    switch (code)
    {
    case AnimWalk:
        // The turn's argument depends on the shorter way round the 16 directions. From 15 to 1 the
        // two ways are 14 and 2, so the distance is 2 and the argument is 5; from 0 to 8 it is 8
        // and the argument is 2.
        if (alertStance != 0 || GetAIFlag() == 0)
            break;
        // A drunk soldier turns one step at a time, pausing between steps.
        p.TurnSlowlyTowardTarget(static_cast<u8>(
            std::min((p.direction - p.targetDirection + 16) & 15, (p.targetDirection - p.direction + 16) & 15) <= 2
                ? 5
                : 2));
        r = sprite->PlayMovingAnimation(*order, GetSecondOrder(currentElement), 6, 1,
                                        currentElement ? currentElement->GetSpeedFactor() : 1.0f, 0, 0);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateMoving);
        return r;
    case AnimRelaxed:
        // The relaxed idle is where a requested alert mode takes effect. Without the pending test
        // a new action would be launched on every update until the first one began.
        if (alertMode == 1 && TFElementActor::Manager() &&
            !TFElementActor::Manager()->IsElementPending(this, ActionEnterAlert))
            TFElementActorHuman::LaunchAction(ActionEnterAlert);
        break;
    case AnimTurn:
        // On guard he turns with his weapon ready; relaxed, or fighting, the human's turn plays.
        if (alertStance != 1 || InSoldierFightState(actionState))
            break;
        play(150);
        // The turn decides when the order ends; animation 150 only accompanies it, so its result
        // is ignored.
        if (currentElement && currentElement->actionCode == ActionTurnFast ? p.TurnFastTowardTarget()
                                                                           : p.TurnTowardTarget())
            return OrderRunning;
        return OrderAdvance;
    case AnimGuardUp:
        // Without a target there is nobody to face, and the NPC's version plays.
        if (!order->target)
            break;
        if (first)
            FaceToward(order->target->GetPlacement().mapPoint);
        p.TurnTowardTarget();
        r = play(AnimGuardUp);
        if (r == TF_PLAY_FINISHED)
            SetPostureAndActionState(PostureStanding, StateFight);
        return r;
    case AnimRun:
        r = TFElementActorNPC::UpdateActionState(order);
        // A charging rider's mind takes stock twice a gallop stride: on its middle frame and on its
        // last, each once, as the frame comes up.
        if (const TFSequenceElementMovement* walk = AsMovement(currentElement);
            walk && (walk->flags & 0x4000) && sprite->GetAnimation() == 10 && sprite->GetTick() == 0)
        {
            // With 12 frames the event goes out on frames 5 and 11. With a single frame the half
            // is 0 and can't match, so it goes out once per cycle. The tick test above stops a
            // repeat while the same frame stays up.
            const u16 count = sprite->GetFrameCount(sprite->GetSequence());
            const u16 frame = sprite->GetFrame();
            if (count > 0 && (frame + 1 == count || frame + 1 == count / 2))
                SendEvent(NPCEventGallopLoopEnd);
        }
        return r;
    case AnimGetUpFighting:
        r = play(AnimGetUpFighting);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureStanding, StateFight);
        else if (r == TF_PLAY_CYCLE_ENDED)
            SendEvent(NPCEventAfterCombatInjury);
        return r;
    case AnimAlertIdle:
        // The counterpart of the relaxed idle: it asks to leave the stance when the mode has gone
        // back to 0. This order reports that it is running for as long as it plays, so something
        // else must replace it.
        if (alertMode == 0 && TFElementActor::Manager() &&
            !TFElementActor::Manager()->IsElementPending(this, ActionLeaveAlert))
            TFElementActorHuman::LaunchAction(ActionLeaveAlert);
        if (!links.empty())
            ReleaseLinks();
        play(AnimAlertIdle);
        return OrderRunning;
    case AnimEnterAlert:
        r = play(AnimEnterAlert);
        // Until the animation ends alertStance stays 0, and movement and turning keep to their
        // relaxed versions.
        if (SoldierPlayEnds(r))
            alertStance = 1;
        return r;
    case AnimLeaveAlert:
    case AnimLeaveAlertAnimated:
        r = play(code);
        if (SoldierPlayEnds(r))
            alertStance = 0;
        return r;
    case AnimAlertHold:
    case AnimAlertHoldAim:
        play(code);
        return OrderRunning;
    case AnimPickUp:
        return PocketMoney(order, first);
    case AnimDrink:
        return DrinkAle(order, first);
    case AnimAlertGuardUp:
    case AnimAlertGuardDown:
    case AnimStandDown:
        r = play(code);
        // Each of the three ends in its own state: raising the alert guard in StateAlertFight,
        // lowering it in StateFight, standing down in StateRelaxed.
        if (r == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(PostureStanding, code == AnimAlertGuardUp     ? StateAlertFight
                                                      : code == AnimAlertGuardDown ? StateFight
                                                                                   : StateRelaxed);
        return r;
    case AnimLunge:
        return LungeStep(order, first);
    case AnimAlertStand:
        SetPostureAndActionState(PostureStanding, StateAlert);
        play(AnimAlertStand);
        return OrderRunning;
    case AnimSwatWasps:
        if (first)
        {
            // With draws from 0 to 16 the turn runs from -8 to 8. Adding 16 keeps the sum from
            // going below zero before the mask: direction 3 with a turn of -8 gives 11.
            const i32 turn = static_cast<i32>(TFRandom::Below(17)) - 8;
            p.targetDirection = static_cast<u16>((p.targetDirection + 16 + turn) & 15);
            PlayRemark(RemarkBloodyWasp, 0);
        }
        // The swat waits until he has turned; meanwhile the turning animation is shown and the
        // order stays running.
        if (p.TurnTowardTarget())
        {
            play(150);
            return OrderRunning;
        }
        return play(AnimSwatWasps);
    case AnimLookAround:
    case AnimLookAroundCalm:
    case AnimAlertLookAround:
    case AnimAlertLookAroundCalm:
        r = play(code);
        // The view cone swings aside while the look plays and points ahead again only on
        // TF_PLAY_FINISHED. The calm versions look half right, the others half left.
        if (r == TF_PLAY_STARTED)
            SetViewMode(code == AnimLookAround || code == AnimAlertLookAround ? ViewConeHalfLeft
                                                                              : ViewConeHalfRight);
        else if (r == TF_PLAY_FINISHED)
            SetViewMode(ViewConeAhead);
        return r;
    case AnimToAlertStance:
    case AnimFromAlertStance:
        r = play(code);
        if (r == TF_PLAY_FINISHED)
            SetPostureAndActionState(code == AnimToAlertStance ? PostureAlert : PostureStanding,
                                     StateRelaxed);
        return r;
    case AnimInAlertStance:
        // Holds the posture without ever ending by itself, unlike the two transitions above, which
        // set their posture when they finish.
        if (play(AnimInAlertStance) == TF_PLAY_STARTED)
            SetPostureAndActionState(PostureAlert, StateRelaxed);
        return OrderRunning;
    case AnimAlertWave:
        return play(AnimAlertWave);
    case AnimAimFromAlert:
    case AnimAimFromGuard:
        r = play(code);
        // The two aims end in different states, and PrepareFromActionState relies on that: only
        // StateAlertAim makes it queue the way back to the standing aim.
        if (SoldierPlayEnds(r))
            SetPostureAndActionState(code == AnimAimFromAlert ? PostureAlert : PostureStanding,
                                     code == AnimAimFromAlert ? StateAlertAim : StateFlatAim);
        return r;
    case AnimShootFromAlert:
    {
        // The shot from the knee: the arrow leaves on the animation's action frame and the
        // soldier stays kneeling with his bow drawn.
        TFElement* aimed = ElementTarget(currentElement);
        if (first && aimed)
            FaceToward(aimed->GetPlacement().mapPoint);
        // He goes on turning during the shot, and the play mode is 11 until the turn is done, then
        // 0.
        const bool turning = p.TurnTowardTarget();
        r = play(AnimShootFromAlert, turning ? 11 : 0);
        if (r == TF_PLAY_FINISHED)
        {
            ShootArrow(aimed);
            SetPostureAndActionState(PostureAlert, StateFlatAim);
        }
        return r;
    }
    case AnimReloadBowPC:
    {
        // The usual cry is tested before the animation advances, so it catches frame 0 as the
        // update finds it; the late one is tested afterwards, on the frame just reached. The zero
        // tick keeps either from sounding again while its frame is held.
        const bool lateCry = GetVoiceCode() == kSoldierVoiceLateCry;
        if (!lateCry && sprite->GetAnimation() == 270 && sprite->GetFrame() == 0 && sprite->GetTick() == 0)
            BattleCry();
        r = play(AnimReloadBowPC);
        if (lateCry && sprite->GetAnimation() == 270 && sprite->GetFrame() == 40 && sprite->GetTick() == 0)
            BattleCry();
        return r;
    }
    default:
        break;
    }
    return TFElementActorNPC::UpdateActionState(order);
}

// The local pointer hides the member of the same name, hence this->money for the soldier's purse.
// A target that is not an object leaves the pointer null: the animation plays but nothing is
// gained.
u32 TFElementActorSoldier::PocketMoney(TFOrder* order, bool first)
{
    auto* money = dynamic_cast<TFElementObject*>(order->target);
    if (first && money)
        FaceToward(money->GetPlacement().mapPoint);
    GetPlacement().TurnTowardTarget();
    const u32 r = PlayInPlace(order, AnimTakeFromBody, 0);
    // Only TF_PLAY_FINISHED pays, and only if the object is still in the world by then, as someone
    // else may have taken it. A purse in state 3 adds 30, a coin 10.
    if (r == TF_PLAY_CYCLE_ENDED)
        SetPostureAndActionState(PostureStanding, StateRelaxed);
    else if (r == TF_PLAY_FINISHED && money && money->inWorld)
    {
        // A purse holds ten for each piece it carries, a coin ten.
        this->money += money->GetItemIndex() == ItemPurse ? 10u * money->GetState() : 10u;
        // Once paid for, the object must leave the world, or it could be picked up and paid for
        // again. Without an engine, clearing inWorld has that effect.
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->RemoveElement(money, false, true);
        else
            money->inWorld = 0;
    }
    return r;
}

u32 TFElementActorSoldier::DrinkAle(TFOrder* order, bool first)
{
    TFElement* ale = order->target;
    // Another soldier emptied it first: nothing left to drink.
    if (first && (!ale || !ale->inWorld))
        return OrderAdvance;
    GetPlacement().TurnTowardTarget();
    const u32 r = PlayInPlace(order, AnimDrink, 0);
    // Each TF_PLAY_CYCLE_ENDED adds profile column 22 to missionFlag, up to 100: 80 and 30 give
    // 100. The limit is applied to the u32 sum before the cast, so the byte can't wrap round.
    if (r == TF_PLAY_STARTED)
        SetPostureAndActionState(PostureStanding, StateRelaxed);
    else if (r == TF_PLAY_CYCLE_ENDED)
        missionFlag = static_cast<u8>(std::min<u32>(100, missionFlag + GetProfileColumn(22)));
    else if (r == TF_PLAY_FINISHED)
    {
        // Tested again because the ale can go while he is drinking. Clearing inWorld below is what
        // makes the next drinker's first test fail.
        if (!ale || !ale->inWorld)
            return OrderAdvance;
        ale->inWorld = 0;
    }
    return r;
}

void TFElementActorSoldier::BattleCry()
{
    PlayStrikeRemark();
}

u32 TFElementActorSoldier::LungeStep(TFOrder* order, bool first)
{
    TFPositionInterface& p = GetPlacement();
    // The opponent comes from combatElement, not from the order, and may be null; the lunge is
    // then played without a blow.
    auto* opponent = dynamic_cast<TFElementActorHuman*>(combatElement.Get());
    if (first && opponent)
        FaceToward(opponent->GetPlacement().mapPoint);
    p.TurnTowardTarget();
    const u32 r = sprite->PlayMovingAnimation(*order, GetSecondOrder(currentElement), 156, 5, 1.0f, 0, 0);
    // The blow is decided once, on the finishing update; until then the order only moves him
    // forward.
    if (r != TF_PLAY_FINISHED)
        return r;
    if (opponent && !opponent->IsDead() && !TFElementActorHuman::IsDown(opponent) && sword && TFElementActor::Manager())
    {
        const VXGeoVector3D a = p.worldPoint;
        const VXGeoVector3D b = opponent->GetPlacement().worldPoint;
        const float distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        // The distance is the straight line in world space, height included. Offsets of 3, 4 and 0
        // give 5, so the blow lands if the sword's value for thrust 9 is at least 5.
        if (distance <= sword->GetThrustValue14(9))
        {
            // The opponent is put into the fight before the soldier's own joining and the damage
            // are launched.
            opponent->EnterSwordFight(this);
            auto* engage = new TFSequenceElementGeneric(1, ActionJoinFight, this);
            engage->SetParamElement(33, opponent);
            engage->SetParamElement(24, nullptr);
            engage->SetParamBool(34, false);
            TFElementActor::Manager()->LaunchElement(engage);
            TFElementActor::Manager()->LaunchElement(
                new TFSequenceElementDamage(1, ActionSwordHit, opponent, this, sword->GetProfile(), 9));
            // Half a turn is 8 of the 16 directions, so an attacker heading 12 leaves the opponent
            // at 4, facing him. Setting both the current and the target direction turns the
            // opponent at once.
            opponent->GetPlacement().direction = opponent->GetPlacement().targetDirection =
                static_cast<u16>((p.targetDirection + 8) & 15);
        }
    }
    // Reached on a miss as well, so every finished lunge leaves him standing in the fight state.
    SetPostureAndActionState(PostureStanding, StateFight);
    return r;
}

void TFElementActorSoldier::FinishMovement(TFSequenceElementMovement* walk)
{
    // The NPC completes the walk first, because the swerves are worked into the orders it leaves
    // behind.
    TFElementActorNPC::FinishMovement(walk);
    const u32 impairment = GetAIFlag();
    if (impairment == 0 || walk->actionCode == ActionCrossDoor || !grid)
        return;
    const bool running = walk->walkStyle == AnimRun;
    // An impairment of 50 gives a walk two passes (at 0 and 30) with f at 0.5, but a run one pass
    // with f at 0.15. Below 30 the strength is taken as 30, so even slight drunkenness shows.
    const u32 step = running ? 60 : 30;
    const float f = static_cast<float>(std::max<u32>(impairment, 30)) * (running ? 0.003f : 0.01f);
    const u16 onLayer = GetPlacement().layer;
    // Every pass goes over the orders the previous one left and adds at most one swerve to each
    // leg, so after two passes a single leg has become four at most.
    for (u32 pass = 0; pass < impairment; pass += step)
    {
        VXGeoPoint2D a = GetPlacement().mapPoint;
        std::vector<TFOrder*>& orders = walk->GetOrders();
        for (size_t i = 0; i < orders.size(); ++i)
        {
            TFOrder* order = orders[i];
            if (order->code != AnimWalk && order->code != AnimRun)
                continue;
            const VXGeoPoint2D b = order->point;
            const VXGeoPoint2D middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            const float length = VXGeoVector2D(b.x - a.x, b.y - a.y).GetLength(1.0f);
            for (int tries = 0; tries < 3; ++tries)
            {
                const float angle = static_cast<float>(TFRandom::Below(16)) * (6.2831853f / 16.0f);
                // The largest draw, 15, with f at 0.5 moves the middle of a leg of length 100 by
                // 22.5. A draw of 0 leaves the point on the line.
                const float reach = static_cast<float>(TFRandom::Below(16)) * length * f * 0.03f;
                const VXGeoPoint2D candidate(middle.x + std::cos(angle) * reach,
                                             middle.y + std::sin(angle) * reach * TFPositionInterface::kIsometricFactor);
                // Both halves must be free on the soldier's layer. After three failed tries the
                // leg stays straight, so a swerve never replaces a passable way with a blocked
                // one.
                if (!grid->IsSegmentFree(a, candidate, onLayer) || !grid->IsSegmentFree(candidate, b, onLayer))
                    continue;
                // The copy keeps the order's other settings and goes in front of the original,
                // which still ends at b, so the walk's destination doesn't change. The extra step
                // of i skips the original, now one place further on.
                auto* swerve = new TFOrder(*order);
                swerve->point = candidate;
                walk->InsertOrder(swerve, static_cast<u16>(i));
                ++i;
                break;
            }
            a = b;
        }
    }
}

// The returned signal is the soldier's own member and is written anew on each call, so the caller
// must neither delete it nor keep it for later. For a VIP, a null actor counts as no hero and gets
// signal 35 without an outline.
TFElementSignal* TFElementActorSoldier::GetInteraction(TFElement* actor)
{
    if (IsDead() || knockedOut)
        return TFElementActorNPC::GetInteraction(actor);
    if (IsVIP() && !(actor && actor->IsHero()))
        signal.Post(35, 0, nullptr);
    else
    {
        signal.Post(64, 0, nullptr);
        outlineRequested = 1;
        outlineColorIndex = 0;
        outlineWidth = 2;
    }
    gaugesRequested = 1;
    return &signal;
}

bool TFElementActorSoldier::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld)
        return false;
    const TFEngine* engine = TFEngine::GetInstance();
    // With several characters selected, only these three modes can hit a soldier.
    if (mode != HitInspect && mode != HitTouch && mode != HitPrepared && engine &&
        engine->selection.GetCount() > 1)
        return false;
    // Without a render surface or sprite the pixel test isn't possible, and the bounding box
    // decides instead.
    const bool pixels = renderSurface >= 0 && sprite;
    auto pixelTest = [&](u8 blipFlag)
    {
        return pixels ? sprite->HitTest(point, static_cast<u32>(renderSurface), blipFlag)
                      : GetPlacement().GetBoundingBox().Contains(point);
    };
    switch (mode)
    {
    case HitTouch:
        if (blip || IsOutOfAction() || GetSide() == 0 || (IsRider() && actionState == StateMovingFast))
            return false;
        return pixelTest(0);
    case HitStrangle:
        // While a group slot is recorded the test differs: a blip can be hit too, and IsDead takes
        // the place of IsOutOfAction.
        if (TFMessenger::Instance().groupSlotMode)
        {
            if (blip)
                return pixelTest(1);
            if (IsDead() || GetSide() != 1 || IsVIP() || IsRider())
                return false;
            return pixelTest(0);
        }
        if (blip || GetSide() != 1 || IsOutOfAction() || IsVIP() || IsRider())
            return false;
        return pixelTest(0);
    default:
        return TFElementActorNPC::HitTest(point, actor, mode);
    }
}

// Turns a PC's click on the soldier into an attack, either launched now or stored in a slot.
// Clicks that can't become one, such as on a dead, unconscious or already partnered soldier, go to
// the NPC.
bool TFElementActorSoldier::Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    TFSequenceManager* manager = TFElementActor::Manager();
    if (!pc || !manager)
        return TFElementActorNPC::Interact(point, flags, actor);
    if (IsVIP() && !pc->IsHero())
    {
        manager->LaunchElement(new TFSequenceElement(1, ActionRemarkRefuse, pc));
        return true;
    }
    TFMessenger& messenger = TFMessenger::Instance();
    const bool recording = messenger.groupSlotMode != 0;
    u32 walkStyle = pc->posture == PostureCrouched ? WalkStyleCrouched : WalkStyleWalk;
    // Outside recording this flag only breaks off what the PC is doing; the attack isn't built
    // again. While recording it makes the stored approach a run.
    if (flags & 0x8)
    {
        if (!recording)
        {
            pc->InterruptCurrentAction();
            return true;
        }
        walkStyle = WalkStyleRun;
    }
    if (blip || IsDead() || knockedOut || GetSide() != 1 || HasPartner())
        return TFElementActorNPC::Interact(point, flags, actor);
    TFJumpLine* position = pc->FindAttackPosition(this);
    VXGeoPoint2D attackPoint;
    // A free attack position allows a walk to a fixed point. A recorded attack doesn't use one and
    // follows the soldier himself, who may have moved by the time the slot is played.
    if (!recording && position && pc->ComputeAttackPoint(attackPoint, this, position))
    {
        auto* sequence = new TFSequence();
        (new TFSequenceElementMovement(1, ActionWalk, pc, walkStyle, attackPoint, nullptr, 0.0f, 0))
            ->AddToSequence(sequence);
        // Its level is 2 and the walk's is 1, which puts the joining after the arrival.
        auto* engage = new TFSequenceElementGeneric(2, ActionJoinFight, pc);
        engage->SetParamElement(33, this);
        engage->SetParamLayerObject(24, reinterpret_cast<TFLine*>(position));
        engage->SetParamBool(34, false);
        engage->AddToSequence(sequence);
        manager->Launch(sequence);
        return true;
    }
    const float reach = pc->GetSword() ? static_cast<float>(pc->GetSword()->GetWeaponParameter(1)) : 0.0f;
    auto* approach = new TFSequenceElementMovement(1, ActionApproach, pc, walkStyle, this, reach, 0);
    auto* s1 = new TFSequence();
    approach->AddToSequence(s1);
    auto* s2 = new TFSequence();
    auto* engage = new TFSequenceElementGeneric(1, ActionJoinFight, pc);
    engage->SetParamElement(33, this);
    engage->SetParamElement(24, nullptr);
    engage->SetParamBool(34, false);
    engage->AddToSequence(s2);
    // The approach owns the fight sequence from here on, so launching, storing or deleting s1
    // takes s2 with it.
    approach->heldSequence.reset(s2);
    if (recording)
    {
        // The slot number is checked before use. With an invalid one nothing takes the sequence
        // over, so it is deleted here, and the click still counts as handled.
        if (messenger.valueWord < TFElementActorPC::kSlotCount)
        {
            // The soldier shows the slot's mark: the attack on him waits there.
            TFTitbits* titbits = TFTitbits::GetInstance();
            const i32 mark = titbits ? titbits->AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, this, kAttackMark, pc,
                                                          (flags & 0x8) != 0, -1)
                                     : -1;
            // Without the titbits the mark is -1 and the attack is stored all the same.
            pc->SetSlotSequences(s1, nullptr, messenger.valueWord, mark);
            TFButtonMessage end(6, 0, 0);
            messenger.Dispatch(end);
        }
        else
            delete s1;
        return true;
    }
    manager->Launch(s1);
    return true;
}
