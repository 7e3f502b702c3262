// The human's side of a bow shot: whether a target lies within the bow's reach from where the
// human stands, and which aim the shot takes.

#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFHumanStatus.h"
#include "game/characters/TFOrder.h"
#include "game/characters/TFPCAction.h"
#include "game/characters/TFShotKind.h"
#include "game/characters/TFSword.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFOrderCode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorLift.h"

#include <algorithm>
#include <cmath>

// Answers 0 when the shot can be taken, 1 when an ElementPC has no arrows left, and 2 when there
// is no bow or the point is out of range. kind is written only on answer 0, so a refused test
// leaves the caller's value as it was.
u32 TFElementActorHuman::TestShot(const VXGeoVector3D& point, u32& kind, bool doubleRange)
{
    constexpr u32 kArrows = 1;
    if ((this->kind & 15) == ElementPC && GetAmmunition(kArrows) == 0)
        return 1;
    if (!bow)
        return 2;
    VXGeoVector3D from;
    GetHotSpotPoint(from, -1.0f);
    const float dz = from.z - point.z;
    // A bow reaches farther down from a height.
    float range = static_cast<float>(bow->GetMaxRange());
    // tan(0.3) is about 0.31, so standing 100 units above the point adds some 31 units of range. A
    // point higher than the human takes nothing off.
    if (dz > 0.0f)
        range += std::tan(0.3f) * dz;
    if (doubleRange)
        range *= 2.0f;
    // The y distance is stretched by 1.33 and height is left out: 75 units along y count as almost
    // 100. A point at exactly the range is already too far.
    const float vx = point.x - from.x, vy = 1.33f * (point.y - from.y);
    if (vx * vx + vy * vy >= range * range)
        return 2;
    // The aim goes by the plain distance in space, with y unstretched and height included, so it
    // can differ from the distance that passed the range test.
    const float dx = point.x - from.x, dy = point.y - from.y;
    u32 aim = static_cast<u32>(bow->GetDistanceSet(std::sqrt(dx * dx + dy * dy + dz * dz)));
    if (posture == PostureAlert)
        aim = ShotFromAlert;
    kind = aim;
    if (doubleRange)
        return 0;
    // Something in the straight line makes the arrow go over it.
    VXGeoVector3D origin;
    GetShotOrigin(origin, kind, GetPlacement().direction);
    const VXGeoVector3D raised(point.x, point.y, point.z + 1.0f);
    // A blocked line turns even the alert aim into ShotHigh; AddShotOrders sets that back by
    // posture. Without a grid the aim chosen above stands.
    if (grid && !grid->IsLineOfSightFree(origin, raised, 3))
        kind = ShotHigh;
    return 0;
}

// Gives TestShot's answers for a point picked from the target. The target must not be null, since
// the position of one that is not a human is read at once.
u32 TFElementActorHuman::CanReach(TFElement* target, u32& kind)
{
    auto* human = dynamic_cast<TFElementActorHuman*>(target);
    if (!human)
    {
        // On the levels of the hero's own flag a bow reaches twice as far at things that are not people.
        const TFEngine* engine = TFEngine::GetInstance();
        return TestShot(VXGeoVector3D(target->x, target->y, target->z), kind, engine && engine->levelFlag != 0);
    }
    VXGeoVector3D torso;
    human->GetTorsoPoint(torso);
    if (human->posture != PostureAlert)
        return TestShot(torso, kind, false);
    // A soldier on the alert shows its head over what covers its body.
    VXGeoVector3D eye;
    human->GetEyePoint(eye, human->posture);
    const u32 torsoAnswer = TestShot(torso, kind, false);
    // With the torso out of reach the eye point decides alone, both for the answer and for the
    // aim.
    if (torsoAnswer != 0)
        return TestShot(eye, kind, false);
    if (kind == ShotHigh)
    {
        // The eye is tried with a variable of its own, so kind keeps ShotHigh unless the eye can
        // be hit with aim 0. The answer is 0 either way, because the torso was reachable.
        u32 eyeKind = 0;
        if (TestShot(eye, eyeKind, false) == 0 && eyeKind == 0)
            kind = ShotFlat;
    }
    return 0;
}

