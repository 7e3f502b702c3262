#include "support/GridLevelLoader.h"

#include "ChildProcess.h"
#include "VXLibNG/VXDrawManager.h"
#include "platform/DisplayDevice.h"
#include "VXLibNG/VXChunk.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/GraphWriter.h"
#include "tools/LevelGridReader.h"

#include <cmath>
#include <functional>

namespace
{

// Reads a file of level chunks the way the level loader does: 'STAT' in two halves, the grid's
// first, then the pathfinder's.
void LoadWithGraph(TFFastFindGrid& grid, TFPathFinder& paths, const std::string& path)
{
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    level_grid::ReadChunksUpTo(grid, paths, file, file.GetSize());
    grid.Compact();
}

// One meadow with two door-switched obstacles: A (door 0 in state 1) and B (door 0 in state 2).
std::vector<std::vector<grid::MotionArea>> Areas()
{
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    meadow.subSectors = {{0x1, Rect(300, 300, 400, 400)}, {0x2, Rect(700, 700, 800, 800)}};
    return {{meadow}};
}

// Nodes: 0 always there, 1 needs door 0 in state 2, 2 needs it in state 1. Portal 0 (0 to 1)
// serves class 0 only; portal 1 (1 to 0) needs door 1 in state 2.
graph::Graph Graph()
{
    graph::Graph g;
    g.classes = {{10, 10}, {20, 15}};
    graph::Node n0{{15, 15}, 400, 400, 0, 1, 1, 0, 0, {0}};
    graph::Node n1{{15, 0}, 600, 400, 0, 1, 1, 0, 0x2, {1}};
    graph::Node n2{{4}, 600, 600, 0, 1, 1, 0, 0x1, {}};
    g.layers = {{{{n0, n1, n2}}}};
    g.portals = {{{0, 0, 0, 1}, {0, 0, 0, 0}, 200.0f, 0, {0, 1}}, {{0, 0, 0, 0}, {0, 0, 0, 1}, 200.0f, 0x8, {0}}};
    g.records = {{1, 4, {2, 2}, {1, 8}}, {255, 0, {}, {}}};
    return g;
}

std::string Bytes(const graph::Graph& g, bool materialFirst = false)
{
    ChunkWriter w;
    if (materialFirst)
        grid::GridWriter::WriteMaterialHunk(w, {{1, Rect(0, 0, 100, 100)}});
    graph::GraphWriter::WriteStatHunk(w, Areas(), g);
    return ToBytes(w);
}

class SectorGraphTest : public testing::Test
{
protected:
    void Load(const std::string& bytes)
    {
        TFFastFindGrid::ResetIdCounters();
        m_grid.SetSize(20, 15);
        LoadWithGraph(m_grid, m_paths, m_dir.Write("level.bin", bytes));
    }

    std::vector<TFPathNode*> Active() { return List(m_paths.GetGroups(0, 0)[0].active); }
    static std::vector<TFPathNode*> List(TFIndexedList<TFPathNode*>& l) { return {l.begin(), l.end()}; }

    TempDir m_dir;
    TFFastFindGrid m_grid;
    TFPathFinder m_paths{m_grid};
};

TEST_F(SectorGraphTest, LoadsNodesPortalsAndRecords)
{
    Load(Bytes(Graph()));
    ASSERT_EQ(m_paths.GetClassCount(), 2);
    EXPECT_EQ(m_paths.GetClassHalfSize(1), VXGeoVector2D(20, 15));
    EXPECT_EQ(m_grid.GetClassFootprints().size(), 2u);
    const std::vector<TFPathNode*> nodes = Active();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1]->position, VXGeoPoint2D(600, 400));
    EXPECT_EQ(nodes[1]->edge2, VXGeoVector2D(0, 1));
    EXPECT_EQ(nodes[1]->edge1, VXGeoVector2D(1, 0));
    EXPECT_EQ(nodes[2]->GetQuadrants(0), 4);
    EXPECT_EQ(nodes[2]->GetQuadrants(1), 0); // a class the node does not list
    ASSERT_EQ(nodes[0]->openPortals.GetCount(), 1);
    const TFPathPortal* p = *nodes[0]->openPortals.GetAt(0);
    EXPECT_EQ(p->source, nodes[0]);
    EXPECT_EQ(p->destination, nodes[1]);
    EXPECT_EQ(p->cost, 200.0f);
    ASSERT_EQ(p->classRecords.GetCount(), 2);
    const TFPortalClassRecord* r = *const_cast<TFPathPortal*>(p)->classRecords.GetAt(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entryQuadrants, 4);
    EXPECT_EQ(*const_cast<TFPortalClassRecord*>(r)->destinationQuadrants.GetAt(1), 8);
    EXPECT_EQ(*const_cast<TFPathPortal*>(p)->classRecords.GetAt(1), nullptr); // kind 255
}

