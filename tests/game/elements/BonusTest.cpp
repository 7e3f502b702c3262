// Bonuses and relics: the mission file's records placed by the level load, the cursor codes a PC
// sees over them, what taking one gives, their savegame record, and broken records refused with
// their report (in child processes).

#include "ChildProcess.h"
#include "TempDir.h"
#include "game/campaign/TableFolder.h"
#include "game/elements/ObjectLevel.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementAle.h"
#include "game/elements/TFElementBonus.h"
#include "game/elements/TFElementCoat.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPositionInterface.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/ElementChunkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>

namespace
{

constexpr const char* kCaseVariable = "TF_BONUS_CASE";
// Demo character rows: 1 the town hero (bow 6), 3 a peasant who eats (food 6).
constexpr u32 kHeroTown = 1;
constexpr u32 kEater = 3;

level::LevelBonus Bonus(u16 kind, u16 state, u16 x, u16 y)
{
    level::LevelBonus b;
    b.kind = kind;
    b.state = state;
    b.x = x;
    b.y = y;
    b.direction = 0x13; // only the low 4 bits count
    return b;
}

level::LevelCharacter PC(u32 character, u16 x, u16 y = 1200)
{
    level::LevelCharacter c;
    c.x = x;
    c.y = y;
    c.direction = 3;
    c.character = character;
    return c;
}

TEST(BonusTables, KindsActionsAndItemsConvert)
{
    struct Row
    {
        u16 kind;
        u32 item, subtype;
    };
    const Row rows[] = {{0, 17, 1},  {1, 24, 5}, {2, 16, 11}, {3, 15, 12}, {4, 19, 13}, {5, 21, 16},  {6, 20, 17},
                        {7, 25, 19}, {8, 22, 4}, {9, 23, 0},  {10, 14, 0}, {11, 18, 0}, {12, 26, 0}, {18, 32, 0}};
    for (const Row& r : rows)
    {
        EXPECT_EQ(TFElementBonus::ItemOfKind(r.kind), r.item) << r.kind;
        EXPECT_EQ(TFElementBonus::SubtypeOfKind(r.kind), r.subtype) << r.kind;
        EXPECT_EQ(TFElementBonus::SubtypeOfItem(r.item), r.subtype) << r.kind;
    }
    // Eating and guzzling share the food pile.
    for (auto [action, item] : {std::pair{1u, 17u}, {4u, 22u}, {5u, 24u}, {11u, 16u}, {12u, 15u}, {13u, 19u},
                                {14u, 19u}, {16u, 21u}, {17u, 20u}, {19u, 25u}, {2u, 0u}})
        EXPECT_EQ(TFElementBonus::ItemOfAction(action), item) << action;
    // Every row of the item table names a code whose high nibble tells accessories from bonuses.
    for (const auto& item : TFElementObjectTemplate::ItemTable())
        EXPECT_EQ(item.code >> 12, item.itemIndex == 12 || item.itemIndex >= 14 ? 4 : 3) << item.itemIndex;
}

TEST(BonusLevel, RecordsPlaceTheirItemsAndTheRansomGoldCountsItsAmount)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusRansomGold, 3, 740, 950), Bonus(level::BonusRansomGold, 7, 700, 950),
                Bonus(level::BonusArrows, 4, 800, 960), Bonus(level::BonusShield, 4, 600, 900),
                Bonus(level::BonusShield, 9, 620, 900), Bonus(level::BonusFirstRelic + 6, 1, 860, 930)});
    const std::vector<TFElementBonus*> b = level.Bonuses();
    ASSERT_EQ(b.size(), 6u);
    // Item, subtype, state and look.
    const std::tuple<u32, u32, u16, u16> expected[] = {{23, 0, 1000, 0x400D}, {23, 0, 7, 0x400D}, {17, 1, 4, 0x4003},
                                                       {18, 0, 4, 0x4005},    {18, 0, 9, 0x4005}, {32, 0, 1, 0x4014}};
    for (size_t i = 0; i < b.size(); ++i)
    {
        EXPECT_EQ(std::tuple(b[i]->GetItemIndex(), b[i]->GetSubtype(), b[i]->GetState(), b[i]->code), expected[i]) << i;
        EXPECT_EQ(b[i]->inWorld, 1) << i;
        EXPECT_EQ(b[i]->blip, 1) << i;
    }
    EXPECT_EQ(b[0]->GetPlacement().mapPoint, VXGeoPoint2D(740, 950));
    EXPECT_EQ(b[0]->GetPlacement().direction, 3);
    EXPECT_EQ(level.engine->missionStat.moneyInBonuses, 1007);
    // The shield shows its look and can never be clicked; the relic can.
    EXPECT_EQ(b[3]->animation, 193u);
    EXPECT_EQ(b[4]->animation, 9u);
    TFElement* someone = b[0]; // any character: nobody selected
    EXPECT_FALSE(b[3]->HitTest(VXGeoPoint2D(600, 895), someone, 3));
    EXPECT_TRUE(b[5]->HitTest(VXGeoPoint2D(860, 925), someone, 3));
    EXPECT_TRUE(b[2]->IsRelic() == false && b[5]->IsRelic());
}

