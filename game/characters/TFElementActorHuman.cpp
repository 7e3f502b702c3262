/*
 * Keeps a human's knock-out level, life, weapons, waiting sequence elements and body points. Blows
 * reach TakeDamage, which works out a new level for KnockOut, or ReduceHealth, which goes through
 * SetHealth and, on death, LeaveLevel. Update lowers the knock-out level bit by bit, takes up a
 * waiting element and then runs the base class's update. The methods for body points pass the
 * snapshot made by GetPose to TFHumanBody, often with a reference point from the sprite's
 * sequence.
 */
#include "game/characters/TFElementActorHuman.h"

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/start/TFGame.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"

#include <algorithm>

namespace
{

// The home camp's game harms no one: nobody gains knock-out points there and, while scripts run,
// no PC loses life.
bool GameDoesNoHarm()
{
    const TFGame* game = TFGame::GetInstance();
    return game && game->inWendmoor;
}

} // namespace

// The status is only borrowed: the destructor below frees the weapons but not the status, so the
// derived class that made it has to, as the civilian does.
TFElementActorHuman::TFElementActorHuman(u32 kindWord, u8 actorFlag, TFHumanStatus* humanStatus)
    : TFElementActor(kindWord, actorFlag), status(humanStatus)
{
    TFPositionInterface& p = GetPlacement();
    p.avoidanceRadius = 4.0f;
    p.initialAvoidanceRadius = 4.0f;
    obstacleLine.SetAltitudeRange(4.0f, 12.0f);
    // The body's corners exist from the start: a save writes as many as the body holds and a load
    // reads as many as the fresh body holds, so a shield raised before the save (which sets them)
    // must not change their count.
    sightObstacle.InitBody();
}

TFElementActorHuman::~TFElementActorHuman()
{
    delete bow;
    delete sword;
}

// --- Weapons and skills ------------------------------------------------------------------------

void TFElementActorHuman::CreateWeapons(i32 handToHandIndex, i32 shootIndex)
{
    // The sword is replaced on each call, whereas a shoot index of -1 keeps the bow the human
    // already has. Pointers to a replaced weapon are dead after this.
    delete sword;
    sword = new TFSword(static_cast<u32>(handToHandIndex));
    if (shootIndex != -1)
    {
        delete bow;
        bow = new TFBow(static_cast<u32>(shootIndex));
    }
}

void TFElementActorHuman::AddExperience(u32 skill, u32 points)
{
    if (status)
        status->AddExperience(skill, points);
}

void TFElementActorHuman::SetSkillLevel(u32 skill, u32 level)
{
    if (status)
        status->SetLevel(skill, level);
}

// --- Knock-out and life points -------------------------------------------------------------------

u16 TFElementActorHuman::ScaleDamage(u16 amount) const
{
    // The same blow counts for more on a weaker human: at level 20 an amount of 10 gives 20 + 10 *
    // 100 / 50 = 40 with 50 life points, but 30 with 100. Life 0 cannot be divided by, so the
    // level then stays.
    const i32 life = GetHealth();
    if (life == 0)
        return knockOutLevel;
    // Wide: a big blow on a weak human must not wrap to a small level.
    const i64 level = static_cast<i64>(knockOutLevel) + static_cast<i64>(amount) * 100 / life;
    return static_cast<u16>(std::clamp<i64>(level, 0, kMaxKnockOut));
}

// A positive amount is scaled by life; a negative one is taken off as it is and stops at 0, so
// from level 5 an amount of -3 gives 2 and -8 gives 0. KnockOut is handed the new level, not the
// difference.
void TFElementActorHuman::TakeDamage(i16 amount, TFElementActor* source)
{
    if (invulnerable)
        return;
    if (amount > 0)
        KnockOut(ScaleDamage(static_cast<u16>(amount)), source, 0);
    else if (knockOutLevel >= -static_cast<i32>(amount))
        KnockOut(static_cast<u16>(knockOutLevel + amount), source, 0);
    else
        KnockOut(0, source, 0);
}

