#pragma once

// The demo level "Harrowdale": the demo grid's meadow with its pond, wall, lift, storehouse,
// walkway and copse, on a map of 2048 x 1536 units (twice a 1024 x 768 view, so that the camera
// can zoom out), the meadow reaching over the whole map and its far part laid out in fields. On
// the far meadow stands a hamlet: a dozen houses (which block the view), an inn with its door, a
// cart barring a lane and a paddock behind a gate; the sight props west of the path block walking
// too; the sector graph of the motion areas is baked from them. The map
// picture is painted from the same geometry. Written through the level and grid writers into
// the levels folder below the current folder:
//   Data\Levels\Harrowdale.tfp, Data\Levels\HarrowdaleFair.tfm (by day) and HarrowdaleNight.tfm
//   (the same mission by night), Data\Levels\Day\harrowdale.map and .min, and the night's
//   Data\Levels\Night\harrowdale.map and .min.

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXPicture16.h"
#include "platform/FileSystem.h"
#include "tools/CharacterChunkWriter.h"
#include "tools/CivilianChunkWriter.h"
#include "tools/DemoArt.h"

#include <cstring>
#include "tools/DemoGrid.h"
#include "tools/DemoMapArt.h"
#include "tools/DemoPaintedCopy.h"
#include "tools/DemoPatrols.h"
#include "tools/DemoScenery.h"
#include "tools/ElementChunkWriter.h"
#include "tools/DemoSounds.h"
#include "tools/LevelWriter.h"
#include "tools/MotionGraphBaker.h"
#include "tools/SoldierChunkWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace demo_level
{

inline const char* const kLevelName = "Harrowdale";
inline const char* const kMissionName = "HarrowdaleFair";
inline const char* const kNightMissionName = "HarrowdaleNight"; // the same mission by night
inline const char* const kMapName = "harrowdale";
constexpr int kMapWidth = 2048;
constexpr int kMapHeight = 1536;
// The place the mission names, the carter's chalked wheel, in map pixels (the script's location 0).
constexpr demo::Point kMark{640, 480};
constexpr uint32_t kAmbiance = 1;      // day
constexpr uint32_t kNightAmbiance = 4; // the night mission's
constexpr uint32_t kStamp = 0x48524457;
constexpr uint32_t kDefaultMaterial = 2;
constexpr uint16_t kMeadowSector = 0; // the grid writer's first motion area

// ---- the hamlet: houses on the far meadow, a paddock behind a gate, and the graph ----------

// Body half sizes of the movement classes: a walker, and a walker with a load on the back.
inline std::vector<std::pair<float, float>> BodyClasses()
{
    return {{10.0f, 6.0f}, {16.0f, 9.0f}};
}

inline grid::Polygon Shape(std::initializer_list<std::pair<int, int>> points)
{
    grid::Polygon p;
    for (const auto& [x, y] : points)
        p.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    return p;
}

// A dozen houses of the hamlet, all obstacles of the meadow; the first is the inn, entered by a
// door on its south side.
inline std::vector<grid::Polygon> Houses()
{
    using grid::DemoRect;
    return {
        DemoRect(demo_scenery::kInnLeft, demo_scenery::kInnTop, demo_scenery::kInnRight,
                 demo_scenery::kInnBottom),                                                         // inn
        Shape({{1520, 60}, {1680, 60}, {1680, 200}, {1600, 200}, {1600, 130}, {1520, 130}}),     // long house
        Shape({{1830, 70}, {1950, 110}, {1920, 200}, {1800, 160}}),                                // tilted barn
        Shape({{1370, 300}, {1470, 300}, {1500, 330}, {1500, 390}, {1470, 420}, {1370, 420}, {1340, 390},
               {1340, 330}}), // hall
        DemoRect(1600, 320, 1700, 480),                                                             // tower
        Shape({{1780, 360}, {1940, 360}, {1940, 520}, {1860, 520}, {1860, 440}, {1780, 440}}),   // L-shaped farmhouse
        DemoRect(1360, 560, 1460, 640),                                                             // forge
        DemoRect(1500, 560, 1600, 640),                                                             // smithy store
        Shape({{1780, 640}, {1900, 660}, {1880, 780}, {1760, 760}}),                               // leaning shed
        DemoRect(1380, 800, 1520, 900),                                                             // granary
        Shape({{200, 1050}, {320, 1050}, {320, 1180}, {260, 1180}, {260, 1110}, {200, 1110}}),   // mill house
        Shape({{820, 1060}, {940, 1060}, {980, 1120}, {940, 1180}, {820, 1180}, {780, 1120}}),   // chapel
    };
}

// The meadow's obstacle sub-sectors that the hamlet adds: the houses, the cart between forge and
// store, then the footprints of the sight props west of the path.
constexpr uint16_t kHamletHouseSubSectors = 13; // the houses and the cart
constexpr uint16_t kSightPropSubSectors = 8;
constexpr uint16_t kHamletSubSectors = kHamletHouseSubSectors + kSightPropSubSectors;
constexpr uint32_t kCartDoorMask = 0x1;    // the cart stands while door 0 of the meadow is in state 1

// The paddock in the south-east corner, cut out of the meadow, with its byre, and the shut
// gate's bar inside the gateway, standing while door 0 of the paddock is in state 1 (the gate
// patch's passage).
constexpr uint32_t kGateDoorMask = 0x1;
constexpr uint16_t kPaddockSectors = 3; // the paddock, its byre and the gate's bar

inline grid::MotionArea Paddock()
{
    grid::MotionArea paddock;
    paddock.polygon = grid::DemoRect(1600, 1100, kMapWidth - 1, kMapHeight - 1);
    paddock.subSectors = {{0, grid::DemoRect(1760, 1240, 1900, 1340)},
                          {kGateDoorMask, grid::DemoRect(1692, 1102, 1738, 1112)}};
    return paddock;
}

// Sector ids move when 'STAT' gains sectors: the hamlet's sub-sectors come after the meadow's
// two, and the paddock with its byre after the lift.
inline uint16_t HamletId(uint16_t id)
{
    if (id == 65535 || id < 3)
        return id;
    return static_cast<uint16_t>(id == 3 ? id + kHamletSubSectors : id + kHamletSubSectors + kPaddockSectors);
}

inline void RenumberForHamlet(grid::Level& level)
{
    for (grid::Lift& l : level.lifts)
    {
        l.sectorId = HamletId(l.sectorId);
        for (grid::Door& d : l.doors)
            d.a.sectorId = HamletId(d.a.sectorId), d.b.sectorId = HamletId(d.b.sectorId);
    }
    for (grid::FarmEntry& e : level.farm)
        for (grid::Door& d : e.doors)
            d.a.sectorId = HamletId(d.a.sectorId), d.b.sectorId = HamletId(d.b.sectorId);
    for (grid::SightObstacle& o : level.obstacles)
        o.areaId = HamletId(o.areaId);
    for (grid::JumpZone& z : level.jumpZones)
        z.areaId = HamletId(z.areaId);
    for (grid::Bush& b : level.tactic.bushes)
        b.sectorId = HamletId(b.sectorId);
    for (grid::SeekSpot& s : level.tactic.seekSpots)
        s.sectorId = HamletId(s.sectorId);
    for (grid::Archery& a : level.tactic.archery)
    {
        a.areaId = HamletId(a.areaId);
        for (grid::ArcheryPath& p : a.paths)
            p.sectorId = HamletId(p.sectorId);
    }
    for (grid::Reinforcement& r : level.tactic.reinforcements)
        r.sectorId = HamletId(r.sectorId);
    for (grid::Location& l : level.locations)
        l.sectorId = HamletId(l.sectorId);
    for (grid::ScriptZone& z : level.scriptZones)
        z.areaId = HamletId(z.areaId);
}

inline grid::Door HamletDoor(uint8_t type, const grid::Polygon& polygon, grid::DoorEnd a, int16_t x, int16_t y,
                             grid::DoorEnd b)
{
    grid::Door d;
    d.type = type;
    d.polygon = polygon;
    d.a = a;
    d.x = static_cast<uint16_t>(x), d.y = static_cast<uint16_t>(y);
    d.b = b;
    return d;
}

inline void AddHamlet(grid::Level& level)
{
    RenumberForHamlet(level);
    grid::MotionArea& meadow = level.layers[0][0];
    meadow.polygon = Shape({{0, 0}, {kMapWidth - 1, 0}, {kMapWidth - 1, 1100}, {1600, 1100}, {1600, kMapHeight - 1},
                            {0, kMapHeight - 1}});
    for (const grid::Polygon& house : Houses())
        meadow.subSectors.push_back({0, house});
    meadow.subSectors.push_back({kCartDoorMask, grid::DemoRect(1460, 585, 1500, 615)});
    for (const grid::SightProp& prop : grid::SightProps())
        if (prop.footprint)
            meadow.subSectors.push_back({0, prop.outline});
    // The houses block the view too, 90 to 160 high.
    const std::vector<grid::Polygon> houses = Houses();
    for (size_t i = 0; i < houses.size(); ++i)
        level.obstacles.push_back(grid::GridWriter::Prism(houses[i], 90.0f + static_cast<float>((i * 29) % 71)));
    level.layers[0].push_back(Paddock());
    const uint16_t paddockId = static_cast<uint16_t>(4 + kHamletSubSectors);
    // The paddock gate on the fence's west end (shut with its patch, ShutGate), and the inn's door.
    level.farm.push_back({false, {HamletDoor(0, grid::DemoRect(1690, 1080, 1740, 1120), {1715, 1060, kMeadowSector, 0},
                                             1715, 1100, {1715, 1140, paddockId, 0})}});
    level.farm.push_back({true, {HamletDoor(1, grid::DemoRect(1370, 170, 1390, 190), {1380, 210, kMeadowSector, 0},
                                            1380, 180, {1380, 150, 65535, 0})}});
}

// The demo grid with its meadow grown to the whole map.
// The open shed south-east of the chapel: a plank roof on posts over the meadow. While a PC
// stands under it the roof slides away (the patch's transition) and leaves the rafters, and the
// roof's mask stops hiding the floor from the view cones.
constexpr int kShedLeft = 1040, kShedTop = 1180, kShedRight = 1140, kShedBottom = 1240;
constexpr uint16_t kShedMaskIndex = 3; // after the wall's two masks and the tree crown

inline grid::Mask ShedMask()
{
    grid::Mask roof;
    roof.layer = 0;
    roof.flags = 0x4;
    roof.x = kShedLeft, roof.y = kShedTop;
    roof.width = kShedRight - kShedLeft, roof.height = kShedBottom - kShedTop;
    roof.data = grid::GridWriter::EncodeMask(roof.width, roof.height, [](int, int) { return true; });
    return roof;
}

inline level::PatchRecord ShedPatch()
{
    level::PatchRecord p;
    p.effect.spriteFile = "shed";
    p.effect.profile = "Shed roof";
    p.effect.x = (kShedLeft + kShedRight) / 2;
    p.effect.y = kShedBottom;
    p.effect.height = 1; // above the ground: drawn among the characters, over those under it
    p.effect.maskPoints = {{kShedLeft, kShedBottom}, {kShedRight, kShedBottom}};
    p.showInState0 = 1;
    p.hasTransition = 1;
    p.showInState1 = 1;
    p.x = p.effect.x, p.y = p.effect.y;
    p.masksOn = {{0, kShedMaskIndex}};
    p.trigger = grid::DemoRect(kShedLeft, kShedTop, kShedRight, kShedBottom);
    return p;
}

constexpr uint16_t kWalkwaySector = 4; // in the demo grid's numbering
constexpr uint16_t kLiftTopX = 920, kLiftTopY = 600;

// The inn's roof: shown over the unroofed inn of the map; whoever goes in or out through the
// inn's door switches it (the door is linked to the patch), so it is hidden while one is inside.
constexpr uint16_t kInnDoorIndex = 5; // after the paddock's gate

inline level::PatchRecord InnRoofPatch()
{
    using namespace demo_scenery;
    level::PatchRecord p;
    p.effect.spriteFile = kSpriteFile;
    p.effect.profile = "Inn roof";
    p.effect.x = (kInnLeft + kInnRight) / 2;
    p.effect.y = kInnBottom;
    p.effect.height = 1;
    p.effect.maskPoints = {{kInnLeft, kInnBottom}, {kInnRight, kInnBottom}};
    p.showInState0 = 1;
    p.showInState1 = 0;
    p.x = p.effect.x, p.y = p.effect.y;
    p.switchable = 0; // no trigger zone: the door switches it
    p.doorMode = 1;
    p.doors = {kInnDoorIndex};
    return p;
}

// The paddock's gate: shut (state 0) until the level's script opens it. Opening it opens the
// paddock's passage (its door 0 takes away the gate's bar) and swaps the gate door's flags, so
// that everyone may go through. PCs do not switch it by walking.
constexpr uint16_t kGateDoorIndex = kInnDoorIndex - 1; // after the lift's two doors, the store's door and the stair
constexpr uint16_t kGatePatchIndex = 2; // after the shed's roof and the inn's roof

inline level::PatchRecord GatePatch()
{
    level::PatchRecord p;
    p.effect.spriteFile = demo_scenery::kSpriteFile;
    p.effect.profile = "Gate";
    p.effect.x = 1715;
    p.effect.y = 1100;
    p.effect.height = 1;
    p.switchable = 0;
    p.portal = 2 * 0 + 1;
    p.portalSector = static_cast<uint16_t>(4 + kHamletSubSectors);
    p.portalLayer = 0;
    p.showInState0 = 1;
    p.showInState1 = 1;
    p.x = p.effect.x, p.y = p.effect.y;
    p.doors = {kGateDoorIndex};
    return p;
}

// The gate's door shut to everyone until the gate patch opens it (the patch swaps the door's flag
// banks): only a level with the patch shuts it, so that one without can still be walked through.
inline void ShutGate(grid::Level& level)
{
    grid::Door& gate = level.farm[2].doors[0];
    gate.pcLocked = gate.closedToSoldiers = gate.closedToCivilians = 1;
}

inline std::vector<level::PatchRecord> LevelPatches()
{
    return {ShedPatch(), InnRoofPatch(), GatePatch()};
}

// Two places where the walkway's plank edge (50 high) is climbed from the meadow and got down
// again, west of its jump: a PC that can jump climbs the first alone; the second (the pair's flag)
// only from a partner's braced hands. Each pair's first line lies at the face's foot on the meadow
// and leads up into the walkway's zone, its second on the walkway's edge and leads down into the
// meadow's; the zones are the places clicked. The meadow's zone keeps clear of the foot, where a
// lifter stands to be walked up to.
constexpr int16_t kClimbLeft[] = {470, 410};
constexpr int16_t kClimbWidth = 50;

inline void AddClimbPlaces(grid::Level& level)
{
    for (int16_t x : kClimbLeft)
    {
        const auto zone = static_cast<uint16_t>(level.jumpZones.size());
        level.jumpZones.push_back({grid::DemoRect(x, 285, x + kClimbWidth, 326), HamletId(kWalkwaySector), 1, 0});
        level.jumpZones.push_back({grid::DemoRect(x, 400, x + kClimbWidth, 432), kMeadowSector, 0, 0});
        const auto right = static_cast<int16_t>(x + kClimbWidth);
        level.jumpPairs.push_back({{x, 390, 0, right, 390, 0, zone},
                                   {x, 322, 50, right, 322, 50, static_cast<uint16_t>(zone + 1)},
                                   static_cast<uint8_t>(x == kClimbLeft[1] ? 1 : 0)});
    }
}

// A loft platform on posts west of the walkway, 70 above the meadow, which runs on under it. Its
// floor is a motion area of its own on the walkway's layer, after the walkway (every building's
// sector id moves on by one), and its front edge the climbing place where a PC pulls himself up
// over a ledge higher than a step and gets down again the same way. It stands out of every
// patrol's and story's way.
constexpr int16_t kLoftLeft = 200, kLoftRight = 340; // the platform's posts on the meadow
constexpr int16_t kLoftBack = 200, kLoftFront = 260;
constexpr int16_t kLoftHeight = 70;
constexpr int16_t kLoftClimbLeft = 245, kLoftClimbWidth = 50;

inline uint16_t LoftSector()
{
    return static_cast<uint16_t>(HamletId(kWalkwaySector) + 1);
}

inline void AddLoft(grid::Level& level)
{
    const auto top = [](int16_t y) { return static_cast<int16_t>(y - kLoftHeight); };
    grid::MotionArea floor;
    floor.polygon = grid::DemoRect(kLoftLeft, top(kLoftBack), kLoftRight, top(kLoftFront));
    level.layers[1].push_back(floor);
    grid::SightObstacle deck =
        grid::GridWriter::Prism(grid::DemoRect(kLoftLeft, kLoftBack, kLoftRight, kLoftFront), kLoftHeight);
    deck.ground = true;
    deck.areaId = LoftSector();
    deck.layer = 1;
    deck.material = 5;
    deck.materials = {1};
    level.obstacles.push_back(deck);
    // As at the walkway: the meadow's line at the posts' foot leads up into the platform's zone,
    // the platform's line on its front edge down into the meadow's.
    const auto zone = static_cast<uint16_t>(level.jumpZones.size());
    const int16_t x = kLoftClimbLeft, right = kLoftClimbLeft + kLoftClimbWidth, edge = top(kLoftFront);
    level.jumpZones.push_back({grid::DemoRect(x, edge - 35, right, edge - 4), LoftSector(), 1, 0});
    level.jumpZones.push_back(
        {grid::DemoRect(x, kLoftFront + 20, right, kLoftFront + 52), kMeadowSector, 0, 0});
    level.jumpPairs.push_back(
        {{x, static_cast<int16_t>(kLoftFront + 10), 0, right, static_cast<int16_t>(kLoftFront + 10), 0, zone},
         {x, static_cast<int16_t>(edge - 8), kLoftHeight, right, static_cast<int16_t>(edge - 8), kLoftHeight,
          static_cast<uint16_t>(zone + 1)},
         0});
}

inline grid::Level Geometry()
{
    grid::Level level = grid::DemoLevel();
    level.layers[0][0].polygon = grid::DemoRect(0, 0, kMapWidth - 1, kMapHeight - 1);
    AddHamlet(level);
    // Two seek spots 6 apart before the inn's door: the level merges them into one seek point.
    level.tactic.seekSpots.push_back({1380, 210, kMeadowSector, 0, 4});
    level.tactic.seekSpots.push_back({1386, 210, kMeadowSector, 0, 12});
    // Two south of the captain's post, where the watch he calls searches round him.
    level.tactic.seekSpots.push_back({1190, 900, kMeadowSector, 0, 8});
    level.tactic.seekSpots.push_back({1330, 940, kMeadowSector, 0, 4});
    // Round the guard's post west of the round and along the lanes either side of the forge, the
    // last straight ahead on the lane east of the post where an intruder comes along.
    level.tactic.seekSpots.push_back({1170, 520, kMeadowSector, 0, 12});
    level.tactic.seekSpots.push_back({1290, 620, kMeadowSector, 0, 4});
    level.tactic.seekSpots.push_back({1230, 660, kMeadowSector, 0, 8});
    level.tactic.seekSpots.push_back({1400, 720, kMeadowSector, 0, 4});
    level.tactic.seekSpots.push_back({1310, 470, kMeadowSector, 0, 0});
    level.tactic.seekSpots.push_back({1540, 520, kMeadowSector, 0, 4});
    level.masks.push_back(ShedMask());
    // Script zones before the inn's door and about the mission's mark (point location 0).
    level.scriptZones.push_back({grid::DemoRect(1350, 190, 1410, 240), kMeadowSector, 0, "DemoInnDoor"});
    level.scriptZones.push_back({grid::DemoRect(600, 440, 680, 520), kMeadowSector, 0, "DemoMark"});
    // The walkway runs on east above the meadow to the top of the lift shaft, where the lift's
    // upper door lets riders off onto it.
    level.layers[1][0].polygon = {{400, 270}, {960, 270}, {960, 620}, {880, 620}, {880, 330}, {400, 330}};
    level.lifts[0].doors[1].a = {kLiftTopX, kLiftTopY, HamletId(kWalkwaySector), 1};
    AddClimbPlaces(level);
    AddLoft(level);
    return level;
}

// 'STAT': the motion areas and their baked sector graph.
inline void WriteMotionAndGraph(ChunkWriter& w, grid::Level& g)
{
    const graph::Graph baked =
        bake::MotionGraphBaker::Bake(g.layers, kMapWidth / 64, kMapHeight / 64, BodyClasses());
    graph::GraphWriter::WriteStatHunk(w, g.layers, baked);
}

// Three start records on the open meadow, south of the seek spot.
inline std::vector<level::StartRecord> StartRecords()
{
    std::vector<level::StartRecord> starts;
    for (int i = 0; i < 3; ++i)
    {
        level::StartRecord r;
        r.x = static_cast<uint16_t>(700 + 40 * i);
        r.y = static_cast<uint16_t>(880 + 10 * (i % 2));
        r.direction = 8;
        r.sectorId = kMeadowSector;
        r.material = i == 2 ? 12 : 1; // 12: the level's default material
        starts.push_back(r);
    }
    return starts;
}

// The things lying near the start slots, south of them on the meadow: the ransom gold, a pile of
// arrows, food, a clover, a relic and the shield (which nobody can take).
inline std::vector<level::LevelBonus> Bonuses()
{
    auto at = [](uint16_t kind, uint16_t state, uint16_t x, uint16_t y)
    {
        level::LevelBonus b;
        b.kind = kind;
        b.state = state;
        b.x = x;
        b.y = y;
        b.sectorId = kMeadowSector;
        return b;
    };
    return {
        at(level::BonusRansomGold, 2, 740, 950),  at(level::BonusArrows, 3, 800, 960),
        at(level::BonusFood, 2, 680, 960),        at(level::BonusClover, 1, 640, 930),
        at(level::BonusFirstRelic + 2, 1, 860, 930), at(level::BonusShield, 2, 600, 900),
    };
}

// A scroll lying revealed east of the start slots; its script's reading takes it at once.
inline std::vector<level::LevelScroll> Scrolls()
{
    level::LevelScroll s;
    s.x = 900;
    s.y = 900;
    s.sectorId = kMeadowSector;
    s.revealed = 1;
    s.scriptClass = "DemoScroll";
    return {s};
}

// The level's soldiers: a footman standing west of the way from the start slots to the marked
// place, looking across it, and further east the archer knight who leads him.
constexpr uint32_t kSentryProfile = 0;  // "Sentry A" of the soldiers table
constexpr uint32_t kOfficerProfile = 1; // "Sentry B"
constexpr uint32_t kCaptainProfile = 3; // the officer of the hamlet's watch
constexpr uint32_t kSleeperProfile = 4; // comes to quickly
constexpr uint32_t kPatrollerProfile = 5; // never gives way, fights poorly, stays down long
constexpr uint32_t kShieldBearerProfile = 6; // carries the shield sword
constexpr uint32_t kRiderProfile = 7;
constexpr uint32_t kFootmanProfile = 8; // the captain's footmen
constexpr uint16_t kSentryX = 560, kSentryY = 700;
constexpr uint32_t kSleeperMoney = 20;

inline std::vector<level::LevelSoldier> Soldiers()
{
    // A soldier on post on the meadow, in his company.
    auto soldierAt = [](uint16_t x, uint16_t y, uint32_t direction, uint32_t profile, uint32_t company)
    {
        level::LevelSoldier s;
        s.x = x;
        s.y = y;
        s.direction = direction;
        s.sectorId = kMeadowSector;
        s.material = 1;
        s.profile = profile;
        s.company = company;
        return s;
    };
    level::LevelSoldier sentry = soldierAt(kSentryX, kSentryY, 4, kSentryProfile, 1); // east, across the way
    sentry.money = 30;
    level::LevelSoldier officer = soldierAt(1100, 680, 12, kOfficerProfile, 1); // west
    officer.group = {0};
    // The hamlet's watch: a sentry on post at the west edge of the round, a patroller walking the
    // round's programs, the captain at the post that halts and restarts his patrol, and far off
    // in the south-west a sleeper who comes to, looks about and goes on duty.
    auto watchman = [&](uint16_t x, uint16_t y, uint32_t direction, uint32_t profile, uint16_t route,
                        uint32_t initialAction)
    {
        level::LevelSoldier s = soldierAt(x, y, direction, profile, 2);
        s.waypointValues[0] = route;
        s.startValue = initialAction;
        return s;
    };
    const level::LevelSoldier post = watchman(1230, 560, 4, kSentryProfile, 65535, 0);
    const level::LevelSoldier patroller = watchman(1290, 250, 4, kPatrollerProfile, demo_patrols::kHamletRound, 0);
    // The captain leads two footmen who stand on either side of him at his post; they come last
    // among the level's soldiers.
    level::LevelSoldier captain = watchman(1250, 720, 0, kCaptainProfile, demo_patrols::kOfficerPost, 0);
    const level::LevelSoldier leftFootman = watchman(1215, 720, 0, kFootmanProfile, 65535, 0);
    const level::LevelSoldier rightFootman = watchman(1285, 720, 0, kFootmanProfile, 65535, 0);
    captain.group = {9, 10};
    // The sleeper lies with his pay in his belt: a band member who may search takes it from him.
    level::LevelSoldier sleeper = watchman(200, 880, 2, kSleeperProfile, 65535, 48);
    sleeper.money = kSleeperMoney;
    // The archer's guard: two shield bearers on post before him (beyond the 200 units within
    // which the captain calls a soldier), and a rider out on the open meadow north of the lift.
    const level::LevelSoldier northBearer = soldierAt(1050, 655, 12, kShieldBearerProfile, 1);
    const level::LevelSoldier southBearer = soldierAt(1050, 705, 12, kShieldBearerProfile, 1);
    const level::LevelSoldier rider = soldierAt(1000, 420, 14, kRiderProfile, 1);
    return {sentry, officer, post, patroller, captain, sleeper, northBearer, southBearer, rider, leftFootman,
            rightFootman};
}

// The inn's tenants: three footmen of the hamlet's watch off duty inside the inn, out of sight
// and off the map until someone fetches them. Enough of them that a captain who gives way runs
// there for help. They stand in the inn's building sector, on the level's top layer, where the
// grid files its buildings.
constexpr uint16_t kInnSector = 41; // the second building sector, after the demo grid's storehouse (37)
constexpr uint16_t kBuildingLayer = 1;

inline std::vector<level::LevelSoldier> InnTenants()
{
    std::vector<level::LevelSoldier> tenants;
    const uint16_t places[3][2] = {{1350, 110}, {1410, 110}, {1380, 130}};
    for (const auto& [x, y] : places)
    {
        level::LevelSoldier s;
        s.x = x;
        s.y = y;
        s.direction = 8;
        s.sectorId = kInnSector;
        s.layer = kBuildingLayer;
        s.material = 1;
        s.profile = kSentryProfile;
        s.company = 2;
        tenants.push_back(s);
    }
    return tenants;
}

// The townsfolk: the miller's wife walking round the pond (the first patrol route), the beggar
// at the inn's door with hints at the level's scroll, and a child at the pond's north bank.
constexpr uint32_t kWifeProfile = 0, kBeggarProfile = 1, kChildProfile = 2; // rows of the civilians table
constexpr uint16_t kWifeX = 150, kWifeY = 740;

inline std::vector<level::LevelCivilian> Civilians()
{
    auto townsperson = [](uint16_t x, uint16_t y, uint32_t direction, uint32_t profile)
    {
        level::LevelCivilian c;
        c.x = x;
        c.y = y;
        c.direction = direction;
        c.sectorId = kMeadowSector;
        c.material = 1;
        c.profile = profile;
        return c;
    };
    level::LevelCivilian wife = townsperson(kWifeX, kWifeY, 4, kWifeProfile);
    wife.route = 0;
    wife.money = 8;
    level::LevelCivilian beggar = townsperson(1420, 215, 8, kBeggarProfile);
    beggar.beggar = true;
    beggar.hints[0] = {0};
    level::LevelCivilian child = townsperson(250, 540, 0, kChildProfile);
    return {wife, beggar, child};
}

// The level's sound sources: the mill wheel turning in the brook by the chapel, the brook along
// the meadow's southern edge past the mill house, and birds heard everywhere now and then.
inline std::vector<level::SoundSourceRecord> SoundSources()
{
    level::SoundSourceRecord mill;
    mill.soundId = demo_sounds::kMillSound;
    mill.nearDistance = 120;
    mill.farDistance = 900;
    mill.points = {{1000, 1030}};
    mill.nearVolume = 100;
    mill.farVolume = 0;
    mill.noiseRadius = 300;
    level::SoundSourceRecord brook;
    brook.soundId = demo_sounds::kBrookSound;
    brook.nearDistance = 80;
    brook.farDistance = 600;
    brook.points = {{0, 1040}, {500, 1025}, {1000, 1045}, {1600, 1030}};
    brook.nearVolume = 30;
    brook.farVolume = 0;
    brook.noiseRadius = 150;
    brook.altitude = 0;
    level::SoundSourceRecord birds;
    birds.soundId = demo_sounds::kBirdsSound;
    birds.playMode = 2;
    birds.randomMinimum = 40;
    birds.randomMaximum = 160;
    birds.randomSteps = 9;
    birds.global = 1;
    birds.altitude = 0;
    return {mill, brook, birds};
}

// ---- the map picture: the hamlet painted from the geometry ------------------------------------

inline std::vector<demo::Point> Floats(const grid::Polygon& polygon)
{
    std::vector<demo::Point> points;
    for (const grid::Point& p : polygon)
        points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return points;
}

// How each house of Houses() is built, in the same order.
inline std::vector<demo_map::HouseStyle> HouseStyles()
{
    using demo::Rgb;
    using demo_map::Roof;
    using demo_map::Walls;
    constexpr auto style = demo_map::MakeHouseStyle;
    std::vector<demo_map::HouseStyle> styles = {
        demo_scenery::InnStyle(false),                                                               // inn
        style(Walls::Stone, Rgb(196, 186, 170), Roof::Thatch, Rgb(184, 150, 92), 24, 36, false),   // long house
        style(Walls::Planks, Rgb(142, 100, 64), Roof::Shingles, Rgb(118, 102, 88), 28, 40, false), // barn
        style(Walls::Stone, Rgb(206, 198, 182), Roof::Slate, Rgb(98, 106, 124), 30, 52, true),     // hall
        style(Walls::Stone, Rgb(190, 182, 168), Roof::Slate, Rgb(92, 100, 120), 58, 56, false),    // tower
        style(Walls::Plaster, Rgb(238, 228, 204), Roof::Thatch, Rgb(176, 142, 86), 24, 38, true),  // farmhouse
        style(Walls::Stone, Rgb(150, 142, 132), Roof::Slate, Rgb(82, 86, 98), 24, 34, true),       // forge
        style(Walls::Planks, Rgb(156, 114, 72), Roof::Tiles, Rgb(156, 80, 54), 22, 34, false),     // store
        style(Walls::Planks, Rgb(124, 92, 60), Roof::Shingles, Rgb(124, 108, 92), 20, 24, false),  // shed
        style(Walls::Planks, Rgb(172, 132, 82), Roof::Thatch, Rgb(190, 156, 96), 26, 40, false),   // granary
        style(Walls::Stone, Rgb(200, 190, 172), Roof::Tiles, Rgb(162, 84, 58), 26, 36, true),      // mill house
        style(Walls::Stone, Rgb(218, 210, 194), Roof::Slate, Rgb(100, 108, 128), 32, 50, false),   // chapel
    };
    styles[8].pitch = 0.6f;
    return styles;
}

// Something standing on the map, painted in the order of its front's y (nearer covers farther).
struct Standing
{
    float front;
    std::function<void()> paint;
};

// The day picture, and the windows that light up at night.
inline demo::Canvas PaintDay(std::vector<demo_map::Lamp>& lamps)
{
    using demo::Rgb;
    using namespace demo_map;
    Canvas c(kMapWidth, kMapHeight);
    const Light light;
    const grid::Level g = Geometry();
    const grid::Level base = grid::DemoLevel();

    // The ground: grass, the paddock's trodden turf, fields, lanes, the road and the pond.
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x)
            c.At(x, y) = Grass(x, y);
    ForEachPixel(c, Floats(g.layers[0][2].polygon), [](int x, int y, Colour& p) {
        p = Mix(p, Rgb(120, 126, 70), 0.35f + 0.3f * Patches(float(x), float(y), 60, 83));
        const float mud = Noise(x / 24.0f, y / 24.0f, 89);
        if (mud > 0.7f)
            p = Mix(p, Rgb(122, 100, 70), std::min(0.5f, (mud - 0.7f) * 5));
    });
    const struct
    {
        float x0, y0, x1, y1;
        Crop crop;
        float angle;
    } fields[] = {
        {30, 1000, 170, 1240, Crop::Wheat, 0.0f},       {360, 995, 690, 1210, Crop::Ploughed, 1.5708f},
        {1020, 995, 1560, 1210, Crop::Greens, 0.0f},    {30, 1290, 560, 1515, Crop::Barley, 0.25f},
        {620, 1250, 1080, 1515, Crop::Wheat, 1.5708f},  {1130, 1250, 1560, 1515, Crop::Ploughed, 0.0f},
        {1790, 820, 2030, 960, Crop::Greens, 1.5708f},
    };
    uint32_t seed = 100;
    for (const auto& f : fields)
        PaintField(c, demo_map::Rect(f.x0, f.y0, f.x1, f.y1), f.crop, f.angle, seed++);
    // Lanes of packed earth: east from the road through the hamlet, north to south down to the
    // paddock's gate, past the inn to the store, and from the road down to the chapel and the mill.
    PaintLane(c, 1240, 470, 1770, 500, 30);
    PaintLane(c, 1745, 215, 1735, 700, 26);
    PaintLane(c, 1735, 700, 1715, 1078, 26);
    PaintLane(c, 1240, 222, 1750, 215, 24);
    PaintLane(c, 1250, 222, 1110, 330, 22);
    PaintLane(c, 1110, 330, 1100, 440, 22);
    PaintLane(c, 700, 500, 760, 975, 24);
    PaintLane(c, 760, 975, 880, 1052, 22);
    PaintLane(c, 760, 975, 262, 975, 22);
    PaintLane(c, 262, 975, 262, 1046, 20);
    PaintLane(c, 1380, 500, 1450, 800, 20);
    PaintCobbles(c, Floats(base.materials[0].polygon));
    PaintPond(c, Floats(base.layers[0][0].subSectors[0].polygon));
    // The copse floor: moss and fallen leaves in the trees' shade.
    ForEachPixel(c, Floats(base.darks[0].polygon), [](int x, int y, Colour& p) {
        p = Mix(p, Mix(Rgb(52, 76, 40), Rgb(90, 80, 44), Noise(x / 7.0f, y / 7.0f, 97)), 0.7f);
    });
    // The store's yard: flagstones.
    ForEachPixel(c, demo_map::Rect(1040, 120, 1180, 300), [](int x, int y, Colour& p) {
        const bool joint = (x % 14) < 1 || ((y + (x / 14 % 2) * 7) % 14) < 1;
        p = joint ? Rgb(110, 100, 86) : Mix(Rgb(156, 148, 132), Rgb(176, 168, 150), Hash(x / 14, y / 14, 101));
    });

    // Everything that stands: its shadow first, then itself, from the back to the front.
    ShadowMask shadows(kMapWidth, kMapHeight);
    std::vector<Standing> standing;
    auto house = [&](const std::vector<Point>& footprint, const HouseStyle& style) {
        shadows.Prism(footprint, CastHeight(style, footprint), light);
        standing.push_back({Bounds(footprint).y1, [&c, &light, &lamps, footprint, style] {
                                PaintHouse(c, footprint, style, light, lamps);
                            }});
    };
    auto tree = [&](float x, float y, float size, const Colour& leaf) {
        shadows.Ellipse(x + light.ShadowX(size * 0.95f), y + light.ShadowY(size * 0.95f), size * 0.42f,
                        size * 0.3f, 0.9f);
        const float tx = light.ShadowX(size * 0.6f), ty = light.ShadowY(size * 0.6f);
        shadows.Polygon({{x - 2, y}, {x + 2, y}, {x + tx + 2, y + ty}, {x + tx - 2, y + ty}}, 0.9f);
        const uint32_t s = static_cast<uint32_t>(x * 7 + y * 13);
        standing.push_back({y, [&c, &light, x, y, size, leaf, s] { PaintTree(c, x, y, size, leaf, light, s); }});
    };
    auto hedge = [&](float x0, float y0, float x1, float y1) {
        const float h = 16;
        shadows.Polygon({{x0, y0}, {x1, y1}, {x1 + light.ShadowX(h), y1 + light.ShadowY(h)},
                         {x0 + light.ShadowX(h), y0 + light.ShadowY(h)}});
        const uint32_t s = static_cast<uint32_t>(x0 + y0 * 3);
        standing.push_back({std::max(y0, y1), [&c, &light, x0, y0, x1, y1, h, s] {
                                PaintHedge(c, x0, y0, x1, y1, h, Rgb(58, 104, 44), light, s);
                            }});
    };
    auto fence = [&](float x0, float y0, float x1, float y1) {
        standing.push_back({std::max(y0, y1), [&c, &light, x0, y0, x1, y1] { PaintFence(c, x0, y0, x1, y1, light); }});
    };
    auto box = [&](float x0, float y0, float x1, float y1, float height, Walls walls, const Colour& wall,
                   const Colour& top) {
        HouseStyle s;
        s.walls = walls;
        s.wall = wall;
        s.roof = Roof::Deck;
        s.roofColour = top;
        s.wallHeight = height;
        s.pitch = 0;
        s.ridge = 0;
        s.windows = false;
        house(demo_map::Rect(x0, y0, x1, y1), s);
    };

    // The hamlet's houses on their obstacles.
    const std::vector<grid::Polygon> houses = Houses();
    const std::vector<HouseStyle> styles = HouseStyles();
    for (size_t i = 0; i < houses.size(); ++i)
        house(Floats(houses[i]), styles[i]);
    // The byre in the paddock.
    {
        HouseStyle byre = styles[9];
        byre.walls = Walls::Planks;
        byre.wall = Rgb(132, 98, 64);
        byre.wallHeight = 22;
        house(Floats(Paddock().subSectors[0].polygon), byre);
    }
    // The stone tower at the wall's foot, as tall as its sight obstacle, and the dry-stone wall.
    {
        HouseStyle tower;
        tower.walls = Walls::Stone;
        tower.wall = Rgb(170, 164, 152);
        tower.roof = Roof::Slate;
        tower.roofColour = Rgb(150, 144, 134);
        tower.wallHeight = 120;
        tower.pitch = 0;
        tower.ridge = 0;
        tower.windows = false;
        house(Floats(base.layers[0][0].subSectors[1].polygon), tower);
        for (int m = 0; m < 4; ++m) // merlons along the front edge
            standing.push_back({640.5f, [&c, m] {
                                    c.FillRect(562 + m * 16, 512, 9, 8, Rgb(150, 144, 134));
                                    c.FillRect(562 + m * 16, 512, 9, 1, Rgb(190, 184, 172));
                                }});
        standing.push_back({640.6f, [&c] {
                                c.FillRect(587, 560, 4, 16, Rgb(34, 30, 28));
                                c.FillRect(587, 600, 4, 16, Rgb(34, 30, 28));
                            }});
        box(996, 100, 1004, 300, 14, Walls::Stone, Rgb(166, 158, 146), Rgb(150, 144, 134));
    }
    // The walkway: a deck on posts with its stair at the west end.
    {
        box(400, 320, 800, 380, 50, Walls::Trestle, Rgb(128, 92, 58), Rgb(176, 134, 88));
        // Cleats nailed up the face where it is climbed alone; the face where a partner's hands
        // are needed stays bare.
        standing.push_back({380.5f, [&c] {
                                const float x = kClimbLeft[0] + kClimbWidth / 2.0f;
                                for (int step = 0; step < 3; ++step)
                                {
                                    const float y = 340.0f + 13.0f * static_cast<float>(step);
                                    c.FillRect(x - 9, y, 18, 3, Rgb(78, 52, 30));
                                    c.FillRect(x - 9, y, 18, 1, Rgb(150, 112, 70));
                                }
                            }});
        for (int i = 4; i >= 0; --i)
            box(380, 380 - 8.0f * (i + 1), 402, 380 - 8.0f * i, 10.0f * (i + 1), Walls::Planks, Rgb(120, 86, 54),
                Rgb(168, 126, 82));
    }
    // The loft platform: a plank deck on posts, with no steps up to it.
    box(kLoftLeft, kLoftBack, kLoftRight, kLoftFront, kLoftHeight, Walls::Trestle, Rgb(118, 84, 52),
        Rgb(168, 128, 84));
    // The lift: a hoist frame over its shaft, the cabin platform between the posts.
    {
        const grid::Lift& lift = base.lifts[0];
        const Box shaft = Bounds(Floats(base.layers[0][1].polygon));
        ForEachPixel(c, Floats(base.layers[0][1].polygon), [](int x, int y, Colour& p) {
            p = (y % 8) < 1 ? Rgb(70, 52, 36) : Mix(Rgb(116, 86, 56), Rgb(136, 104, 68), Hash(x / 40, y / 8, 103));
        });
        const Box cabin = Bounds(Floats(lift.cabin));
        const float top = 78;
        const Colour beam = Rgb(104, 76, 48);
        for (float py : {shaft.y0 + 3, shaft.y1 - 3})
            for (float px : {shaft.x0 + 3, shaft.x1 - 3})
                box(px - 3, py - 2, px + 3, py + 2, top, Walls::Planks, beam, Rgb(124, 92, 58));
        box(cabin.x0, cabin.y0, cabin.x1, cabin.y1, 6, Walls::Planks, Rgb(140, 104, 64), Rgb(176, 136, 88));
        // The frame's top: beams along both sides and across both ends, the rope and its wheel.
        standing.push_back({shaft.y1 + 0.5f, [&c, shaft, cabin, top, beam] {
                                c.FillRect(shaft.x0, shaft.y0 + 1 - top, shaft.x1 - shaft.x0, 4, beam);
                                c.FillRect(shaft.x0, shaft.y1 - 5 - top, shaft.x1 - shaft.x0, 4, beam);
                                c.FillRect(shaft.x0, shaft.y0 + 1 - top, 5, shaft.y1 - shaft.y0 - 2, beam);
                                c.FillRect(shaft.x1 - 5, shaft.y0 + 1 - top, 5, shaft.y1 - shaft.y0 - 2, beam);
                                c.FillRect(shaft.x0, shaft.y0 + 1 - top, shaft.x1 - shaft.x0, 1, Rgb(150, 116, 76));
                                const float cx = (cabin.x0 + cabin.x1) / 2, cy = (cabin.y0 + cabin.y1) / 2;
                                c.FillRect(cx - 0.5f, cy - top + 2, 1.5f, top - 8, Rgb(200, 180, 140));
                                c.FillCircle(cx, cy - top + 2, 5, Rgb(70, 52, 34));
                                c.FillCircle(cx, cy - top + 2, 2, Rgb(130, 100, 64));
                            }});
        shadows.Prism(demo_map::Rect(shaft.x0, shaft.y0, shaft.x1, shaft.y0 + 4), 8, light);
    }
    // The store's yard: fenced, its gate at the door, crates and barrels along the back.
    {
        fence(1040, 120, 1180, 120);
        fence(1040, 120, 1040, 300);
        fence(1180, 120, 1180, 300);
        fence(1040, 300, 1090, 300);
        fence(1130, 300, 1180, 300);
        box(1050, 128, 1078, 150, 18, Walls::Planks, Rgb(150, 112, 70), Rgb(176, 136, 88));
        box(1082, 130, 1104, 148, 14, Walls::Planks, Rgb(142, 104, 66), Rgb(170, 130, 84));
        box(1150, 140, 1172, 166, 16, Walls::Planks, Rgb(150, 112, 70), Rgb(176, 136, 88));
        for (int i = 0; i < 3; ++i)
        {
            const float bx = 1124 + i * 12.0f, by = 140;
            shadows.Ellipse(bx + 8, by + 6, 6, 4);
            standing.push_back({by + 5, [&c, bx, by] {
                                    c.FillRect(bx - 5, by - 14, 10, 14, Rgb(116, 78, 44));
                                    c.FillRect(bx - 5, by - 10, 10, 1.5f, Rgb(60, 56, 54));
                                    c.FillRect(bx - 5, by - 4, 10, 1.5f, Rgb(60, 56, 54));
                                    c.FillCircle(bx, by - 14, 5, Rgb(150, 104, 62));
                                }});
        }
    }
    // The cart that bars the lane between the forge and the store.
    {
        const Box cart = Bounds(Floats(Geometry().layers[0][0].subSectors.back().polygon));
        box(cart.x0 + 2, cart.y0 + 4, cart.x1 - 2, cart.y1 - 4, 16, Walls::Planks, Rgb(140, 100, 58),
            Rgb(166, 124, 76));
        standing.push_back({cart.y1 + 0.5f, [&c, cart] {
                                for (float wx : {cart.x0 + 8, cart.x1 - 8})
                                {
                                    c.FillCircle(wx, cart.y1 - 8, 8, Rgb(70, 50, 32));
                                    c.FillCircle(wx, cart.y1 - 8, 5.5f, Rgb(112, 84, 52));
                                    c.FillCircle(wx, cart.y1 - 8, 1.8f, Rgb(60, 44, 28));
                                }
                                c.FillRect(cart.x0 - 14, cart.y1 - 9, 16, 2, Rgb(110, 80, 50));
                            }});
    }
    // The well in its script zone, and the marker stone of the place the mission names.
    {
        const Box zone = Bounds(Floats(base.scriptZones[0].polygon));
        const float wx = (zone.x0 + zone.x1) / 2, wy = (zone.y0 + zone.y1) / 2;
        std::vector<Point> ring;
        for (int i = 0; i < 8; ++i)
            ring.push_back({wx + 12 * std::cos(6.2831853f * (i + 0.5f) / 8), wy + 10 * std::sin(6.2831853f * (i + 0.5f) / 8)});
        HouseStyle stone;
        stone.walls = Walls::Stone;
        stone.wall = Rgb(168, 160, 148);
        stone.roof = Roof::Slate;
        stone.roofColour = Rgb(150, 144, 134);
        stone.wallHeight = 10;
        stone.pitch = 0;
        stone.ridge = 0;
        stone.windows = false;
        house(ring, stone);
        standing.push_back({wy + 10.5f, [&c, wx, wy] {
                                c.FillCircle(wx, wy - 10, 7, Rgb(20, 34, 44));
                                c.FillRect(wx - 13, wy - 40, 3, 32, Rgb(96, 70, 44));
                                c.FillRect(wx + 10, wy - 40, 3, 32, Rgb(96, 70, 44));
                                c.FillPolygon({{wx - 18, wy - 36}, {wx, wy - 48}, {wx + 18, wy - 36}}, Rgb(150, 80, 56));
                                c.FillRect(wx - 11, wy - 34, 22, 2, Rgb(80, 60, 40));
                            }});
        box(646, 466, 654, 472, 22, Walls::Stone, Rgb(184, 178, 166), Rgb(200, 194, 182));
        // The mark itself: the carter's wheel chalked on the ground, with a market stall on either
        // side, so that "the place marked by the stalls" can be found from afar.
        const float mx = kMark.x, my = kMark.y;
        const Colour chalk = Rgb(238, 234, 222);
        auto at = [mx, my](float radius, float angle)
        { return Point{mx + radius * std::cos(angle), my + 0.8f * radius * std::sin(angle)}; };
        constexpr float kTurn = 6.2831853f;
        for (int i = 0; i < 32; ++i)
        {
            const float a0 = kTurn * i / 32, a1 = kTurn * (i + 1) / 32;
            c.FillPolygon({at(30, a0), at(30, a1), at(25, a1), at(25, a0)}, chalk, 0.9f);
        }
        for (int i = 0; i < 6; ++i)
        {
            const float a = kTurn * i / 6 + 0.26f;
            c.FillPolygon({at(5, a - 0.3f), at(26, a - 0.06f), at(26, a + 0.06f), at(5, a + 0.3f)}, chalk, 0.9f);
        }
        c.FillCircle(mx, my, 5, chalk, 0.9f);
        for (const float sx : {mx - 62.0f, mx + 62.0f})
        {
            const float sy = my - 34;
            standing.push_back({sy + 8, [&c, sx, sy] {
                                    for (const float px : {sx - 17, sx + 15})
                                        c.FillRect(px, sy - 30, 2, 34, Rgb(92, 66, 40));
                                    c.FillRect(sx - 16, sy - 8, 32, 9, Rgb(140, 100, 58));
                                    c.FillRect(sx - 16, sy - 8, 32, 2, Rgb(176, 134, 80));
                                    for (int k = 0; k < 6; ++k)
                                        c.FillPolygon({{sx - 20 + k * 7.0f, sy - 38},
                                                       {sx - 13 + k * 7.0f, sy - 38},
                                                       {sx - 12 + k * 7.0f, sy - 26},
                                                       {sx - 19 + k * 7.0f, sy - 26}},
                                                      k % 2 ? Rgb(236, 224, 196) : Rgb(176, 48, 44));
                                }});
        }
    }
    // The bush by the north edge where one can hide.
    hedge(126, 160, 176, 160);
    hedge(132, 170, 168, 170);
    // Hedgerows between the fields.
    hedge(20, 1270, 600, 1270);
    hedge(350, 1230, 1570, 1230);
    hedge(345, 995, 345, 1215);
    hedge(1000, 990, 1000, 1220);
    hedge(590, 1285, 590, 1520);
    hedge(1105, 1245, 1105, 1520);
    hedge(1570, 990, 1570, 1520);
    // The paddock's fence; the gate in its gap is the gate patch's sprite.
    {
        const Box gate = Bounds(Floats(g.farm[2].doors[0].polygon));
        fence(1600, 1100, gate.x0, 1100);
        fence(gate.x1, 1100, kMapWidth - 1, 1100);
        fence(1600, 1100, 1600, kMapHeight - 1);
    }
    // A garden fence by the farmhouse.
    fence(1790, 816, 2030, 816);
    fence(1790, 816, 1790, 962);
    fence(2030, 816, 2030, 962);
    fence(1790, 962, 2030, 962);
    // Trees: a row along the north edge, some down the west edge, the copse, the pond's willows,
    // an orchard east of the barn, a few in the hamlet and along the hedgerows.
    const demo::Colour oak = Rgb(70, 112, 50), ash = Rgb(92, 130, 58), dark = Rgb(46, 84, 44), fruit = Rgb(96, 138, 60);
    for (int i = 0; i < 17; ++i)
    {
        const float x = 40 + i * 74.0f + 14 * Hash(i, 0, 107), y = 40 + 16 * Hash(i, 1, 107);
        if (x > 380 && x < 820) // the walkway's deck stays clear
            continue;
        tree(x, y, 50 + 16 * Hash(i, 2, 107), i % 3 ? oak : ash);
    }
    for (int i = 0; i < 9; ++i)
    {
        const float y = 110 + i * 92.0f + 12 * Hash(i, 3, 107);
        if (y > 420 && y < 520)
            continue;
        tree(26 + 10 * Hash(i, 4, 107), y, 48 + 16 * Hash(i, 5, 107), i % 2 ? oak : dark);
    }
    const Box copse = Bounds(Floats(base.darks[0].polygon));
    for (int i = 0; i < 8; ++i)
        tree(copse.x0 + 20 + (i % 3) * 55 + 12 * Hash(i, 6, 107), copse.y0 + 30 + (i / 3) * 55 + 10 * Hash(i, 7, 107),
             56 + 14 * Hash(i, 8, 107), dark);
    tree(186, 712, 54, ash);
    tree(338, 596, 45, ash);
    for (int i = 0; i < 6; ++i)
        tree(1966 + (i % 2) * 46.0f, 240 + (i / 2) * 42.0f, 34, fruit);
    tree(1548, 290, 48, oak);
    tree(1990, 600, 51, oak);
    tree(1290, 720, 54, ash);
    tree(1560, 760, 45, fruit);
    tree(345, 1232, 51, oak);
    tree(1000, 1232, 54, oak);
    tree(590, 1272, 48, ash);
    tree(1570, 1000, 54, oak);
    tree(1995, 1190, 57, oak);
    tree(1660, 1480, 51, ash);
    tree(1340, 1020, 45, ash);
    tree(340, 1080, 45, fruit);

    shadows.Apply(c, light);
    std::stable_sort(standing.begin(), standing.end(), [](const Standing& a, const Standing& b) { return a.front < b.front; });
    for (const Standing& s : standing)
        s.paint();
    return c;
}