TEST_F(SectorGraphTest, DoorToggledTwiceRestoresWordAndGraph)
{
    Load(Bytes(Graph()));
    const std::vector<TFPathNode*> all = Active();
    m_paths.ResetDoorStates();
    EXPECT_EQ(m_paths.GetDoorState(0, 0), 0x55555555u);
    EXPECT_EQ(Active(), (std::vector<TFPathNode*>{all[0], all[2]}));
    const VXGeoBoundingBox2D nearA(290, 340, 310, 360), nearB(690, 740, 710, 760);
    EXPECT_FALSE(m_grid.IsBoxFree(nearA, 0));
    EXPECT_TRUE(m_grid.IsBoxFree(nearB, 0));

    const u16 areaId = m_grid.GetActiveAreas()[0][0]->area->id;
    TFIndexedList<TFSector*> activated;
    EXPECT_TRUE(m_paths.SetPortalState(0, areaId, 0, activated));
    EXPECT_EQ(m_paths.GetDoorState(0, 0), 0x55555556u);
    EXPECT_EQ(Active(), (std::vector<TFPathNode*>{all[0], all[1]}));
    // Portal 1 needs door 1 in state 2: closed on the node that came back.
    EXPECT_EQ(all[1]->openPortals.GetCount(), 0);
    EXPECT_EQ(all[1]->closedPortals.GetCount(), 1);
    ASSERT_EQ(activated.GetCount(), 1);
    EXPECT_EQ((*activated.GetAt(0))->doorMask, 0x2u);
    EXPECT_TRUE(m_grid.IsBoxFree(nearA, 0));
    EXPECT_FALSE(m_grid.IsBoxFree(nearB, 0));

    activated.Clear();
    EXPECT_TRUE(m_paths.SetPortalState(0, areaId, 0, activated));
    EXPECT_EQ(m_paths.GetDoorState(0, 0), 0x55555555u);
    EXPECT_EQ(Active(), (std::vector<TFPathNode*>{all[0], all[2]}));
    EXPECT_FALSE(m_grid.IsBoxFree(nearA, 0));
    EXPECT_TRUE(m_grid.IsBoxFree(nearB, 0));

    // Door 1 opens portal 1 of node 1 (node 1 itself stays off while door 0 is in state 1).
    EXPECT_FALSE(m_paths.SetPortalState(0, areaId, 1, activated));
    EXPECT_EQ(m_paths.GetDoorState(0, 0), 0x55555559u);
}

// The graph display, shown map (380, 380) to (507, 507) at zoom 1: node 0's quadrant strokes, and
// a line per corner pair of each open portal the class has a record for, gated ones in their own
// colour.
TEST_F(SectorGraphTest, GraphDisplayDrawsQuadrantStrokesAndOpenPortalsOfTheClass)
{
    Load(Bytes(Graph()));
    m_paths.ResetDoorStates();
    const u16 areaId = m_grid.GetActiveAreas()[0][0]->area->id;
    TFIndexedList<TFSector*> activated;
    m_paths.SetPortalState(0, areaId, 0, activated); // node 1 on; its portal 1 still closed

    platform::DisplayDevice::ClearFaults();
    VXDrawManager draw(false);
    ASSERT_TRUE(draw.Initialize(128, 128, 1));
    const VXGeoBoundingBox2D view(380, 380, 507, 507);
    auto pixel = [&](i32 x, i32 y)
    {
        VXViewport v;
        EXPECT_TRUE(draw.GetViewport(VXSURFACE_SCREEN, v));
        const u16 value = v.At(x, y);
        draw.ReleaseViewport(v);
        return value;
    };
    auto show = [&](u16 movementClass)
    {
        draw.Fill(VXSURFACE_SCREEN, nullptr, 0);
        m_paths.DrawPortals(draw, view, 1.0f, movementClass);
        m_paths.DrawNodes(draw, view, 1.0f, movementClass);
    };

    show(0);
    // Portal 0 (no door) from node 0's corner 2 (410, 390) to node 1's corner 1 (590, 390).
    EXPECT_EQ(pixel(60, 10), 19386);
    EXPECT_EQ(pixel(15, 10), 0) << "nothing left of node 0's corner";
    // Node 0 at (400, 400) has all four quadrants: strokes 10 units toward each.
    for (const auto& [x, y] : {std::pair{15, 15}, {25, 15}, {25, 25}, {15, 25}})
        EXPECT_EQ(pixel(x, y), 65535) << x << "," << y;
    EXPECT_EQ(pixel(20, 5), 0);

    // Door 1 opens portal 1 (node 1 to node 0, door-gated): from (610, 390) to node 0's corner 1.
    m_paths.SetPortalState(0, areaId, 1, activated);
    show(0);
    EXPECT_EQ(pixel(15, 10), 64000);
    EXPECT_EQ(pixel(60, 10), 64000) << "drawn after node 0's portal";

    // Class 1 has no record for either portal: its strokes only.
    show(1);
    EXPECT_EQ(pixel(60, 10), 0);
    EXPECT_EQ(pixel(15, 15), 65535);
}