// Sets the level outright, then settles whether the human goes down or wakes. Invulnerability and
// the home camp block only a rise, so a lower level is still accepted.
void TFElementActorHuman::KnockOut(u16 level, TFElementActor* /*source*/, u8 force)
{
    if ((invulnerable || GameDoesNoHarm()) && level > knockOutLevel)
        return;
    const u16 old = knockOutLevel;
    // Read as signed, a level of 0x8000 or more turns negative and is clamped: 65535 becomes -1
    // and then 0.
    i32 stored = static_cast<i16>(level);
    stored = std::clamp<i32>(stored, 0, kMaxKnockOut);
    knockOutLevel = static_cast<u16>(stored);
    // A script that locked an NPC's mind keeps it down until the script lets it go.
    TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(this);
    // `old` is tested, not the new level, so the lock holds only one who was already at
    // kAwakeBelow or above. A non-zero `force` overrides it.
    const bool heldByScript = mind && mind->locked && old >= kAwakeBelow && force == 0;
    // kAwakeBelow is the lowest level that does not wake the human, so raising the level to it
    // keeps the wake-up below from happening.
    if ((posture == PostureHeldDown || carrier || heldByScript) && knockOutLevel < kAwakeBelow)
        knockOutLevel = kAwakeBelow;
    // Falling and waking have their own thresholds. The test of `knockedOut` makes the links be
    // released and the stars be added once per knock-out, not with each further blow.
    if (!knockedOut && knockOutLevel >= kKnockedOutFrom)
    {
        knockedOut = 1;
        ReleaseLinks();
        // The stars over the body, shown while it lies knocked out.
        if (TFTitbits* titbits = TFTitbits::GetInstance())
            titbits->AddTitbit(VXGeoVector3D(0, 0, 0), 0, TitbitKindStun, this, 0, nullptr, false, -1);
    }
    if (knockedOut && knockOutLevel < kAwakeBelow)
    {
        if (carrier || posture == PostureHeldDown)
            knockOutLevel = kAwakeBelow;
        else
        {
            knockedOut = 0;
            if (mind)
                mind->SendEvent(EventFitAgain);
            if (TFElementActorNPC::IsPC(this) ||
                (TFElementActorNPC::IsSoldier(this) && TFElementActorNPC::BothSidesPlaced()))
                TFElementActorNPC::ForgetMarksOf(this);
        }
    }
    // A countdown already running is left alone, so new blows do not put off the recovery.
    if (knockedOut && regenerationCountdown == 0)
        regenerationCountdown = GetRegenerationPeriod();
}

// The dead stay dead: this cannot revive anyone, and LeaveLevel runs from here only on the step
// from living to dead.
void TFElementActorHuman::SetHealth(i16 value, u32 leaveArgument, u8 showChange)
{
    if (IsDead())
        return;
    if (value < 0)
        value = 0;
    // Only a loss is dropped in the home camp; a PC can still gain life there.
    if (TFElementActorNPC::IsPC(this) && value < GetHealth() && GameDoesNoHarm() && g_startupRecord.scriptsEnabled)
        return;
    // The points lost float up from the human.
    if (showChange && value <= GetHealth())
        if (TFTitbits* titbits = TFTitbits::GetInstance())
            titbits->AddTitbit(VXGeoVector3D(0, 0, 2.0f), layer, TitbitKindNumber, this,
                               static_cast<u16>(GetHealth() - value), nullptr, false, -1);
    // An invulnerable human gets 100 whatever was asked, so even a value of 0 does not kill.
    StoreHealth(invulnerable ? 100 : value);
    if (IsDead())
        LeaveLevel(leaveArgument);
}

