// Purses and coins: a thrown purse bursts into five coins lying around it, a PC who picks the
// purse up gathers those still lying (never paying less than nothing), both records read back as
// written, and a robbed walker drops a coin that no NPC sees.

#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElementCoin.h"
#include "game/elements/TFElementPurse.h"
#include "game/engine/DemoLevelFixture.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"
#include "tools/DemoLevel.h"

#include "TempDir.h"
#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr u32 kPurseHero = 1; // the demo's town hero carries purses

class PurseLevel : public DemoLevelFixture
{
public:
    void Load()
    {
        level::LevelCharacter hero;
        hero.x = 460;
        hero.y = 700;
        hero.direction = 4;
        hero.character = kPurseHero;
        LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}});
    }
    TFElementActorPC* Hero() const { return static_cast<TFElementActorPC*>(engine->pcs[0]); }
    // Ticks every element as the engine's update step does, until nothing flies any more.
    void RunUntilEverythingLies()
    {
        for (u32 tick = 0; tick < 400; ++tick)
        {
            bool flying = false;
            for (u32 i = 0; i < engine->allElements.Size(); ++i)
            {
                TFElement* e = engine->allElements[i];
                if (auto* p = dynamic_cast<TFElementProjectile*>(e); p && p->inWorld)
                {
                    if (!p->Update())
                        engine->RemoveElement(p, false, true);
                    flying = flying || p->IsInFlight();
                }
            }
            if (!flying)
                return;
        }
    }
    std::vector<TFElementCoin*> Coins() const
    {
        std::vector<TFElementCoin*> out;
        for (TFElement* e : engine->allElements.items)
            if (auto* coin = dynamic_cast<TFElementCoin*>(e))
                out.push_back(coin);
        return out;
    }
    TFElementPurse* ThrowAndBurst()
    {
        const i16 before = Hero()->GetAmmunition(4);
        auto* purse = dynamic_cast<TFElementPurse*>(Hero()->ThrowPurse(VXGeoPoint2D(540, 700)));
        EXPECT_TRUE(purse);
        if (!purse)
            return nullptr;
        EXPECT_EQ(Hero()->GetAmmunition(4), before - 1);
        RunUntilEverythingLies();
        return purse;
    }
};

TEST(Purse, ALandedPurseBurstsIntoFiveLyingCoinsAndStaysAsTheirHolder)
{
    PurseLevel level;
    level.Load();
    ASSERT_GT(level.Hero()->GetAmmunition(4), 0);
    TFElementPurse* purse = level.ThrowAndBurst();
    ASSERT_TRUE(purse);
    EXPECT_FALSE(purse->inWorld); // the invisible holder
    EXPECT_EQ(purse->GetCoinCounter(), -5);
    const std::vector<TFElementCoin*> coins = level.Coins();
    ASSERT_EQ(coins.size(), TFElementPurse::kCoinsPerPurse);
    EXPECT_EQ(purse->GetCoins().size(), coins.size());
    const VXGeoPoint2D centre = purse->GetPlacement().mapPoint;
    for (TFElementCoin* coin : coins)
    {
        EXPECT_EQ(coin->GetPurse(), purse);
        EXPECT_TRUE(coin->IsLying());
        EXPECT_FALSE(coin->hidden);
        // Within the rolling length (41) and the flight's overshoot, on the purse's layer.
        const VXGeoPoint2D at = coin->GetPlacement().mapPoint;
        EXPECT_LT(std::hypot(at.x - centre.x, at.y - centre.y), 60.0f);
        EXPECT_EQ(coin->GetPlacement().layer, purse->GetPlacement().layer);
        EXPECT_NE(coin->GetPlacement().sector, nullptr);
    }
    // The sentry sees money on the ground.
    auto* sentry = static_cast<TFElementActorNPC*>(level.engine->soldiers[0]);
    EXPECT_TRUE(sentry->IsDetectable(coins[0], TFElementCoin::kDetectableMoney));
}