TEST_F(SectorGraphTest, SectorIdsComeFromTheGridNotARunningNumber)
{
    Load(Bytes(Graph(), true)); // the material sector takes id 0
    const u16 areaId = m_grid.GetActiveAreas()[0][0]->area->id;
    EXPECT_EQ(areaId, 1);
    ASSERT_EQ(m_paths.GetConversionTable().size(), 1u);
    EXPECT_EQ(m_paths.GetConversionTable()[0], (std::pair<u16, u16>(1, 0)));
    m_paths.ResetDoorStates();
    TFIndexedList<TFSector*> activated;
    EXPECT_FALSE(m_paths.SetPortalState(0, 0, 0, activated)); // no area: reported, nothing changes
    EXPECT_EQ(m_paths.GetDoorState(0, 0), 0x55555555u);
    EXPECT_FALSE(m_paths.SetPortalState(0, areaId, 16, activated)); // past the word
    EXPECT_EQ(m_paths.GetDoorState(0, 0), 0x55555555u);
    EXPECT_TRUE(m_paths.SetPortalState(0, areaId, 0, activated));
}

TEST(SectorGraphFatalChild, DISABLED_LoadsLevel)
{
    TFFastFindGrid::ResetIdCounters();
    TFFastFindGrid g;
    g.SetSize(20, 15);
    TFPathFinder paths(g);
    LoadWithGraph(g, paths, "level.bin");
}

TEST(SectorGraphFatal, BrokenTablesEndTheProgram)
{
    const struct
    {
        const char* name;
        std::function<void(graph::Graph&)> change;
        const char* message;
    } cases[] = {
        {"intact", [](graph::Graph&) {}, nullptr},
        {"extra layer", [](graph::Graph& g) { g.layers.push_back({}); }, "graph layer count 2"},
        {"missing area", [](graph::Graph& g) { g.layers[0].clear(); }, "graph area count 0"},
        {"portal to a missing node", [](graph::Graph& g) { g.portals[0].destination.node = 3; }, "portal node 3"},
        {"portal from a missing group", [](graph::Graph& g) { g.portals[1].source.group = 1; }, "portal group 1"},
        {"portal on a missing layer", [](graph::Graph& g) { g.portals[1].source.layer = 4; }, "portal layer 4"},
        {"node names a missing portal", [](graph::Graph& g) { g.layers[0][0][0][2].portals = {2}; },
         "portal index 2"},
        {"portal names a missing record", [](graph::Graph& g) { g.portals[0].records = {0, 7}; },
         "class record index 7"},
        // What would let the search go round for ever.
        {"portal back to its own node", [](graph::Graph& g) { g.portals[1].destination.node = 1; },
         "portal 1 leads from a node to itself"},
        {"portal lowering the cost", [](graph::Graph& g) { g.portals[0].cost = -131072.0f; },
         "portal 0 costs -131072"},
        {"portal of no cost at all", [](graph::Graph& g) { g.portals[1].cost = std::nanf(""); }, "portal 1 costs"},
        {"node lists a portal of another", [](graph::Graph& g) { g.layers[0][0][0][2].portals = {0}; },
         "a node lists portal 0, which leaves another node"},
        {"count past the chunk", [](graph::Graph& g) { g.layers[0][0][0][0].classQuadrants.clear(); }, nullptr},
    };
    for (const auto& c : cases)
    {
        graph::Graph g = Graph();
        c.change(g);
        std::string bytes = Bytes(g);
        if (std::string(c.name) == "count past the chunk")
        {
            // A class-quadrant count far beyond what the chunk holds.
            const size_t at = bytes.find(std::string("\x00\x00\x90\x01\x90\x01", 6));
            ASSERT_NE(at, std::string::npos);
            bytes[at] = '\xff';
            bytes[at + 1] = '\x7f';
        }
        TempDir dir;
        dir.Write("level.bin", bytes);
        std::string errors;
        const int code = RunTestInFolder(dir.Path(), "SectorGraphFatalChild.DISABLED_LoadsLevel", &errors);
        if (!c.message && std::string(c.name) == "intact")
        {
            EXPECT_EQ(code, 0) << errors;
            continue;
        }
        EXPECT_EQ(code, 255) << c.name << "\n" << errors;
        if (c.message)
        {
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << "\n" << errors;
        }
    }
}

} // namespace
