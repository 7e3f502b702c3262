/*
 * Drives a thrown net from its flight to its rest on the ground and holds the walkers it falls on
 * until they are released. ComputeSpread decides from the landing point whether the net opens wide
 * or stays narrow, and when it opens. Update then counts down to the opening, catches walkers late
 * in the fall, and settles depth and animation on the ground. The narrow flag and the caught list
 * steer these steps. Each walker also carries a netCount shared by all nets, so every catch must
 * be matched by one release.
 */
#include "game/elements/TFElementNet.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr u32 kCaughtAction = 44;
constexpr u32 kStruggleAction = 133;
constexpr u32 kEventNetAway = 30;
constexpr u32 kRemarkSpoiledNet = 116;
// A net spreads over walkers within 40 of where it comes down (map distance, y stretched back).
constexpr float kCatchRadius = 40.0f;
// Scales the map's y difference before the distance test: the catch area reaches 40 across the map
// but only about 22.9 up or down it (40 / 1.7434).
constexpr float kCatchYStretch = 1.7434468f;
// The net closes over those under it once it is this low above its landing and falling.
constexpr float kCatchHeight = 60.0f;
// A saved net holds at most this many walkers.
constexpr u16 kMaxSavedCaught = 256;

// Gives null for a null element, one outside the world, or one of another kind. Both parts of the
// kind are tested because the static_cast itself checks nothing.
TFElementActorHuman* AsActiveHuman(TFElement* e)
{
    return e && e->inWorld && (e->kind & 7) == ElementHuman && (e->kind & ElementClassMask) == ElementActor
               ? static_cast<TFElementActorHuman*>(e)
               : nullptr;
}
} // namespace

TFElementNet::TFElementNet(TFElementActorHuman* thrower) : TFElementProjectile(17, thrower)
{
    itemIndex = ItemNet;
}

bool TFElementNet::InitFromTemplate(u8 activeByte)
{
    return InitThrownFromTemplate(activeByte, kFlying);
}

void TFElementNet::Show(u32 animationNumber)
{
    // An animation without frames is refused and the current one stays, so callers cannot assume
    // that the switch took place.
    if (sprite->GetSequenceLength(animationNumber) == 0)
        return;
    animation = animationNumber;
    sprite->SetAnimation(animationNumber, GetPlacement().direction & 15);
}

bool TFElementNet::Holds(const TFElementActorHuman* human) const
{
    return std::find(caught.begin(), caught.end(), human) != caught.end();
}

void TFElementNet::ComputeSpread()
{
    const u32 remaining = GetRemainingFlightTime();
    // Opens the net 15 updates before the flight ends: 40 remaining gives 25. Short flights get 1,
    // which keeps the unsigned subtraction from wrapping and still lets Update count down to zero
    // and open the net.
    spreadCountdown = remaining > 16 ? remaining - 15 : 1;
    const TFPositionInterface& pos = GetPlacement();
    // Without a valid layer, or on a plane tilted by roughly 30 degrees or more (for a unit
    // normal), the net stays narrow and the ring below is not probed.
    if (pos.layer == 0xFFFF || (pos.carrierPlane && pos.carrierPlane->GetNormal().z <= 0.87f))
    {
        narrow = 1;
        return;
    }
    narrow = 0;
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    if (!levelGrid)
        return;
    const VXGeoVector3D centre(lastPoint.x, lastPoint.y, lastPoint.z + 20.0f);
    // Probes eight points, 45 degrees apart, on a circle of radius 40 around the landing point.
    // One bad point is enough to keep the net narrow.
    for (u32 i = 1; i <= 8; ++i)
    {
        const double angle = 0.78539816339744831 * i;
        const float x = lastPoint.x + 40.0f * static_cast<float>(std::cos(angle));
        const float y = lastPoint.y + 40.0f * static_cast<float>(std::sin(angle));
        const float floor = TFPositionInterface::FloorHeight(pos.carrierPlane, x, y);
        const VXGeoVector3D above(x, y, floor + 20.0f), below(x, y, floor - 40.0f);
        // Against a wall, or hanging over an edge with no ground under it: the net stays narrow.
        if (!levelGrid->IsLineOfSightFree(centre, above, 1) || levelGrid->IsLineOfSightFree(above, below, 1))
        {
            narrow = 1;
            return;
        }
    }
}

