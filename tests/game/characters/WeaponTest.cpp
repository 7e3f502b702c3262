#include "RecordBytes.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFBow.h"
#include "game/characters/TFSword.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TFWeaponProfile SwordProfile()
{
    TFWeaponProfile p;
    for (u16 i = 0; i < 11; ++i)
        p.parameters[i] = static_cast<u16>(10 + i); // words 4-8: guards 14 above, 15 front, 16, 17 back, 18
    p.flagA = 1;
    p.flagB = 2;
    p.parameter11 = 30;
    p.parameter12 = 31;
    for (u32 t = 0; t < 10; ++t)
    {
        TFWeaponThrust& thrust = p.thrusts[t];
        thrust.kind = t % 7;
        thrust.side = t % 2;
        thrust.value[0] = static_cast<u16>(100 + t);
        thrust.value[1] = static_cast<u16>(40 + t); // damage
        thrust.value[2] = 5;
        thrust.value[3] = 60;
        thrust.angle[0] = 90;
        thrust.value5 = 24;
        thrust.value7 = static_cast<u16>(-3);
    }
    return p;
}

TEST(Sword, ReadsItsWordsAndThrustsWithDefaultsOutsideTheTable)
{
    TFWeaponProfile profile = SwordProfile();
    TFSword sword(&profile);
    EXPECT_EQ(sword.GetWeaponParameter(0), 10);
    EXPECT_EQ(sword.GetWeaponParameter(10), 20);
    EXPECT_EQ(sword.GetWeaponParameter(11), 0x0201); // the two flag bytes as one word
    EXPECT_EQ(sword.GetWeaponParameter(13), 31);
    EXPECT_EQ(sword.GetWeaponParameter(14) + sword.GetWeaponParameter(-1), 0);

    EXPECT_EQ(sword.GetThrustSide(0), 2u); // straight: no side
    EXPECT_EQ(sword.GetThrustSide(1), 1u); // lateral, right
    EXPECT_EQ(sword.GetThrustSide(2), 2u); // push aside
    EXPECT_EQ(sword.GetThrustSide(4), 0u); // true circle, left
    EXPECT_FLOAT_EQ(sword.GetThrustAngle1(3), 1.5707964f);
    EXPECT_EQ(sword.GetThrustValue26(3), -3);
    // Thrust 10 and above, and negative indices, give the defaults.
    for (i32 t : {10, 200, -1})
    {
        EXPECT_EQ(sword.GetThrustKind(static_cast<u32>(t)), 0u) << t;
        EXPECT_EQ(sword.GetThrustSide(static_cast<u32>(t)), 2u);
        EXPECT_EQ(sword.GetThrustValue8(static_cast<u32>(t)), 0);
        EXPECT_EQ(sword.GetThrustValue12(static_cast<u32>(t)), 10); // word 0
        EXPECT_EQ(sword.GetThrustValue14(static_cast<u32>(t)), 12); // word 2
        EXPECT_EQ(sword.GetThrustAngle2(t), 0.0f);
        EXPECT_EQ(sword.GetThrustValue22(static_cast<u32>(t)), 0);
        EXPECT_EQ(sword.GetThrustValue26(t), 1);
    }
    // Damage: thrusts scaled by the holder's factor and truncated; the pseudo-thrusts 12 and 13 do 1.
    const std::pair<u32, u16> damage[] = {{0, 40}, {9, 49}, {10, 0}, {11, 0}, {12, 1}, {13, 1}, {14, 0}};
    for (auto [i, want] : damage)
        EXPECT_EQ(sword.GetThrustScaledValue(i, 1.0f), want) << i;
    EXPECT_EQ(sword.GetThrustScaledValue(5, 1.37f), 61); // 45 x 1.37 = 61.65
    EXPECT_TRUE(sword.IsDistanceBetween(12.5f, 2, 3));
    EXPECT_FALSE(sword.IsDistanceBetween(12.0f, 2, 3));
    EXPECT_TRUE(sword.IsDistanceBetween(13.0f, 2, 3));

    TFSword none;
    EXPECT_EQ(none.GetGuard({}, 0, {0, -10, 0}, 2) + none.GetThrustScaledValue(0, 1.0f), 0);
}

