// Soldiers: read from the level's soldier records through the engine's level load (broken
// records refused in child processes), their partner links, and what every NPC tells its mind.

#include "ChildProcess.h"
#include "TempDir.h"
#include "game/engine/DemoLevelFixture.h"
#include "game/campaign/TableFolder.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFSoldierProfile.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/characters/TFOrder.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFPositionInterface.h"
#include "tools/DemoLevel.h"
#include "tools/DemoSprites.h"
#include "tools/SoldierChunkWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>
#include <utility>

namespace
{

constexpr const char* kSoldierCase = "TF_SOLDIER_CASE";
constexpr u16 kSoldierWall = 1; // the demo level's second sight obstacle: no floor

// The demo level with the given soldiers and the demo campaign, in a folder of its own.
class SoldierLevel : public DemoLevelFixture
{
public:
    void Load(const std::vector<level::LevelSoldier>& soldiers, bool withSprites = true)
    {
        LoadContents({.soldiers = soldiers, .withSprites = withSprites});
    }

    TFElementActorSoldier* Soldier(u32 i) const { return dynamic_cast<TFElementActorSoldier*>(engine->soldiers[i]); }
};

TEST(LevelSoldier, DemoSoldiersStandWhereTheLevelPutsThem)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    const TFEngine& engine = *level.engine;
    ASSERT_EQ(engine.soldiers.Size(), demo_level::Soldiers().size());
    TFElementActorSoldier* sentry = level.Soldier(0);
    TFElementActorSoldier* officer = level.Soldier(1);
    ASSERT_TRUE(sentry && officer);

    const TFPositionInterface& p = sentry->GetPlacement();
    EXPECT_EQ(p.mapPoint, VXGeoPoint2D(demo_level::kSentryX, demo_level::kSentryY));
    EXPECT_EQ(std::tuple(p.direction, p.targetDirection, p.layer), std::tuple(u16(4), u16(4), u16(0)));
    EXPECT_EQ(p.sector, engine.grid.GetSector(demo_level::kMeadowSector));
    EXPECT_EQ(p.carrier, nullptr);
    EXPECT_TRUE(sentry->IsAtMoveTarget()) << "placed, he stands where he is meant to";
    const auto& rows = TFProfileManager::GetInstance()->GetSoldiers();
    EXPECT_EQ(sentry->profile, rows[demo_level::kSentryProfile]);
    EXPECT_EQ(officer->profile, rows[demo_level::kOfficerProfile]);
    EXPECT_EQ(sentry->code, TFElementActorSoldier::kClassCode);
    // Life points from the profile row; the sword from its weapon column.
    EXPECT_EQ(sentry->GetHealth(), i16(rows[demo_level::kSentryProfile]->values3To7[0]));
    EXPECT_NE(sentry->sword, nullptr);
    EXPECT_EQ(std::tuple(sentry->money, sentry->company, sentry->GetSide()), std::tuple(30u, u16(1), u16(1)));
    EXPECT_FALSE(sentry->IsVIP());
    EXPECT_TRUE(officer->IsVIP());
    // The officer leads the sentry: the group names it by its place among the level's soldiers.
    ASSERT_EQ(officer->missionList.GetCount(), 1);
    EXPECT_EQ(*officer->missionList.GetAt(0), 0);
    // Every soldier of the demo level is of side 1.
    EXPECT_EQ(std::tuple(static_cast<u32>(engine.missionStat.moneyCarried), engine.missionStat.soldiersInMission),
              std::tuple(30u + demo_level::kSleeperMoney, static_cast<i32>(demo_level::Soldiers().size())));
    // A VIP's marker is purple, a common soldier's red.
    EXPECT_EQ(officer->outlineColors[0], u16(VXDrawManager::GetInstance()->MakeColor(115, 40, 203)));
    EXPECT_EQ(sentry->outlineColors[0], u16(VXDrawManager::GetInstance()->MakeColor(255, 0, 0)));
}

