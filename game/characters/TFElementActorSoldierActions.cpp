// What a soldier does with its elements: the alert stance (taking it, leaving it, moving in it),
// looking about, swatting wasps, the lunge, the battle cry, drunken staggering, and what it
// offers a PC that points at it. Every other code and order goes to the NPC.

#include "game/characters/TFElementActorSoldier.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFElementObject.h"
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

constexpr u32 kPostureAlert = 19;
constexpr u32 kSoldierVoiceLateCry = 0x4C484453; // its cry comes on the blow's 40th frame
// The icon of the mark over a soldier whose attack a slot holds.
constexpr u16 kAttackMark = 9;

bool InSoldierFightState(u32 state)
{
    return state >= 7 && state <= 11;
}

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
    i64 state; // -1 keep
};

constexpr SoldierFlagRow kSoldierFlags[] = {
    {50, 0xA0, 0x1, 0x80},   {84, 0x81, 0x1, -1},    {141, 0x81, 0x1, -1},  {135, 0x81, 0x1, -1},   {136, 0x81, 0x1, -1},  {138, 0x81, 0x1, -1},
    {140, 0x81, 0x1, -1},    {131, 0xE1, 0x1, -1},   {132, 0x81, 0x1, 0x80}, {133, 0x81, 0x1, 0x80},
    {134, 0x81, 0x4001, -1}, {137, 0x1, 0x1, -1},    {139, 0x881, 0x1, -1},
};

} // namespace

void TFElementActorSoldier::ExecuteAction(TFSequenceElement* element, u32 codeOverride)
{
    const u32 code = codeOverride ? codeOverride : element->actionCode;
    auto add = [&](u32 orderCode, TFElement* target = nullptr) { AddHumanOrder(element, orderCode, target); };
    switch (code)
    {
    case 36:
        add(234);
        return;
    case 37:
        add(235);
        return;
    case 70:
        PlayRemark(6, 0);
        add(96);
        return;
    case 131:
        if (element->startPosture == 1 && alertStance == 0)
            add(141);
        else
        {
            EndElement(element, ElementStateDone);
            alertStance = 1;
        }
        return;
    case 132:
        if (element->startPosture == 1)
            add(142);
        else
        {
            EndElement(element, ElementStateDone);
            alertStance = 0;
        }
        return;
    case 133:
        add(233);
        return;
    case 134:
        add(207);
        return;
    case 135:
        add(alertStance ? 205 : 203);
        return;
    case 136:
        add(alertStance ? 204 : 202);
        return;
    case 137:
    {
        u32 swats = profile ? profile->value14 : 0;
        if (appleHitTime > 0)
            swats *= 2;
        TellAI(this, NPCEventWasp);
        for (u32 i = 0; i < swats; ++i)
            add(166);
        return;
    }
    case 138:
        add(52);
        add(153);
        return;
    case 139:
        add(154);
        add(53);
        return;
    case 140:
        add(216);
        return;
    case 142:
        add(163);
        return;
    case 84:
    {
        // Money is put in the pocket; a net is the NPC's to gather; nothing else is picked up.
        TFElement* target = ElementTarget(element);
        const auto* object = dynamic_cast<const TFElementObject*>(target);
        const u32 item = object ? object->GetItemIndex() : 0;
        if (item == 7 || item == 8)
        {
            add(126, target);
            return;
        }
        if (item == 9)
            break;
        EndElement(element, ElementStateDone);
        return;
    }
    case 141:
        add(165, ElementTarget(element));
        return;
    case 160:
    case 161:
    case 169:
        if (alertStance == 1 && posture == 1 && actionState == 0 && !knockedOut && !IsDead())
        {
            if (code == 160 && element->kindTag == ElementKindGeneric)
                waitCounter = static_cast<TFSequenceElementGeneric*>(element)->GetParam(2);
            add(140);
            return;
        }
        if (posture != kPostureAlert)
            break;
        if (code == 160 && element->kindTag == ElementKindGeneric)
            waitCounter = static_cast<TFSequenceElementGeneric*>(element)->GetParam(2);
        add(element->startActionState == 4 || element->startActionState == 6 ? 236 : 209);
        return;
    default:
        break;
    }
    TFElementActorNPC::ExecuteAction(element, codeOverride);
}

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
    if (alertStance == 1 && (allowed & 0x1) && !(allowed & 0x80))
        ExecuteAction(element, 132);
    if (actionState != 6)
        return TFElementActorNPC::PrepareFromActionState(allowed, element);
    if ((allowed & 0x1) && !(allowed & 0x10000))
    {
        ExecuteAction(element, 37);
        if (allowed & 0x8)
            element->startActionState = 4;
        else
        {
            ExecuteAction(element, 32);
            element->startActionState = 0;
        }
    }
    return true;
}

