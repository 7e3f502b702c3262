#pragma once

// A level baked by tools/MotionGraphBaker.h and loaded the way the level loader reads 'STAT':
// the grid's half, then the graph. Two body classes: a walker and a walker with a load.

#include "GridLevelLoader.h"

#include "VXLibNG/VXChunk.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFSectorMotionArea.h"
#include "tools/MotionGraphBaker.h"

#include <memory>

class BakedLevel
{
public:
    static inline const bake::MotionGraphBaker::Classes kClasses = {{10, 6}, {16, 9}};

    BakedLevel(bake::MotionGraphBaker::Layers layers, uint16_t widthCells, uint16_t heightCells)
    {
        graph = bake::MotionGraphBaker::Bake(layers, widthCells, heightCells, kClasses);
        ChunkWriter w;
        graph::GraphWriter::WriteStatHunk(w, layers, graph);
        TFFastFindGrid::ResetIdCounters();
        grid = std::make_unique<TFFastFindGrid>();
        grid->SetSize(widthCells, heightCells);
        paths = std::make_unique<TFPathFinder>(*grid);
        VXFile file;
        EXPECT_EQ(file.Open(m_dir.Write("level.bin", ToBytes(w)), VXFILE_READ), VXFILE_OK);
        OpenChunk(file, MakeChunkId("STAT"), 2);
        grid->LoadMotionAreas(file);
        paths->LoadMotionHunk(file);
        CloseChunk(file);
        grid->Compact();
        paths->ResetDoorStates();
        area = grid->GetActiveAreas()[0][0]->area->id;
    }

    // A search whose every leg must be a free corridor for the class.
    bool Find(u16 cls, const VXGeoPoint2D& from, const VXGeoPoint2D& to)
    {
        if (!paths->FindPath(0, area, cls, from, to))
            return false;
        const VXGeoPointList2D& r = paths->GetResult();
        EXPECT_GE(r.GetCount(), 2u);
        for (u32 i = 1; i < r.GetCount(); ++i)
            EXPECT_TRUE(paths->IsCorridorFree(r.GetAt(i - 1), r.GetAt(i)))
                << "class " << cls << " leg " << i << " of (" << from.x << ", " << from.y << ") to (" << to.x << ", "
                << to.y << ")";
        return true;
    }

    graph::Graph graph;
    std::unique_ptr<TFFastFindGrid> grid;
    std::unique_ptr<TFPathFinder> paths;
    u16 area = 0;

private:
    TempDir m_dir;
};

// A 1280 x 960 meadow with a fence across it from top to bottom and a gap at y 400 to 470 that
// a gate fills while door 0 is in state 1.
inline grid::MotionArea GatedFence()
{
    grid::MotionArea meadow;
    meadow.polygon = Rect(0, 0, 1279, 959);
    meadow.subSectors = {{0, Rect(600, 0, 640, 400)}, {0, Rect(600, 470, 640, 959)}, {0x1, Rect(610, 400, 630, 470)}};
    return meadow;
}