// A soldier of side 0 carries his money into the statistics but is not among the soldiers the
// band may spare: "spared X of N" counts side 1 only, as the mission's end does.
TEST(LevelSoldier, OnlySideOneSoldiersCountAmongThoseToSpare)
{
    constexpr u32 kWatchmanProfile = 2; // the soldiers table's one row of side 0
    std::vector<level::LevelSoldier> soldiers = demo_level::Soldiers();
    level::LevelSoldier watchman = soldiers[0];
    watchman.profile = kWatchmanProfile;
    watchman.money = 7;
    watchman.x += 40;
    soldiers.push_back(watchman);
    SoldierLevel level;
    level.Load(soldiers);
    const TFEngine& engine = *level.engine;
    ASSERT_EQ(engine.soldiers.Size(), soldiers.size());
    ASSERT_EQ(engine.soldiers[soldiers.size() - 1]->GetSide(), 0);
    EXPECT_EQ(std::tuple(engine.missionStat.moneyCarried, engine.missionStat.soldiersInMission),
              std::tuple(static_cast<i32>(30 + demo_level::kSleeperMoney + 7), static_cast<i32>(soldiers.size() - 1)));
}

// Until a player character spots him a soldier of the level shows the blip profile, playing his
// animation by its timing; spotted, his own figure takes over at the same frame.
TEST(LevelSoldier, AnUnspottedSoldierShowsTheBlipProfileUntilSpotted)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFElementActorSoldier* sentry = level.Soldier(0);
    ASSERT_TRUE(sentry);
    TFSprite& sprite = *sentry->GetSprite();
    EXPECT_EQ(sentry->blip, 1);
    EXPECT_EQ(sprite.IsReplacementActive(), 1);
    const u32 animation = sprite.GetAnimation();
    const u16 frames = sprite.GetFrameCount(sprite.GetSequence());
    ASSERT_GT(frames, 0);
    sentry->UnBlip();
    EXPECT_EQ(sentry->blip, 0);
    EXPECT_EQ(sprite.IsReplacementActive(), 0);
    EXPECT_EQ(sprite.GetAnimation(), animation);
    EXPECT_EQ(sprite.GetFrameCount(sprite.GetSequence()), frames);
}

// The shot from the knee (order 237, a shot taken in posture 19): the archer turns to his mark,
// looses the arrow on the animation's action frame and stays kneeling with the bow drawn.
TEST(LevelSoldier, AKneelingArcherLoosesHisArrowAndStaysOnHisKnee)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFElementActorSoldier* archer = level.Soldier(1);
    TFElementActorSoldier* mark = level.Soldier(0);
    ASSERT_TRUE(archer && mark && archer->bow);
    archer->SetPostureAndActionState(19, 6);
    TFSequenceElementTarget shot(1, 35, archer, mark);
    TFOrder order;
    order.code = 237;
    order.target = mark;
    archer->currentElement = &shot;
    archer->currentOrder = &order;
    archer->newOrder = 1;
    const size_t before = level.engine->GetAllElements().size();
    u32 r = TF_PLAY_STARTED;
    for (int tick = 0; tick < 200 && r != TF_PLAY_FINISHED; ++tick)
    {
        r = archer->UpdateActionState(&order);
        archer->newOrder = 0;
    }
    archer->currentElement = nullptr;
    archer->currentOrder = nullptr;
    EXPECT_EQ(r, u32(TF_PLAY_FINISHED));
    EXPECT_EQ(std::tuple(archer->posture, archer->actionState), std::tuple(u32(19), u32(4)));
    EXPECT_EQ(level.engine->GetAllElements().size(), before + 1); // the arrow
    const TFPositionInterface& p = archer->GetPlacement();
    EXPECT_EQ(p.direction, p.targetDirection);
}

// A turn (order 50) on guard is the guard's turn (animation 150), standing or not; a relaxed
// soldier turns as any human does.
TEST(LevelSoldier, OnGuardATurnKeepsTheWeaponReady)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFElementActorSoldier* sentry = level.Soldier(0);
    ASSERT_TRUE(sentry);
    for (const u8 alert : {u8(1), u8(0)})
    {
        SCOPED_TRACE(int(alert));
        sentry->SetPostureAndActionState(1, 0);
        sentry->alertStance = alert;
        TFPositionInterface& p = sentry->GetPlacement();
        p.targetDirection = static_cast<u16>((p.direction + 4) & 15);
        TFOrder order;
        order.code = 50;
        sentry->newOrder = 1;
        EXPECT_EQ(sentry->UpdateActionState(&order), u32(OrderRunning));
        EXPECT_EQ(sentry->GetSprite()->GetAnimation() == 150, alert == 1);
    }
}