TEST(Purse, PickingThePurseUpPaysForTheCoinsStillLyingAndNeverLessThanNothing)
{
    PurseLevel level;
    level.Load();
    TFElementPurse* purse = level.ThrowAndBurst();
    ASSERT_TRUE(purse);
    std::vector<TFElementCoin*> coins = level.Coins();
    ASSERT_EQ(coins.size(), 5u);
    // Two coins were picked up one by one: the purse's counter outweighs the three left. A
    // 16-bit counter would have wrapped to 65531 and paid a fortune.
    coins[0]->inWorld = coins[1]->inWorld = 0;
    EXPECT_EQ(purse->CollectCoins(), 0);
    for (TFElementCoin* coin : coins)
        EXPECT_FALSE(coin->inWorld);
    EXPECT_TRUE(purse->GetCoins().empty());

    // A purse that never burst pays 10 for each coin it holds.
    TFElementPurse whole(nullptr);
    TFElementCoin a(nullptr), b(nullptr), gone(nullptr);
    gone.inWorld = 0;
    for (TFElementCoin* coin : {&a, &b, &gone, &a})
        whole.AddCoin(coin);
    EXPECT_EQ(whole.GetCoins().size(), 3u); // a coin is listed once
    EXPECT_EQ(whole.CollectCoins(), 20);
}

TEST(Purse, PurseAndCoinRecordsReadBackAsWrittenAndTheCoinRejoinsItsPurse)
{
    PurseLevel level;
    level.Load();
    TFElementPurse* purse = level.ThrowAndBurst();
    ASSERT_TRUE(purse);
    TFElementCoin* coin = level.Coins().at(2);
    TempDir dir;
    auto write = [&](TFElement& e, const std::string& name)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(44);
        EXPECT_TRUE(e.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / name);
    };
    auto read = [&](TFElement& e, const std::string& name)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_READ), VXFILE_OK);
        file.SetVersion(44);
        return e.Serialize(file);
    };
    const std::string purseBytes = write(*purse, "purse.sav"), coinBytes = write(*coin, "coin.sav");

    TFElementPurse purseBack(nullptr);
    purseBack.serial = purse->serial;
    ASSERT_TRUE(read(purseBack, "purse.sav"));
    EXPECT_EQ(purseBack.GetCoinCounter(), -5);
    EXPECT_EQ(write(purseBack, "purse2.sav"), purseBytes);

    // The coin names its purse by serial: read, it lists itself with the level's purse again.
    const size_t listed = purse->GetCoins().size();
    TFElementCoin coinBack(nullptr);
    coinBack.serial = coin->serial;
    ASSERT_TRUE(read(coinBack, "coin.sav"));
    EXPECT_EQ(coinBack.GetPurse(), purse);
    EXPECT_EQ(purse->GetCoins().size(), listed + 1);
    EXPECT_EQ(coinBack.GetPlacement().sector, coin->GetPlacement().sector);
    EXPECT_EQ(write(coinBack, "coin2.sav"), coinBytes);
}

TEST(Purse, ARobbedWalkerDropsAHiddenCoinAndTenOfItsMoney)
{
    PurseLevel level;
    level.Load();
    auto* sentry = static_cast<TFElementActorNPC*>(level.engine->soldiers[0]);
    for (const auto& [money, left] : {std::pair<u32, u32>{250, 240}, std::pair<u32, u32>{5, 5}})
    {
        sentry->money = money;
        sentry->robbed = 0;
        const size_t before = level.Coins().size();
        sentry->Rob(level.Hero());
        EXPECT_EQ(sentry->money, left);
        EXPECT_TRUE(sentry->robbed);
        const std::vector<TFElementCoin*> coins = level.Coins();
        ASSERT_EQ(coins.size(), before + 1);
        TFElementCoin* coin = coins.back();
        EXPECT_TRUE(coin->hidden);
        EXPECT_EQ(coin->GetPurse(), nullptr);
        level.RunUntilEverythingLies();
        EXPECT_TRUE(coin->IsLying());
        // It lies between the walker and the PC, on the ground.
        EXPECT_NEAR(coin->GetPlacement().worldPoint.z, 0.0f, 1.0f);
    }
}

} // namespace
