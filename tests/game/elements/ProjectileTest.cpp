// Projectiles: launch velocities and the preview arc, the simulated flight and its landing, the
// hit scans of a step, the savegame record; and a PC's arrow shot at a soldier in the demo level.

#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementProjectile.h"
#include "game/elements/TFElementThrownStone.h"
#include "game/campaign/TFWeaponProfile.h"
#include "game/characters/TFSword.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceManager.h"
#include "game/engine/DemoLevelFixture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/SpriteTestData.h"
#include "game/world/TFPositionInterface.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "tools/DemoLevel.h"

#include "TempDir.h"
#include "VXLibNG/VXFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{

constexpr u32 kBowHero = 1; // the demo's town hero carries a bow

void ExpectNearVector(const VXGeoVector3D& a, const VXGeoVector3D& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A projectile whose step a test sets, to ask the hit scans about it.
class ProbeProjectile : public TFElementProjectile
{
public:
    ProbeProjectile(u32 item, TFElementActorHuman* thrower) : TFElementProjectile(5, thrower) { SetItemIndex(item); }
    TFElementActorHuman* StepHits(const VXGeoVector3D& from, const VXGeoVector3D& to)
    {
        previousWorld = from;
        GetPlacement().SetWorldPoint(to);
        GetPlacement().Validate();
        return FindHitCharacter();
    }
};

TEST(ProjectileVelocity, LaunchVelocitiesFollowFramesHeightAndGravity)
{
    const VXGeoVector3D d(120.0f, -60.0f, 30.0f);
    // One frame: half the way.
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, 0.0f, 1.0f, 1, nullptr), VXGeoVector3D(60, -30, 15));
    // Height 0.5 at scale 0.7: one step of 11.214 reaches it, n = 2.
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, 0.5f, 0.7f, 0, nullptr),
               VXGeoVector3D(20.0f, -10.0f, 5.0f + 11.214f));
    // Height 30 at scale 1 (g 16.02): 16.02 + 32.04 >= 30, m = 2, n = 4.
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, 30.0f, 1.0f, 0, nullptr),
               VXGeoVector3D(12.0f, -6.0f, 3.0f + 32.04f));
    // No height to climb: n stays 0 and the way is covered in one double step.
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, 0.0f, 1.0f, 0, nullptr), VXGeoVector3D(60, -30, 15));
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0,
                                                                nullptr),
                     VXGeoVector3D(60, -30, 15));
    // A height that is not finite, or no gravity to climb with, launches nothing.
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, std::numeric_limits<float>::infinity(), 1.0f, 0,
                                                                nullptr),
                     VXGeoVector3D(0, 0, 0));
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, 10.0f, 0.0f, 0, nullptr), VXGeoVector3D(0, 0, 0));
    ExpectNearVector(TFElementProjectile::ComputeLaunchVelocity(d, 10.0f, -1.0f, 0, nullptr), VXGeoVector3D(0, 0, 0));
}

TEST(ProjectileFlight, PreviewArcEndsExactlyOnItsEndPoint)
{
    TFElementProjectile p(0, nullptr);
    const VXGeoVector3D start(100, 100, 40), end(190, 160, 0);
    p.ComputeTrajectory(start, end);
    ASSERT_EQ(p.GetFlightPoints().size(), 3u);
    ExpectNearVector(p.GetFlightPoints().back().point, end, 0.0f);
    EXPECT_EQ(p.GetRemainingFlightTime(), 12u);
    // Between start and end the arc climbs above the straight line.
    EXPECT_GT(p.GetFlightPoints()[0].point.z, 40.0f * 2 / 3);
}

