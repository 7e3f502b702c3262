#pragma once

// The demo level's grid: a 1280 x 960 map (20 x 15 cells) on two layers. On the ground (layer 0)
// a meadow with a pond (a hole) and the foot of a stone wall, a stone path, a lift shaft with a
// cabin and two doors, a dark copse, a storehouse with its door and a stair up to a wooden
// walkway (layer 1) whose floor is a sight obstacle; a jump pair leads from the walkway back
// down. The mission part adds a bush, a seek spot, an archery post, a reinforcement point, two
// locations and a script zone. West of the storehouse's path the free debug eye overlooks sight
// props (a house, a low wall, posts, a hedge, a fence, an arch) and a tree crown.
// PaintDemoGrid paints the ground into the map picture, PaintDemoSightProps the props.
//
// Sector ids as the readers hand them out: 0 meadow, 1 pond, 2 wall foot, 3 lift, 4 walkway,
// 5 fallback area, 6 stone path, 7 walkway planks, 8 copse, 9 lift cabin, 10 and 11 lift
// door sectors, 12 storehouse, 13 storehouse door, 14 stair door, 15 walkway top (sight),
// 16 walkway jump zone, 17 meadow jump zone; the mission file's sectors follow.

#include "tools/GridWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace grid
{

constexpr uint16_t kDemoWidthCells = 20;
constexpr uint16_t kDemoHeightCells = 15;

inline Polygon DemoRect(int x0, int y0, int x1, int y1)
{
    return {{static_cast<int16_t>(x0), static_cast<int16_t>(y0)},
            {static_cast<int16_t>(x1), static_cast<int16_t>(y0)},
            {static_cast<int16_t>(x1), static_cast<int16_t>(y1)},
            {static_cast<int16_t>(x0), static_cast<int16_t>(y1)}};
}

// The props in the free debug eye's first view (eye at 500,500, 100 high, looking west over the
// stone path): ground outlines and heights. Obstacles of kind 3 unless said.
struct SightProp
{
    Polygon outline;
    float top, bottom;
    uint8_t blocks1, blocks2;
    bool footprint; // a walking obstacle of the meadow as well
};

inline std::vector<SightProp> SightProps()
{
    std::vector<SightProp> props = {
        {DemoRect(300, 464, 340, 494), 140.0f, 0.0f, 1, 1, true}, // a house taller than the eye
        {DemoRect(380, 450, 386, 480), 30.0f, 0.0f, 1, 1, true},  // a low wall, under 40
    };
    for (int x : {350, 362, 374, 386}) // a row of posts
        props.push_back({DemoRect(x, 525, x + 4, 529), 70.0f, 0.0f, 1, 1, true});
    props.push_back({DemoRect(430, 510, 436, 530), 60.0f, 0.0f, 0, 1, true}); // a hedge, kind 2 only
    props.push_back({DemoRect(265, 505, 268, 545), 60.0f, 0.0f, 1, 0, true}); // a fence, kind 1 only
    props.push_back({DemoRect(240, 425, 270, 440), 90.0f, 60.0f, 1, 1, false}); // an arch to walk under
    return props;
}

// The tree crown over open meadow south-west of the props: a round canopy with a chequered
// fringe, hiding the ground under it from the view cone (mask flags 0x4, layer 0).
constexpr int kCrownX = 250, kCrownY = 530, kCrownWidth = 56, kCrownHeight = 44;

inline bool CrownCovers(int x, int y)
{
    const float dx = static_cast<float>(x) - kCrownWidth / 2.0f, dy = (static_cast<float>(y) - kCrownHeight / 2.0f) * 1.25f;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d < 20.0f || (d < 27.0f && ((x + y) & 1) == 0);
}

inline Mask CrownMask()
{
    Mask crown;
    crown.layer = 0;
    crown.flags = 0x4;
    crown.x = kCrownX, crown.y = kCrownY, crown.width = kCrownWidth, crown.height = kCrownHeight;
    crown.data = GridWriter::EncodeMask(kCrownWidth, kCrownHeight, CrownCovers);
    return crown;
}

inline SightObstacle SightPropObstacle(const SightProp& prop)
{
    SightObstacle o = GridWriter::Prism(prop.outline, prop.top, prop.bottom);
    o.blocks1 = prop.blocks1;
    o.blocks2 = prop.blocks2;
    return o;
}

inline Level DemoLevel()
{
    Level level;
    MotionArea meadow;
    meadow.polygon = DemoRect(0, 0, 1279, 959);
    meadow.walls = {{1000, 100, 1000, 300}};
    meadow.subSectors = {{0, DemoRect(200, 600, 320, 700)}, {0, DemoRect(560, 560, 620, 640)}};
    MotionArea lift;
    lift.lift = true;
    lift.polygon = DemoRect(880, 640, 960, 760);
    MotionArea walkway;
    walkway.polygon = DemoRect(400, 270, 800, 330);
    level.layers = {{meadow, lift}, {walkway}};

    level.materials = {{2, DemoRect(0, 440, 1279, 500)}, {5, DemoRect(400, 270, 800, 330)}};
    level.darks = {{0, DemoRect(1040, 720, 1200, 880), 0xFFFFFFFF}};

    Door liftLow;
    liftLow.type = 5;
    liftLow.a = {920, 790, 0, 0};
    liftLow.x = 920, liftLow.y = 770;
    liftLow.b = {920, 740, 3, 0};
    Door liftHigh = liftLow;
    liftLow.type = 4; // riders step down through the lower door
    liftHigh.a = {920, 610, 0, 0};
    liftHigh.y = 630;
    liftHigh.b = {920, 660, 3, 0};
    level.lifts = {{3, 2, DemoRect(900, 660, 940, 700), {liftLow, liftHigh}, 0}};

    Door storeDoor;
    storeDoor.type = 1; // a building's door
    storeDoor.polygon = DemoRect(1090, 300, 1130, 320);
    storeDoor.a = {1110, 340, 0, 0};
    storeDoor.x = 1110, storeDoor.y = 310;
    storeDoor.b = {1110, 280, 65535, 0};
    Door stair;
    stair.type = 0;
    stair.polygon = DemoRect(380, 340, 420, 380);
    stair.a = {390, 380, 0, 0};
    stair.x = 400, stair.y = 350;
    stair.b = {420, 320, 4, 1};
    level.farm = {{true, {storeDoor}}, {false, {stair}}};

    level.defaultMaterials = {0};
    SightObstacle planks = GridWriter::Prism(DemoRect(400, 320, 800, 380), 50.0f);
    planks.ground = true;
    planks.areaId = 4;
    planks.layer = 1;
    planks.material = 5;
    planks.materials = {1};
    SightObstacle wall = GridWriter::Prism(DemoRect(560, 560, 620, 640), 120.0f);
    level.obstacles = {planks, wall};
    for (const SightProp& prop : SightProps())
        level.obstacles.push_back(SightPropObstacle(prop));
    level.bonds = {{{400, 400, 800, 400}, 0, 1, 0}};

    level.jumpZones = {{DemoRect(700, 270, 800, 290), 4, 1, 1}, {DemoRect(700, 380, 800, 420), 0, 0, 0}};
    // Each line names the zone across from it: the walkway's edge is jumped from on the walkway
    // toward the meadow's zone, the meadow's edge climbed from on the meadow toward the walkway's.
    level.jumpPairs = {{{700, 280, 50, 800, 280, 50, 1}, {700, 400, 0, 800, 400, 0, 0}, 0}};

    Mask front;
    front.layer = 0;
    front.flags = 0x1 | 0x4;
    front.first = {{560, 640}, {620, 640}};
    front.x = 560, front.y = 440, front.width = 60, front.height = 200;
    // The tower's whole picture, its top raised 120 over its foot: what stands behind its front
    // is drawn under it (a PC's outline switch keeps his edge line there).
    front.data = GridWriter::EncodeMask(front.width, front.height, [](int, int) { return true; });
    Mask body = front;
    body.data.clear();
    body.flags = 0x2 | 0x10;
    body.second = front.first;
    body.first.clear();
    body.obstacles = {1};
    level.masks = {front, body, CrownMask()};

    level.tactic.bushes = {{150, 150, 0, 3}};
    level.tactic.seekSpots = {{640, 800, 0, 0, 4}};
    level.tactic.archery = {{0, DemoRect(100, 800, 200, 900), {{110, 810, 0, 0, 0}, {150, 850, 0, 0, 1}, {190, 890, 0, 0, 0}}}};
    level.tactic.reinforcements = {{20, 480, 4, 0, 0}};
    level.locations = {{640, 480, 0, 0}, {600, 300, 4, 1}};
    level.scriptZones = {{DemoRect(1000, 500, 1100, 600), 0, 0, "DemoWell"}};
    return level;
}

// The demo level's grid half of 'STAT', inside the chunk the level builder opened.
inline void WriteDemoMotionAreas(ChunkWriter& w)
{
    GridWriter::WriteMotionAreas(w, DemoLevel().layers);
}

// The demo proto-level's grid hunks, after 'STAT' and 'SPOK'.
inline void WriteDemoProtoLevelHunks(ChunkWriter& w)
{
    GridWriter::WriteProtoLevelHunks(w, DemoLevel());
}

// The demo mission's grid hunks ('HIRN', 'GULP').
inline void WriteDemoMissionHunks(ChunkWriter& w)
{
    GridWriter::WriteMissionHunks(w, DemoLevel());
}

// Fills a polygon into a 16-bit picture (even-odd rule, pixel centres).
inline void FillDemoPolygon(std::vector<uint16_t>& pixels, int width, int height, const Polygon& polygon,
                            uint16_t colour)
{
    const size_t n = polygon.size();
    if (n < 3)
        return;
    for (int y = 0; y < height; ++y)
    {
        const float cy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < n; ++i)
        {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % n];
            if ((a.y <= cy) == (b.y <= cy))
                continue;
            xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<float>(b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, static_cast<int>(xs[i] + 0.5f)); x < std::min(width, static_cast<int>(xs[i + 1] + 0.5f)); ++x)
                pixels[static_cast<size_t>(y) * width + x] = colour;
    }
}