void TFElementActorHuman::LeaveLevel(u32 /*argument*/)
{
    ReleaseLinks();
    // The titbits keep the stars of one still knocked out: those go with the titbits' next
    // update, which drops a dead owner's.
    if (TFTitbits* titbits = TFTitbits::GetInstance())
        titbits->RemoveActorMark(this);
    // Cleared directly and not through KnockOut, which would treat this as waking and tell the AI
    // that its human is fit again.
    knockedOut = 0;
    knockOutLevel = 0;
}

void TFElementActorHuman::ReduceHealth(i16 amount, TFElementActor* /*source*/)
{
    // A loss larger than the life left ends at 0, as SetHealth raises negative values: 30 less 45
    // is stored as 0.
    SetHealth(static_cast<i16>(GetHealth() - amount), 0, 1);
}

// --- Per frame -----------------------------------------------------------------------------------

bool TFElementActorHuman::Update()
{
    // A period of 0 switches the recovery off. Otherwise a point goes when the countdown stands at
    // 0 and the count starts again: a civilian's 500 gives one point every 501 updates, 500 to
    // count down and one to act.
    const u16 period = GetRegenerationPeriod();
    if (knockOutLevel > 0 && period > 0)
    {
        if (regenerationCountdown == 0)
        {
            TakeDamage(-1, nullptr);
            regenerationCountdown = GetRegenerationPeriod();
        }
        else
            --regenerationCountdown;
    }
    // A waiting element a savegame could not name again is no longer waiting.
    if (!pendingElements.empty())
        std::erase(pendingElements, nullptr);
    // Only the front element is tried, and only during animation 89 or 92. If StartSequenceElement
    // refuses it, it stays in front for a later update.
    if (!pendingElements.empty() && sprite && (sprite->GetAnimation() == 89 || sprite->GetAnimation() == 92))
    {
        // Taking it may end it at once, which drops it already.
        TFSequenceElement* element = pendingElements.front();
        if (StartSequenceElement(element))
            std::erase(pendingElements, element);
    }
    if (!TFElementActor::Update())
        return false;
    UpdateNoise();
    const TFEngine* engine = TFEngine::GetInstance();
    // Each human gets one tick in 64, picked by its serial to spread the work: serials 5 and 37
    // both fall on ticks 5, 69 and 133. One with links does not rest.
    if (engine && engine->tick % 64 == serial % 32 && links.empty())
    {
        if (IsAtMoveTarget())
            RestFatigue();
    }
    return true;
}

// A next point of (0, 0) stands for none set and does not count as a difference. The human also
// counts as moving while its map point is not exactly the destination.
bool TFElementActorHuman::IsMoving()
{
    const TFPositionInterface& p = GetPlacement();
    const bool nextDiffers = !(p.nextPoint.x == p.mapPoint.x && p.nextPoint.y == p.mapPoint.y) &&
                             !(p.nextPoint.x == 0.0f && p.nextPoint.y == 0.0f);
    return nextDiffers || !(p.mapPoint.x == p.destination.x && p.mapPoint.y == p.destination.y);
}

// An element waits only once, and in the order of arrival. The list does not own it:
// OnElementEnded and ClearPendingElements drop the pointer without deleting.
void TFElementActorHuman::AddPendingElement(TFSequenceElement* element)
{
    if (std::find(pendingElements.begin(), pendingElements.end(), element) == pendingElements.end())
        pendingElements.push_back(element);
}

// The net is still used after RemoveElement, so the arguments passed there must keep it alive.
void TFElementActorHuman::TakeUpNet(TFElementNet* net)
{
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RemoveElement(net, false, true);
    else
        net->inWorld = 0;
    net->ReleaseCaughtActors();
    if (TFElementActorNPC::IsPC(this))
        AddAmmunition(PCActionNet, 1);
}

void TFElementActorHuman::OnElementEnded(TFSequenceElement* element)
{
    // Dropped first, so that Update cannot start an element that has already ended.
    std::erase(pendingElements, element);
    // Taking a net off the ground frees those it holds; a PC gets the net back. Only a pick-up
    // that ran its course takes it: one cancelled, stopped or interrupted before the hands reached
    // the net leaves it lying with those it holds.
    if (element->actionCode == ActionPickUp && element->state == ElementStateDone && !element->interrupted)
        if (auto* net = dynamic_cast<TFElementNet*>(ElementTarget(element)); net && net->inWorld)
            TakeUpNet(net);
    TFElementActor::OnElementEnded(element);
}