// Adjusts a held aim to a point taken at height 0. A point out of reach changes nothing, and
// neither does one that asks for the aim already held.
void TFElementActorHuman::UpdateAimForPoint(const VXGeoPoint2D& point)
{
    u32 kind = ShotFlat;
    if (TestShot(VXGeoVector3D(point.x, point.y, 0.0f), kind, false) != 0)
        return;
    const u32 order = currentOrder ? currentOrder->code : 0;
    u32 change = 0;
    // Both the action state and the running order must show the held aim; while another order
    // plays, no change is launched.
    if (kind == ShotHigh && actionState == StateFlatAim && order == AnimFlatAim)
        change = ActionRaiseAim;
    else if (kind == ShotFlat && actionState == StateHighAim && order == AnimHighAim)
        change = ActionLowerAim;
    if (!change)
        return;
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    if (!manager)
        return;
    // A shot that waits for the hold, or for the next tick, brings the change of aim it needs
    // itself; a change launched beside it would take its place, and the arrow would never leave.
    if (!pendingElements.empty() || manager->IsElementPending(this, ActionShoot))
        return;
    manager->LaunchElement(new TFSequenceElement(1, change, this));
}

namespace
{
constexpr u32 kEventArrowLaunched = 54;

VXGeoVector3D ShotVelocity(const VXGeoVector3D& d, u32 kind, float scale, TFElement* led)
{
    const float length = static_cast<float>(std::sqrt(d.Dot(d)));
    // The second argument is a tenth of the distance, but at least 1: a target 500 units off gives
    // 50.
    if (kind == ShotHigh)
        return TFElementProjectile::ComputeLaunchVelocity(d, std::max(0.1f * length, 1.0f), scale, 0, led);
    // A shot that is not high gets more frames with distance: 1100 units give 1 + 3 = 4. The cap
    // keeps the float within what the conversion to u32 can hold.
    const u32 frames = 1 + static_cast<u32>(std::min(0.003f * length, 1.0e6f));
    return TFElementProjectile::ComputeLaunchVelocity(d, 0.001f, scale, frames, led);
}
} // namespace