bool TFElementActorSoldier::PreparePosture(u32 postureNeeds, TFSequenceElement* element)
{
    if (posture != kPostureAlert)
        return TFElementActorNPC::PreparePosture(postureNeeds, element);
    if ((postureNeeds & 0x1) && !(postureNeeds & 0x4000))
    {
        AddHumanOrder(element, 208);
        element->startPosture = 1;
    }
    return true;
}

bool TFElementActorSoldier::PrepareActionState(u32 stateNeeds, TFSequenceElement* element)
{
    if ((stateNeeds & 0x80) && alertStance == 0)
    {
        ExecuteAction(element, 131);
        return true;
    }
    if ((stateNeeds & 0x4) && alertStance == 1)
        return true;
    if (stateNeeds & 0x200)
    {
        const u32 snapshot = element->startActionState;
        if (snapshot == 0)
        {
            ExecuteAction(element, 29);
            ExecuteAction(element, 36);
        }
        else if (snapshot == 4 || snapshot == 5)
            ExecuteAction(element, 36);
        element->startActionState = 5;
        return true;
    }
    return TFElementActorNPC::PrepareActionState(stateNeeds, element);
}

u32 TFElementActorSoldier::GetActionPriority(TFSequenceElement* element)
{
    if (element->priority != kPriorityAskOwner)
        return element->priority;
    switch (element->actionCode)
    {
    case 84: case 138: case 139: case 140: case 141: case 142: case 144:
        return 8;
    case 137:
        return 7;
    default:
        return TFElementActorNPC::GetActionPriority(element);
    }
}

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
    static const Row kRows[] = {
        {5, 144, 5, false, false, 0}, {6, 143, 1, true, true, 2},   {7, 151, 1, true, true, 2},
        {8, 146, 5, false, false, 0}, {9, 149, 5, false, false, 3}, {11, 147, 5, false, false, 2},
        {12, 148, 5, false, false, 0}, {51, 145, 5, false, false, 3},
    };
    handled = false;
    const u32 code = order->code;
    const bool needsCalm = code == 7 || code == 51 || code == 294;
    if (alertStance != 1 || (needsCalm && InSoldierFightState(actionState)))
        return 0;
    if (code == 294)
    {
        handled = true;
        TFSequenceElementMovement* walk = AsMovement(currentElement);
        const bool planned = walk && (walk->flags & 0x4);
        u32 r = 0;
        for (int i = 0; i < 2; ++i)
            r = planned ? PlayActionAnimation(order, GetSecondOrder(currentElement), 151, 2)
                        : PlayDirect(order, 7, 2, true);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(1, 2);
        return r;
    }
    for (const Row& row : kRows)
    {
        if (row.order != code)
            continue;
        handled = true;
        u32 r;
        if ((code == 8 || code == 12) && !AsMovement(currentElement))
            r = PlayInPlace(order, row.animation, 0);
        else
            r = PlayTracked(order, row.animation, row.mode, row.elementSpeed);
        if (row.onStart ? r == TF_PLAY_STARTED : SoldierPlayEnds(r))
            SetPostureAndActionState(1, row.state);
        return r;
    }
    return 0;
}