// A soldier on guard glances aside (view mode 3) as his look round starts and ahead again (1) at
// its action frame; a relaxed one leaves his view mode alone.
TEST(LevelSoldier, OnGuardTheLookRoundTurnsTheViewAsideAndBack)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFElementActorSoldier* sentry = level.Soldier(0);
    ASSERT_TRUE(sentry);
    for (const u8 alert : {u8(0), u8(1)})
    {
        SCOPED_TRACE(int(alert));
        sentry->alertStance = alert;
        sentry->viewCone.mode = 7;
        TFOrder order;
        order.code = 1;
        sentry->newOrder = 1;
        std::vector<u8> modes;
        for (int tick = 0; tick < 200 && order.code == 1; ++tick)
        {
            sentry->UpdateActionState(&order);
            sentry->newOrder = 0;
            if (modes.empty() || modes.back() != sentry->viewCone.mode)
                modes.push_back(sentry->viewCone.mode);
        }
        EXPECT_EQ(order.code, 0u) << "the look round ends";
        const std::vector<u8> want = alert ? std::vector<u8>{3, 1} : std::vector<u8>{7};
        EXPECT_EQ(modes, want);
    }
}

// Only soldiers of the band's side count as having left the level, whether they die or go.
TEST(LevelSoldier, SoldiersOfTheBandsSideThatLeaveAreCounted)
{
    TFSoldierProfile ally;
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFElementActorSoldier* sentry = level.Soldier(0);
    TFElementActorSoldier* officer = level.Soldier(1);
    ASSERT_TRUE(sentry && officer);
    ally = *sentry->profile;
    ally.flags &= ~1u;
    sentry->profile = &ally;
    ASSERT_EQ(std::tuple(sentry->GetSide(), officer->GetSide()), std::tuple(u16(0), u16(1)));

    officer->SetHealth(0, 0, 0);
    EXPECT_EQ(level.engine->missionStat.soldiersLeft, 0);
    sentry->SetHealth(0, 0, 0);
    EXPECT_EQ(level.engine->missionStat.soldiersLeft, 1);
}

// Bodies lying within 50 of each other on one layer and sector are piled; one lying by a door in
// use is in the doorway, which lets walkers pass it. Getting up undoes both and counts the rest
// again without it. (Postures 12 and 13, the dead, never get up: the living lie in 3, 17, 18.)
TEST(LevelSoldier, LyingBodiesPileAndMarkTheDoorwayTillTheyGetUp)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFEngine& engine = *level.engine;
    TFElementActorSoldier* sentry = level.Soldier(0);
    TFElementActorSoldier* officer = level.Soldier(1);
    ASSERT_TRUE(sentry && officer);
    // A side of a door that lies in the open (bodies in buildings are not counted).
    TFDoor* door = nullptr;
    TFSector* side = nullptr;
    VXGeoPoint2D end;
    for (TFPassage* passage : engine.grid.GetDoors())
        for (const auto& [sector, point] : {std::pair(passage->sectorA, passage->pointA), std::pair(passage->sectorB, passage->pointB)})
            if (!door && passage->kind == TFPassage::kDoor && sector && !(sector->kind & TF_SECTOR_BUILDING))
                door = static_cast<TFDoor*>(passage), side = sector, end = point;
    ASSERT_NE(door, nullptr);
    const u16 oldState = door->state1;
    auto place = [&](TFElementActorSoldier* s, const VXGeoPoint2D& at) {
        TFPositionInterface& p = s->GetPlacement();
        p.SetMapPoint(at);
        p.Validate();
        p.sector = side;
    };

    // A door not in use marks no one; two bodies 30 apart pile.
    door->state1 = 0;
    place(sentry, end);
    place(officer, end + VXGeoVector2D(30.0f, 0.0f));
    sentry->SetPosture(3);
    EXPECT_EQ(std::tuple(sentry->piled, sentry->inDoorway), std::tuple(u8(0), u8(0))) << "alone";
    officer->SetPosture(18);
    EXPECT_EQ(std::tuple(sentry->piled, officer->piled), std::tuple(u8(1), u8(1)));
    EXPECT_EQ(officer->inDoorway, 0);

    // Getting up: the other body is alone again.
    officer->SetPosture(1);
    EXPECT_EQ(std::tuple(sentry->piled, officer->piled), std::tuple(u8(0), u8(0)));
    // 50 apart is no pile.
    place(officer, end + VXGeoVector2D(50.0f, 0.0f));
    officer->SetPosture(3);
    EXPECT_EQ(std::tuple(sentry->piled, officer->piled), std::tuple(u8(0), u8(0)));
    officer->SetPosture(1);

    // By a door in use: in the doorway, no obstacle to walkers, till it gets up.
    sentry->SetPosture(1);
    door->state1 = 1;
    sentry->SetPosture(17);
    EXPECT_EQ(sentry->inDoorway, 1);
    EXPECT_TRUE(engine.IsInDoorway(sentry));
    EXPECT_FALSE(engine.IsInDoorway(officer));
    sentry->SetPosture(1);
    EXPECT_EQ(sentry->inDoorway, 0);
    door->state1 = oldState;
}