// The kind of shot comes from the aim the human holds now, not from a fresh reach test, so the aim
// must have been taken before. A miss uses up an arrow just as a hit does.
void TFElementActorHuman::ShootArrow(TFElement* target)
{
    u32 kind = ShotFlat;
    float scale = 0.1f;
    u8 flat = 1;
    switch (actionState)
    {
    case StateFlatAim:
        break;
    case StateHighAim:
        kind = ShotHigh, scale = 0.9f, flat = 0;
        break;
    case StateAlertAim:
        kind = ShotFromAlert;
        break;
    default: return; // only the three aims shoot
    }
    // The target is tested before the arrow is made, so a lost target costs no ammunition.
    if (!target)
        return;
    auto* arrow = new TFElementArrow(this, bow);
    arrow->InitFromTemplate(1);
    arrow->SetState(1);
    arrow->flatShot = flat;
    VXGeoVector3D origin;
    GetShotOrigin(origin, kind, GetPlacement().direction);
    TFEngine* engine = TFEngine::GetInstance();
    VXGeoVector3D velocity;
    auto* human = (target->kind & 7) == ElementHuman && (target->kind & ElementClassMask) == ElementActor
                      ? static_cast<TFElementActorHuman*>(target)
                      : nullptr;
    if (!human)
    {
        if (engine && engine->levelFlag && (this->kind & 15) == ElementPC)
            arrow->noCollision = 1;
        velocity = ShotVelocity(TFElementTarget::GetAimPoint(*target) - origin, kind, scale, nullptr);
    }
    else
    {
        VXGeoVector3D aim;
        human->GetTorsoPoint(aim);
        // Follows the choice made in CanReach: a flat shot at a human on the alert goes for the
        // eyes when the torso is out of reach or would need aim 1.
        if (human->posture == PostureAlert && kind == ShotFlat)
        {
            u32 torsoKind = 0;
            if (TestShot(aim, torsoKind, false) != 0 || torsoKind == 1)
                human->GetEyePoint(aim, human->posture);
        }
        const VXGeoVector3D d = aim - origin;
        velocity = ShotVelocity(d, kind, scale, human);
        // A soldier who can dodge and sees the shot coming is warned.
        if ((human->kind & 31) == ElementSoldier && human->GetSword() && human->GetSword()->GetProfile() &&
            human->GetSword()->GetProfile()->flagB && human->GetSprite() &&
            human->GetSprite()->GetSequenceLength(171) != 0 && static_cast<TFElementActorNPC*>(human)->CanSee(this))
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(human))
                mind->SendEventWithValue(kEventArrowLaunched, this);
        const float length = static_cast<float>(std::sqrt(d.Dot(d)));
        // The roll runs from 1 to 100, so a chance of 0 always fails and one of 100 never does.
        // Without a bow the chance is 0.
        const u32 chance = bow ? bow->GetHitChance(GetShootingLevel(), static_cast<u32>(std::min(length, 1.0e6f))) : 0;
        const u32 roll = 1 + TFRandom::Below(100);
        if (roll > chance)
        {
            // A miss: the arrow goes off by up to two units a tick, less for a better archer.
            const float f = 1.0f - static_cast<float>(status ? status->GetLevel(TFHumanStatus::kShooting) : 0) * 0.01f;
            // Each axis draws -2 to 2 and is scaled by f: at shooting level 40, f is 0.6 and a
            // draw of 2 adds 1.2. At level 100 f is 0, and a failed roll no longer bends the
            // flight.
            const float ox = static_cast<float>(static_cast<i32>(TFRandom::Below(5)) - 2);
            const float oy = static_cast<float>(static_cast<i32>(TFRandom::Below(5)) - 2);
            const float oz = static_cast<float>(static_cast<i32>(TFRandom::Below(5)) - 2);
            velocity = velocity + VXGeoVector3D(ox * f, oy * f, oz * f);
        }
    }
    arrow->Launch(origin, velocity);
    arrow->Update();
    // launchOrigin takes the human's own location, not the shot origin from which the flight was
    // computed.
    GetPlacement().GetLocation(arrow->launchOrigin);
    if (engine)
        engine->AddElement(arrow, false, true);
    UseAmmunition(PCActionBow, 1, 1);
}

bool TFElementActorHuman::CanBeHitBy(TFElementProjectile* projectile)
{
    const TFElementActorHuman* shooter = projectile ? projectile->GetOwner() : nullptr;
    if (!shooter)
        return false;
    const bool otherSide = (kind & 31) != ElementCivilian && GetSide() != shooter->GetSide();
    // When the shooter is not an NPC, difficulty 2 lifts the rule of sides: civilians and the
    // shooter's own side can be hit too.
    if ((shooter->kind & 15) != ElementNPC)
    {
        const TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
        if (profile && profile->difficulty == 2)
            return true;
    }
    return otherSide;
}

bool TFElementActorHuman::CanBeHitUnlessWarded(TFElementProjectile* projectile)
{
    // The qualified name asks this class's own rule, even where a subclass overrides it.
    if (!TFElementActorHuman::CanBeHitBy(projectile))
        return false;
    const u16 ward = sword ? sword->GetWeaponParameter(10) : 0;
    // The draw runs from 0 to 100: a ward of 30 lets 70 of the 101 draws through, and a ward of
    // 100 lets none.
    return TFRandom::Below(101) > ward;
}