// Works in two passes, so that a spoiler found late in the actor list still prevents this call
// from catching anyone. Update calls it repeatedly during the fall, so walkers already held are
// skipped in the second pass.
void TFElementNet::CatchCharacters()
{
    if (narrow)
        return;
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    std::vector<TFElementActorHuman*> candidates;
    for (TFElement* e : engine->actors.items)
    {
        TFElementActorHuman* human = AsActiveHuman(e);
        if (!human)
            continue;
        const VXGeoPoint2D at = human->GetPlacement().mapPoint;
        // World y less height is map y: a landing point with y 500 and z 100 is compared at map y
        // 400.
        const float dx = at.x - lastPoint.x, dy = (at.y - (lastPoint.y - lastPoint.z)) * kCatchYStretch;
        if (dx * dx + dy * dy > kCatchRadius * kCatchRadius)
            continue;
        const bool soldier = TFElementActorNPC::IsSoldier(human), civilian = TFElementActorNPC::IsCivilian(human);
        // Three sorts of walker spoil the catch: VIP soldiers or civilians, mounted soldiers, and
        // player characters who have the net action themselves.
        const bool spoils =
            ((soldier || civilian) && human->IsVIP()) || (soldier && human->IsRider()) ||
            (TFElementActorNPC::IsPC(human) && static_cast<TFElementActorPC*>(human)->HasAction(PCActionNet));
        if (spoils)
        {
            if ((soldier || civilian) && human->IsVIP())
                if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(human))
                    mind->PlayRemark(kRemarkSpoiledNet, 0);
            Show(kNarrowOpening);
            // Turning narrow ends further catching. A net that already holds someone stays wide,
            // so it keeps its obstacles and its wide depth offset.
            if (caught.empty())
                narrow = 1;
            return;
        }
        candidates.push_back(human);
    }
    for (TFElementActorHuman* human : candidates)
    {
        if (Holds(human))
            continue;
        caught.push_back(human);
        // Counts the nets lying over this walker; ReleaseCaughtActors frees him only when the
        // count is back at zero.
        ++human->netCount;
        human->ReleaseLinks();
        if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
            manager->LaunchElement(new TFSequenceElementDamage(1, kCaughtAction, human, owner));
    }
}

void TFElementNet::PlaceCaughtNextToNet()
{
    for (TFElementActorHuman* human : caught)
        if (human->netCount == 1 && human->GetSprite())
            human->GetSprite()->SetDepthNextTo(sprite.get(), 0);
}

void TFElementNet::ReleaseCaughtActors()
{
    for (TFElementActorHuman* human : caught)
    {
        if (human->netCount > 0)
            --human->netCount;
        // Still under another net: with a count of 2, this release leaves 1 and he stays caught.
        if (human->netCount != 0)
            continue;
        if (human->GetPosture() == PostureInNet)
            human->SetPosture(PostureKnockedOut);
        human->CancelActions(5);
        human->LaunchIdleElement();
        if (human->GetSprite())
            human->GetSprite()->SetDepthNextTo(nullptr, 1);
        if (TFElementActorNPC::IsNPC(human))
        {
            TFElementActorNPC::TellAI(human, kEventNetAway);
            // The dead and the knocked out are still sent the event above, but they make no
            // broadcast.
            if (!human->IsDead() && !human->knockedOut)
                static_cast<TFElementActorNPC*>(human)->BroadcastForget(human, 1);
        }
    }
    // Emptying the list makes a second release harmless, as no netCount is lowered twice.
    caught.clear();
}

bool TFElementNet::IsAnyCaughtActorStruggling() const
{
    return std::any_of(caught.begin(), caught.end(), [](const TFElementActorHuman* h)
                       { return h->currentOrder && h->currentOrder->code == kStruggleAction; });
}

// Moves the net up by its radius just for the depth call, then restores the saved point. Each move
// is followed by Validate, so the position does not stay in the shifted state.
void TFElementNet::ComputePlacementDepth()
{
    TFPositionInterface& pos = GetPlacement();
    const VXGeoVector3D at = pos.worldPoint;
    const float up = narrow ? kNarrowRadius : kWideRadius;
    pos.SetWorldPoint(VXGeoVector3D(at.x, at.y - up, at.z));
    pos.Validate();
    sprite->SetDepthNextTo(nullptr, 1);
    pos.SetWorldPoint(at);
    pos.Validate();
    SyncFromSprite();
}