// Where a seeker goes to reach a human: its own place and facing in the open; inside a building
// the outer point of another door of it; on the lift the outer point of the door it is nearer.
TEST(LevelSoldier, AHumanInsideIsSoughtAtADoor)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFFastFindGrid& grid = level.engine->grid;
    TFElementActorSoldier* sentry = level.Soldier(0);
    ASSERT_NE(sentry, nullptr);
    TFPositionInterface& p = sentry->GetPlacement();
    const auto xys = [](const TFMapLocation& l) { return std::tuple(l.x, l.y, l.sector, l.layer); };
    TFMapLocation at;
    u16 direction = 99;
    sentry->GetLocation(at, direction);
    EXPECT_EQ(xys(at), std::tuple(p.mapPoint.x, p.mapPoint.y, p.sector, p.layer));
    EXPECT_EQ(direction, p.direction & 15);
    EXPECT_FALSE(sentry->IsInHiddenArea());

    // The demo's buildings: one with two doors or more, and one with a single door.
    TFSectorBuilding* many = nullptr;
    TFSectorBuilding* single = nullptr;
    TFSectorLift* lift = nullptr;
    for (u32 i = 0; i < grid.GetSectorSlotCount(); ++i)
    {
        TFSector* sector = grid.GetSector(static_cast<u16>(i));
        if (auto* building = dynamic_cast<TFSectorBuilding*>(sector))
            (building->doors.GetCount() > 1 ? many : single) = building;
        if (auto* l = dynamic_cast<TFSectorLift*>(sector))
            lift = l;
    }
    ASSERT_TRUE(many || single);
    for (TFSectorBuilding* building : {many, single})
    {
        if (!building)
            continue;
        TFPassage* entry = *building->doors.GetAt(0);
        p.sector = building;
        p.door = entry;
        sentry->doorSide = 1;
        EXPECT_TRUE(sentry->IsInHiddenArea());
        direction = 99;
        sentry->GetLocation(at, direction);
        if (building == single)
        {
            EXPECT_EQ(std::tuple(at.sector, direction), std::tuple(static_cast<TFSector*>(building), u16(99)));
            continue;
        }
        const TFPassage* other = nullptr;
        for (i32 i = 1; i < building->doors.GetCount(); ++i)
            if (at.x == (*building->doors.GetAt(i))->pointA.x && at.y == (*building->doors.GetAt(i))->pointA.y)
                other = *building->doors.GetAt(i);
        ASSERT_NE(other, nullptr) << "another door's outer point";
        EXPECT_EQ(std::tuple(at.sector, at.layer), std::tuple(other->sectorA, other->layerA));
        EXPECT_EQ(direction, VXGeoVector2D(other->pointA, other->pointB).GetDirection16(0.57357645f));
    }

    // On the lift: at the floor its first door, raised its last one, each by its outer point.
    ASSERT_NE(lift, nullptr);
    ASSERT_TRUE(lift->firstDoor && lift->lastDoor);
    p.sector = lift;
    p.door = nullptr;
    sentry->doorSide = 0;
    for (const auto& [z, door] : {std::pair(0.0f, lift->firstDoor), std::pair(60.0f, lift->lastDoor)})
    {
        p.worldPoint.z = z;
        sentry->GetLocation(at, direction);
        EXPECT_EQ(xys(at), std::tuple(door->pointA.x, door->pointA.y, door->sectorA, door->layerA)) << z;
        EXPECT_EQ(direction, VXGeoVector2D(door->pointA, door->position).GetDirection16(0.57357645f)) << z;
    }
}