TEST(BonusLevel, TheHitBoxStandsTwentyHighOnTheAnchor)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusArrows, 1, 800, 960)});
    TFElementBonus* pile = level.Bonuses().at(0);
    TFElement* someone = pile;
    const std::tuple<float, float, bool> cases[] = {{9, -19, true}, {-9, -19, true}, {0, -21, false},
                                                    {11, -5, false}, {-11, -5, false}, {0, 1, false}};
    for (auto [dx, dy, hit] : cases)
        EXPECT_EQ(pile->HitTest(VXGeoPoint2D(800 + dx, 960 + dy), someone, 3), hit) << dx << "," << dy;
    EXPECT_FALSE(pile->HitTest(VXGeoPoint2D(800, 950), someone, 2)); // another mode
    EXPECT_FALSE(pile->HitTest(VXGeoPoint2D(800, 950), nullptr, 3));
    // With two characters selected nothing hits.
    level.engine->selection.Append(someone);
    level.engine->selection.Append(someone);
    EXPECT_FALSE(pile->HitTest(VXGeoPoint2D(800, 950), someone, 3));
}

// A bonus is drawn through the highlight blend keyed on the level's shadow colour: its shadow
// darkens the ground under it, no pixel of it is left in the shadow colour itself.
TEST(BonusLevel, ABonusShadowDarkensTheGroundInsteadOfCoveringIt)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusArrows, 1, 800, 960)});
    TFElementBonus* pile = level.Bonuses().at(0);
    const u16 shadow = level.engine->shadowColour;
    ASSERT_EQ(pile->highlightColor, shadow);
    VXDrawManager* manager = VXDrawManager::GetInstance();
    const VXSurfaceId surface = manager->CreateSurface(100, 100);
    const u16 grey = static_cast<u16>(manager->MakeColor(128, 128, 128));
    ASSERT_NE(grey, shadow);
    manager->Fill(surface, nullptr, grey);
    pile->Animate(surface, 1.0f, VXGeoBoundingBox2D(750, 910, 850, 1010), 0);
    VXViewport v;
    ASSERT_TRUE(manager->GetViewport(surface, v));
    size_t drawn = 0, covered = 0;
    for (i32 y = 0; y < v.height; ++y)
        for (i32 x = 0; x < v.width; ++x)
        {
            const u16 p = v.At(x, y);
            drawn += p != grey;
            covered += p == shadow;
        }
    manager->ReleaseViewport(v);
    manager->DeleteSurface(surface);
    EXPECT_GT(drawn, 20u) << "the pile is drawn";
    EXPECT_EQ(covered, 0u);
}

