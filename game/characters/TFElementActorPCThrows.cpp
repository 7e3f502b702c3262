/*
 * Carries out a PC's throw orders, from turning toward the goal to a projectile in flight.
 * ThrowOrder turns the PC, plays the animation and, once that has finished, calls the throw that
 * fits the order's code. Apples and stones go at an element, the other things at the floor under a
 * map point. The throws share one path: check the supplies, build the projectile, initialise it
 * from its template and pass it to LaunchThrow, which gives it its velocity, adds it to the engine
 * and uses up one piece of ammunition. IsThrowInRange stands apart: the throws do not ask it.
 */
#include "game/characters/TFElementActorPC.h"

#include "game/characters/TFOrder.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFElementThrownStone.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/elements/TFItemIndex.h"
#include "game/elements/TFOrderCode.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{
// How a throw flies: the arc's height and gravity scale, its frame count (0: as the height
// asks) and the action whose supplies it uses.
struct ThrowArc
{
    float height;
    float gravityScale;
    u32 frames;
    // HasSupplies and UseAmmunition both get this number, so the supply that is checked is the one
    // that is used up.
    i32 action;
};
constexpr ThrowArc kAppleArc{15.0f, 0.8f, 0, 11};
// Almost a straight line: next to no height, a low gravity scale and a fixed count of one frame,
// where the other arcs leave the count at 0.
constexpr ThrowArc kStoneArc{0.001f, 0.1f, 1, 5};
constexpr ThrowArc kPurseArc{15.0f, 0.2f, 0, 4};
constexpr ThrowArc kNetArc{30.0f, 0.6f, 0, 17};
constexpr ThrowArc kNestArc{50.0f, 0.5f, 0, 19};

// The static_cast rests on both tests: the low three bits must say human and the class bits actor.
// Null gives null, so callers can pass the result straight on as the led element.
TFElementActorHuman* ThrowTargetHuman(TFElement* element)
{
    return element && (element->kind & 7) == ElementHuman && (element->kind & ElementClassMask) == ElementActor
               ? static_cast<TFElementActorHuman*>(element)
               : nullptr;
}

// A human is aimed at its eyes, any other element at the point it offers.
VXGeoVector3D ThrowAimAt(TFElement* target)
{
    if (TFElementActorHuman* human = ThrowTargetHuman(target))
    {
        VXGeoVector3D eye;
        human->GetEyePoint(eye, human->posture);
        return eye;
    }
    return TFElementTarget::GetAimPoint(*target);
}

// Takes ownership of the projectile: it is deleted when its initialisation failed, otherwise
// handed to the engine and returned.
TFElementProjectile* LaunchThrow(TFElementActorPC& pc, TFElementProjectile* thrown, bool initialised,
                                 const VXGeoVector3D& aim, const ThrowArc& arc, TFElement* led,
                                 void (*afterLaunch)(TFElementProjectile&) = nullptr)
{
    if (!initialised)
    {
        // Leaving here skips UseAmmunition, so a projectile that could not be set up costs the PC
        // nothing.
        delete thrown;
        return nullptr;
    }
    thrown->SetState(1);
    VXGeoVector3D start;
    pc.GetHotSpotPoint(start, -1.0f);
    thrown->Launch(start, TFElementProjectile::ComputeLaunchVelocity(aim - start, arc.height, arc.gravityScale,
                                                                      arc.frames, led));
    // The hook runs after Launch and before the first Update, so it finds the launch values set
    // and the projectile not yet updated.
    if (afterLaunch)
        afterLaunch(*thrown);
    thrown->Update();
    // The origin is the PC's own placement, not the hot spot from which the flight starts.
    pc.GetPlacement().GetLocation(thrown->launchOrigin);
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->AddElement(thrown, false, true);
    pc.UseAmmunition(arc.action, 1, 1);
    return thrown;
}

// A thrown thing aimed at the floor under a map point (the point itself off the walkable floor).
VXGeoVector3D FloorAim(TFFastFindGrid* grid, const VXGeoPoint2D& point)
{
    TFSector* sector = nullptr;
    u16 layerAt = 0;
    // A result of 65534 or more counts as no sector. Without a grid or a sector the aim falls back
    // to the same point at height 0, so the throw still has a goal.
    if (grid && grid->FindWalkableSectorUnderPoint(point, sector, layerAt) < 65534 && sector)
        return grid->LiftPointToFloor(point, sector);
    return VXGeoVector3D(point.x, point.y, 0.0f);
}

bool HasSupplies(TFElementActorPC& pc, i32 action)
{
    return pc.GetAmmunition(action) != 0;
}
} // namespace

TFElementProjectile* TFElementActorPC::ThrowApple(TFElement* target)
{
    if (!target || !HasSupplies(*this, kAppleArc.action))
        return nullptr;
    auto* apple = new TFElementThrownStone(TFElementProjectile::ItemApple, this);
    const bool ready = apple->InitFromTemplate(1);
    // A human target is also passed as the led element; for other targets that argument is null.
    return LaunchThrow(*this, apple, ready, ThrowAimAt(target), kAppleArc, ThrowTargetHuman(target));
}

TFElementProjectile* TFElementActorPC::ThrowStone(TFElement* target)
{
    if (!target || !HasSupplies(*this, kStoneArc.action))
        return nullptr;
    auto* stone = new TFElementThrownStone(TFElementProjectile::ItemStone, this);
    const bool ready = stone->InitFromTemplate(1);
    return LaunchThrow(*this, stone, ready, ThrowAimAt(target), kStoneArc, ThrowTargetHuman(target));
}