bool TFElementActorHuman::ClearPendingElements()
{
    const bool had = !pendingElements.empty();
    pendingElements.clear();
    return had;
}

// --- Body ----------------------------------------------------------------------------------------

TFBodyPose TFElementActorHuman::GetPose() const
{
    // The pose is a copy and goes stale when the human moves. The direction is cut to 0 to 15
    // because it indexes the direction tables below.
    const TFPositionInterface& p = GetPlacement();
    TFBodyPose pose;
    pose.world = p.worldPoint;
    pose.projected = p.mapPoint;
    pose.anchor = p.drawOrigin;
    pose.direction = static_cast<u16>(p.direction & 15);
    pose.facing = VXGeoVector2D(DirectionX[pose.direction], DirectionY[pose.direction] * TFPositionInterface::kIsometricFactor);
    pose.posture = posture;
    pose.rider = IsRider();
    pose.halfSize = p.flag24 != 0;
    return pose;
}

// The line is a member rewritten on each call, and `posts` receives its address, so an entry is
// valid only while the human lives. A body for which GetObstacle returns false adds nothing.
void TFElementActorHuman::CollectObstacles(TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>&,
                                           const TFElement*)
{
    // Fighters stand as wide as half their sword's reach (weapon word 2).
    const u16 reach = sword ? sword->GetWeaponParameter(2) : 0;
    TFBodyObstacle body;
    if (!TFHumanBody::GetObstacle(GetPose(), !links.empty(), reach, piled != 0, body))
        return;
    obstacleLine.point = body.point;
    obstacleLine.SetAltitudeRange(body.bottom, body.height);
    posts.Append(&obstacleLine);
}

float TFElementActorHuman::GetHeight()
{
    return sprite ? sprite->GetSequenceValue() : 0.0f;
}

void TFElementActorHuman::GetCenterPoint(VXGeoVector3D& out)
{
    out = TFHumanBody::GetCenterPoint(GetPose());
}

void TFElementActorHuman::GetFootPoint(VXGeoVector3D& out) const
{
    out = TFHumanBody::GetFootPoint(GetPose());
}

void TFElementActorHuman::GetEyePoint(VXGeoVector3D& out, u32 forPosture) const
{
    out = TFHumanBody::GetEyePoint(GetPose(), forPosture);
}

void TFElementActorHuman::GetTorsoPoint(VXGeoVector3D& out) const
{
    out = TFHumanBody::GetTorsoPoint(GetPose());
}

void TFElementActorHuman::GetSightOrigin(VXGeoVector3D& out) const
{
    const VXGeoPoint2D data = sprite ? sprite->GetSequenceData(sprite->GetSequence()) : VXGeoPoint2D();
    out = TFHumanBody::GetSightOrigin(GetPose(), VXGeoVector2D(data.x, data.y), CurrentOrderCode());
}

void TFElementActorHuman::GetHotSpotPoint(VXGeoVector3D& out, float height) const
{
    const VXGeoPoint2D data = sprite ? sprite->GetSequenceData(sprite->GetSequence()) : VXGeoPoint2D();
    out = TFHumanBody::GetHotSpotPoint(GetPose(), VXGeoVector2D(data.x, data.y), height);
}