inline uint16_t Demo565(int r, int g, int b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Paints the demo level's ground, path, pond, copse, lift, storehouse, wall and walkway into a
// 16-bit (RGB 565) picture of the map's size, row after row.
inline void PaintDemoGrid(std::vector<uint16_t>& pixels, int width, int height)
{
    const Level level = DemoLevel();
    pixels.assign(static_cast<size_t>(width) * height, Demo565(88, 140, 64));
    FillDemoPolygon(pixels, width, height, level.materials[0].polygon, Demo565(150, 140, 120));
    FillDemoPolygon(pixels, width, height, level.layers[0][0].subSectors[0].polygon, Demo565(50, 90, 170));
    FillDemoPolygon(pixels, width, height, level.darks[0].polygon, Demo565(40, 70, 40));
    FillDemoPolygon(pixels, width, height, level.layers[0][1].polygon, Demo565(110, 110, 120));
    FillDemoPolygon(pixels, width, height, level.lifts[0].cabin, Demo565(170, 150, 90));
    FillDemoPolygon(pixels, width, height, DemoRect(1040, 120, 1180, 300), Demo565(150, 80, 60));
    FillDemoPolygon(pixels, width, height, level.farm[0].doors[0].polygon, Demo565(90, 50, 30));
    FillDemoPolygon(pixels, width, height, DemoRect(560, 440, 620, 640), Demo565(130, 130, 130));
    FillDemoPolygon(pixels, width, height, DemoRect(400, 270, 800, 380), Demo565(140, 100, 60));
    FillDemoPolygon(pixels, width, height, level.farm[1].doors[0].polygon, Demo565(120, 90, 50));
    FillDemoPolygon(pixels, width, height, level.scriptZones[0].polygon, Demo565(100, 150, 70));
    FillDemoPolygon(pixels, width, height, DemoRect(120, 120, 180, 175), Demo565(40, 110, 40));
}

// Paints the sight props and the crown: each prism's faces between its bottom and top heights
// (drawn y - height), then its top; the crown's canopy where its mask covers.
inline void PaintDemoSightProps(std::vector<uint16_t>& pixels, int width, int height)
{
    for (const SightProp& prop : SightProps())
    {
        const Polygon& o = prop.outline;
        const bool house = prop.top > 100.0f;
        const uint16_t face = house ? Demo565(150, 110, 80) : prop.blocks2 && !prop.blocks1 ? Demo565(40, 100, 40)
                                                            : Demo565(120, 120, 110);
        const uint16_t top = house ? Demo565(160, 60, 45) : prop.blocks2 && !prop.blocks1 ? Demo565(60, 130, 50)
                                                          : Demo565(170, 170, 160);
        auto raised = [](const Point& p, float h) {
            return Point{p.x, static_cast<int16_t>(static_cast<float>(p.y) - h)};
        };
        for (size_t i = 0; i < o.size(); ++i)
        {
            const Point& a = o[i];
            const Point& b = o[(i + 1) % o.size()];
            FillDemoPolygon(pixels, width, height, {raised(a, prop.bottom), raised(b, prop.bottom), raised(b, prop.top),
                                                    raised(a, prop.top)}, face);
        }
        Polygon roof;
        for (const Point& p : o)
            roof.push_back(raised(p, prop.top));
        FillDemoPolygon(pixels, width, height, roof, top);
    }
    for (int y = 0; y < kCrownHeight; ++y)
        for (int x = 0; x < kCrownWidth; ++x)
            if (CrownCovers(x, y) && kCrownX + x < width && kCrownY + y < height)
                pixels[static_cast<size_t>(kCrownY + y) * width + kCrownX + x] =
                    ((x * 7 + y * 13) % 5) == 0 ? Demo565(30, 80, 30) : Demo565(45, 105, 40);
}

} // namespace grid