// A fight at a building's door reaches the soldier's mind as one event: it waits the delay, then
// goes to the place, faces the direction and takes on the opponent.
TEST(LevelSoldier, ADoorFightSetsTheMindOnItsPlaceFacingAndOpponent)
{
    SoldierLevel level;
    level.Load(demo_level::Soldiers());
    TFElementActorSoldier* sentry = level.Soldier(0);
    TFElementActorSoldier* officer = level.Soldier(1);
    ASSERT_TRUE(sentry && officer);
    TFSector* sector = level.engine->grid.GetSector(demo_level::kMeadowSector);
    const TFMapLocation place{612.5f, 701.0f, sector, 0};
    const u32 now = level.engine->GetTick();
    sentry->OnDoorCombat(place, 11, 35, officer);
    EXPECT_EQ(std::tuple(sentry->state, sentry->substate), std::tuple(u32(AIStateAttacking), 203u));
    EXPECT_EQ(sentry->personTarget.Get(), officer);
    EXPECT_EQ(std::tuple(sentry->targetLocation.x, sentry->targetLocation.y, sentry->targetLocation.sector,
                         sentry->targetLocation.layer),
              std::tuple(612.5f, 701.0f, sector, u16(0)));
    EXPECT_EQ(sentry->groupDirection, 11);
    EXPECT_EQ(sentry->timer0Due, now + 35);
}

TEST(LevelSoldier, RecordValuesAreBoundedAndStrayGroupMembersDropped)
{
    std::vector<level::LevelSoldier> soldiers = demo_level::Soldiers();
    soldiers[0].impairment = 255; // past 100 the sight radius would turn negative
    // One past the last soldier and far past it are strays.
    soldiers[1].group = {0, 1, static_cast<uint16_t>(soldiers.size()), 40};
    SoldierLevel level;
    level.Load(soldiers);
    EXPECT_EQ(level.Soldier(0)->missionFlag, 100);
    EXPECT_EQ(level.Soldier(0)->GetAIFlag(), 100);
    TFIndexedList<u16>& group = level.Soldier(1)->missionList;
    ASSERT_EQ(group.GetCount(), 2);
    EXPECT_EQ(std::tuple(*group.GetAt(0), *group.GetAt(1)), std::tuple(u16(0), u16(1)));
}

