// The map grid's hunks as the level loader hands them over: the grid's half of 'STAT', the
// proto-level hunks and the mission's tactic and script hunks, then the compaction and a few
// sector lookups on every layer.

#include "fuzz/FuzzLeaks.h"
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridHost.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoGrid.h"
#include "tools/GridLevelFile.h"

namespace
{

// A level with scripts on, so that script zones keep their classes.
class ScriptedHost : public TFGridHost
{
public:
    bool AreScriptsEnabled() const override { return true; }
};

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    // A fatal report leaves the chunks of the last input open.
    ChunkStack::Entries().clear();
    const std::string path = WriteFuzzFile("fuzz.hunks", data, size);
    FuzzLeakPause fatalPathsKeepTheirObject;
    ScriptedHost host;
    TFFastFindGrid grid;
    grid.SetHost(&host);
    // The demo map: 2048 x 1536 units.
    grid.SetSize(32, 24);
    if (!grid::LoadGridLevelFile(grid, path))
        return;
    for (u16 layer = 0; layer <= grid.GetLayerCount(); ++layer)
        for (float x : {10.0f, 700.0f, 2040.0f})
        {
            TFSector* sector = nullptr;
            const VXGeoPoint2D p(x, x * 0.7f);
            grid.FindSectorOnLayer(p, p, layer, sector);
        }
    grid.SetHost(nullptr);
}

std::vector<std::string> FuzzSeeds()
{
    ChunkWriter whole;
    grid::GridWriter::WriteLevel(whole, grid::DemoLevel());
    const auto& bytes = whole.Data();
    return {std::string(bytes.begin(), bytes.end())};
}
