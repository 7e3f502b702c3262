/*
 * Checks that the grid loader ends the program, with a telling message, on levels that refer to
 * things which do not exist or claim more items than their chunk holds. A fatal error would end
 * the test runner too, so each bad file goes into a temporary folder and is loaded by a disabled
 * test in a child process, whose exit status and error text the parent compares. One table changes
 * a sound base level through the level writer; the other spells out chunk bytes, so that a count
 * can disagree with the data behind it.
 */
#include "support/GridLevelLoader.h"

#include "ChildProcess.h"

#include <functional>

namespace
{

// Sector ids: 0 meadow (layer 0), 1 a hole in it, 2 the walkway (layer 1), 3 the fallback
// area, 4 a material sector.
grid::Level BaseLevel()
{
    grid::Level level;
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    // The hole takes the id right after its meadow, which pushes the walkway to 2. Adding an area
    // or a hole here shifts the ids that the cases below use as bare numbers.
    meadow.subSectors = {{0, Rect(200, 200, 300, 300)}};
    grid::MotionArea walkway;
    walkway.polygon = Rect(400, 270, 800, 330);
    level.layers = {{meadow}, {walkway}};
    // The only material, so index 1 is already out of range. Its sector also serves as one that
    // exists but is no motion area.
    level.materials = {{1, Rect(0, 440, 1279, 500)}};
    return level;
}

// Both ends name real areas on their own layers, sector 0 on layer 0 and sector 2 on layer 1, so a
// case that spoils one field leaves nothing else wrong.
grid::Door PlainDoor()
{
    grid::Door d;
    d.a = {390, 380, 0, 0};
    d.x = 400, d.y = 350;
    d.b = {420, 320, 2, 1};
    return d;
}

grid::JumpPair PairOf(uint16_t zoneA, uint16_t zoneB)
{
    return {{700, 280, 50, 800, 280, 50, zoneA}, {700, 400, 0, 800, 400, 0, zoneB}, 0};
}

struct FatalCase
{
    const char* name;
    std::function<void(grid::Level&)> change;
    // Part of the error text, matched letter for letter, so spelling and number format must follow
    // what the loader prints.
    const char* message;
};

const FatalCase kCases[] = {
    {"lift hunk names a plain area", [](grid::Level& l) { l.lifts = {{0, 1, Rect(0, 0, 10, 10), {}, 0}}; },
     "Illegal lift sector : 0"},
    {"lift hunk names no sector", [](grid::Level& l) { l.lifts = {{900, 1, Rect(0, 0, 10, 10), {}, 0}}; },
     "Illegal lift sector : 900"},
    {"loose door of a building type",
     [](grid::Level& l) {
         // The message gives the door's own position, (400,350) from PlainDoor, not that of either
         // end.
         grid::Door d = PlainDoor();
         d.type = 1;
         l.farm = {{false, {d}}};
     },
     "must be of type DEFAULT or GATE (400,350)"},
    {"door end in a material sector",
     [](grid::Level& l) {
         grid::Door d = PlainDoor();
         d.b.sectorId = 4;
         l.farm = {{false, {d}}};
     },
     "door end names sector 4, which is not a motion area"},
    {"door end in a missing sector",
     [](grid::Level& l) {
         grid::Door d = PlainDoor();
         d.a.sectorId = 77;
         l.farm = {{false, {d}}};
     },
     "door end names sector 77, which does not exist"},
    {"door end above the layers",
     [](grid::Level& l) {
         grid::Door d = PlainDoor();
         d.b.layer = 3;
         l.farm = {{false, {d}}};
     },
     "door end on layer 3"},
    {"building without layers",
     [](grid::Level& l) {
         // What remains is a level with nothing but one building entry that has no doors.
         l.layers.clear();
         l.materials.clear();
         l.farm = {{true, {}}};
     },
     "building in a level without layers"},
    {"default material out of range", [](grid::Level& l) { l.defaultMaterials = {1}; },
     "non-existing material with default sight obstacle"},
    {"obstacle material out of range",
     [](grid::Level& l) {
         l.obstacles = {grid::GridWriter::Prism(Rect(10, 10, 50, 50), 30.0f)};
         l.obstacles[0].materials = {3};
     },
     "non-existing material with sight obstacle !"},
    {"floor on a hole",
     [](grid::Level& l) {
         l.obstacles = {grid::GridWriter::Prism(Rect(10, 10, 50, 50), 30.0f)};
         l.obstacles[0].ground = true;
         l.obstacles[0].areaId = 1;
     },
     "Illegal sight obstacle/motion area association"},
    {"floor in no sector",
     [](grid::Level& l) {
         l.obstacles = {grid::GridWriter::Prism(Rect(10, 10, 50, 50), 30.0f)};
         l.obstacles[0].ground = true;
         // 65535 is refused as the area of a floor, while the bond line cases below get past the
         // obstacle check with the same number.
         l.obstacles[0].areaId = 65535;
     },
     "Illegal sight obstacle/motion area association"},
    {"obstacle of two vertices",
     [](grid::Level& l) {
         l.obstacles = {grid::GridWriter::Prism(Rect(10, 10, 50, 50), 30.0f)};
         l.obstacles[0].points.resize(2);
     },
     "sight obstacle with 2 vertices"},
    {"obstacle whose first vertices lie on one line",
     [](grid::Level& l) {
         // The first three points share y = 10, so they span no plane, although the fourth gives
         // the outline an area.
         l.obstacles = {grid::GridWriter::Prism({{10, 10}, {30, 10}, {50, 10}, {30, 40}}, 30.0f)};
     },
     "sight obstacle whose first vertices give no plane"},
    {"bond line past the obstacles", [](grid::Level& l) { l.bonds = {{{0, 0, 10, 10}, 65535, 0, 0}}; },
     "bond line names sight obstacle 0 of 0"},
    {"bond line above the layers", [](grid::Level& l) { l.bonds = {{{0, 0, 10, 10}, 65535, 65535, 9}}; },
     "bond line on layer 9"},
    {"mask past the obstacles",
     [](grid::Level& l) {
         grid::Mask m;
         m.flags = 0x10;
         m.obstacles = {4};
         l.masks = {m};
     },
     "mask names sight obstacle 4 of 0"},
    {"mask above the layers",
     [](grid::Level& l) {
         grid::Mask m;
         m.layer = 5;
         l.masks = {m};
     },
     "mask on layer 5"},
    {"jump line past the zones",
     [](grid::Level& l) {
         l.jumpZones = {{Rect(700, 270, 800, 290), 2, 1, 0}};
         // Zone 0 exists and zone 1 does not, so the second line of the pair is the one reported.
         l.jumpPairs = {PairOf(0, 1)};
     },
     "jump line names zone 1 of 1"},
    {"jump zone without lines",
     [](grid::Level& l) {
         // The pair covers zones 0 and 1. The third zone stays without a line, and the message
         // names it by its first corner, (10,20).
         l.jumpZones = {{Rect(700, 270, 800, 290), 2, 1, 0}, {Rect(700, 380, 800, 420), 0, 0, 0},
                        {Rect(10, 20, 30, 40), 0, 0, 0}};
         l.jumpPairs = {PairOf(0, 1)};
     },
     "Jump-zone (10.000000,20.000000) has no jump-line"},
    {"jump zone in a material sector",
     [](grid::Level& l) { l.jumpZones = {{Rect(700, 270, 800, 290), 4, 1, 0}}; },
     "jump zone names sector 4, which is not a motion area"},
    {"jump zone above the layers",
     [](grid::Level& l) { l.jumpZones = {{Rect(700, 270, 800, 290), 2, 4, 0}}; }, "jump zone on layer 4"},
    {"reinforcement in a hole",
     [](grid::Level& l) { l.tactic.reinforcements = {{20, 480, 4, 1, 0}}; },
     "Reinforcemenent point lies in invalid sector"},
    {"reinforcement outside the map",
     [](grid::Level& l) { l.tactic.reinforcements = {{2000, 480, 4, 0, 0}}; },
     "reinforcement point (2000,480) lies outside the map"},
    {"bush in a missing sector", [](grid::Level& l) { l.tactic.bushes = {{10, 10, 300, 0}}; },
     "bush names sector 300, which does not exist"},
    {"seek spot above the layers", [](grid::Level& l) { l.tactic.seekSpots = {{10, 10, 0, 3, 0}}; },
     "seek spot on layer 3"},
    {"archery post in a material sector",
     [](grid::Level& l) { l.tactic.archery = {{4, Rect(0, 0, 10, 10), {}}}; },
     "archery sector names sector 4, which is not a motion area"},
    {"archery path shooting at the end",
     [](grid::Level& l) {
         l.tactic.archery = {{0, Rect(0, 0, 10, 10), {{1, 1, 0, 0, 0}, {2, 2, 0, 0, 1}}}};
     },
     "Archery path with shooting point at end detected"},
    {"location in a missing sector", [](grid::Level& l) { l.locations = {{10, 10, 40, 0}}; },
     "location names sector 40, which does not exist"},
    {"location above the layers", [](grid::Level& l) { l.locations = {{10, 10, 0, 8}}; }, "location on layer 8"},
    {"dark place above the layers", [](grid::Level& l) { l.darks = {{3, Rect(0, 0, 10, 10), 1}}; },
     "dark sector on layer 3"},
};

// Meant for the child process: the DISABLED_ prefix keeps it out of normal runs. It asserts
// nothing, so getting to its end is the success the parent sees as status 0. The parent repeats
// its name and the file name as strings, so they must change together.
TEST(GridFatalChild, DISABLED_LoadsLevel)
{
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid g;
    g.SetSize(20, 15);
    LoadGridFile(g, "level.bin");
}

// Needs both signs, status 255 and the message, because the status alone would let some other
// fatal check pass for the wanted one. Both are EXPECT, so the caller goes on to its next case.
void ExpectFatal(const std::string& bytes, const char* message, const char* name)
{
    TempDir dir;
    dir.Write("level.bin", bytes);
    std::string errors;
    EXPECT_EQ(RunTestInFolder(dir.Path(), "GridFatalChild.DISABLED_LoadsLevel", &errors), 255) << name;
    EXPECT_NE(errors.find(message), std::string::npos) << name << "\n" << errors;
}

TEST(GridFatal, BrokenReferencesEndTheProgram)
{
    {
        // The unchanged level has to load first. Otherwise the cases could fail because of their
        // base and prove nothing, so ASSERT stops the test here.
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, BaseLevel());
        TempDir dir;
        dir.Write("level.bin", ToBytes(w));
        ASSERT_EQ(RunTestInFolder(dir.Path(), "GridFatalChild.DISABLED_LoadsLevel"), 0) << "the base level loads";
    }
    for (const FatalCase& c : kCases)
    {
        // A new base for each case, so that no change carries over to the next.
        grid::Level level = BaseLevel();
        c.change(level);
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, level);
        ExpectFatal(ToBytes(w), c.message, c.name);
    }
}

