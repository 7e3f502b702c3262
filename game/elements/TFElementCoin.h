#pragma once

#include "game/elements/TFElementProjectile.h"

class TFElementPurse;

// A gold coin: one of a burst purse's five, or the one a robbed walker drops. It lies where it
// lands, draws the guards (a detectable of kind 2) and is worth 10 to the PC who takes it.
class TFElementCoin : public TFElementProjectile
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kFlying = 196, kLying = 197;
    // The detection list a lying coin enters: the guards see it as money on the ground.
    static constexpr u32 kDetectableMoney = 2;

    explicit TFElementCoin(TFElementActorHuman* owner);

    // From the coin's template, showing the flying look; false without a template.
    bool InitFromTemplate(u8 activeByte);

    float GetObstacleRadius() const override { return 3.0f; }
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;
    bool Update() override;
    bool Serialize(VXFile& file) override;
    // Coins are no obstacle to walkers.
    void CollectObstacles(TFIndexedList<TFObstacleLine*>&, TFIndexedList<TFMotionEdgeLine*>&, const TFElement*) override {}
    void Land() override;

    void SetPurse(TFElementPurse* from) { purse = from; }
    TFElementPurse* GetPurse() const { return purse; }
    // A coin lying on the ground, for those who look for money to pick up.
    bool IsLying() const { return inWorld && !inFlight && !taken; }

private:
    TFElementPurse* purse = nullptr;
};