TEST(ProjectileFlight, FlightWithoutLevelFallsUntilBelowTheGroundAndIsPlayedTickByTick)
{
    TFElementProjectile stone(5, nullptr);
    stone.SetItemIndex(TFElementProjectile::ItemStone);
    const VXGeoVector3D start(200, 300, 20), velocity(5, 0, 0);
    stone.Launch(start, velocity);
    // Gravity -0.801 a step: v.z after k steps is -1.602 k; the fifth step goes below the ground,
    // after which the flight stops.
    const auto& points = stone.GetFlightPoints();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_LT(points.back().point.z, 0.0f);
    float z = 20.0f, vz = 0.0f;
    for (const TFFlightPoint& fp : points)
    {
        z += 2.0f * vz;
        vz -= 1.602f;
        EXPECT_EQ(fp.duration, 4);
        EXPECT_NEAR(fp.point.z, z, 1e-3f);
    }
    EXPECT_EQ(stone.direction, 4); // east
    const VXGeoVector3D last = points.back().point;
    for (u32 tick = 0; tick < 20; ++tick)
        ASSERT_TRUE(stone.Update());
    ExpectNearVector(stone.GetPlacement().worldPoint, last);
    EXPECT_TRUE(stone.IsInFlight());
    stone.Update(); // no point left: the flight ends and the stone lands
    EXPECT_FALSE(stone.IsInFlight());
    EXPECT_NEAR(stone.GetPlacement().worldPoint.z, 0.001f, 1e-6f);
    // Nothing at all to fly with: the flight ends at once where it began.
    TFElementProjectile still(5, nullptr);
    still.Launch(start, VXGeoVector3D(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_TRUE(still.GetFlightPoints().empty());
}

TEST(ProjectileRecord, WriteReadWriteGivesTheSameBytes)
{
    TempDir dir;
    auto save = [&](TFElement& e, const std::string& name)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(44);
        EXPECT_TRUE(e.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / name);
    };
    TFElementArrow arrow(nullptr, nullptr);
    arrow.flatShot = 1;
    arrow.pitch = -15;
    arrow.launchOrigin.x = 310.5f;
    arrow.launchOrigin.y = 420.25f;
    arrow.launchOrigin.layer = 0;
    arrow.Launch(VXGeoVector3D(300, 440, 40), VXGeoVector3D(12, 3, 0));
    arrow.Update();
    const std::string first = save(arrow, "first.sav");
    TFElementArrow back(nullptr, nullptr);
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "first.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(44);
        ASSERT_TRUE(back.Serialize(file));
    }
    EXPECT_EQ(back.GetFlightPoints().size(), arrow.GetFlightPoints().size());
    EXPECT_EQ(std::tuple(back.launchOrigin.x, back.launchOrigin.layer, back.pitch, back.flatShot),
              std::tuple(310.5f, u16(0), i16(-15), u8(1)));
    back.serial = arrow.serial;
    EXPECT_EQ(save(back, "second.sav"), first);
}

// The demo level with the town hero and the sentry.
class ShotLevel : public DemoLevelFixture
{
public:
    void Load(u16 heroX, u16 heroY)
    {
        level::LevelCharacter hero;
        hero.x = heroX;
        hero.y = heroY;
        hero.direction = 4;
        hero.character = kBowHero;
        LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}});
    }
    TFElementActorPC* Hero() const { return static_cast<TFElementActorPC*>(engine->pcs[0]); }
    TFElementActorSoldier* Sentry() const { return static_cast<TFElementActorSoldier*>(engine->soldiers[0]); }
};

// A frame's sound is heard on the ground the projectile is over, in flight or lying: its effect
// argument is that ground's material.
TEST(ProjectileDrawing, AFramesSoundCarriesTheGroundMaterial)
{
    TempDir dir;
    SpriteDataFolder data(dir.Path(), 8);
    data.Script("Data\\Characters\\stone.tfs", {DirectionalProfile("Stone", {Sequence(3, 0, 3, 2)})});
    const VXGeoBoundingBox2D farAway(VXGeoPoint2D(5000, 5000), VXGeoPoint2D(5100, 5100));
    for (const bool flying : {true, false})
    {
        TFElementThrownStone stone(TFElementProjectile::ItemStone, nullptr);
        if (flying)
            stone.Launch(VXGeoVector3D(200, 300, 20), VXGeoVector3D(5, 0, 0));
        stone.GetSprite()->SetScriptProfile(0, "stone", "Stone", 0);
        stone.GetSprite()->PlayAnimation(nullptr, 3, 0, 0);
        stone.GetPlacement().groundMaterial = 4;
        const TFElementSignal* heard = stone.Animate(0, 1.0f, farAway, 0);
        ASSERT_NE(heard, nullptr) << flying;
        EXPECT_EQ(heard->kind, SignalSoundStart);
        EXPECT_EQ(heard->soundId, 1);
        EXPECT_EQ(heard->soundFlag, 4u) << flying;
    }
}