bool TFElementNet::Update()
{
    if (!inWorld)
        return false;
    if (inFlight)
    {
        const bool going = TFElementProjectile::Update();
        const TFPositionInterface& pos = GetPlacement();
        // Tested after the base class has moved the net: with a landing height of 20, catching
        // starts at height 80, and only while falling.
        if (pos.worldPoint.z - lastPoint.z <= kCatchHeight && pos.velocity.z < 0.0f)
        {
            CatchCharacters();
            PlaceCaughtNextToNet();
        }
        if (spreadCountdown == 0)
            sprite->Animate(sprite->GetAnimation() == kFlying ? 3 : 14);
        else if (--spreadCountdown == 0)
            Show(narrow ? kNarrowOpening : kWideOpening);
        // Set on each flight update, so the first update on the ground places the net's depth
        // exactly once.
        placementPending = 1;
        return going;
    }
    if (!landed)
        TFElementProjectile::Update();
    if (placementPending)
    {
        placementPending = 0;
        ComputePlacementDepth();
        PlaceCaughtNextToNet();
    }
    // The opening animations give way to a resting one here. The wide one depends on whether
    // anyone was caught, so this must follow the catching done in flight.
    switch (sprite->GetAnimation())
    {
    case kWideOpening: Show(caught.empty() ? kWideEmpty : kHolding); break;
    case kHolding: sprite->Animate(IsAnyCaughtActorStruggling() ? 0 : 10); break;
    case kWideEmpty:
    case kNarrowEmpty: sprite->Animate(0); break;
    case kFolded:
    case kStanding: sprite->Animate(8); break;
    case kNarrowOpening: Show(kNarrowEmpty); break;
    default: break;
    }
    return true;
}

bool TFElementNet::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    TFEngine* engine = TFEngine::GetInstance();
    // Only a net at rest can be picked, and not while more than one character is selected. The
    // base class tests the point itself once the actor proves to be a player character with the
    // net action.
    if (!inWorld || !actor || GetPlacement().layer == 0xFFFF || mode != HitInteract || inFlight ||
        (engine && engine->selection.GetCount() > 1))
        return false;
    auto* pc = TFElementActorNPC::IsPC(actor) ? static_cast<TFElementActorPC*>(actor) : nullptr;
    if (!pc || !pc->HasAction(PCActionNet))
        return false;
    return TFElementProjectile::HitTest(point, actor, mode);
}

bool TFElementNet::Interact(const VXGeoPoint2D&, u32 flags, TFElement* actor)
{
    // A net on the ground is gathered by whoever may throw nets, however many he carries.
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    return pc && StartPickUp(flags, pc);
}

void TFElementNet::CollectObstacles(TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>&,
                                    const TFElement*)
{
    // Only a wide net with someone under it blocks the way. The lists receive pointers to the
    // net's own members, so they must not outlive it.
    if (inFlight || narrow || caught.empty())
        return;
    const VXGeoPoint2D at = GetPlacement().mapPoint;
    obstacleLine.point = at;
    obstacleLine.SetAltitudeRange(40.0f, 15.0f);
    secondLine.point = at;
    secondLine.SetAltitudeRange(15.0f, 30.0f);
    posts.Append(&obstacleLine);
    posts.Append(&secondLine);
}

void TFElementNet::Land()
{
    TFPositionInterface& pos = GetPlacement();
    TFMapLocation at;
    pos.GetLocation(at);
    float height = 0.001f;
    if (pos.carrier && pos.layer != 0xFFFF)
        height = TFPositionInterface::FloorHeight(pos.carrierPlane, at.x, at.y) + 0.001f;
    // Adding the height to y as well as z keeps the map point unchanged: map y 400 on a floor at
    // 100 becomes world y 500.001, z 100.001.
    pos.SetWorldPoint(VXGeoVector3D(at.x, at.y + height, height));
    pos.Validate();
    SyncFromSprite();
    TFElementActorNPC::BroadcastNoise(1, at, height, this);
}

// Reading and writing share one path, so the order of the fields is the save layout. The walkers'
// netCount is not stored here, and loading does not raise it.
bool TFElementNet::Serialize(VXFile& file)
{
    if (!TFElementProjectile::Serialize(file))
        return false;
    const bool reading = file.IsReading();
    TFSaveFields f(file);
    u16 count = static_cast<u16>(caught.size());
    if (!f.Count("TFElementNet caught", count, 4, kMaxSavedCaught))
        return false;
    if (reading)
        caught.clear();
    for (u16 i = 0; i < count; ++i)
    {
        // When reading, the slot starts as null and is filled by the call below. Dropped entries
        // can leave the list shorter than the stored count.
        TFElement* slot = reading ? nullptr : caught[i];
        if (!SerializeElementPointer(file, slot, "TFElementNet caught"))
            return false;
        if (reading)
        {
            // Only walkers can be held; anything else in the record is dropped.
            if (auto* human = slot && (slot->kind & 7) == ElementHuman &&
                                      (slot->kind & ElementClassMask) == ElementActor
                                  ? static_cast<TFElementActorHuman*>(slot)
                                  : nullptr)
                caught.push_back(human);
        }
    }
    return f.Plain("TFElementNet spreadCountdown", spreadCountdown) &&
           f.Flag("TFElementNet narrow", narrow) && f.Flag("TFElementNet placementPending", placementPending);
}