// Level files hold a soldier's record packed: every field at its fixed offset, the ones after
// the group moved by its length; the soldier keeps each value where his mind and body read it.
TEST(LevelSoldier, RecordFieldsLieAtTheirOffsetsAndLandInTheSoldier)
{
    level::LevelSoldier s = demo_level::Soldiers()[0];
    s.direction = 0x5C; // only the low 4 bits are a direction
    s.startValue = 3;   // on post
    s.material = 3;
    s.groupTaskExclusion = 1;
    s.company = 0x50002;  // the low 16 bits are the company
    s.impairment = 0x128; // the low 8 bits are the impairment
    s.money = 77;
    s.waypointValues[0] = 11;
    s.waypointValues[1] = 12;
    s.scriptClass = "Watch";
    level::LevelSoldier grouped = s;
    grouped.group = {0x0A0B, 0x0C0D};
    ChunkWriter w;
    level::WriteLevelSoldier(w, grouped);
    const std::vector<uint8_t>& b = w.Data();
    const auto valueAt = [&b](size_t at, size_t size)
    {
        u32 v = 0;
        for (size_t i = 0; i < size; ++i)
            v |= static_cast<u32>(b.at(at + i)) << (8 * i);
        return v;
    };
    const size_t n2 = 2 * grouped.group.size();
    const std::vector<std::tuple<size_t, size_t, u32>> fields = {
        {0, 2, s.x},         {2, 2, s.y},      {4, 4, 0x5C},     {8, 4, 3},          {12, 2, 65535},
        {14, 2, s.sectorId}, {16, 2, s.layer}, {18, 4, 3},       {22, 4, s.profile}, {26, 1, 1},
        {27, 4, 0x50002},    {31, 4, 0x128},   {35, 4, 77},      {39, 2, 2},         {41, 2, 0x0A0B},
        {43, 2, 0x0C0D},     {41 + n2, 2, 11}, {43 + n2, 2, 12}, {45 + n2, 1, 1},    {46 + n2, 2, 5},
    };
    for (const auto& [at, size, value] : fields)
        EXPECT_EQ(valueAt(at, size), value) << "offset " << at;
    ASSERT_EQ(b.size(), 48 + n2 + 5);
    EXPECT_EQ(std::string(b.end() - 5, b.end()), "Watch");

    s.scriptClass.clear();
    SoldierLevel level;
    level.Load({s});
    const TFElementActorSoldier* soldier = level.Soldier(0);
    ASSERT_NE(soldier, nullptr);
    const TFPositionInterface& p = soldier->GetPlacement();
    EXPECT_EQ(std::tuple(p.direction, p.targetDirection, p.groundMaterial), std::tuple(u16(12), u16(12), 3u));
    EXPECT_EQ(std::tuple(soldier->initialAction, soldier->groupTaskExclusion, soldier->company,
                         soldier->missionFlag, soldier->money),
              std::tuple(3u, u8(1), u16(2), u8(0x28), 77u));
    EXPECT_EQ(std::tuple(soldier->missionValues[0], soldier->missionValues[1]), std::tuple(u16(11), u16(12)));
}

struct BrokenSoldier
{
    level::LevelSoldier record;
    const char* message;
};

std::vector<BrokenSoldier> BrokenSoldiers()
{
    auto with = [](auto change) {
        level::LevelSoldier s = demo_level::Soldiers()[0];
        change(s);
        return s;
    };
    return {
        {with([](auto& s) { s.profile = 9; }), "soldier (560,700) names profile 9 of 9"},
        {with([](auto& s) { s.projectionArea = 300; }), "soldier (560,700) names projection area 300 of"},
        {with([](auto& s) { s.projectionArea = kSoldierWall; }), "Soldier (560,700) not lying on projection area"},
        {with([](auto& s) {
             s.projectionArea = 0;
             s.layer = 1;
         }),
         "Soldier (560,700) map position not lying in projection area screen box"},
        {with([](auto& s) { s.layer = 3; }), "soldier record"},
        {with([](auto& s) { s.scripted = true; }), "no valid script class name"},
    };
}

TEST(LevelSoldierChild, DISABLED_BrokenRecord)
{
    const char* which = std::getenv(kSoldierCase);
    ASSERT_NE(which, nullptr);
    SoldierLevel level;
    level.Load({BrokenSoldiers().at(std::strtoul(which, nullptr, 10)).record}, false);
}

// A chunk whose count or name length runs past its bytes fails before a record is used.
TEST(LevelSoldierChild, DISABLED_BrokenChunk)
{
    const char* which = std::getenv(kSoldierCase);
    ASSERT_NE(which, nullptr);
    ChunkWriter w;
    w.Begin("BORG", 4);
    w.U16(which[0] == 'c' ? 40 : 1);
    level::LevelSoldier s = demo_level::Soldiers()[1];
    if (which[0] == 'g')
        s.group.assign(3, 0);
    s.scriptClass = "Warden";
    level::WriteLevelSoldier(w, s);
    w.End();
    std::vector<uint8_t> bytes = w.Data();
    if (which[0] == 'n')
        bytes[bytes.size() - 7] = 0x40; // the name's length runs past the chunk
    if (which[0] == 'g')
        bytes[bytes.size() - (46 + 3 * 2 + 2 + 6) + 40] = 0x70; // a group count far past the chunk
    ChunkWriter raw;
    raw.Bytes(bytes.data(), bytes.size());
    ASSERT_TRUE(raw.SaveTo("borg.bin"));
    VXFile file;
    ASSERT_EQ(file.Open("borg.bin", VXFILE_READ), VXFILE_OK);
    TFElementActorSoldier::LoadLevelChunk(file, [](TFElementActorSoldier* soldier) { delete soldier; });
}

