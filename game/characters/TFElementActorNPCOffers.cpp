// What an NPC offers a player character that points at it or acts on it: whether the pointer hits
// it in each pointing mode, the interaction code it posts, the sequences it makes the PC run, and
// the two ways a PC takes its belongings (its scroll, its money).

#include "game/characters/TFElementActorNPC.h"

#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementCoin.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{

// Skills of the acting PC that open an NPC's offers.

bool SeveralPCsSelected()
{
    // Without an engine there is no selection, and the answer is no.
    const TFEngine* engine = TFEngine::GetInstance();
    return engine && engine->selection.GetCount() > 1;
}

} // namespace

// Answers whether the pointer strikes the NPC in a given mode. Modes that the NPC does not narrow
// itself, and interactions it has no offer of its own for, go to the human's test; otherwise a
// pixel of the figure must be hit.
bool TFElementActorNPC::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld)
        return false;
    // With several PCs selected, just these three modes can strike an NPC; the others would need a
    // single acting PC.
    if (SeveralPCsSelected() && mode != HitInspect && mode != HitTouch && mode != HitPrepared)
        return false;
    // A pending action loosens the aiming modes below: a blip may then be struck, and a target
    // must be living rather than not out of action.
    const bool armed = TFMessenger::Instance().pendingAction != 0;
    const bool out = IsOutOfAction();
    const bool soldier = IsSoldier(this);
    const bool living = !IsDead();
    switch (mode)
    {
    case HitInspect:
        // While the console's vengeance switch is on, a pixel of the ambiance colour counts too:
        // the pointer strikes the NPC wherever its figure is.
        return !blip && PixelHit(point, g_startupRecord.vengeanceMode ? 1 : 0);
    case HitInteract:
        // An NPC that carries a scroll and is not out of action can be struck without any skill
        // test. One that is out of action falls through to the offers for bodies.
        if (scroll)
        {
            if (blip)
                return TFElementActorHuman::HitTest(point, actor, mode);
            if (!out)
                return PixelHit(point, 0);
        }
        if (blip)
            return TFElementActorHuman::HitTest(point, actor, mode);
        // Searching needs money on a body that is neither netted nor carried, and the skill; a VIP
        // can be searched by a hero alone.
        if (money && out && !netCount && posture != PostureCarried &&
            TFElementActorPC::ActorHasSkill(actor, PCActionSearch) &&
            (!IsVIP() || (actor && actor->IsHero())))
            return PixelHit(point, 0);
        if (knockedOut && soldier && posture == PostureKnockedOut && GetSide() != 0 && !IsVIP() &&
            TFElementActorPC::ActorHasSkill(actor, PCActionKillOnGround))
            return PixelHit(point, 0);
        // Any one of these conditions rules out tying and leaves the answer to the human. What
        // remains is a living, knocked-out NPC on foot, not held or carried, in front of a PC with
        // the tying skill.
        if (!knockedOut || IsDead() || posture == PostureHeldDown || posture == PostureCarried || IsRider() ||
            IsVIP() || (GetSide() == 0 && Services().suppressBlips) ||
            !TFElementActorPC::ActorHasSkill(actor, PCActionTie))
            return TFElementActorHuman::HitTest(point, actor, mode);
        return PixelHit(point, 0);
    case HitAimedShot:
        if (armed)
        {
            // The conditions on life, side and kind are skipped for a blip, so an unspotted figure
            // can be struck whatever it turns out to be.
            if (!blip && (!living || GetSide() == 0 || IsCivilian(this) || IsVIP()))
                return false;
            return PixelHit(point, blip);
        }
        if (blip || out || (soldier && GetSide() == 0))
            return false;
        return PixelHit(point, 0);
    case HitPunch:
        // Unlike the aimed shot, a punch asks for side 1 exactly and leaves out riders.
        if (armed)
        {
            if (!blip && (!living || GetSide() != 1 || IsRider() || IsVIP()))
                return false;
            return PixelHit(point, blip);
        }
        if (blip || out || GetSide() != 1 || IsVIP() || IsRider())
            return false;
        return PixelHit(point, 0);
    case HitAppleTarget:
    case HitThrowTarget:
        // Both modes want a soldier of a side other than 0. They differ in one point: a VIP is
        // refused for HitThrowTarget and accepted for HitAppleTarget.
        if (armed)
        {
            if (!blip && (!soldier || GetSide() == 0 || !living || (mode == HitThrowTarget && IsVIP())))
                return false;
            return PixelHit(point, blip);
        }
        if (blip || !soldier || GetSide() == 0 || out || (mode == HitThrowTarget && IsVIP()))
            return false;
        return PixelHit(point, 0);
    default:
        return TFElementActorHuman::HitTest(point, actor, mode);
    }
}