TEST(Sword, GuardDependsOnWhereTheBlowComesFrom)
{
    TFWeaponProfile profile = SwordProfile();
    TFSword sword(&profile);
    const VXGeoVector3D defender(100, 100, 0);
    struct Case
    {
        VXGeoVector3D attacker;
        u32 facing;
        i32 side;
        u16 want;
    };
    const Case cases[] = {
        {{100, 50, 0}, 0, 2, 15},  // in front
        {{150, 100, 0}, 0, 2, 18}, // from the right
        {{100, 150, 0}, 0, 2, 17}, // from behind
        {{50, 100, 0}, 0, 2, 16},  // from the left
        {{100, 150, 0}, 8, 2, 15}, // behind the map's up is in front of a defender facing down
        {{100, 50, 0}, 0, 0, 18},  // a left swing from the front lands on the right
        {{100, 50, 0}, 0, 1, 16},  // a right swing from the front lands on the left
        {{100, 150, 0}, 0, 7, 15}, // an unknown side counts as frontal
        {{100, 150, 25}, 0, 2, 14},  // from above, whatever the direction
        {{100, 150, 19}, 0, 2, 17},  // not high enough to count as above
    };
    for (const Case& c : cases)
        EXPECT_EQ(sword.GetGuard(defender, c.facing, c.attacker, c.side), c.want)
            << c.attacker.x << "," << c.attacker.y << "," << c.attacker.z << " facing " << c.facing << " side " << c.side;
}

TFShootWeaponProfile BowProfile()
{
    TFShootWeaponProfile p;
    p.ranges[0].range = 200;
    p.ranges[0].value = 7;
    p.ranges[1].range = 500;
    p.ranges[1].value = 12;
    const u16 curves[3][6] = {{60, 50, 40, 30, 20, 10}, {80, 70, 60, 50, 40, 30}, {100, 90, 80, 70, 60, 50}};
    for (auto& range : p.ranges)
        std::copy(&curves[0][0], &curves[0][0] + 18, &range.curves[0][0]);
    return p;
}

TEST(Bow, HitChanceMixesTheCurvesByDistanceAndLevel)
{
    TFShootWeaponProfile profile = BowProfile();
    TFBow bow(&profile);
    struct Case
    {
        u32 level, distance, want;
    };
    const Case cases[] = {
        {0, 0, 60},     // point 0 of group 0
        {100, 0, 100},  // point 0 of group 2
        {50, 0, 90},    // halfway between groups 1 and 2
        {49, 0, 69},    // nearly halfway between groups 0 and 1: 60 + 20 x 0.49
        {0, 40, 50},    // exactly 20 percent: point 1
        {0, 60, 45},    // 30 percent: between points 1 and 2
        {0, 200, 10},   // the end of the short range
        {0, 201, 60},   // just past it: the long set, near its start (p 40 -> 40 is point 2: 40)
        {0, 500, 10},   // the end of the long range
        {0, 501, 0},    // beyond every range
        {250, 0, 100},  // a level above 100 is clamped
    };
    for (const Case& c : cases)
    {
        const u32 want = c.distance == 201 ? 40 : c.want;
        EXPECT_EQ(bow.GetHitChance(c.level, c.distance), want) << c.level << " at " << c.distance;
    }
    EXPECT_EQ(bow.GetDistanceSet(200.0f), 0);
    EXPECT_EQ(bow.GetDistanceSet(200.5f), 1);
    EXPECT_EQ(bow.GetArrowDamage(0), 7);
    EXPECT_EQ(bow.GetArrowDamage(1), 12);
    EXPECT_EQ(bow.GetMaxRange(), 200);
    profile.longRange = 1;
    EXPECT_EQ(bow.GetMaxRange(), 500);

    // A range of 0 reaches nothing (no division by zero); a bow without a profile answers 0.
    profile.ranges[0].range = 0;
    profile.ranges[1].range = 0;
    EXPECT_EQ(bow.GetHitChance(50, 0), 0u);
    EXPECT_EQ(TFBow().GetHitChance(50, 0), 0u);
}

TEST(Weapon, PointersSaveAsPresenceByteAndTableIndex)
{
    TFProfileManager profiles;
    TempDir dir;
    TFBow* none = nullptr;
    EXPECT_EQ(SaveToBytes(dir, [&none](VXFile& f) { return TFBow::SerializePointer(f, none); }), std::string(1, '\0'));
    TFBow* kept = reinterpret_cast<TFBow*>(&profiles); // any marker: loading a 0 leaves it
    EXPECT_TRUE(LoadFromBytes(dir, std::string(1, '\0'), [&kept](VXFile& f) { return TFBow::SerializePointer(f, kept); }));
    EXPECT_EQ(kept, reinterpret_cast<TFBow*>(&profiles));

    TFSword sword; // no profile: index -1
    TFSword* present = &sword;
    const std::string bytes = SaveToBytes(dir, [&present](VXFile& f) { return TFSword::SerializePointer(f, present); });
    EXPECT_EQ(bytes, RecordBytes().U8(1).U32(0xFFFFFFFF).Bytes());
    TFSword* loaded = nullptr;
    EXPECT_TRUE(LoadFromBytes(dir, bytes, [&loaded](VXFile& f) { return TFSword::SerializePointer(f, loaded); }));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetProfile(), nullptr);
    delete loaded;
    TFSword* truncated = nullptr;
    EXPECT_FALSE(LoadFromBytes(dir, "", [&truncated](VXFile& f) { return TFSword::SerializePointer(f, truncated); }));
    EXPECT_EQ(truncated, nullptr);
}

} // namespace
