#pragma once

// The whole bow: an arrow may own its bow, and whoever deletes the arrow deletes it too.
#include "game/characters/TFBow.h"
#include "game/characters/TFHeldWeapon.h"
#include "game/elements/TFElementProjectile.h"

// A shot arrow: it points along its flight and pitches with it, wounds the humans it may hit,
// sets off targets that take arrows and glances off (spinning) from what turns it away.
class TFElementArrow : public TFElementProjectile
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFElementArrow(TFElementActorHuman* owner, TFBow* bow);

    // From the arrow's item template, active or not; false without a template.
    bool InitFromTemplate(u8 activeByte);

    i32 GetImpactSound() override;
    bool OnHitCharacter(TFElementActorHuman* human) override;
    bool OnHitTarget(TFElement* target) override;
    void OnBlocked(TFElementActorHuman* human) override;
    bool IsDeflected() override { return deflected != 0; }
    bool IsFlatShot() const override { return flatShot != 0; }
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Serialize(VXFile& file) override;

    // The direction and pitch (degrees, up positive) toward the next flight point; the stored
    // ones when no point is left or the way there has no length.
    void GetFlightDirection(u16& flightDirection, i16& flightPitch);
    // Glances off: sideways (a shield) or back the way it came.
    void Rebound(TFElement* from, bool sideways);

    TFBow* GetBow() const { return bow.Get(); }
    // The AI events of a hit carry the launch origin: its point's bits, sector id and layer.
    static void PackOrigin(const TFMapLocation& origin, u32 words[6]);

    TFHeldWeapon<TFBow> bow;
    u8 flatShot = 0;
    u8 deflected = 0;
    u8 spinDirection = 0;
    u8 flightDirection = 0;
    i16 pitch = 0;
    u8 impactPending = 0;
};