// Picks the interaction code by a fixed order of precedence: a scroll while awake, then the
// search, the finishing blow and tying. For a PC with all three skills, a knocked-out NPC with
// money gives 112; with an empty purse it gives 65 in the knocked-out posture and 102 in another
// one.
TFElementSignal* TFElementActorNPC::GetInteraction(TFElement* actor)
{
    u16 code = 0;
    const bool awake = !IsDead() && !knockedOut;
    if (awake && scroll)
        code = 248;
    else if (awake)
        return TFElementActorHuman::GetInteraction(actor);
    else if (money && TFElementActorPC::ActorHasSkill(actor, PCActionSearch))
        code = 112;
    else if (knockedOut && posture == PostureKnockedOut &&
             TFElementActorPC::ActorHasSkill(actor, PCActionKillOnGround))
        code = 65;
    else if (knockedOut && TFElementActorPC::ActorHasSkill(actor, PCActionTie))
        code = 102;
    else
        return TFElementActorHuman::GetInteraction(actor);
    // The outline is requested just for the codes chosen here; the branches that hand over to the
    // human have already returned.
    signal.Post(code, 0, nullptr);
    outlineRequested = 1;
    outlineColorIndex = 0;
    outlineWidth = 2;
    return &signal;
}

// Turns a PC's click into a sequence or an action. The tests for the search, the finishing blow
// and tying stand in the same order as in GetInteraction, so that the PC does what the pointer
// announced; keep the two in step. True means the click was used.
bool TFElementActorNPC::Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor)
{
    // The cast gives null for a null actor as well as for one that is no PC.
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    if (!pc)
        return TFElementActorHuman::Interact(point, flags, actor);
    if (scroll)
    {
        // The PC and the NPC face each other while the scroll changes hands; a script that
        // holds the NPC's mind keeps holding it.
        const bool wasLocked = locked != 0;
        auto* sequence = new TFSequence();
        // The lock state was read once beforehand, so the lock and the unlock are added or left
        // out as a pair. An unlock on its own would release a hold that this sequence did not set.
        if (!wasLocked)
            (new TFSequenceElement(1, ActionLockAI, this))->AddToSequence(sequence);
        (new TFSequenceElementTarget(1, ActionTurnToTarget, pc, this))->AddToSequence(sequence);
        (new TFSequenceElementTarget(1, ActionTurnToTarget, this, pc))->AddToSequence(sequence);
        if (!wasLocked)
            (new TFSequenceElement(2, ActionUnlockAI, this))->AddToSequence(sequence);
        // The lock and both turns carry the number 1, the unlock and this reading the number 2,
        // which keeps the reading behind the turns. It has no actor of its own: the scroll, the PC
        // and the NPC travel as parameters 40 to 42.
        auto* take = new TFSequenceElementGeneric(2, ActionReadScroll, nullptr);
        take->SetParamElement(40, scroll);
        take->SetParamElement(41, pc);
        take->SetParamElement(42, this);
        take->AddToSequence(sequence);
        StartPCSequence(pc, sequence, (flags & 8) != 0, 30.0f, 50, 0x400);
        return true;
    }
    if ((knockedOut || IsDead()) && posture != PostureCarried && money && pc->HasSkill(PCActionSearch))
    {
        // The distance comes from the PC's reach in animation 122, whereas the finishing blow
        // below uses a fixed 40.
        StartPCAction(pc, new TFSequenceElementTarget(1, ActionTakeFromBody, pc, this), flags,
                      static_cast<float>(pc->GetAnimationReach(122)), 51, 0x80000);
        return true;
    }
    if (knockedOut && !blip && !IsDead() && IsSoldier(this) && !IsVIP() && posture == PostureKnockedOut &&
        pc->HasSkill(PCActionKillOnGround))
    {
        StartPCAction(pc, new TFSequenceElementTarget(1, ActionFinishingBlow, pc, this), flags, 40.0f, 11,
                      0x80000);
        return true;
    }
    if (knockedOut && posture == PostureKnockedOut && pc->HasSkill(PCActionTie))
    {
        StartPCAction(pc, new TFSequenceElementTarget(1, ActionTieUp, pc, this), flags,
                      static_cast<float>(pc->GetAnimationReach(240)), 32, 0x80000);
        return true;
    }
    return TFElementActorHuman::Interact(point, flags, actor);
}

