#pragma once

#include "game/elements/TFElementProjectile.h"

#include <vector>

class TFElementCoin;

// A thrown purse: where it comes down it bursts into five coins that lie around it and draw the
// guards, and it stays behind, invisible, as the holder of its coins.
class TFElementPurse : public TFElementProjectile
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kFlying = 196, kLying = 197;
    static constexpr u32 kCoinsPerPurse = 5;
    static constexpr i32 kCoinValue = 10;

    explicit TFElementPurse(TFElementActorHuman* owner);

    // From the purse's template, showing the flying look; false without a template.
    bool InitFromTemplate(u8 activeByte);

    i32 GetImpactSound() override { return 506; }
    float GetObstacleRadius() const override { return 7.0f; }
    void Land() override;
    bool Update() override;
    bool Serialize(VXFile& file) override;

    // Lists the coin once.
    void AddCoin(TFElementCoin* coin);
    void PlayLandingSound();
    // What a PC who picks the purse up gains: 10 for each of its coins still lying (they leave
    // the level and the list empties) plus 10 for each counted coin, never below 0.
    i32 CollectCoins();

    const std::vector<TFElementCoin*>& GetCoins() const { return coins; }
    i16 GetCoinCounter() const { return coinCounter; }

private:
    std::vector<TFElementCoin*> coins;
    // Lowered by five when the purse bursts; signed, so that it never wraps into a fortune.
    i16 coinCounter = 0;
};