// Counts are checked against the bytes of their chunk before anything is made for them.
TEST(GridFatal, CountsBeyondTheChunkEndTheProgram)
{
    ChunkWriter stat;
    grid::GridWriter::WriteStatHunk(stat, BaseLevel().layers);
    const std::string base = ToBytes(stat);
    struct Case
    {
        const char* id;
        u32 version;
        std::vector<u8> payload;
        const char* message;
    };
    const std::vector<u8> pad(100, 0);
    // Puts 100 zero bytes behind the given start, so there is data after the count, only far too
    // little for 65535 vertices.
    auto with = [&](std::vector<u8> head) {
        head.insert(head.end(), pad.begin(), pad.end());
        return head;
    };
    // Counts are written low byte first: 0x60, 0xEA is 0xEA60, the 60000 of the first message.
    const Case cases[] = {
        {"TEXT", 2, {0x60, 0xEA, 0, 0}, "60000 materials do not fit"},
        {"WOAW", 3, with({0, 0, 1, 0, 0xFF, 0xFF}), "65535 sight obstacle vertices do not fit"},
        {"FACE", 2, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F}, "32767 mask data bytes do not fit"},
        {"GULP", 2, with({0, 0, 1, 0, 0, 0xFF, 0xFF}), "65535 polygon vertices do not fit"},
    };
    for (const Case& c : cases)
    {
        ChunkWriter w;
        // Begin wants a reference to five chars, four letters and the terminator. The cast holds
        // only while each id is a literal of exactly four letters.
        w.Begin(reinterpret_cast<const char(&)[5]>(*c.id), c.version);
        w.Bytes(c.payload.data(), c.payload.size());
        w.End();
        ExpectFatal(base + ToBytes(w), c.message, c.id);
    }

    // Here the STAT chunk itself is the bad one, so it stands alone. On the child's grid of 20 by
    // 15 cells, 65535 layers would mean 300 x 65535 = 19660500 cells.
    ChunkWriter huge;
    huge.Begin("STAT", 2);
    huge.U16(65535);
    huge.End();
    ExpectFatal(ToBytes(huge), "cells on 65535 layers is too large", "STAT");
}

} // namespace
