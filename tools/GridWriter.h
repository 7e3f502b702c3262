/*
 * Serialises plain level records into tagged binary chunks through a ChunkWriter that the caller
 * owns. Callers fill a whole Level or single lists, and the writers walk them in order, putting
 * out fixed-width fields with a 16-bit count ahead of each variable-length list. Shared pieces
 * such as polygons, segments and doors go into whatever chunk is open, so they must be written
 * between a Begin and its End. The composing methods at the end decide which chunks a level gets
 * and in what order. No state is kept here between calls; the open chunks live in the ChunkWriter,
 * so the order of calls is the file format.
 */
#pragma once

// Writers of the map grid's level hunks, byte for byte as the grid's readers take them: the
// grid's half of 'STAT', 'TEXT', 'DARK', ' AZ ', 'FARM', '007 ', 'WOAW', 'HIRN' (with 'BUSH',
// 'HOLE', 'NLIP', 'POW '), 'PPPP', 'GULP' and 'FACE'. Each hunk is described by plain records;
// the level builder and the tests fill them and write them through a ChunkWriter.

#include "tools/ChunkWriter.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace grid
{

// Coordinates are whole units from -32768 to 32767, so wider values must be narrowed by whoever
// fills them. Brace lists such as {x, y} rely on the member order.
struct Point
{
    int16_t x;
    int16_t y;
};
using Polygon = std::vector<Point>;

struct Segment
{
    int16_t x1, y1, x2, y2;
};

// The member order matters to code that fills this by position: the house field appends {0,
// outline}, so a new member belongs after the polygon.
struct SubSector
{
    uint32_t doorMask = 0;
    Polygon polygon;
};

// The defaults describe a plain area: no lift, a zero door mask, no walls and a zero lock. The
// house field relies on this and sets only the polygon and the sub-sectors.
struct MotionArea
{
    bool lift = false;
    uint32_t doorMask = 0;
    Polygon polygon;
    std::vector<Segment> walls;
    uint32_t lock = 0;
    std::vector<SubSector> subSectors;
};

struct Material
{
    uint8_t material = 0;
    Polygon polygon;
};

struct Dark
{
    uint16_t layer = 0;
    Polygon polygon;
    // All 32 bits start set, so a record narrows the mask by clearing bits rather than by setting
    // them.
    uint32_t ambianceMask = 0xFFFFFFFF;
};

struct DoorEnd
{
    uint16_t x = 0, y = 0, sectorId = 65535, layer = 0;
};

// WriteDoor puts the single bytes first, then the outline, then end a, the door's own point and
// end b. The defaults give an enabled door with every lock and closed byte at 0.
struct Door
{
    uint8_t type = 0;
    uint8_t enabled = 1;
    uint8_t pcLocked = 0, pcMayUnlock = 0, closedToSoldiers = 0, closedToCivilians = 0;
    uint8_t second[4] = {}; // pcLocked, pcMayUnlock, closedToSoldiers, closedToCivilians
    Polygon polygon;
    DoorEnd a;
    uint16_t x = 0, y = 0; // the door's own point
    DoorEnd b;
};

struct Lift
{
    uint16_t sectorId = 0;
    uint8_t type = 1;
    Polygon cabin;
    std::vector<Door> doors;
    uint16_t value = 0;
};

// A 'FARM' entry: a building with its doors, or a group of doors that belong to no building.
struct FarmEntry
{
    // Changes only the entry's leading byte; the doors are counted and written the same way for
    // both values.
    bool building = false;
    std::vector<Door> doors;
};

struct Bond
{
    Segment segment;
    uint16_t obstacleA = 65535, obstacleB = 65535, layer = 0;
};

struct SightPoint
{
    float x, y, bottom, top;
};

// The box in min and max is not worked out from the points when the obstacle is written. Code that
// fills the points by hand must fill the box too, while Prism does both.
struct SightObstacle
{
    std::vector<SightPoint> points;
    float min[3] = {};
    float max[3] = {};
    bool ground = false;
    // Both values reach the file only when ground is true; otherwise the writer drops them.
    uint16_t areaId = 0, layer = 0;
    uint8_t blocks2 = 1, blocks1 = 1, extra = 0, painted = 0;
    uint8_t material = 0;
    std::vector<uint16_t> materials;
};

// No member has a default, so a variable declared without braces holds indeterminate values. Set
// every member or start from {}.
struct Bush
{
    int16_t x, y;
    uint16_t sectorId;
    int16_t value;
};

struct SeekSpot
{
    int16_t x, y;
    uint16_t sectorId, layer, direction;
};

struct ArcheryPath
{
    float x, y;
    uint16_t sectorId = 65535, layer = 0;
    uint8_t shooting = 0;
};

struct Archery
{
    uint16_t areaId = 65535;
    Polygon polygon;
    std::vector<ArcheryPath> paths;
};

struct Reinforcement
{
    uint16_t x, y;
    uint32_t direction;
    uint16_t sectorId, layer;
};

struct JumpZone
{
    Polygon polygon;
    uint16_t areaId = 65535, layer = 0;
    uint8_t deep = 0;
};

// One line with a height at each end. The members have no defaults, so a line needs every value
// set or an initial {}.
struct JumpLine
{
    int16_t x1, y1, h1, x2, y2, h2;
    uint16_t zone;
};

struct JumpPair
{
    JumpLine first, second;
    uint8_t flag = 0;
};

struct Location
{
    int16_t x, y;
    uint16_t sectorId = 65535, layer = 0;
};

struct ScriptZone
{
    Polygon polygon;
    uint16_t areaId = 65535, layer = 0;
    std::string className; // empty: no script
};

// The flags decide what is written, not whether a list is filled: bit 1 lets out the first
// polygon, bit 2 the second. With flags 0x11 the first polygon and the obstacles go out, while a
// filled second polygon is left out.
struct Mask
{
    uint16_t layer = 0;
    uint8_t flags = 0;
    Polygon first, second; // points in increasing x
    int16_t x = 0, y = 0, width = 0, height = 0;
    // Meant for the result of EncodeMask for the same width and height; the writer does not
    // compare them.
    std::vector<uint8_t> data;
    std::vector<uint16_t> obstacles; // written when flags has bit 0x10
};

// The tactic hunk's sub-hunks; an empty list writes no sub-hunk unless forced.
struct Tactic
{
    std::vector<Bush> bushes;
    std::vector<SeekSpot> seekSpots;
    std::vector<Archery> archery;
    std::vector<Reinforcement> reinforcements;
};

// Everything the grid reads of one level, in the order the readers take it.
struct Level
{
    // The position in the outer list is the layer number, so an empty layer needs an empty inner
    // list to keep the later ones in place.
    std::vector<std::vector<MotionArea>> layers; // 'STAT', one list per layer
    std::vector<Material> materials;             // 'TEXT'
    std::vector<Dark> darks;                     // 'DARK'
    std::vector<Lift> lifts;                     // ' AZ '
    std::vector<FarmEntry> farm;                 // 'FARM'
    std::vector<uint16_t> defaultMaterials;      // 'WOAW'
    std::vector<SightObstacle> obstacles;        // 'WOAW'
    std::vector<Bond> bonds;                     // '007 '
    std::vector<JumpZone> jumpZones;             // 'PPPP'
    std::vector<JumpPair> jumpPairs;             // 'PPPP'
    std::vector<Mask> masks;                     // 'FACE'
    Tactic tactic;                               // 'HIRN' (mission file)
    std::vector<Location> locations;             // 'GULP' (mission file)
    std::vector<ScriptZone> scriptZones;         // 'GULP' (mission file)
};

class GridWriter
{
public:
    // A mask picture in the run-length form the view cone paints: per row a length byte, then
    // runs of 8-pixel units. Repeated bytes become uniform runs (0 clear, 255 covered, any other
    // value a repeated 8-pixel pattern), the rest bit runs; bit 7 is a unit's first pixel.
    // covered(x, y) for 0 <= x < width, 0 <= y < height. Rows must encode in 255 bytes.
    template <typename Covered> static std::vector<uint8_t> EncodeMask(int width, int height, Covered covered)
    {
        std::vector<uint8_t> data;
        // Rounds up to whole units: a width of 20 takes 3 units, and the last 4 pixels of the
        // third lie outside the picture.
        const int units = (width + 7) / 8;
        for (int y = 0; y < height; ++y)
        {
            // Starting from zero leaves the pixels past the width clear, since the loop below
            // never visits them.
            std::vector<uint8_t> bytes(static_cast<size_t>(units), 0);
            // Packs the row with the leftmost pixel highest: x = 10 falls in byte 1 and sets 0x80
            // >> 2, which is 0x20.
            for (int x = 0; x < width; ++x)
                if (covered(x, y))
                    bytes[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            std::vector<uint8_t> row;
            size_t i = 0;
            std::vector<uint8_t> pending; // bytes of the bit run being gathered
            // Turns the gathered bytes into bit runs: a length from 1 to 127, whose clear bit 7
            // tells it from a uniform run, then the bytes themselves. 200 gathered bytes become
            // runs of 127 and 73. With nothing gathered it writes nothing, so it can be called
            // freely.
            auto flush = [&]() {
                for (size_t at = 0; at < pending.size(); at += 127)
                {
                    const size_t n = std::min<size_t>(127, pending.size() - at);
                    row.push_back(static_cast<uint8_t>(n));
                    row.insert(row.end(), pending.begin() + static_cast<std::ptrdiff_t>(at),
                               pending.begin() + static_cast<std::ptrdiff_t>(at + n));
                }
                pending.clear();
            };
            while (i < bytes.size())
            {
                // Counts how many units from i onwards share one value; the result is at least 1,
                // so the loop always advances.
                size_t same = 1;
                while (i + same < bytes.size() && bytes[i + same] == bytes[i])
                    ++same;
                // Two equal units are enough for a uniform run; a lone one joins the pending bit
                // run. The units F0 FF FF become 01 F0 82 FF: one literal byte, then a run of two
                // covered units.
                if (same >= 2)
                {
                    // The gathered bytes lie to the left of this run, so they must go out first or
                    // the row would be painted out of order.
                    flush();
                    // Seven bits hold the length, so a long run is split: 300 equal units become
                    // runs of 127, 127 and 46, with length bytes FF, FF and AE.
                    for (size_t left = same; left > 0;)
                    {
                        const size_t n = std::min<size_t>(127, left);
                        row.push_back(static_cast<uint8_t>(0x80 | n));
                        row.push_back(bytes[i]);
                        left -= n;
                    }
                    // Moves on only after the loop above, which still reads the repeated value at
                    // i.
                    i += same;
                }
                else
                    pending.push_back(bytes[i++]);
            }
            // A row that ends in a bit run still has bytes pending here; without this call they
            // would be lost.
            flush();
            // The row's length must fit in one byte. Encoding can make a row longer than its
            // units: a lone unit followed by an equal pair costs 4 bytes for 3 units. The throw
            // abandons the whole picture, not just this row.
            if (row.size() > 255)
                throw std::length_error("mask row too long to encode");
            data.push_back(static_cast<uint8_t>(row.size()));
            data.insert(data.end(), row.begin(), row.end());
        }
        return data;
    }

    // The count and the points sit between two zero bytes, which are written even for an empty
    // polygon. The closing edge is implied, so the first point is not repeated by this method.
    static void WritePolygon(ChunkWriter& w, const Polygon& polygon)
    {
        w.U8(0);
        w.U16(static_cast<uint16_t>(polygon.size()));
        for (const Point& p : polygon)
        {
            w.S16(p.x);
            w.S16(p.y);
        }
        w.U8(0);
    }

    static void WriteSegment(ChunkWriter& w, const Segment& s)
    {
        w.S16(s.x1);
        w.S16(s.y1);
        w.S16(s.x2);
        w.S16(s.y2);
    }

    // The grid's half of 'STAT', inside the chunk the level builder opened: one list of areas
    // per layer. Motion areas take sector ids in this order, sub-sectors right after their area.
    static void WriteMotionAreas(ChunkWriter& w, const std::vector<std::vector<MotionArea>>& layers)
    {
        // Counts are narrowed to 16 bits here and in the other writers, so a list must not exceed
        // 65535 entries.
        w.U16(static_cast<uint16_t>(layers.size()));
        for (const auto& areas : layers)
        {
            w.U16(static_cast<uint16_t>(areas.size()));
            // Sector ids are not stored; they follow from position. If an area with two
            // sub-sectors takes id n, the next area takes n + 3, so inserting or reordering areas
            // shifts the ids that doors and other records refer to.
            for (const MotionArea& a : areas)
            {
                w.U8(a.lift ? 1 : 0);
                w.U32(a.doorMask);
                WritePolygon(w, a.polygon);
                w.U16(static_cast<uint16_t>(a.walls.size()));
                for (const Segment& s : a.walls)
                    WriteSegment(w, s);
                w.U32(a.lock);
                w.U16(static_cast<uint16_t>(a.subSectors.size()));
                for (const SubSector& s : a.subSectors)
                {
                    w.U32(s.doorMask);
                    WritePolygon(w, s.polygon);
                }
            }
        }
    }

    // A 'STAT' chunk holding only the grid's half (tests without the pathfinder's tables).
    static void WriteStatHunk(ChunkWriter& w, const std::vector<std::vector<MotionArea>>& layers)
    {
        // Opens its own chunk, so it must not be called inside a 'STAT' that is already open;
        // there WriteMotionAreas is called directly.
        w.Begin("STAT", 2);
        WriteMotionAreas(w, layers);
        w.End();
    }

    static void WriteMaterialHunk(ChunkWriter& w, const std::vector<Material>& materials)
    {
        w.Begin("TEXT", 2);
        w.U16(static_cast<uint16_t>(materials.size()));
        for (const Material& m : materials)
        {
            w.U8(m.material);
            WritePolygon(w, m.polygon);
        }
        w.End();
    }

    static void WriteLightHunk(ChunkWriter& w, const std::vector<Dark>& darks)
    {
        w.Begin("DARK", 2);
        w.U16(static_cast<uint16_t>(darks.size()));
        for (const Dark& d : darks)
        {
            w.U16(d.layer);
            WritePolygon(w, d.polygon);
            w.U32(d.ambianceMask);
        }
        w.End();
    }

    static void WriteDoor(ChunkWriter& w, const Door& d)
    {
        // A loop over a brace list needs elements of one type, so a wider field cannot simply be
        // added here. The order of the list is the order in the file.
        for (uint8_t b : {d.type, d.enabled, d.pcLocked, d.pcMayUnlock, d.closedToSoldiers, d.closedToCivilians,
                          d.second[0], d.second[1], d.second[2], d.second[3]})
            w.U8(b);
        WritePolygon(w, d.polygon);
        // The door's own point goes between its two ends, and each end is written as x, y, sector
        // id and layer.
        for (uint16_t v : {d.a.x, d.a.y, d.a.sectorId, d.a.layer, d.x, d.y, d.b.x, d.b.y, d.b.sectorId, d.b.layer})
            w.U16(v);
    }

    static void WriteLiftHunk(ChunkWriter& w, const std::vector<Lift>& lifts)
    {
        w.Begin(" AZ ", 2);
        w.U16(static_cast<uint16_t>(lifts.size()));
        for (const Lift& l : lifts)
        {
            w.U16(l.sectorId);
            // A fixed zero that no Lift field feeds; the type byte after it depends on its place.
            w.U16(0);
            w.U8(l.type);
            WritePolygon(w, l.cabin);
            w.U16(static_cast<uint16_t>(l.doors.size()));
            for (const Door& d : l.doors)
                WriteDoor(w, d);
            // Follows the doors, so its offset varies with their number and outlines.
            w.U16(l.value);
        }
        w.End();
    }

    static void WriteBuildingHunk(ChunkWriter& w, const std::vector<FarmEntry>& entries)
    {
        w.Begin("FARM", 4);
        w.U16(static_cast<uint16_t>(entries.size()));
        for (const FarmEntry& e : entries)
        {
            w.U8(e.building ? 1 : 0);
            w.U16(static_cast<uint16_t>(e.doors.size()));
            for (const Door& d : e.doors)
                WriteDoor(w, d);
        }
        w.End();
    }

    static void WriteBondHunk(ChunkWriter& w, const std::vector<Bond>& bonds)
    {
        w.Begin("007 ", 2);
        w.U16(static_cast<uint16_t>(bonds.size()));
        for (const Bond& b : bonds)
        {
            WriteSegment(w, b.segment);
            w.U16(b.obstacleA);
            w.U16(b.obstacleB);
            w.U16(b.layer);
        }
        w.End();
    }

    static void WriteSightObstacle(ChunkWriter& w, const SightObstacle& o)
    {
        w.U16(static_cast<uint16_t>(o.points.size()));
        for (const SightPoint& p : o.points)
        {
            w.F32(p.x);
            w.F32(p.y);
            w.F32(p.bottom);
            w.F32(p.top);
        }
        for (float v : o.min)
            w.F32(v);
        for (float v : o.max)
            w.F32(v);
        w.U8(o.ground ? 1 : 0);
        // These two fields are conditional, so an obstacle off the ground is 4 bytes shorter; the
        // ground byte just before tells which form follows.
        if (o.ground)
        {
            w.U16(o.areaId);
            w.U16(o.layer);
        }
        // The second blocking byte goes before the first, unlike what their numbers suggest.
        for (uint8_t b : {o.blocks2, o.blocks1, o.extra, o.painted, o.material})
            w.U8(b);
        w.U16(static_cast<uint16_t>(o.materials.size()));
        for (uint16_t m : o.materials)
            w.U16(m);
    }

    // An obstacle standing on the ground with a flat top: its box follows the outline.
    static SightObstacle Prism(const Polygon& outline, float top, float bottom = 0.0f)
    {
        // Ground stays false, so the area id and layer are not written unless the caller sets it.
        // The blocking bytes keep their default of 1.
        SightObstacle o;
        // Starts the box inside out so that the first point replaces both limits. Points (10, 20),
        // (50, 20) and (50, 60) with top 30 give min 10, 20, 0 and max 50, 60, 30. An empty
        // outline leaves x and y inside out.
        o.min[0] = o.min[1] = 1e9f;
        o.max[0] = o.max[1] = -1e9f;
        for (const Point& p : outline)
        {
            o.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y), bottom, top});
            o.min[0] = std::min(o.min[0], static_cast<float>(p.x));
            o.min[1] = std::min(o.min[1], static_cast<float>(p.y));
            o.max[0] = std::max(o.max[0], static_cast<float>(p.x));
            o.max[1] = std::max(o.max[1], static_cast<float>(p.y));
        }
        o.min[2] = bottom;
        o.max[2] = top;
        return o;
    }

    static void WriteSightHunk(ChunkWriter& w, const std::vector<uint16_t>& defaultMaterials,
                               const std::vector<SightObstacle>& obstacles)
    {
        // Both counts are written even when their list is empty, so either list can stand alone.
        w.Begin("WOAW", 3);
        w.U16(static_cast<uint16_t>(defaultMaterials.size()));
        for (uint16_t m : defaultMaterials)
            w.U16(m);
        w.U16(static_cast<uint16_t>(obstacles.size()));
        for (const SightObstacle& o : obstacles)
            WriteSightObstacle(w, o);
        w.End();
    }

    static void WriteArcheryPath(ChunkWriter& w, const ArcheryPath& p)
    {
        w.F32(p.x);
        w.F32(p.y);
        w.U16(p.sectorId);
        w.U16(p.layer);
        w.U8(p.shooting);
        // Fills the record up to a fixed 28 bytes: 13 bytes of fields and 15 zeros.
        for (int i = 0; i < 15; ++i)
            w.U8(0);
    }

    // 'HIRN' with one sub-hunk per non-empty list, then any extra sub-hunks (already written
    // chunks, e.g. an unknown one) in the order given.
    static void WriteTacticHunk(ChunkWriter& w, const Tactic& t, const std::vector<std::vector<uint8_t>>& extra = {})
    {
        w.Begin("HIRN", 2);
        // The count precedes the sub-hunks, so it is worked out in advance, each test adding 0 or
        // 1. With bushes, archery and one extra chunk it is 1 + 0 + 1 + 0 + 1 = 3. The conditions
        // below must match these tests.
        const uint16_t count = static_cast<uint16_t>(!t.bushes.empty() + !t.seekSpots.empty() + !t.archery.empty() +
                                                     !t.reinforcements.empty() + extra.size());
        w.U16(count);
        if (!t.bushes.empty())
        {
            // Nested inside the open 'HIRN': each sub-hunk's End closes only itself, and the last
            // End closes the outer chunk.
            w.Begin("BUSH", 2);
            w.U16(static_cast<uint16_t>(t.bushes.size()));
            for (const Bush& b : t.bushes)
            {
                w.S16(b.x);
                w.S16(b.y);
                w.U16(b.sectorId);
                w.S16(b.value);
            }
            w.End();
        }
        if (!t.seekSpots.empty())
        {
            w.Begin("HOLE", 2);
            w.U16(static_cast<uint16_t>(t.seekSpots.size()));
            for (const SeekSpot& s : t.seekSpots)
            {
                w.S16(s.x);
                w.S16(s.y);
                w.U16(s.sectorId);
                w.U16(s.layer);
                w.U16(s.direction);
            }
            w.End();
        }
        if (!t.archery.empty())
        {
            w.Begin("NLIP", 2);
            w.U16(static_cast<uint16_t>(t.archery.size()));
            for (const Archery& a : t.archery)
            {
                w.U16(a.areaId);
                // A constant zero between the area id and the polygon, with no field in the
                // record.
                w.U16(0);
                WritePolygon(w, a.polygon);
                w.U16(static_cast<uint16_t>(a.paths.size()));
                for (const ArcheryPath& p : a.paths)
                    WriteArcheryPath(w, p);
            }
            w.End();
        }
        if (!t.reinforcements.empty())
        {
            w.Begin("POW ", 2);
            w.U16(static_cast<uint16_t>(t.reinforcements.size()));
            for (const Reinforcement& r : t.reinforcements)
            {
                w.U16(r.x);
                w.U16(r.y);
                w.U32(r.direction);
                // Six zero bytes separate the direction from the sector id and bring each entry to
                // 18 bytes.
                w.U32(0);
                w.U16(0);
                w.U16(r.sectorId);
                w.U16(r.layer);
            }
            w.End();
        }
        // Copied as they are, with no length added, so each element must be exactly one finished
        // chunk, having been counted as one.
        for (const auto& bytes : extra)
            w.Bytes(bytes.data(), bytes.size());
        w.End();
    }

    static void WriteJumpLine(ChunkWriter& w, const JumpLine& l)
    {
        // Each end is written with its height directly after its coordinates; the zone follows
        // separately because it is unsigned.
        for (int16_t v : {l.x1, l.y1, l.h1, l.x2, l.y2, l.h2})
            w.S16(v);
        w.U16(l.zone);
    }

    static void WriteJumpHunk(ChunkWriter& w, const std::vector<JumpZone>& zones, const std::vector<JumpPair>& pairs)
    {
        w.Begin("PPPP", 4);
        w.U16(static_cast<uint16_t>(zones.size()));
        for (const JumpZone& z : zones)
        {
            WritePolygon(w, z.polygon);
            w.U16(z.areaId);
            w.U16(z.layer);
            w.U8(z.deep);
        }
        // The pairs come after all zones, and their count is written even when it is 0.
        w.U16(static_cast<uint16_t>(pairs.size()));
        for (const JumpPair& p : pairs)
        {
            WriteJumpLine(w, p.first);
            WriteJumpLine(w, p.second);
            w.U8(p.flag);
        }
        w.End();
    }

    static void WriteScriptHunk(ChunkWriter& w, const std::vector<Location>& locations,
                                const std::vector<ScriptZone>& zones)
    {
        w.Begin("GULP", 2);
        w.U16(static_cast<uint16_t>(locations.size()));
        for (const Location& l : locations)
        {
            w.S16(l.x);
            w.S16(l.y);
            w.U16(l.sectorId);
            w.U16(l.layer);
        }
        w.U16(static_cast<uint16_t>(zones.size()));
        for (const ScriptZone& z : zones)
        {
            WritePolygon(w, z.polygon);
            w.U16(z.areaId);
            w.U16(z.layer);
            // A zone without a script ends with this byte. Otherwise the name follows with its
            // 16-bit length in front and no terminator, so "Gate" takes 2 + 4 bytes after the
            // flag.
            w.U8(z.className.empty() ? 0 : 1);
            if (!z.className.empty())
            {
                w.U16(static_cast<uint16_t>(z.className.size()));
                w.Bytes(z.className.data(), z.className.size());
            }
        }
        w.End();
    }

    static void WriteMaskHunk(ChunkWriter& w, const std::vector<Mask>& masks)
    {
        w.Begin("FACE", 2);
        w.U16(static_cast<uint16_t>(masks.size()));
        for (const Mask& m : masks)
        {
            w.U16(m.layer);
            w.U8(m.flags);
            // A polygon whose bit is clear leaves no trace, not even an empty count, so the flags
            // must be written before it.
            if (m.flags & 1)
                WritePolygon(w, m.first);
            if (m.flags & 2)
                WritePolygon(w, m.second);
            w.S16(m.x);
            w.S16(m.y);
            w.S16(m.width);
            w.S16(m.height);
            // The encoded picture must fit in 65535 bytes, since this length is 16 bits wide.
            w.U16(static_cast<uint16_t>(m.data.size()));
            w.Bytes(m.data.data(), m.data.size());
            if (m.flags & 0x10)
            {
                w.U16(static_cast<uint16_t>(m.obstacles.size()));
                for (uint16_t o : m.obstacles)
                    w.U16(o);
            }
        }
        w.End();
    }

    // The proto-level file's grid hunks after 'STAT' (and the engine's 'SPOK'), in reading
    // order: 'TEXT', 'DARK', ' AZ ', 'FARM', 'WOAW', '007 ', 'PPPP', 'FACE'. Empty ones are left out.
    static void WriteProtoLevelHunks(ChunkWriter& w, const Level& level)
    {
        if (!level.materials.empty())
            WriteMaterialHunk(w, level.materials);
        if (!level.darks.empty())
            WriteLightHunk(w, level.darks);
        if (!level.lifts.empty())
            WriteLiftHunk(w, level.lifts);
        if (!level.farm.empty())
            WriteBuildingHunk(w, level.farm);
        // One filled list is enough, because the default materials and the obstacles share a
        // chunk.
        if (!level.obstacles.empty() || !level.defaultMaterials.empty())
            WriteSightHunk(w, level.defaultMaterials, level.obstacles);
        if (!level.bonds.empty())
            WriteBondHunk(w, level.bonds);
        if (!level.jumpZones.empty())
            WriteJumpHunk(w, level.jumpZones, level.jumpPairs);
        if (!level.masks.empty())
            WriteMaskHunk(w, level.masks);
    }

    // The mission file's grid hunks: 'HIRN', then 'GULP'.
    static void WriteMissionHunks(ChunkWriter& w, const Level& level)
    {
        const Tactic& t = level.tactic;
        // Tests the lists first because WriteTacticHunk, given empty ones, would still write a
        // 'HIRN' with a count of 0. Extra sub-hunks cannot be passed this way; they need a direct
        // call.
        if (!t.bushes.empty() || !t.seekSpots.empty() || !t.archery.empty() || !t.reinforcements.empty())
            WriteTacticHunk(w, t);
        if (!level.locations.empty() || !level.scriptZones.empty())
            WriteScriptHunk(w, level.locations, level.scriptZones);
    }

    // One file of every grid hunk of the level ('STAT' holding the grid's half only), for
    // tests and tools that load a grid alone.
    static void WriteLevel(ChunkWriter& w, const Level& level)
    {
        // Written even for a level without layers, as a count of 0, whereas the hunks after it are
        // left out when empty.
        WriteStatHunk(w, level.layers);
        WriteProtoLevelHunks(w, level);
        WriteMissionHunks(w, level);
    }
};

} // namespace grid