bool TFElementActorNPC::CanBeRobbedBy(TFElementActorPC* pc)
{
    // A purse below 200 is left alone, and the robbed mark set by Rob lets an NPC be robbed once.
    if (!pc || robbed || state != AIStateDefault || IsSoldier(this) || money < 200)
        return false;
    const TFPositionInterface& mine = GetPlacement();
    const TFPositionInterface& theirs = pc->GetPlacement();
    // Only a walker: one standing still would feel the hand.
    if (IsAtMoveTarget())
        return false;
    // An NPC that has seen through the PC's disguise cannot be robbed, nor can one in another
    // sector.
    if (unmasked || mine.sector != theirs.sector)
        return false;
    VXGeoVector2D facing;
    TFElementActor::GetFacingVector(facing);
    // The vector runs from the PC to a point 20 units ahead of the NPC, which allows for its
    // walking on. With the NPC at (100, 100) facing (1, 0), a PC at (60, 100) gives (60, 0) and is
    // close enough; one at (40, 100) gives (80, 0) and is not.
    const VXGeoVector2D v(mine.mapPoint.x + 20.0f * facing.x - theirs.mapPoint.x,
                          mine.mapPoint.y + 20.0f * facing.y - theirs.mapPoint.y);
    if (std::fabs(v.x) > 70.0f || std::fabs(v.y) > 70.0f)
        return false;
    // The difference is taken round the circle of 16 directions, so one step either way is
    // accepted. Direction 0 against a PC facing 15 gives 0 - 15 + 16 = 1, which passes.
    const u32 turn = (v.GetDirection16(TFPositionInterface::kIsometricFactor) - theirs.direction + 16u) & 15u;
    return turn == 15 || turn == 0 || turn == 1;
}

// Throws a coin to be seen and settles the purse apart from it: the sum and the robbed mark change
// even when no coin could be made. CanBeRobbedBy is not asked here, so the caller has to do that
// first.
void TFElementActorNPC::Rob(TFElementActorPC* pc)
{
    // A gold coin slips from the walker's belt toward the PC's feet; no NPC sees it fall.
    auto* coin = new TFElementCoin(nullptr);
    if (pc && coin->InitFromTemplate(1))
    {
        coin->SetState(1);
        VXGeoVector2D facing;
        TFElementActor::GetFacingVector(facing);
        VXGeoVector3D start;
        GetTorsoPoint(start);
        start.x += 5.0f * facing.x;
        start.y += 5.0f * facing.y;
        const TFPositionInterface& mine = GetPlacement();
        const VXGeoVector3D& theirs = pc->GetPlacement().worldPoint;
        // A point on the flat map is y minus the height: y 200 at height 30 becomes 170.
        const VXGeoPoint2D from(start.x, start.y - start.z);
        const VXGeoPoint2D to(theirs.x, theirs.y - theirs.z);
        // The coin comes down where it started unless the straight way to the PC is free; then it
        // aims for the midpoint, so x 100 and 160 give 130. The layer is checked before the grid
        // is asked about it.
        VXGeoVector3D end = start;
        if (grid && mine.layer < grid->GetLayerCount() && grid->CanMoveStraight(from, to, mine.layer, mine.footprint))
            end = VXGeoVector3D((start.x + theirs.x) * 0.5f, (start.y + theirs.y) * 0.5f, (start.z + theirs.z) * 0.5f);
        coin->Launch(start, TFElementProjectile::ComputeLaunchVelocity(end - start, 1.0f, 0.1f, 0, nullptr));
        TFMapLocation landing;
        // The NPC's own location serves as the landing place until a sector is found under the end
        // point. Results from 65534 up count as not found, and the place then stays whole instead
        // of mixing a new point with an old sector.
        mine.GetLocation(landing);
        TFSector* sector = nullptr;
        const VXGeoPoint2D endPoint(end.x, end.y - end.z);
        if (grid && landing.layer < grid->GetLayerCount() &&
            grid->FindSectorOnLayer(endPoint, VXGeoPoint2D(landing.x, landing.y), landing.layer, sector) < 65534 && sector)
        {
            landing.x = endPoint.x;
            landing.y = endPoint.y;
            landing.sector = sector;
        }
        // Layer and sector are set before the coin's first update and before the engine receives
        // it.
        coin->GetPlacement().layer = landing.layer;
        coin->GetPlacement().sector = landing.sector;
        coin->Update();
        coin->launchOrigin = landing;
        coin->hidden = 1;
        if (TFEngine* engine = TFEngine::GetInstance())
            engine->AddElement(coin, false, true);
    }
    else
        delete coin;
    // The sum is unsigned, so taking 10 from less than 10 would wrap round to a huge amount. From
    // the smallest purse that CanBeRobbedBy accepts, 200 becomes 190.
    if (money >= 10)
        money -= 10;
    robbed = 1;
}