void TFElementActorHuman::GetShotOrigin(VXGeoVector3D& out, u32 kind, u16 direction) const
{
    // The arrow leaves from the shot animation's reference point (the bow hand) in the direction
    // shot, not from whatever the sprite shows now.
    TFBodyPose pose = GetPose();
    // 0xFFFF keeps the human's own direction. Direction and facing are changed together, since the
    // pose holds both and they must agree.
    if (direction != 0xFFFF)
    {
        pose.direction = static_cast<u16>(direction & 15);
        pose.facing = VXGeoVector2D(DirectionX[pose.direction],
                                    DirectionY[pose.direction] * TFPositionInterface::kIsometricFactor);
    }
    // A sprite without the shot animation shoots from its present sequence's point.
    const u32 s = AnimationSequence(TFHumanBody::GetShotAnimation(kind), pose.direction);
    const VXGeoPoint2D data = !sprite                ? VXGeoPoint2D()
                              : s != kNoAnimation ? sprite->GetSequenceData(static_cast<u16>(s))
                                                  : sprite->GetSequenceData(sprite->GetSequence());
    out = TFHumanBody::GetShotOrigin(pose, VXGeoVector2D(data.x, data.y), kind);
}

void TFElementActorHuman::GetThrowPoint(VXGeoVector3D& out, u32 animation, u16 direction) const
{
    // A sprite without the animation throws from its present sequence's point, as it would.
    const u32 s = AnimationSequence(animation, direction);
    const VXGeoPoint2D data = !sprite                ? VXGeoPoint2D()
                              : s != kNoAnimation ? sprite->GetSequenceData(static_cast<u16>(s))
                                                  : sprite->GetSequenceData(sprite->GetSequence());
    // Here `direction` only chooses the sequence; the pose keeps the direction the human has now.
    out = TFHumanBody::GetHotSpotPoint(GetPose(), VXGeoVector2D(data.x, data.y), -1.0f);
}

bool TFElementActorHuman::FitLyingBody()
{
    if (!grid)
        return false;
    const bool moved = TFHumanBody::FitLyingBody(*grid, GetPlacement());
    if (moved && sprite)
        sprite->SetDepthNextTo(nullptr, 0);
    return moved;
}

// Lying is compared before and after the base call, because only a change between the two concerns
// the engine's lying group. Without an engine, a human who gets up clears the two flags here.
void TFElementActorHuman::SetPosture(u32 newPosture)
{
    const bool wasLying = TFHumanBody::IsLying(posture);
    TFElementActor::SetPosture(newPosture);
    const bool lying = TFHumanBody::IsLying(posture);
    if (wasLying == lying)
        return;
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->UpdateLyingGroup(this, lying);
    else if (!lying)
        piled = inDoorway = 0;
}

// This only sets the flag: one already set ends the work at once. Doors count only with `state1`
// at 1.
void TFElementActorHuman::UpdateDoorwayFlag()
{
    if (inDoorway || !grid || !GetSprite())
        return;
    TFMapLocation location;
    GetPlacement().GetLocation(location);
    for (TFPassage* passage : grid->GetDoors())
    {
        if (passage->kind != TFPassage::kDoor)
            continue;
        const auto* door = static_cast<const TFDoor*>(passage);
        if (door->state1 == 1 && door->IsNearDoor(location.x, location.y, location.sector))
        {
            inDoorway = 1;
            return;
        }
    }
}

bool TFElementActorHuman::IsOutOfAction() const
{
    // A PC the amulet holds in its coma is out of action with its own knock-out byte clear.
    return IsDead() || knockedOut || netCount > 0 || posture == PostureHeldDown ||
           posture == PostureCarried || (TFElementActorNPC::IsPC(this) && IsKnockedOut());
}

bool TFElementActorHuman::HasMarkedTargetOrder() const
{
    const u32 code = CurrentOrderCode();
    return code == 48 || code == 108 || code == 115;
}

// A null bearer puts the human down. The bearer's direction has to be read before the pointer is
// cleared, and a human who is not carried is left unchanged.
void TFElementActorHuman::SetCarrier(TFElementActorHuman* bearer)
{
    if (bearer)
    {
        carrier = bearer;
        inDoorway = 0;
        return;
    }
    if (!carrier)
        return;
    GetPlacement().targetDirection = static_cast<u16>(carrier->GetPlacement().direction & 15);
    carrier = nullptr;
}