TEST(ProjectileHits, AStepHitsWithinFifteenUnitsOfTheAimPointAndSkipsTheFallen)
{
    ShotLevel level;
    level.Load(300, 700);
    TFElementActorSoldier* sentry = level.Sentry();
    ASSERT_TRUE(sentry);
    VXGeoVector3D eye;
    sentry->GetEyePoint(eye, sentry->posture);
    struct Row
    {
        float offset;
        u32 posture;
        bool hit;
    };
    const u32 standing = sentry->posture;
    const Row rows[] = {{14.0f, standing, true}, {16.0f, standing, false}, {0.0f, 12, false}, {0.0f, 3, false}};
    for (const Row& r : rows)
    {
        sentry->posture = r.posture;
        ProbeProjectile stone(TFElementProjectile::ItemStone, level.Hero());
        const VXGeoVector3D from(eye.x - 50, eye.y, eye.z + r.offset), to(eye.x + 50, eye.y, eye.z + r.offset);
        EXPECT_EQ(stone.StepHits(from, to) == sentry, r.hit) << r.offset << " posture " << r.posture;
    }
    sentry->posture = standing;
    // Without a thrower nothing is hit; a step that ends short of the aim point does not hit it.
    ProbeProjectile orphan(TFElementProjectile::ItemStone, nullptr);
    EXPECT_EQ(orphan.StepHits(VXGeoVector3D(eye.x - 50, eye.y, eye.z), VXGeoVector3D(eye.x + 50, eye.y, eye.z)), nullptr);
    ProbeProjectile shortStep(TFElementProjectile::ItemStone, level.Hero());
    EXPECT_EQ(shortStep.StepHits(VXGeoVector3D(eye.x - 100, eye.y, eye.z), VXGeoVector3D(eye.x - 60, eye.y, eye.z)),
              nullptr);
}

TEST(ProjectileFlight, AShotAtTheGroundStopsAtTheContactOnTheMeadow)
{
    ShotLevel level;
    level.Load(300, 700);
    TFElementArrow arrow(level.Hero(), nullptr);
    arrow.SetItemIndex(TFElementProjectile::ItemArrow);
    arrow.flatShot = 1;
    arrow.Launch(VXGeoVector3D(400, 760, 30), VXGeoVector3D(10, 0, -4));
    const auto& points = arrow.GetFlightPoints();
    ASSERT_FALSE(points.empty());
    const TFFlightPoint& last = points.back();
    EXPECT_EQ(last.impact, 1);
    EXPECT_NEAR(last.point.z, 0.0f, 0.01f);
    EXPECT_GE(last.duration, 1);
    // The landing lies on the meadow's walkable area.
    EXPECT_EQ(arrow.GetPlacement().layer, 0);
    ASSERT_NE(arrow.GetPlacement().sector, nullptr);
}

TEST(Shooting, TheHerosArrowFliesAtTheSentryAndUsesOneArrow)
{
    ShotLevel level;
    level.Load(460, 700); // 100 units west of the sentry
    TFElementActorPC* hero = level.Hero();
    TFElementActorSoldier* sentry = level.Sentry();
    ASSERT_TRUE(hero && sentry && hero->GetBow());
    u32 kind = 9;
    ASSERT_EQ(hero->CanReach(sentry, kind), 0u);
    EXPECT_EQ(kind, 0u); // near and in the open: a flat shot
    const i16 before = hero->GetAmmunition(1);
    ASSERT_GT(before, 0);
    const size_t elements = level.engine->allElements.Size();
    hero->SetActionState(4);
    hero->ShootArrow(sentry);
    EXPECT_EQ(hero->GetAmmunition(1), before - 1);
    ASSERT_EQ(level.engine->allElements.Size(), elements + 1);
    auto* arrow = dynamic_cast<TFElementArrow*>(level.engine->allElements.items.back());
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->GetOwner(), hero);
    EXPECT_EQ(arrow->flatShot, 1);
    EXPECT_TRUE(arrow->IsInFlight());
    // Out of arrows: no shot can be taken.
    hero->SetAmmunition(1, 0);
    EXPECT_EQ(hero->CanReach(sentry, kind), 1u);
}