u32 TFElementActorSoldier::UpdateActionState(TFOrder* order)
{
    if (held)
        return OrderRunning;
    if (!order)
        return OrderAdvance;
    if (!sprite)
        return TFElementActorNPC::UpdateActionState(order);
    bool handled = false;
    const u32 moved = PlayAlertMovement(order, handled);
    if (handled)
        return moved;
    TFPositionInterface& p = GetPlacement();
    const u32 code = order->code;
    const bool first = newOrder != 0;
    auto play = [&](u32 animation, u32 mode = 0) { return PlayInPlace(order, animation, mode); };
    u32 r = 0;
    switch (code)
    {
    case 6:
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
            SetPostureAndActionState(1, 2);
        return r;
    case 3:
        if (alertMode == 1 && TFElementActor::Manager() && !TFElementActor::Manager()->IsElementPending(this, 131))
            TFElementActorHuman::LaunchAction(131);
        break;
    case 50:
        // On guard he turns with his weapon ready; relaxed, or fighting, the human's turn plays.
        if (alertStance != 1 || InSoldierFightState(actionState))
            break;
        play(150);
        if (currentElement && currentElement->actionCode == 28 ? p.TurnFastTowardTarget() : p.TurnTowardTarget())
            return OrderRunning;
        return OrderAdvance;
    case 52:
        if (!order->target)
            break;
        if (first)
            FaceToward(order->target->GetPlacement().mapPoint);
        p.TurnTowardTarget();
        r = play(52);
        if (r == TF_PLAY_FINISHED)
            SetPostureAndActionState(1, 7);
        return r;
    case 10:
        r = TFElementActorNPC::UpdateActionState(order);
        // A charging rider's mind takes stock twice a gallop stride: on its middle frame and on its
        // last, each once, as the frame comes up.
        if (const TFSequenceElementMovement* walk = AsMovement(currentElement);
            walk && (walk->flags & 0x4000) && sprite->GetAnimation() == 10 && sprite->GetTick() == 0)
        {
            const u16 count = sprite->GetFrameCount(sprite->GetSequence());
            const u16 frame = sprite->GetFrame();
            if (count > 0 && (frame + 1 == count || frame + 1 == count / 2))
                SendEvent(NPCEventGallopLoopEnd);
        }
        return r;
    case 110:
        r = play(110);
        if (r == TF_PLAY_STARTED)
            SetPostureAndActionState(1, 7);
        else if (r == TF_PLAY_CYCLE_ENDED)
            SendEvent(NPCEventAfterCombatInjury);
        return r;
    case 140:
        if (alertMode == 0 && TFElementActor::Manager() && !TFElementActor::Manager()->IsElementPending(this, 132))
            TFElementActorHuman::LaunchAction(132);
        if (!links.empty())
            ReleaseLinks();
        play(140);
        return OrderRunning;
    case 141:
        r = play(141);
        if (SoldierPlayEnds(r))
            alertStance = 1;
        return r;
    case 142:
    case 233:
        r = play(code);
        if (SoldierPlayEnds(r))
            alertStance = 0;
        return r;
    case 152:
    case 236:
        play(code);
        return OrderRunning;
    case 126:
        return PocketMoney(order, first);
    case 165:
        return DrinkAle(order, first);
    case 153:
    case 154:
    case 163:
        r = play(code);
        if (r == TF_PLAY_CYCLE_ENDED)
            SetPostureAndActionState(1, code == 153 ? 15 : code == 154 ? 7 : 0);
        return r;
    case 156:
        return LungeStep(order, first);
    case 162:
        SetPostureAndActionState(1, 16);
        play(162);
        return OrderRunning;
    case 166:
        if (first)
        {
            const i32 turn = static_cast<i32>(TFRandom::Below(17)) - 8;
            p.targetDirection = static_cast<u16>((p.targetDirection + 16 + turn) & 15);
            PlayRemark(25, 0);
        }
        if (p.TurnTowardTarget())
        {
            play(150);
            return OrderRunning;
        }
        return play(166);
    case 202:
    case 203:
    case 204:
    case 205:
        r = play(code);
        if (r == TF_PLAY_STARTED)
            SetViewMode(code == 202 || code == 204 ? 3 : 2);
        else if (r == TF_PLAY_FINISHED)
            SetViewMode(1);
        return r;
    case 207:
    case 208:
        r = play(code);
        if (r == TF_PLAY_FINISHED)
            SetPostureAndActionState(code == 207 ? kPostureAlert : 1, 0);
        return r;
    case 209:
        if (play(209) == TF_PLAY_STARTED)
            SetPostureAndActionState(kPostureAlert, 0);
        return OrderRunning;
    case 216:
        return play(216);
    case 234:
    case 235:
        r = play(code);
        if (SoldierPlayEnds(r))
            SetPostureAndActionState(code == 234 ? kPostureAlert : 1, code == 234 ? 6 : 4);
        return r;
    case 237:
    {
        // The shot from the knee: the arrow leaves on the animation's action frame and the
        // soldier stays kneeling with his bow drawn.
        TFElement* aimed = ElementTarget(currentElement);
        if (first && aimed)
            FaceToward(aimed->GetPlacement().mapPoint);
        const bool turning = p.TurnTowardTarget();
        r = play(237, turning ? 11 : 0);
        if (r == TF_PLAY_FINISHED)
        {
            ShootArrow(aimed);
            SetPostureAndActionState(kPostureAlert, 4);
        }
        return r;
    }
    case 270:
    {
        const bool lateCry = GetVoiceCode() == kSoldierVoiceLateCry;
        if (!lateCry && sprite->GetAnimation() == 270 && sprite->GetFrame() == 0 && sprite->GetTick() == 0)
            BattleCry();
        r = play(270);
        if (lateCry && sprite->GetAnimation() == 270 && sprite->GetFrame() == 40 && sprite->GetTick() == 0)
            BattleCry();
        return r;
    }
    default:
        break;
    }
    return TFElementActorNPC::UpdateActionState(order);
}