bool TFElementActorHuman::IsInHiddenArea() const
{
    const TFPositionInterface& p = GetPlacement();
    return p.door || (p.sector && (p.sector->kind & TF_SECTOR_BUILDING));
}

// Gives the place where a seeker should look for this human, which need not be where it stands: in
// a lift one of its two end doors, in a building another door than the one it used, elsewhere its
// own point. Where a building offers no other door, `direction` stays as the caller set it.
void TFElementActorHuman::GetLocation(TFMapLocation& out, u16& direction) const
{
    const TFPositionInterface& p = GetPlacement();
    const auto* attached = p.door && p.door->kind == TFPassage::kDoor ? static_cast<const TFDoor*>(p.door) : nullptr;
    bool secondDoor = false;
    if (IsCrossingDoor() && attached)
    {
        const bool sideB = doorSide != 0;
        out.x = sideB ? attached->pointB.x : attached->pointA.x;
        out.y = sideB ? attached->pointB.y : attached->pointA.y;
        out.sector = sideB ? attached->sectorB : attached->sectorA;
        out.layer = sideB ? attached->layerB : attached->layerA;
        const bool outsideSecond = attached->type == 2 || attached->type == 4 || attached->type == 6;
        // For types 2, 4 and 6 the sides swap: type 2 on side A gives true, and so does type 1 on
        // side B.
        secondDoor = sideB != outsideSecond;
    }
    else
    {
        p.GetLocation(out);
        // Raised above the floor it stands on: a lift's rider is up at its far door.
        secondDoor = p.worldPoint.z > 0.0f;
    }
    const auto doorPoint = [&out](const TFPassage& door)
    {
        out.x = door.pointA.x;
        out.y = door.pointA.y;
        out.sector = door.sectorA;
        out.layer = door.layerA;
    };
    const TFSector* sector = out.sector;
    if (const auto* lift = dynamic_cast<const TFSectorLift*>(sector); lift && (sector->kind & TF_SECTOR_LIFT))
    {
        // A lift without the chosen door falls through to the end, which gives the human's own
        // direction.
        if (const TFDoor* door = secondDoor ? lift->lastDoor : lift->firstDoor)
        {
            doorPoint(*door);
            direction = VXGeoVector2D(door->pointA, door->position).GetDirection16(TFPositionInterface::kIsometricFactor);
            return;
        }
    }
    else if (const auto* building = dynamic_cast<const TFSectorBuilding*>(sector);
             building && (sector->kind & TF_SECTOR_BUILDING) && doorSide)
    {
        // The list's cursor moves on a read; the building itself is not changed.
        auto& doors = const_cast<TFIndexedList<TFPassage*>&>(building->doors);
        const i32 count = doors.GetCount();
        if (count <= 1)
            return;
        // Any other door of the building: the seeker must not wait where the human went in.
        const TFPassage* other = nullptr;
        // Chance picks the door, but 64 misses in a row are possible; the loop after this one then
        // takes another door in list order, so the search is sure to end.
        for (u32 tries = 0; tries < 64 && !other; ++tries)
            if (const TFPassage* door = *doors.GetAt(static_cast<i32>(TFRandom::Below(static_cast<u32>(count))));
                door && door != p.door)
                other = door;
        for (i32 i = 0; i < count && !other; ++i)
            if (*doors.GetAt(i) != p.door)
                other = *doors.GetAt(i);
        if (!other)
            return;
        doorPoint(*other);
        direction = VXGeoVector2D(other->pointA, other->pointB).GetDirection16(TFPositionInterface::kIsometricFactor);
        return;
    }
    direction = static_cast<u16>(p.direction & 15);
}