// The map picture of the level by day or by night (words in 5-6-5), painted once per program.
inline const std::vector<uint16_t>& MapWords(bool night)
{
    static std::vector<uint16_t> day, dark;
    if (day.empty())
    {
        std::vector<demo_map::Lamp> lamps;
        demo::Canvas canvas = PaintDay(lamps);
        day = canvas.To565(false);
        demo_map::MakeNight(canvas, lamps);
        dark = canvas.To565(false);
        // The sight props and the crown west of the path, over both.
        grid::PaintDemoSightProps(day, kMapWidth, kMapHeight);
        grid::PaintDemoSightProps(dark, kMapWidth, kMapHeight);
    }
    return night ? dark : day;
}

// The map is the largest picture a level loads: zlib unpacks it several times faster than bzip2.
inline std::unique_ptr<VXPicture16> PaintMap(bool night = false)
{
    return demo::Canvas::PictureFrom565(MapWords(night), kMapWidth, kMapHeight, VXPICTURE_ZLIB);
}

inline bool Save(const ChunkWriter& w, const std::string& path)
{
    return w.SaveTo(platform::FileSystem::ToNative(path));
}

// Writes the level's two chunk files, with the PCs the level places itself; returns false when
// one cannot be written. The shed's roof is a patch whose look is a scenery sprite: only a game
// folder with the demo sprites (make_demo_data) can load it, so fixtures without them leave it out.
inline bool WriteLevelFiles(const std::vector<level::LevelCharacter>& levelCharacters = {},
                            const std::vector<level::LevelSoldier>& soldiers = {},
                            const std::vector<level::LevelBonus>& bonuses = {},
                            const std::vector<level::LevelScroll>& scrolls = {}, bool withShed = false,
                            const std::vector<level::LevelCivilian>& civilians = {},
                            const std::vector<level::LevelSoldier>& innTenants = {})
{
    grid::Level g = Geometry();
    if (withShed)
        ShutGate(g);
    ChunkWriter proto;
    proto.Begin("MEUH", 2);
    level::WriteSpok(proto, kStamp, 0, kDefaultMaterial);
    WriteMotionAndGraph(proto, g);
    grid::GridWriter::WriteProtoLevelHunks(proto, g);
    // The scenery needs the demo sprites: the game's data (withShed) or a test that asks for it.
    const demo_scenery::Contents& scenery = demo_scenery::TestContents();
    level::WriteLevelEffects(proto, withShed || scenery.effects ? demo_scenery::Effects()
                                                                : std::vector<level::EffectRecord>{});
    level::WritePatches(proto, withShed ? LevelPatches() : std::vector<level::PatchRecord>{});
    level::WriteLoud(proto, SoundSources());
    proto.End();

    // The same mission by day and by night: only the ambiance differs.
    bool written = Save(proto, std::string("Data\\Levels\\") + kLevelName + ".tfp");
    for (const auto& [name, ambiance] : {std::pair{kMissionName, kAmbiance}, std::pair{kNightMissionName, kNightAmbiance}})
    {
    ChunkWriter mission;
    mission.Begin("DUTY", 2);
    level::WriteFoot(mission, kStamp, ambiance, kMapName);
    grid::GridWriter::WriteMissionHunks(mission, g);
    mission.Begin("BOYZ", 3);
    mission.U16(innTenants.empty() ? 5 : 6);
    // The soldiers first: they keep the first places of the level's NPC list. The inn's tenants
    // come after the townsfolk, so that those keep their places too.
    level::WriteLevelSoldiers(mission, soldiers);
    level::WriteLevelCivilians(mission, civilians);
    if (!innTenants.empty())
        level::WriteLevelSoldiers(mission, innTenants);
    std::vector<rail::Set> rails = demo_patrols::Sets();
    const demo_scenery::MissionScenery placed =
        demo_scenery::Mission(withShed, static_cast<uint16_t>(rails.size()), kMeadowSector);
    level::WriteLevelTargets(mission, placed.targets);
    level::WriteScot(mission, StartRecords());
    level::WriteLevelCharacters(mission, levelCharacters);
    mission.End();
    level::WriteLevelBonuses(mission, bonuses);
    level::WriteEmptyCounted(mission, "POUF", 3);
    level::WriteLevelScrolls(mission, scrolls);
    // A cart runs on a rail set of its own, after the patrols' sets: 'TING' follows 'RAIL'.
    if (!placed.cartRoute.empty())
        rails.push_back(placed.cartRoute);
    rail::WriteRail(mission, rails);
    level::WriteLevelMobiles(mission, placed.carts);
    // The tenants by their places in the engine's list of elements, which holds the proto-level's
    // effects and patches, then the soldiers and the townsfolk before them.
    const size_t effects = withShed || scenery.effects ? demo_scenery::Effects().size() : 0;
    const size_t patches = withShed ? LevelPatches().size() : 0;
    const size_t firstTenant = effects + patches + soldiers.size() + civilians.size();
    std::vector<std::vector<uint16_t>> tenants;
    for (const grid::FarmEntry& entry : g.farm)
        if (entry.building)
            tenants.emplace_back();
    // The inn is the second building, after the storehouse.
    for (size_t i = 0; i < innTenants.size() && tenants.size() > 1; ++i)
        tenants[1].push_back(static_cast<uint16_t>(firstTenant + i));
    level::WriteCave(mission, tenants);
    mission.End();
    written = Save(mission, std::string("Data\\Levels\\") + name + ".tfm") && written;
    }
    return written;
}

