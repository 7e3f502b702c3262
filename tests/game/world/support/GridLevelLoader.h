#pragma once

#include "TempDir.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFTacticLists.h"
#include "tools/GridWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Reads a file of grid hunks the way the level loader hands them over: 'STAT' opened here and
// its grid half read, every other chunk to the grid's reader (or skipped), then compaction.
inline void LoadGridFile(TFFastFindGrid& grid, const std::string& path, bool compact = true)
{
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    while (file.Tell() + 12 <= file.GetSize())
    {
        const u32 id = PeekChunkId(file);
        if (id == MakeChunkId("STAT"))
        {
            OpenChunk(file, id, 2);
            grid.LoadMotionAreas(file);
            CloseChunk(file);
        }
        else if (!grid.LoadHunk(id, file))
            SkipChunk(file);
    }
    if (compact)
        grid.Compact();
}

inline std::string ToBytes(const ChunkWriter& w)
{
    return std::string(w.Data().begin(), w.Data().end());
}

// A grid of its own per test, on a 1280 x 960 map (20 x 15 cells), with fresh ids; the AI's
// program-wide lists are emptied afterwards.
class GridLevelTest : public testing::Test
{
protected:
    ~GridLevelTest() override { TFTacticLists::Clear(); }

    TFFastFindGrid& Load(const grid::Level& level, TFGridHost* host = nullptr, u16 widthCells = 20,
                         u16 heightCells = 15)
    {
        ChunkWriter w;
        grid::GridWriter::WriteLevel(w, level);
        return LoadBytes(ToBytes(w), host, widthCells, heightCells);
    }

    TFFastFindGrid& LoadBytes(const std::string& bytes, TFGridHost* host = nullptr, u16 widthCells = 20,
                              u16 heightCells = 15)
    {
        m_grid.reset();
        TFFastFindGrid::ResetIdCounters();
        m_grid = std::make_unique<TFFastFindGrid>();
        m_grid->SetHost(host);
        m_grid->SetSize(widthCells, heightCells);
        LoadGridFile(*m_grid, m_dir.Write("level.bin", bytes));
        return *m_grid;
    }

    TempDir m_dir;
    std::unique_ptr<TFFastFindGrid> m_grid;
};

// Rectangle polygons, clockwise on the screen.
inline grid::Polygon Rect(int x0, int y0, int x1, int y1)
{
    return {{static_cast<int16_t>(x0), static_cast<int16_t>(y0)},
            {static_cast<int16_t>(x1), static_cast<int16_t>(y0)},
            {static_cast<int16_t>(x1), static_cast<int16_t>(y1)},
            {static_cast<int16_t>(x0), static_cast<int16_t>(y1)}};
}