u32 TFElementActorSoldier::PocketMoney(TFOrder* order, bool first)
{
    auto* money = dynamic_cast<TFElementObject*>(order->target);
    if (first && money)
        FaceToward(money->GetPlacement().mapPoint);
    GetPlacement().TurnTowardTarget();
    const u32 r = PlayInPlace(order, 122, 0);
    if (r == TF_PLAY_CYCLE_ENDED)
        SetPostureAndActionState(1, 0);
    else if (r == TF_PLAY_FINISHED && money && money->inWorld)
    {
        // A purse holds ten for each piece it carries, a coin ten.
        this->money += money->GetItemIndex() == 7 ? 10u * money->GetState() : 10u;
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
    const u32 r = PlayInPlace(order, 165, 0);
    if (r == TF_PLAY_STARTED)
        SetPostureAndActionState(1, 0);
    else if (r == TF_PLAY_CYCLE_ENDED)
        missionFlag = static_cast<u8>(std::min<u32>(100, missionFlag + GetProfileColumn(22)));
    else if (r == TF_PLAY_FINISHED)
    {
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
    auto* opponent = dynamic_cast<TFElementActorHuman*>(combatElement.Get());
    if (first && opponent)
        FaceToward(opponent->GetPlacement().mapPoint);
    p.TurnTowardTarget();
    const u32 r = sprite->PlayMovingAnimation(*order, GetSecondOrder(currentElement), 156, 5, 1.0f, 0, 0);
    if (r != TF_PLAY_FINISHED)
        return r;
    if (opponent && !opponent->IsDead() && !TFElementActorHuman::IsDown(opponent) && sword && TFElementActor::Manager())
    {
        const VXGeoVector3D a = p.worldPoint;
        const VXGeoVector3D b = opponent->GetPlacement().worldPoint;
        const float distance = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        if (distance <= sword->GetThrustValue14(9))
        {
            opponent->EnterSwordFight(this);
            auto* engage = new TFSequenceElementGeneric(1, 50, this);
            engage->SetParamElement(33, opponent);
            engage->SetParamElement(24, nullptr);
            engage->SetParamBool(34, false);
            TFElementActor::Manager()->LaunchElement(engage);
            TFElementActor::Manager()->LaunchElement(new TFSequenceElementDamage(1, 39, opponent, this, sword->GetProfile(), 9));
            opponent->GetPlacement().direction = opponent->GetPlacement().targetDirection =
                static_cast<u16>((p.targetDirection + 8) & 15);
        }
    }
    SetPostureAndActionState(1, 7);
    return r;
}

void TFElementActorSoldier::FinishMovement(TFSequenceElementMovement* walk)
{
    TFElementActorNPC::FinishMovement(walk);
    const u32 impairment = GetAIFlag();
    if (impairment == 0 || walk->actionCode == 19 || !grid)
        return;
    const bool running = walk->walkStyle == 10;
    const u32 step = running ? 60 : 30;
    const float f = static_cast<float>(std::max<u32>(impairment, 30)) * (running ? 0.003f : 0.01f);
    const u16 onLayer = GetPlacement().layer;
    for (u32 pass = 0; pass < impairment; pass += step)
    {
        VXGeoPoint2D a = GetPlacement().mapPoint;
        std::vector<TFOrder*>& orders = walk->GetOrders();
        for (size_t i = 0; i < orders.size(); ++i)
        {
            TFOrder* order = orders[i];
            if (order->code != 6 && order->code != 10)
                continue;
            const VXGeoPoint2D b = order->point;
            const VXGeoPoint2D middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            const float length = VXGeoVector2D(b.x - a.x, b.y - a.y).GetLength(1.0f);
            for (int tries = 0; tries < 3; ++tries)
            {
                const float angle = static_cast<float>(TFRandom::Below(16)) * (6.2831853f / 16.0f);
                const float reach = static_cast<float>(TFRandom::Below(16)) * length * f * 0.03f;
                const VXGeoPoint2D candidate(middle.x + std::cos(angle) * reach,
                                             middle.y + std::sin(angle) * reach * TFPositionInterface::kIsometricFactor);
                if (!grid->IsSegmentFree(a, candidate, onLayer) || !grid->IsSegmentFree(candidate, b, onLayer))
                    continue;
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
    if (mode != 2 && mode != 5 && mode != 16 && engine && engine->selection.GetCount() > 1)
        return false;
    const bool pixels = renderSurface >= 0 && sprite;
    auto pixelTest = [&](u8 blipFlag)
    {
        return pixels ? sprite->HitTest(point, static_cast<u32>(renderSurface), blipFlag)
                      : GetPlacement().GetBoundingBox().Contains(point);
    };
    switch (mode)
    {
    case 5:
        if (blip || IsOutOfAction() || GetSide() == 0 || (IsRider() && actionState == 3))
            return false;
        return pixelTest(0);
    case 15:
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

bool TFElementActorSoldier::Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    TFSequenceManager* manager = TFElementActor::Manager();
    if (!pc || !manager)
        return TFElementActorNPC::Interact(point, flags, actor);
    if (IsVIP() && !pc->IsHero())
    {
        manager->LaunchElement(new TFSequenceElement(1, 82, pc));
        return true;
    }
    TFMessenger& messenger = TFMessenger::Instance();
    const bool recording = messenger.groupSlotMode != 0;
    u32 walkStyle = pc->posture == 10 ? WalkStyleCrouched : WalkStyleWalk;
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
    if (!recording && position && pc->ComputeAttackPoint(attackPoint, this, position))
    {
        auto* sequence = new TFSequence();
        (new TFSequenceElementMovement(1, 20, pc, walkStyle, attackPoint, nullptr, 0.0f, 0))->AddToSequence(sequence);
        auto* engage = new TFSequenceElementGeneric(2, 50, pc);
        engage->SetParamElement(33, this);
        engage->SetParamLayerObject(24, reinterpret_cast<TFLine*>(position));
        engage->SetParamBool(34, false);
        engage->AddToSequence(sequence);
        manager->Launch(sequence);
        return true;
    }
    const float reach = pc->GetSword() ? static_cast<float>(pc->GetSword()->GetWeaponParameter(1)) : 0.0f;
    auto* approach = new TFSequenceElementMovement(1, 21, pc, walkStyle, this, reach, 0);
    auto* s1 = new TFSequence();
    approach->AddToSequence(s1);
    auto* s2 = new TFSequence();
    auto* engage = new TFSequenceElementGeneric(1, 50, pc);
    engage->SetParamElement(33, this);
    engage->SetParamElement(24, nullptr);
    engage->SetParamBool(34, false);
    engage->AddToSequence(s2);
    approach->heldSequence.reset(s2);
    if (recording)
    {
        if (messenger.valueWord < TFElementActorPC::kSlotCount)
        {
            // The soldier shows the slot's mark: the attack on him waits there.
            TFTitbits* titbits = TFTitbits::GetInstance();
            const i32 mark = titbits ? titbits->AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, this, kAttackMark, pc,
                                                          (flags & 0x8) != 0, -1)
                                     : -1;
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