TEST(LevelSoldierFatal, BrokenRecordsEndTheProgramWithTheirReport)
{
    struct Run
    {
        std::string child, which, message;
    };
    std::vector<Run> runs = {{"BrokenChunk", "count", "soldier records do not fit"},
                             {"BrokenChunk", "group", "soldier group members do not fit"},
                             {"BrokenChunk", "name", "script name bytes of a soldier record do not fit"}};
    const std::vector<BrokenSoldier> cases = BrokenSoldiers();
    for (size_t i = 0; i < cases.size(); ++i)
        runs.push_back({"BrokenRecord", std::to_string(i), cases[i].message});
    for (const Run& run : runs)
    {
        TempDir folder;
        std::string errors;
        setenv(kSoldierCase, run.which.c_str(), 1);
        EXPECT_EQ(RunTestInFolder(folder.Path(), "LevelSoldierChild.DISABLED_" + run.child, &errors), 255)
            << run.message;
        EXPECT_NE(errors.find(run.message), std::string::npos) << run.message << ": " << errors;
    }
    unsetenv(kSoldierCase);
}

// A soldier whose mind logs what it is handed.
class LoggingSoldier : public TFElementActorSoldier
{
public:
    bool HandleEvent(const TFStimulus* event) override
    {
        events.push_back(event->eventId);
        return true;
    }
    std::vector<u32> events;
};

TEST(Soldier, PartnerLinksStayMutual)
{
    TFElementActorSoldier s1, s2, s3;
    s1.LinkFirstPartner(&s2);
    EXPECT_EQ(s1.GetFirstPartner(), &s2);
    EXPECT_EQ(s2.GetSecondPartner(), &s1);
    s1.LinkFirstPartner(&s3);
    EXPECT_EQ(s2.GetSecondPartner(), nullptr);
    EXPECT_FALSE(s2.HasPartner());
    EXPECT_EQ(s1.GetFirstPartner(), &s3);
    EXPECT_EQ(s3.GetSecondPartner(), &s1);
    // Linking from the other end releases the old pair the same way.
    s2.LinkSecondPartner(&s1);
    EXPECT_EQ(s1.GetFirstPartner(), &s2);
    EXPECT_EQ(s2.GetSecondPartner(), &s1);
    EXPECT_EQ(s3.GetSecondPartner(), nullptr);
}

// Only a plain soldier's blows grow with his hand-to-hand skill; officers, knights and everyone
// else strike with the sword's own damage.
TEST(Soldier, OnlyAPlainSoldiersBlowsGrowWithHisSkill)
{
    TFSoldierProfile row;
    row.skill0Level = 40; // side 0: not scaled by the difficulty
    TFElementActorSoldier soldier;
    soldier.profile = &row;
    ASSERT_EQ(soldier.GetHandToHandLevel(), 40);
    for (const auto& [rank, factor] : {std::pair(0u, 1.4f), std::pair(1u, 1.0f), std::pair(2u, 1.0f)})
    {
        row.rank = rank;
        EXPECT_FLOAT_EQ(TFElementActorNPC::GetDamageFactor(&soldier), factor) << rank;
    }
    TFElementActorCivilian townsman;
    EXPECT_FLOAT_EQ(TFElementActorNPC::GetDamageFactor(&townsman), 1.0f);
    EXPECT_FLOAT_EQ(TFElementActorNPC::GetDamageFactor(nullptr), 1.0f);
}