// Returns null when supplies are missing or the initialisation fails. A map point does not move,
// so no led element is passed.
TFElementProjectile* TFElementActorPC::ThrowPurse(const VXGeoPoint2D& point)
{
    if (!HasSupplies(*this, kPurseArc.action))
        return nullptr;
    auto* purse = new TFElementPurse(this);
    const bool ready = purse->InitFromTemplate(1);
    return LaunchThrow(*this, purse, ready, FloorAim(grid, point), kPurseArc, nullptr);
}

TFElementProjectile* TFElementActorPC::ThrowNet(const VXGeoPoint2D& point)
{
    if (!HasSupplies(*this, kNetArc.action))
        return nullptr;
    auto* net = new TFElementNet(this);
    const bool ready = net->InitFromTemplate(1);
    // The net knows where and how wide it opens as soon as it flies.
    return LaunchThrow(*this, net, ready, FloorAim(grid, point), kNetArc, nullptr,
                       [](TFElementProjectile& p) { static_cast<TFElementNet&>(p).ComputeSpread(); });
}

TFElementProjectile* TFElementActorPC::ThrowWaspNest(const VXGeoPoint2D& point)
{
    if (!HasSupplies(*this, kNestArc.action))
        return nullptr;
    auto* nest = new TFElementWaspNest();
    const bool ready = nest->InitFromTemplate(1);
    return LaunchThrow(*this, nest, ready, FloorAim(grid, point), kNestArc, nullptr);
}

// Takes an item kind, not an order code; an unknown kind is out of range. A target, when given,
// overrides the point. Squared distances are compared, which saves a square root.
bool TFElementActorPC::IsThrowInRange(u32 kind, const VXGeoVector3D& point, TFElement* target) const
{
    float range = 0.0f;
    switch (kind)
    {
    case ItemApple:
    case ItemPurse:
    case ItemNet:
    case ItemWaspNest:
        range = 345.9f;
        break;
    case ItemStone:
        range = 230.6f;
        break;
    default: return false;
    }
    const VXGeoVector3D aim = target ? ThrowAimAt(target) : point;
    VXGeoVector3D start;
    GetHotSpotPoint(start, -1.0f);
    const float dx = aim.x - start.x;
    // Stretching y shortens the range in that direction: a stone's 230.6 reaches about 173 units
    // straight along y.
    const float dy = 1.33f * (aim.y - start.y);
    const float dz = start.z - aim.z;
    const float flat = dx * dx + dy * dy;
    // Thrown downward the arc carries further.
    if (dz > 0.0f)
    {
        // From 100 units above the aim, an apple's reach grows from 345.9 to about 355.9, and the
        // drop itself is not counted as distance. Aiming 100 units upward, the height does count
        // and leaves about 331 units of flat distance.
        const float reach = range + std::tan(0.1f) * dz;
        return flat < reach * reach;
    }
    return flat + dz * dz < range * range;
}

u32 TFElementActorPC::ThrowOrder(TFOrder* order, bool first)
{
    const u32 code = order->code;
    TFPositionInterface& p = GetPlacement();
    // The purse, the net and the wasp nest go to the ground point of their element.
    auto groundPoint = [&](TFSequenceElement* element, u32 key)
    {
        // The cast is valid only for a generic element, hence the test of the tag; anything else
        // yields a default location.
        const auto* generic = element && element->kindTag == ElementKindGeneric
                                  ? static_cast<const TFSequenceElementGeneric*>(element)
                                  : nullptr;
        const VXGeoVector3D at = generic ? generic->GetParamLocation(key) : VXGeoVector3D();
        return VXGeoPoint2D(at.x, at.y);
    };
    const u32 key = code == AnimThrowPurse ? 30 : code == AnimThrowNet ? 31 : 32;
    TFSequenceElement* owner = code == AnimThrowWaspNest ? order->owner : currentElement;
    TFElement* target = currentElement ? ElementTarget(currentElement) : nullptr;
    const bool atActor = code == AnimThrowApple || code == AnimThrowStone;
    if (first)
    {
        // This must come before FaceToward, which reads the target's placement for an apple or a
        // stone.
        if (!currentElement || !IsInteractionValid(currentElement, 0) || (atActor && !target))
            return OrderAdvance;
        FaceToward(atActor ? target->GetPlacement().mapPoint : groundPoint(owner, key));
    }
    // Apart from the nest, a throw's animation already plays while the PC turns, with 11 passed to
    // PlayOrder until the turn is done.
    const bool turning = p.TurnTowardTarget();
    u32 result;
    if (code == AnimThrowWaspNest)
    {
        // The nest is swung only once the PC faces where it goes.
        if (turning)
            return OrderRunning;
        result = PlayOrder(order, AnimThrowWaspNest);
    }
    else
        result = PlayOrder(order, code, turning ? 11 : 0);
    if (result != TF_PLAY_FINISHED)
        return result;
    switch (code)
    {
    case AnimThrowApple:
        // The target is looked up anew on each call and may be gone by now; the order then
        // finishes without a throw.
        if (target)
            ThrowApple(target);
        break;
    case AnimThrowStone:
        if (target)
            ThrowStone(target);
        break;
    case AnimThrowPurse:
        ThrowPurse(groundPoint(owner, key));
        break;
    case AnimThrowNet:
        ThrowNet(groundPoint(owner, key));
        break;
    default: ThrowWaspNest(groundPoint(owner, key)); break;
    }
    return result;
}
