// Patches: the level's 'TUPO' chunk read onto the demo grid (the first input byte even), or one
// patch's savegame record (odd). A level patch names masks, sight obstacles, doors and layers by
// number; a saved one lists its occupants.

#include "fuzz/FuzzLeaks.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzDemoData.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/elements/TFElementFX.h"
#include "game/engine/TFFrameHolder.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridHost.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFMask.h"
#include "game/world/TFPatch.h"
#include "game/world/TFSectorPatch.h"
#include "game/world/TFSightObstacle.h"
#include "platform/FileSystem.h"
#include "tools/ChunkWriter.h"
#include "tools/DemoGrid.h"
#include "tools/DemoSprites.h"
#include "tools/GridLevelFile.h"
#include "tools/LevelWriter.h"

#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Runs patch data through one of two readers and then works the patches that result. A level input
// gets a fresh grid, loaded from the hunk file PrepareFolder wrote, and its patches are switched
// and reset once the grid is compacted. A saved input is read over one patch already tied to fixed
// objects. PrepareFolder therefore has to come before the level reader.
constexpr const char* kGridFile = "patches.grid";

// The demo grid's hunks and the sprites a patch's effect names, written once into the game folder.
void PrepareFolder()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    ChunkWriter whole;
    grid::GridWriter::WriteLevel(whole, grid::DemoLevel());
    WriteFuzzFile(kGridFile, whole.Data().data(), whole.Data().size());
    for (const char* folder : {"Data/Characters", "Data/Animations"})
        std::filesystem::create_directories(folder);
    platform::FileSystem::ForgetListings();
    demo::WriteDemoSprites(FuzzPaintedData());
    // Static, so the holder filled on the first call lasts for all later inputs.
    static TFFrameHolder holder;
    holder.Load();
}

void ReadLevelPatches(const std::string& path)
{
    // The chunk stack outlives a call, so chunks left open by an input that ended fatally would
    // still be on it.
    ChunkStack::Entries().clear();
    FuzzLeakPause fatalPathsKeepTheirObject;
    // Declared before the grid and so destroyed after it; the early returns below can leave the
    // host set.
    TFGridHost host;
    TFFastFindGrid grid;
    grid.SetHost(&host);
    grid.SetSize(32, 24);
    if (!grid::LoadGridLevelFile(grid, FuzzFolder() + "/" + kGridFile, false))
        return;
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    std::vector<std::unique_ptr<TFElementFX>> elements;
    OpenChunk(file, MakeChunkId("TUPO"), 3);
    TFHunkReader in(file);
    const u16 count = in.U16();
    // The count comes from the input and can be as high as 65535, so it is checked against the
    // smallest record size before any patch is allocated.
    in.CheckCount(count, TFPatch::kMinRecordSize, "patches");
    for (u16 i = 0; i < count; ++i)
    {
        auto* patch = new TFPatch();
        // The number passed is the grid's patch count, not i: on a grid already holding two
        // patches, the first one read gets 2.
        patch->Load(file, grid, static_cast<u32>(grid.GetPatches().size()));
        grid.AddPatch(patch, patch->layer, true);
        elements.emplace_back(patch->element);
    }
    CloseChunk(file);
    grid.Compact();
    // What was accepted must stand its switches and a reset.
    for (TFPatch* patch : grid.GetPatches())
    {
        patch->UpdateDisplay();
        patch->CompleteTransition();
        patch->Close();
        patch->Reset();
    }
    grid.SetHost(nullptr);
}

// A patch with one object of each kind on both sides, as a level gives them.
struct SavedPatch
{
    // The patch keeps the addresses of its sibling members, so a SavedPatch must not be copied or
    // moved; declared last, the patch is destroyed first.
    SavedPatch()
    {
        patch.masksOn = {&mask};
        patch.obstaclesOff = {&obstacle};
        patch.sectorsOn = {&floor};
        patch.doors = {&door};
    }
    TFMask mask;
    TFSightObstacle obstacle;
    TFSectorPatch floor{0x44};
    TFDoor door;
    TFPatch patch;
};

level::PatchRecord SeedPatch()
{
    level::PatchRecord p;
    p.effect.spriteFile = "shed";
    p.effect.profile = "Shed roof";
    p.effect.x = 600, p.effect.y = 700, p.effect.height = 1;
    p.effect.maskPoints = {{560, 700}, {640, 700}};
    p.hasTransition = 1;
    p.showInState1 = 1;
    p.x = 600, p.y = 700;
    p.masksOn = {{0, 2}};
    p.obstaclesOff = {1};
    p.floorOn = grid::DemoRect(560, 660, 640, 700);
    // Reaches ten units beyond the floor on each side: 550 to 650 around 560 to 640, and 650 to
    // 710 around 660 to 700.
    p.trigger = grid::DemoRect(550, 650, 650, 710);
    p.doors = {0};
    return p;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    PrepareFolder();
    const std::string path = WriteFuzzFile("patch.bin", data + 1, size - 1);
    if ((data[0] & 1) == 0)
    {
        ReadLevelPatches(path);
        return;
    }
    SavedPatch saved;
    FuzzTransfer(path, VXFILE_READ, [&](VXFile& file) { return saved.patch.Serialize(file); }, [] {});
    // Runs even when the record was refused, so a half-read patch has to stand it too.
    saved.patch.UpdateDisplay();
    saved.patch.Reset();
}

std::vector<std::string> FuzzSeeds()
{
    PrepareFolder();
    std::vector<std::string> seeds;
    ChunkWriter level;
    level::WritePatches(level, {SeedPatch()});
    // Built by count because a "\0" literal would give an empty string and lose the choosing byte.
    seeds.push_back(std::string(1, '\0') + std::string(level.Data().begin(), level.Data().end()));

    SavedPatch saved;
    saved.patch.Switch(1);
    const std::string path = FuzzFolder() + "/seed.sav";
    FuzzTransfer(path, VXFILE_WRITE, [&](VXFile& file) { return saved.patch.Serialize(file); }, [] {});
    seeds.push_back(std::string(1, '\1') + ReadFuzzFile("seed.sav"));
    return seeds;
}