TEST(BonusLevel, CursorCodesFollowThePCsSupplies)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusArrows, 3, 800, 960), Bonus(level::BonusClover, 1, 640, 930),
                Bonus(level::BonusFood, 2, 680, 960), Bonus(level::BonusStones, 2, 700, 960)},
               {PC(kHeroTown, 300), PC(kEater, 360)});
    const std::vector<TFElementBonus*> b = level.Bonuses();
    TFElementActorPC* hero = level.Pc(0);
    TFElementActorPC* eater = level.Pc(1);
    ASSERT_TRUE(hero->HasAction(1));
    auto codeFor = [](TFElementBonus* bonus, TFElementActorPC* pc) { return bonus->GetInteraction(pc)->code; };

    // Arrows at the maximum: refused, and a click does nothing.
    hero->SetAmmunition(1, hero->GetMaxAmmunition(1));
    EXPECT_EQ(codeFor(b[0], hero), 92);
    EXPECT_FALSE(b[0]->Interact(VXGeoPoint2D(), 1, hero));
    // One below: a pile of three shows 204 and is outlined.
    hero->SetAmmunition(1, static_cast<u16>(hero->GetMaxAmmunition(1) - 1));
    b[0]->outlineRequested = 0;
    EXPECT_EQ(codeFor(b[0], hero), 204);
    EXPECT_EQ(b[0]->outlineRequested, 1);
    // Anybody takes a clover; nobody without the action takes stones or food.
    EXPECT_EQ(codeFor(b[1], hero), 202);
    EXPECT_EQ(codeFor(b[2], hero), 92);
    EXPECT_EQ(codeFor(b[3], eater), 92);
    eater->SetAmmunition(13, 0);
    EXPECT_EQ(codeFor(b[2], eater), 203);
    // A template never answers.
    EXPECT_EQ(TFElementObjectTemplate::GetItemTemplate(17)->GetInteraction(hero), nullptr);
}

TEST(BonusLevel, CloverIsRefusedAtTenAmulets)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusClover, 1, 640, 930)}, {PC(kHeroTown, 300)});
    TFElementBonus* clover = level.Bonuses().at(0);
    for (auto [amulets, allowed] : {std::pair{9, true}, {10, false}, {11, false}})
    {
        level.Campaign().SetValue(0, amulets);
        EXPECT_EQ(clover->CanBePickedUpBy(level.Pc(0)), allowed) << amulets;
    }
}

TEST(BonusLevel, TakingAnObjectPaysItsWorthAndTakesItAway)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusRansomGold, 3, 740, 950), Bonus(level::BonusClover, 2, 640, 930),
                Bonus(level::BonusFirstRelic + 2, 1, 860, 930), Bonus(level::BonusArrows, 5, 800, 960),
                Bonus(level::BonusArrows, 2, 820, 960)},
               {PC(kHeroTown, 300)});
    const std::vector<TFElementBonus*> b = level.Bonuses();
    TFElementActorPC* hero = level.Pc(0);
    TFCampaign& campaign = level.Campaign();
    auto values = [&] { return std::tuple(campaign.GetValue(0), campaign.GetValue(1), campaign.GetValue(2)); };
    const auto [amulets, ransom, points] = values();

    hero->TakeObject(b[0]); // 1000 in gold: ransom money and a tenth of it in points
    EXPECT_EQ(values(), std::tuple(amulets, ransom + 1000, points + 100));
    hero->TakeObject(b[1]); // a clover of 2
    EXPECT_EQ(values(), std::tuple(amulets + 2, ransom + 1000, points + 100));
    hero->TakeObject(b[2]); // the crown
    EXPECT_EQ(values(), std::tuple(amulets + 2, ransom + 1000, points + 1100));
    EXPECT_EQ(campaign.GetRelics(), std::vector<u32>{28});
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b[i]->inWorld, 0) << i;
        // Taken things stay filed until the level ends: references to them stay valid.
        EXPECT_TRUE(level.engine->allElements.Contains(b[i])) << i;
    }

    // Five arrows with room for two: two go into the quiver, three stay in the pile.
    const u16 max = hero->GetMaxAmmunition(1);
    hero->SetAmmunition(1, static_cast<u16>(max - 2));
    hero->TakeObject(b[3]);
    EXPECT_EQ(hero->GetAmmunition(1), max);
    EXPECT_EQ(std::tuple(b[3]->GetState(), b[3]->inWorld), std::tuple(u16(3), u8(1)));
    // A pile that fits is emptied and goes.
    hero->SetAmmunition(1, 0);
    hero->TakeObject(b[4]);
    EXPECT_EQ(hero->GetAmmunition(1), 2);
    EXPECT_EQ(b[4]->inWorld, 0);
}