// Writes the whole demo level below the current folder; false when a file cannot be written.
// The game's data places Soldiers(); fixtures without the soldiers' sprites leave them out.
inline std::unique_ptr<VXPicture16> FramedMiniMap(VXPicture16& inner)
{
    const int w = inner.GetWidth(), h = inner.GetHeight();
    demo::Canvas frame(w + 28, h + 48);
    frame.VerticalGradient({{0.f, demo::Rgb(120, 84, 46)}, {1.f, demo::Rgb(70, 46, 24)}});
    frame.FillRect(10, 20, float(w + 8), float(h + 8), demo::Rgb(36, 24, 14));
    std::unique_ptr<VXPicture16> framed = frame.ToPicture();
    if (framed->GetFormat() == inner.GetFormat())
        for (int y = 0; y < h; ++y)
            std::memcpy(framed->GetPixels() + (y + 24) * framed->GetPitch() + 14 * 2,
                        inner.GetPixels() + y * inner.GetPitch(), static_cast<size_t>(w) * 2);
    return framed;
}

inline bool Write(const std::vector<level::LevelCharacter>& levelCharacters = {},
                  const std::vector<level::LevelSoldier>& soldiers = {},
                  const std::vector<level::LevelBonus>& bonuses = {},
                  const std::vector<level::LevelScroll>& scrolls = {}, bool withShed = false,
                  const std::vector<level::LevelCivilian>& civilians = {}, const std::string& paintedIn = {},
                  const std::vector<level::LevelSoldier>& innTenants = {})
{
    for (const char* folder : {"Day", "Night"})
    {
        std::error_code ec;
        std::filesystem::create_directories(platform::FileSystem::ToNative(std::string("Data\\Levels\\") + folder), ec);
        if (ec)
            return false;
    }
    platform::FileSystem::ForgetListings();
    if (!WriteLevelFiles(levelCharacters, soldiers, bonuses, scrolls, withShed, civilians, innTenants))
        return false;
    for (const char* folder : {"Day", "Night"})
    {
        const std::string path = std::string("Data\\Levels\\") + folder;
        const std::string base = path + "\\" + kMapName;
        // The maps depend on nothing but day and night.
        if (!paintedIn.empty() && demo::CopyPainted(paintedIn, platform::FileSystem::ToNative(base + ".map")) &&
            demo::CopyPainted(paintedIn, platform::FileSystem::ToNative(base + ".min")))
            continue;
        std::unique_ptr<VXPicture16> map = PaintMap(folder[0] == 'N');
        // The mini-map: the map at an eighth of its size inside a wooden frame, 14 pixels at the
        // sides and 24 at the top and the bottom.
        if (!map->Save(base + ".map") || !map->Resize(VXGeoPoint2D(kMapWidth / 8, kMapHeight / 8), 1) ||
            !FramedMiniMap(*map)->Save(base + ".min"))
            return false;
    }
    return true;
}

} // namespace demo_level
