#pragma once

#include "game/elements/TFElementObject.h"
#include "game/elements/TFItemIndex.h"
#include "game/world/TFMapLocation.h"

#include "VXLibNG/VXGeoVector3D.h"

#include <vector>

class TFElementActorHuman;
class TFSector;
class TFSightObstacle;

// One step of a computed flight: where the projectile is after `duration` ticks, whether the
// point touches a surface, and the landing material found there (9: none concerns it).
struct TFFlightPoint
{
    VXGeoVector3D point;
    u16 duration = 4;
    u8 impact = 0;
    u32 material = 9;
};

// Everything that flies: a launch simulates the whole flight at once (gravity, contacts, bounces)
// into timed flight points; every tick moves the object one tick along them and tests what the
// step hit. The kinds (arrow, stone, apple, purse, coin, net, nest) add their reactions.
class TFElementProjectile : public TFElementObject
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kKindWord = 7;
    static constexpr u32 kMaxFlightPoints = 50;
    // Item indices of the flying kinds.
    enum FlyingItem : u32
    {
        ItemApple = ::ItemApple,
        ItemArrow = ::ItemArrow,
        ItemStone = ::ItemStone,
        ItemPurse = ::ItemPurse,
        ItemCoin = ::ItemCoin,
        ItemNet = ::ItemNet,
        ItemWasp = ::ItemWaspSting,
        ItemNest = ::ItemWaspNest,
    };
    // Landing materials the flight reacts to.
    static constexpr u32 kWater = 5, kDrop = 8, kOrdinaryLanding = 9;

    TFElementProjectile(u32 projectileType, TFElementActorHuman* owner);
    ~TFElementProjectile() override;

    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Update() override;
    bool Serialize(VXFile& file) override;

    // The kind's reactions.
    virtual i32 GetImpactSound() { return -1; }
    virtual bool OnHitCharacter(TFElementActorHuman*) { return false; }
    virtual bool OnHitTarget(TFElement*) { return false; }
    virtual void Land();
    virtual void OnBlocked(TFElementActorHuman*) {}
    virtual void Launch(const VXGeoVector3D& start, const VXGeoVector3D& velocity);
    virtual bool IsDeflected() { return false; }
    // A flat arrow shot falls slower than a high one.
    virtual bool IsFlatShot() const { return false; }

    // The launch velocity that carries a throw over the displacement d in n double-ticks (n 0:
    // enough of them to climb to the height h) with gravity scale s; a moving target is led.
    static VXGeoVector3D ComputeLaunchVelocity(const VXGeoVector3D& d, float h, float s, u32 n,
                                               TFElement* target);
    // The preview's fixed arc from start to end.
    void ComputeTrajectory(const VXGeoVector3D& start, const VXGeoVector3D& end);
    void CopyTrajectoryFrom(const TFElementProjectile& other);
    void DrawTrajectory(VXSurfaceId surface, const VXGeoBoundingBox2D& view, float zoom, u16 colour, u32 brightness);
    u32 GetRemainingFlightTime() const;
    bool TrajectoryPassesNear(TFElement* element);
    void FreeFlightPoints();
    void PlayImpactSound(const VXGeoPoint2D& point, bool splash);

    // The hit scans of one tick's step (previous -> current world point).
    TFElementActorHuman* FindHitCharacter();
    TFElement* FindHitTarget();
    TFElementActorHuman* FindBlockingCharacter();

    // Whether a scripted target takes this kind of projectile (arrow 0x1, stone 0x20, apple 0x40).
    static bool TargetAccepts(const TFElement* target, u32 bit);

    TFElementActorHuman* GetOwner() const { return owner; }
    const std::vector<TFFlightPoint>& GetFlightPoints() const { return flightPoints; }
    bool IsInFlight() const { return inFlight != 0; }
    // The world point the sprite stood on before this tick's step.
    const VXGeoVector3D& GetPreviousPoint() const { return previousWorld; }

    VXGeoVector3D startPoint;
    VXGeoVector3D lastPoint;
    TFMapLocation launchOrigin;
    u16 direction = 0;
    TFElementActorHuman* owner = nullptr;
    i16 stepCountdown = 0; // -1 once the flight is over
    u8 inFlight = 0;
    u8 inWater = 0;
    u8 dropped = 0;
    u8 noCollision = 0;

protected:
    // A thrown thing's start: its item's template copied, its flying animation shown where the
    // art has one. False without a template.
    bool InitThrownFromTemplate(u8 activeByte, u32 flyingAnimation);
    // A thrown thing that stays where it lands (purse, coin): it flies, then lies animating.
    bool UpdateFlyingThenLying(u32 lyingAnimation);
    // The bit of the target masks the kind answers to, 0 for kinds that hit no target.
    u32 TargetBit() const;
    void AppendFlightPoint(const VXGeoVector3D& point, u16 duration, u8 impact, u32 material);
    // Landing materials of the map at a projected point (purse and coin; the others).
    u32 FindLandingMaterial(const VXGeoPoint2D& at, const TFSightObstacle* carrierArea) const;
    u32 FindLandingHazard(const VXGeoPoint2D& at, const TFSightObstacle* carrierArea) const;
    void DropToSectorEdge(TFSector* dropSector);
    // The sprite's carrier, layer and sector where the flight ends.
    void PlaceAtLanding(const VXGeoVector3D& at, TFSightObstacle* carrierArea);
    // The walkable motion sector under a map point on a layer, or null.
    TFSector* WalkableSectorAt(const VXGeoPoint2D& point, u16 onLayer) const;
    // The sector of a material (5 water, 8 drop) under the point, or null.
    TFSector* FindMaterialSector(const VXGeoPoint2D& at, const TFSightObstacle* carrierArea, u32 material) const;

    std::vector<TFFlightPoint> flightPoints;
    // Land runs once per flight (a lying projectile makes no further noise).
    u8 landed = 0;
    VXGeoVector3D previousWorld;
    VXGeoPoint2D previousMap;
};