TEST(BonusLevel, SavedBonusWritesBackTheSameBytes)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusArrows, 4, 800, 960)});
    TFElementBonus* pile = level.Bonuses().at(0);
    pile->hidden = 1;
    pile->taken = 1;
    TempDir dir;
    auto save = [&](TFElement& e, const std::string& name)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(40);
        EXPECT_TRUE(e.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(dir / name);
    };
    const std::string first = save(*pile, "first.sav");
    TFElementBonus copy(17, 0, 0, 1);
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "first.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(40);
        ASSERT_TRUE(copy.Serialize(file));
    }
    EXPECT_EQ(std::tuple(copy.GetState(), copy.GetSubtype(), copy.GetItemIndex(), copy.hidden, copy.taken),
              std::tuple(u16(4), 1u, 17u, u8(1), u8(1)));
    // The copy keeps its own creation serial; everything else writes back the same.
    copy.serial = pile->serial;
    EXPECT_EQ(save(copy, "second.sav"), first);
}

// Broken bonus records: run in a child, each must end the program with its report.
struct BrokenCase
{
    level::LevelBonus record;
    const char* message;
};

std::vector<BrokenCase> BrokenCases()
{
    auto with = [](auto change)
    {
        level::LevelBonus b = Bonus(level::BonusArrows, 1, 600, 320);
        change(b);
        return b;
    };
    return {
        {with([](auto& b) { b.kind = 19; }), "bonus (600,320) of unknown kind 19"},
        {with([](auto& b) { b.layer = 3; }), "Bonus on layer 3"},
        {with([](auto& b) { b.projectionArea = 1; }), "Bonus (600,320) not lying on projection area"},
        {with([](auto& b) { b.projectionArea = 0, b.x = 100, b.y = 100; }),
         "Bonus (100,100) map position not lying in projection area screen box"},
        {with([](auto& b) { b.projectionArea = 300; }), "Bonus (600,320) names projection area 300 of"},
        {with([](auto& b) { b.sectorId = 4000; }), "Bonus names sector 4000"},
    };
}

TEST(BonusLevelChild, DISABLED_BrokenRecord)
{
    const char* which = std::getenv(kCaseVariable);
    ASSERT_NE(which, nullptr);
    ObjectLevel level;
    level.Load({BrokenCases().at(std::strtoul(which, nullptr, 10)).record});
}

// Without the item's sprites there is no template: a level placing it is refused.
TEST(BonusLevelChild, DISABLED_NoTemplate)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusArrows, 1, 600, 320)}, {}, false);
}

TEST(BonusLevelFatal, BrokenRecordsEndTheProgramWithTheirReport)
{
    struct Run
    {
        std::string child, which, message;
    };
    std::vector<Run> runs = {{"NoTemplate", "", "item 17 has no template"}};
    const std::vector<BrokenCase> cases = BrokenCases();
    for (size_t i = 0; i < cases.size(); ++i)
        runs.push_back({"BrokenRecord", std::to_string(i), cases[i].message});
    for (const Run& run : runs)
    {
        TempDir folder;
        std::string errors;
        setenv(kCaseVariable, run.which.c_str(), 1);
        EXPECT_EQ(RunTestInFolder(folder.Path(), "BonusLevelChild.DISABLED_" + run.child, &errors), 255)
            << run.message;
        EXPECT_NE(errors.find(run.message), std::string::npos) << run.message << ": " << errors;
    }
    unsetenv(kCaseVariable);
}

} // namespace