TEST(NPC, ArrowsAreTheOnlyAmmunitionAnNPCKeeps)
{
    TFElementActorSoldier npc;
    EXPECT_EQ(std::tuple(npc.GetHealth(), npc.GetAmmunition(1), npc.GetAmmunition(2)),
              std::tuple(i16(100), i16(20), i16(-1)));
    EXPECT_FALSE(npc.UseAmmunition(1, 25, 0));
    EXPECT_EQ(npc.GetAmmunition(1), 0);
    npc.AddAmmunition(1, 7);
    npc.AddAmmunition(2, 50);
    EXPECT_TRUE(npc.UseAmmunition(1, 2, 0));
    EXPECT_EQ(npc.GetAmmunition(1), 5);
    npc.SetAmmunition(3, 9);
    EXPECT_EQ(npc.GetAmmunition(1), 5);
}

// What an ended element tells the mind, by its action code and end state; none while the NPC
// cancels its own elements.
TEST(NPC, EndedElementsTellTheMind)
{
    struct Case
    {
        u32 code, result;
        i32 event; // -1 none
    };
    const Case cases[] = {
        {19, 0, EventReachPoint},  {22, 5, EventCouldntReachPoint}, {122, 6, -1},
        {25, 0, EventDone},        {64, 6, EventDone},              {141, 5, EventImpossible},
        {57, 0, EventDone},        {57, 5, -1},                     {137, 5, EventWaspAway},
        {161, 0, EventDone},       {161, 6, -1},                    {18, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " result " << c.result);
        for (bool ownCancel : {false, true})
        {
            LoggingSoldier npc;
            TFSequenceElement element(1, c.code, &npc);
            element.state = c.result;
            npc.ownCancel = ownCancel ? 1 : 0;
            npc.OnElementEnded(&element);
            if (c.event < 0 || ownCancel)
                EXPECT_TRUE(npc.events.empty());
            else
                EXPECT_EQ(npc.events, std::vector<u32>{u32(c.event)});
        }
    }
}

// The mind hears the end of an element only when neither it nor the whole it is part of was
// interrupted and that whole is a walk or an idle: a soldier's bends down to a net are parts of
// his pick-up, and only the pick-up's end tells him he is done.
TEST(NPC, PartsOfAWholeAndInterruptedElementsEndUnheard)
{
    struct Case
    {
        const char* what;
        u32 wholeCode; // 0: no whole
        bool partInterrupted, wholeInterrupted, heard;
    };
    const Case cases[] = {
        {"alone", 0, false, false, true},
        {"part of a walk", 2, false, false, true},
        {"part of an idle", 161, false, false, true},
        {"part of a pick-up", 84, false, false, false},
        {"interrupted", 0, true, false, false},
        {"part of an interrupted walk", 2, false, true, false},
    };
    for (const Case& c : cases)
    {
        LoggingSoldier npc;
        TFSequenceElement whole(2, c.wholeCode, &npc);
        TFSequenceElement part(1, 85, &npc);
        part.state = ElementStateDone;
        part.parent = c.wholeCode ? &whole : nullptr;
        part.interrupted = c.partInterrupted ? 1 : 0;
        whole.interrupted = c.wholeInterrupted ? 1 : 0;
        npc.OnElementEnded(&part);
        EXPECT_EQ(npc.events, c.heard ? std::vector<u32>{u32(EventDone)} : std::vector<u32>{}) << c.what;
    }
}

TEST(NPC, KnockedOutByAPCItAnnouncesItsBody)
{
    struct Case
    {
        u32 sourceKind;
        u8 announce;
    };
    for (const Case c : {Case{ElementPC, 1}, Case{ElementSoldier, 0}})
    {
        LoggingSoldier npc;
        TFElementActorSoldier other;
        other.kind = c.sourceKind;
        npc.awareness[2] = 400;
        npc.firstAlertList = 2;
        npc.KnockOut(200, &other, 0);
        EXPECT_TRUE(npc.IsKnockedOut());
        EXPECT_EQ(npc.announceBody, c.announce);
        EXPECT_EQ(std::tuple(npc.awareness[2], npc.firstAlertList), std::tuple(u16(0), 7u));
        // Its fight ends first (no links: nothing more).
        ASSERT_FALSE(npc.events.empty());
        EXPECT_EQ(npc.events.back(), u32(EventLoseConsciousness));
    }
}

} // namespace