// Builds the whole shot on the element: up to two changes of aim, the shot itself, then a reload
// or putting the bow away. A missing or unreachable target adds no orders at all.
void TFElementActorHuman::AddShotOrders(TFSequenceElement* element, u32 code, TFElement* target)
{
    u32 kind = ShotFlat;
    if (!target || CanReach(target, kind) != 0)
        return;
    // CanReach may have answered ShotHigh for a blocked line; on the alert the posture has the
    // last word.
    if (posture == PostureAlert)
        kind = ShotFromAlert;
    const bool p23 = element->startPosture == PostureBowPC;
    const u32 snapshot = element->startActionState;
    constexpr u32 kNone = AnimNone;
    u32 first = kNone, second = kNone, main = AnimStand;
    // The changes of aim start from the state recorded in the element. From the high aim to the
    // alert aim takes two, by way of the flat aim; when the recorded aim already fits, both stay
    // at kNone and only the shot follows.
    switch (kind)
    {
    case ShotFlat:
        if (snapshot == StateHighAim)
            first = p23 ? AnimToFlatAimBowPC : AnimToFlatAim;
        else if (snapshot == StateAlertAim)
            first = AnimAimFromGuard;
        main = p23 ? AnimShootFlatBowPC : AnimShootFlat;
        break;
    case ShotHigh:
        if (snapshot == StateFlatAim)
            first = p23 ? AnimToHighAimBowPC : AnimToHighAim;
        else if (snapshot == StateAlertAim)
            first = AnimAimFromGuard, second = AnimToHighAim;
        main = p23 ? AnimShootHighBowPC : AnimShootHigh;
        break;
    default:
        if (snapshot == StateFlatAim)
            first = AnimAimFromAlert;
        else if (snapshot == StateHighAim)
            first = AnimToFlatAim, second = AnimAimFromAlert;
        main = AnimShootFromAlert;
        break;
    }
    if (first != kNone)
        AddHumanOrder(element, first);
    if (second != kNone)
        AddHumanOrder(element, second);
    AddHumanOrder(element, main, target);
    // The arrow of this shot is still counted here, hence more than 1: with two left the human
    // reloads, with one the bow is put away.
    if (GetAmmunition(PCActionBow) > 1 && code == ActionShoot)
    {
        AddHumanOrder(element, p23 ? AnimReloadBowPC2 : AnimReload);
        if (kind == ShotFromAlert)
            AddHumanOrder(element, AnimAimFromAlert);
    }
    else
        AddHumanOrder(element, p23 ? AnimPutBowAwayBowPC : AnimPutBowAway);
}

bool TFElementActorHuman::IsShotValid(TFElement* target)
{
    const TFSector* sector = GetPlacement().sector;
    if (sector && (sector->kind & TF_SECTOR_BUILDING))
        return false;
    // A lift sector allows a shot only when its liftType is 1. The cast relies on the
    // TF_SECTOR_LIFT bit tested just before it.
    if (sector && (sector->kind & TF_SECTOR_LIFT) && static_cast<const TFSectorLift*>(sector)->liftType != 1)
        return false;
    if (!target)
        return false;
    auto* human = (target->kind & 7) == ElementHuman && (target->kind & ElementClassMask) == ElementActor
                      ? static_cast<TFElementActorHuman*>(target)
                      : nullptr;
    if ((this->kind & 15) == ElementPC)
    {
        if (target->blip || (human && human->IsOutOfAction()))
            return false;
        // These refusals bind an ElementPC alone: NPCs of side 0, civilians and VIPs are no
        // targets for it, while other shooters skip the whole block.
        if (human && (human->kind & 15) == ElementNPC &&
            (human->GetSide() == 0 || (human->kind & 31) == ElementCivilian || human->IsVIP()))
            return false;
        if (!static_cast<const TFElementActorPC*>(this)->CanAct(0))
            return false;
    }
    if (IsOutOfAction())
        return false;
    // The aim is thrown away; only the answer counts here, and AddShotOrders works the aim out
    // again.
    u32 kind = 0;
    return CanReach(target, kind) == 0;
}