namespace
{

// A PC sees a blipped bonus strictly within the level's sight range of its eye (y stretched by
// 1.7434468), 1.3 times the squared range when it stands in posture 16.
TEST(BonusLevel, APCWithinSightRangeDiscoversTheBonus)
{
    ObjectLevel level;
    // The open meadow by the start slots.
    level.Load({Bonus(level::BonusArrows, 1, 740, 950)}, {PC(kHeroTown, 700, 880)});
    TFElementBonus* pile = level.Bonuses().at(0);
    TFElementActorPC* hero = level.Pc(0);
    // The distance from the eye in the posture the case stands in.
    auto distance = [&]
    {
        VXGeoVector3D eye;
        hero->GetEyePoint(eye, 0);
        const VXGeoVector3D b = pile->GetPlacement().worldPoint;
        const float dx = b.x - eye.x, dy = (b.y - eye.y) * 1.7434468f, dz = b.z - eye.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    struct Case
    {
        float share; // the range as a share of the distance, rounded down, plus `extra`
        u16 extra;
        u32 posture;
        bool dead;
        bool seen;
    };
    const Case cases[] = {
        {1.0f, 0, 1, false, false},       // the range reaches at most to the bonus
        {1.0f, 1, 1, false, true},        // just within
        {1.0f / 1.1f, 0, 16, false, true}, // out of range standing, within at 1.3 times its square
        {1.0f / 1.2f, 0, 16, false, false}, // beyond even that
        {1.0f, 1, 1, true, false},        // the dead see nothing
    };
    for (const Case& c : cases)
    {
        pile->blip = 1;
        hero->SetPostureAndActionState(c.posture, 0);
        const float d = distance();
        level.engine->sightRange = static_cast<u16>(std::floor(d * c.share) + c.extra);
        const i16 health = hero->GetHealth();
        if (c.dead)
            hero->SetHealth(0, 0, 1);
        pile->CheckDiscovery();
        EXPECT_EQ(pile->blip == 0, c.seen) << level.engine->sightRange << " of " << d << " posture " << c.posture;
        if (c.dead)
            hero->SetHealth(health, 0, 1);
    }
}

} // namespace

namespace
{

// The ale a PC lays out keeps walkers 5 off its point and leaves the level once inactive; the
// coat is never clicked; bonuses are no obstacle.
TEST(BonusLevel, AleStandsInTheWayAndTheCoatIsNeverClicked)
{
    ObjectLevel level;
    level.Load({Bonus(level::BonusArrows, 1, 740, 950)});
    TFElementAle ale;
    ASSERT_TRUE(ale.InitFromTemplate());
    EXPECT_EQ(std::tuple(ale.code, ale.GetSubtype(), ale.animation, ale.inWorld), std::tuple(u16(0x3009), 12u, 195u, u8(1)));
    ale.GetPlacement().SetMapPoint(VXGeoPoint2D(500, 600));
    TFIndexedList<TFObstacleLine*> posts;
    TFIndexedList<TFMotionEdgeLine*> walls;
    ale.CollectObstacles(posts, walls, nullptr);
    ASSERT_EQ(posts.GetCount(), 1);
    EXPECT_EQ((*posts.GetAt(0))->point, VXGeoPoint2D(500, 600));
    EXPECT_TRUE(ale.Update());
    ale.inWorld = 0;
    EXPECT_FALSE(ale.Update());

    TFElementBonus* pile = level.Bonuses().at(0);
    pile->CollectObstacles(posts, walls, nullptr);
    EXPECT_EQ(posts.GetCount(), 1) << "a bonus is no obstacle";

    TFElementCoat coat;
    ASSERT_TRUE(coat.InitFromTemplate(1));
    EXPECT_EQ(std::tuple(coat.code, coat.animation, coat.kind), std::tuple(u16(0x300A), 190u, 3u));
    EXPECT_FALSE(coat.HitTest(coat.GetPlacement().mapPoint - VXGeoVector2D(0, 5), pile, 3));
    EXPECT_TRUE(coat.Update());
}

} // namespace
