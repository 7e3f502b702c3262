#pragma once

#include "game/elements/TFElementProjectile.h"

// A thrown wasps' nest: where it comes down it lets out a swarm of twenty wasps that go after the
// guards nearby, and it buzzes for as long as one of them is about.
class TFElementWaspNest : public TFElementProjectile
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kFlying = 196, kLying = 197;
    static constexpr u32 kSwarmSize = 20;
    static constexpr u32 kBuzz = 507;

    TFElementWaspNest();

    bool InitFromTemplate(u8 activeByte);

    bool HitTest(const VXGeoPoint2D&, TFElement*, u32) override { return false; }
    void Land() override;
    bool Update() override;
    bool Serialize(VXFile& file) override;

    // A wasp of the swarm has gone.
    void DecrementWaspCount();
    u32 GetWaspCount() const { return waspCount; }

private:
    u32 waspCount = 0;
};