// The table gives an animation's first sequence, and the directions follow it: first sequence 40
// and direction 3 give 43 if 43 belongs to the same animation, else 40. kNoAnimation is returned
// when nothing fits, so callers have to test for it before they use the number.
u32 TFElementActorHuman::AnimationSequence(u32 animation, u16 direction) const
{
    if (!sprite || animation >= kAnimationCount)
        return kNoAnimation;
    const TFAnimationTable* animations = sprite->GetAnimationTable();
    const TFSpriteSequenceTable* sequences = sprite->GetSequenceTable();
    if (!animations || !sequences || animation >= animations->size() || (*animations)[animation] == kNoAnimation)
        return kNoAnimation;
    u32 s = (*animations)[animation];
    // An animation drawn in one direction only keeps its first sequence for all of them.
    const u32 turned = s + (direction & 15);
    if (turned < sequences->size() && (*sequences)[turned].animation == animation)
        s = turned;
    return s < sequences->size() ? s : kNoAnimation;
}

// Measures from the map point to where the animation's reference point would be drawn, cut to a
// whole number. The sprite needs no test of its own, as AnimationSequence returns kNoAnimation
// without one.
u32 TFElementActorHuman::GetAnimationReach(u32 animation) const
{
    const u32 s = AnimationSequence(animation, GetPlacement().direction);
    if (s == kNoAnimation)
        return 0;
    const TFPositionInterface& p = GetPlacement();
    const VXGeoPoint2D anchor = sprite->GetSequenceData(static_cast<u16>(s));
    const VXGeoVector2D offset(p.drawOrigin.x + anchor.x - p.mapPoint.x, p.drawOrigin.y + anchor.y - p.mapPoint.y);
    return static_cast<u32>(offset.GetLength(1.0f));
}

// --- Silhouette and noise ------------------------------------------------------------------------

void TFElementActorHuman::SetTimedMark(u32 colourIndex, u16 width, u8 fading, float seconds)
{
    outlineColorIndex = colourIndex;
    outlineWidth = width;
    silhouette.Start(fading, seconds);
}

bool TFElementActorHuman::DrawTimedSilhouette(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible,
                                               u8 fullStrength)
{
    // `fullStrength` draws even when no timed mark runs, and then with an alpha of 100 instead of
    // the mark's own.
    if (!silhouette.IsRunning() && !fullStrength)
        return false;
    VXDrawManager* draw = VXDrawManager::GetInstance();
    if (!sprite || !draw || renderSurface < 0 || outlineSurface < 0)
        return false;
    // The frame with the map's masks on it, then what the masks hide as a flat shape.
    TFSpriteDrawParams params;
    params.surface = static_cast<u32>(renderSurface);
    params.flags = 4;
    params.applyMasks = 1;
    params.edgeColour = outlineColors[2];
    VXGeoBoundingBox2D source, destination;
    if (!sprite->Draw(params) || !ComposeOutline(visible, zoom, source, destination))
        return false;
    draw->TranslucentBlit(outlineSurface, &source, surface, &destination, fullStrength ? 100 : silhouette.alpha,
                          VXBLIT_SOURCECOLORKEY);
    return true;
}

void TFElementActorHuman::UpdateNoise()
{
    // The low four bits of `kind` tell the element's class; for an NPC nothing is updated here.
    if ((kind & 15) == ElementNPC)
        return;
    const TFPositionInterface& p = GetPlacement();
    noise.Update(p.mapPoint, p.sector, p.layer, p.worldPoint.z, inWorld != 0, CurrentOrderCode(), p.groundMaterial,
                 noiseBox);
}

u32 TFElementActorHuman::CurrentOrderCode() const
{
    return currentOrder ? currentOrder->code : TFNoiseRecord::kNoOrder;
}

bool TFElementActorHuman::IsShieldBearer() const
{
    // Both are needed: the weapon's flagB, and a sprite that has a length for 171. Without a sword
    // or a sprite the answer is no.
    const TFWeaponProfile* weapon = sword ? sword->GetProfile() : nullptr;
    const TFSprite* body = GetSprite();
    return weapon && weapon->flagB && body && body->GetSequenceLength(171) != 0;
}
