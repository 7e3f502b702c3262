#include "game/characters/TFElementActorPC.h"

#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementThrownStone.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

namespace
{
// How a throw flies: the arc's height and gravity scale, its frame count (0: as the height
// asks) and the action whose supplies it uses.
struct ThrowArc
{
    float height;
    float gravityScale;
    u32 frames;
    i32 action;
};
constexpr ThrowArc kAppleArc{15.0f, 0.8f, 0, 11};
constexpr ThrowArc kStoneArc{0.001f, 0.1f, 1, 5};
constexpr ThrowArc kPurseArc{15.0f, 0.2f, 0, 4};
constexpr ThrowArc kNetArc{30.0f, 0.6f, 0, 17};
constexpr ThrowArc kNestArc{50.0f, 0.5f, 0, 19};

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
    TFElementProjectile::TargetAim aim;
    aim.point = target->GetPlacement().worldPoint;
    TFElementProjectile::GetTargetAim(target, aim);
    return aim.point;
}

TFElementProjectile* LaunchThrow(TFElementActorPC& pc, TFElementProjectile* thrown, bool initialised,
                                 const VXGeoVector3D& aim, const ThrowArc& arc, TFElement* led,
                                 void (*afterLaunch)(TFElementProjectile&) = nullptr)
{
    if (!initialised)
    {
        delete thrown;
        return nullptr;
    }
    thrown->SetState(1);
    VXGeoVector3D start;
    pc.GetHotSpotPoint(start, -1.0f);
    thrown->Launch(start, TFElementProjectile::ComputeLaunchVelocity(aim - start, arc.height, arc.gravityScale,
                                                                      arc.frames, led));
    if (afterLaunch)
        afterLaunch(*thrown);
    thrown->Update();
    pc.GetPlacement().GetLocation(thrown->launchOrigin);
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->AddElement(thrown, false, true);
    pc.UseAmmunition(arc.action, 1);
    return thrown;
}

// A thrown thing aimed at the floor under a map point (the point itself off the walkable floor).
VXGeoVector3D FloorAim(TFFastFindGrid* grid, const VXGeoPoint2D& point)
{
    TFSector* sector = nullptr;
    u16 layerAt = 0;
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
