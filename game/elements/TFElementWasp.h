#pragma once

#include "game/elements/TFElementProjectile.h"

#include "VXLibNG/VXGeoVector3D.h"

class TFElementActorHuman;
class TFElementWaspNest;

// One wasp of a swarm: it buzzes about its nest, chases the nearest guard of the other side
// (farther after one an apple marked), stings him, which sends him swatting, and is gone.
class TFElementWasp : public TFElementProjectile
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kFlying = 190;
    static constexpr float kChaseRange = 70.0f, kMarkedChaseRange = 210.0f;
    static constexpr float kFindRange = 50.0f, kMarkedFindRange = 150.0f;
    static constexpr float kSpeed = 5.0f;
    static constexpr u32 kSwatAction = 137;

    TFElementWasp();
    explicit TFElementWasp(TFElementWaspNest* nest);

    // From the wasp's template; a wasp of a nest starts where the nest lies.
    bool InitFromTemplate(u8 activeByte);

    bool HitTest(const VXGeoPoint2D&, TFElement*, u32) override { return false; }
    bool Update() override;
    bool Serialize(VXFile& file) override;
    void LeaveLevel(u32 argument) override;

    void Steer();
    void UpdateTarget();
    TFElementActorHuman* FindTarget();

    TFElementActorHuman* GetTarget() const { return target; }
    TFElementWaspNest* GetNest() const { return nest; }
    bool IsStinging() const { return stinging != 0; }
    const VXGeoVector3D& GetVelocity() const { return velocity; }
    void SetTarget(TFElementActorHuman* human) { target = human; }

private:
    void DropTarget();

    TFElementWaspNest* nest = nullptr;
    TFElementActorHuman* target = nullptr;
    u32 timer = 0;
    u8 stinging = 0;
    VXGeoVector3D velocity;
};