TEST(Shooting, PlayerArrowsHitOnlyEnemiesBelowTheHardestDifficulty)
{
    ShotLevel level;
    level.Load(460, 700);
    TFElementArrow fromHero(level.Hero(), nullptr);
    TFElementArrow fromNobody(nullptr, nullptr);
    EXPECT_TRUE(level.Sentry()->CanBeHitBy(&fromHero));
    EXPECT_FALSE(level.Hero()->CanBeHitBy(&fromHero) && level.Hero()->GetSide() == 0 &&
                 TFPlayerProfileManager::Instance().GetCurrentProfile() &&
                 TFPlayerProfileManager::Instance().GetCurrentProfile()->difficulty != 2);
    EXPECT_FALSE(level.Sentry()->CanBeHitBy(&fromNobody));
}

// A PC wards off a soldier's arrow by his own guard, as a soldier does: guard 100 always, guard 0
// about never.
TEST(Shooting, APCWardsOffASoldiersArrowByHisGuard)
{
    ShotLevel level;
    level.Load(460, 700);
    TFElementActorSoldier* sentry = level.Sentry();
    TFElementActorPC* hero = level.Hero();
    ASSERT_TRUE(hero->GetSword() && hero->GetSword()->GetProfile());
    TFWeaponProfile& heroSword = *hero->GetSword()->GetProfile();
    const u16 heroGuard = heroSword.parameters[10];
    for (const auto& [guard, hits] : {std::pair<u16, bool>{100, false}, std::pair<u16, bool>{0, true}})
    {
        heroSword.parameters[10] = guard;
        u32 n = 0;
        for (int i = 0; i < 20; ++i)
        {
            TFElementArrow arrow(sentry, nullptr);
            n += hero->CanBeHitBy(&arrow);
        }
        EXPECT_TRUE(hits ? n >= 15 : n == 0) << "guard " << guard << ": " << n << " of 20";
    }
    heroSword.parameters[10] = heroGuard;
}

TEST(ThrownStones, AStoneStunsASoldierUnlessHisGuardWardsItOffAndAnAppleMarksHim)
{
    ShotLevel level;
    level.Load(460, 700);
    TFElementActorSoldier* sentry = level.Sentry();
    ASSERT_TRUE(sentry && sentry->GetSword() && sentry->GetSword()->GetProfile());
    TFWeaponProfile& sword = *sentry->GetSword()->GetProfile();
    const u16 savedGuard = sword.parameters[10];
    const auto& pending = level.engine->sequenceManager.GetPendingElements();
    auto stunsLaunched = [&]
    {
        u32 n = 0;
        for (const TFSequenceElement* e : pending)
            n += e->actionCode == 41 && e->owner == sentry;
        return n;
    };
    // Guard 100 wards off every stone, guard 0 none.
    for (const auto& [guard, expected] : {std::pair<u16, u32>{100, 0}, std::pair<u16, u32>{0, 10}})
    {
        sword.parameters[10] = guard;
        const u32 before = stunsLaunched();
        for (int i = 0; i < 10; ++i)
        {
            TFElementThrownStone stone(TFElementProjectile::ItemStone, level.Hero());
            EXPECT_TRUE(stone.OnHitCharacter(sentry));
        }
        EXPECT_EQ(stunsLaunched() - before, expected) << "guard " << guard;
    }
    sword.parameters[10] = savedGuard;
    // An apple launches no damage: it marks the soldier.
    const u32 before = stunsLaunched();
    TFElementThrownStone apple(TFElementProjectile::ItemApple, level.Hero());
    EXPECT_TRUE(apple.OnHitCharacter(sentry));
    EXPECT_EQ(stunsLaunched(), before);
    EXPECT_NE(sentry->appleHitTime, 0u);
    EXPECT_EQ(apple.GetImpactSound(), 509);
    EXPECT_EQ(TFElementThrownStone(TFElementProjectile::ItemStone, nullptr).GetImpactSound(), 508);
}

} // namespace
