// Level files: the demo level loads end to end; small fixture levels show the map search, the
// ambiance values, skipped chunks and the fatal cases (run in child processes).

#include "DemoDataFolder.h"
#include "EngineLevelFiles.h"
#include "EngineTestSupport.h"

#include "ChildProcess.h"
#include "tools/LoadingPack.h"
#include "TempDir.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteBankWriter.h"
#include "game/script/TFScript.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFSector.h"
#include "game/world/TFSectorBuilding.h"
#include "VXLibNG/VXFile.h"
#include "game/world/TFSectorKind.h"
#include "tools/DemoGrid.h"
#include "tools/DemoLevel.h"
#include "tools/LevelWriter.h"
#include "VXLibNG/VXChunk.h"

#include <filesystem>
#include <functional>

namespace
{

// Builds level files on disk, loads them with TFEngine::LoadLevel and checks what the engine, its
// grid and its sprites make of them. The tests that load successfully enter a temporary folder
// through InFolder, write the demo level or a FixtureLevel there, and then load it by its mission
// record. Levels that must end the program are loaded by the EngineLevelChild tests, which the
// last test starts one by one as child processes, judging them by exit code and error text.
// Working folder and g_startupRecord are shared by the whole process, so files are written and
// loaded while InFolder is alive.
class EngineLevelTest : public EngineFixture
{
protected:
    // A small engine for the tests that don't care about screen size; a test that needs another
    // size, or a new engine for each case, calls MakeEngine again.
    void SetUp() override { MakeEngine(320, 240); }
};

TEST_F(EngineLevelTest, DemoLevelLoadsDrawsScrollsAndZooms)
{
    TempDir folder;
    // Declared after the TempDir, so it is destroyed first: the process has left the folder before
    // the TempDir object ends.
    InFolder in(folder.Path());
    ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
    MakeEngine(1024, 768);
    TFMissionRecord record;
    record.levelName = demo_level::kLevelName;
    record.missionName = demo_level::kMissionName;
    std::vector<TFBeamMe> starts;
    // Takes the place of the code that would put PCs on the start positions and only keeps the
    // records. No PC is made, which is why the script registry further down holds three null
    // entries.
    engine->placeGang = [&](TFElementKindList&, const std::vector<TFBeamMe>& records) { starts = records; };
    ASSERT_TRUE(engine->LoadLevel(record));
    EXPECT_EQ(engine->mapSize, VXGeoVector2D(2048, 1536));
    // A grid cell covers 64 map pixels: 2048 / 64 = 32 columns and 1536 / 64 = 24 rows, to which
    // the expected height adds 4.
    EXPECT_EQ(engine->grid.GetWidth(), 32);
    EXPECT_EQ(engine->grid.GetHeight(), 24 + 4);
    EXPECT_EQ(engine->grid.GetLayerCount(), 2);
    EXPECT_EQ(engine->grid.GetBuildings().size(), 2u);
    EXPECT_EQ(engine->startRecordCount, 3u);
    ASSERT_EQ(starts.size(), 3u);
    const TFSector* sector = engine->grid.GetSector(starts[1].sectorId);
    ASSERT_NE(sector, nullptr);
    EXPECT_TRUE(sector->HasKind(kWalkableMotionArea));
    EXPECT_EQ(starts[1].position, VXGeoPoint2D(740, 890));
    EXPECT_EQ(starts[1].index, 1);
    EXPECT_EQ(starts[1].direction, 8u);
    EXPECT_EQ(starts[0].material, 1);
    EXPECT_EQ(starts[2].material, demo_level::kDefaultMaterial);
    EXPECT_EQ(engine->sightRange, 400);
    EXPECT_EQ(engine->shadowColour, manager->MakeColor(45, 45, 35));
    // Three start positions without PCs keep three null registry entries.
    ASSERT_EQ(TFScript::GetRegistrySize(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(TFScript::GetRegisteredElement(i), nullptr);

    // The map reaches the back buffer as it is, scrolled and zoomed.
    VXPicture16 map;
    ASSERT_TRUE(map.Load("Data\\Levels\\Day\\harrowdale.map"));
    // Compares a sample of the screen, every 5th column and every 7th row, with the map file
    // itself; the bottom 80 rows are left out. Mismatches are summed so that a bad view gives one
    // failure with its origin and zoom, not thousands. It reads the back buffer, so UpdateView
    // must have drawn the current origin and zoom first.
    auto compare = [&] {
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(VXSURFACE_BACKBUFFER, view));
        const u16* pixels = reinterpret_cast<const u16*>(map.GetPixels());
        u32 wrong = 0;
        for (i32 sy = 0; sy < 768 - 80; sy += 7)
            for (i32 sx = 0; sx < 1024; sx += 5)
            {
                // From screen to map: the step is divided by the zoom before the origin is added.
                // At zoom 0.5, screen column 10 shows map column origin.x + 20.
                const i32 mx = static_cast<i32>(engine->origin.x) + static_cast<i32>(sx / engine->zoom);
                const i32 my = static_cast<i32>(engine->origin.y) + static_cast<i32>(sy / engine->zoom);
                wrong += view.At(sx, sy) != pixels[my * 2048 + mx];
            }
        // The viewport is given back before the next UpdateView draws.
        manager->ReleaseViewport(view);
        EXPECT_EQ(wrong, 0u) << "at origin " << engine->origin.x << "," << engine->origin.y << " zoom " << engine->zoom;
    };
    engine->UpdateView();
    compare();
    for (int i = 0; i < 10; ++i)
    {
        engine->ScrollLeft();
        engine->ScrollUp();
        engine->UpdateView();
    }
    compare();
    engine->pointer = VXGeoPoint2D(300, 200);
    // The zoom is only requested here; the view updates that follow carry it out. At 0.5 the 1024
    // screen columns span 2048 map pixels, the whole map width, so the last sampled column, 1020,
    // reads map column origin.x + 2040.
    engine->RequestZoomOut(0);
    for (int i = 0; i < 12; ++i)
        engine->UpdateView();
    EXPECT_EQ(engine->zoom, 0.5f);
    compare();
}

TEST_F(EngineLevelTest, AmbianceSetsShadowSightAndTheColoursSpritesDrawIn)
{
    // A sprite bank of one dictionary frame: two colours, a shadow pixel and a transparent one.
    const u16 red = 0xF800, wood = 0x8A22;
    // The bank lies in a folder of its own outside the loop, since each case works in a new level
    // folder.
    TempDir bankFolder;
    TFSpriteBankWriter bank;
    TFSpriteImage image;
    image.width = 4;
    image.height = 1;
    image.pixels = {red, wood, TFSpriteImage::kShadow, TFSpriteImage::kTransparent};
    bank.BeginDictionary();
    const u32 frame = bank.AddDictionaryFrame(image);
    bank.EndDictionary();
    ASSERT_TRUE(bank.Write(bankFolder / "bank.bks", bankFolder / "bank.dic"));

    struct Case
    {
        uint32_t ambiance;
        const char* folder;
        u8 r, g, b;
        u16 sight;
        // The tinted set, 1 or 2, that must hold the bank's frame after the load; 0 when neither
        // may.
        u32 palette;
        u16 percent; // kept of each colour; 100: untinted
        // The 565 colour mixed in; not read when percent is 100.
        u16 tint;
        u16 markTranslucency;
    };
    // Green 30 and blue 60 packed as a 565 colour without red: 30 >> 2 = 7, shifted by 5 gives
    // 224; 60 >> 3 = 7; together 231.
    const u16 night = static_cast<u16>((30 >> 2) << 5 | (60 >> 3));
    // Night after fog and day after night: each load keeps only the tinted set it draws with.
    const std::vector<Case> cases = {
        {2, "Fog\\", 85, 77, 90, 300, 2, 60, 0xFFFF, 10},  {4, "Night\\", 0, 0, 0, 300, 1, 50, night, 40},
        {1, "Day\\", 45, 45, 35, 400, 0, 100, 0, 40},       {8, "Attack\\", 45, 45, 35, 400, 0, 100, 0, 40},
        {128, "Custom4\\", 45, 45, 35, 400, 0, 100, 0, 40},
    };
    std::unique_ptr<TFFrameHolder> holder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ambiance);
        TempDir folder;
        InFolder in(folder.Path());
        FixtureLevel fixture;
        fixture.ambiance = c.ambiance;
        fixture.mapFolder = c.folder;
        fixture.Write();
        MakeEngine(320, 240);
        // One holder serves all the cases, so a tinted set left over from the previous level would
        // show in the counts below.
        if (!holder)
        {
            holder = std::make_unique<TFFrameHolder>();
            ASSERT_TRUE(holder->Load(bankFolder / "bank.bks", bankFolder / "bank.dic"));
        }
        // Handed over again after each MakeEngine and before the load, so that the holder works
        // with this case's draw manager.
        holder->SetDrawManager(manager.get());
        ASSERT_TRUE(engine->LoadLevel(FixtureMission()));
        EXPECT_EQ(engine->shadowColour, manager->MakeColor(c.r, c.g, c.b));
        EXPECT_EQ(engine->GetViewFlag(15), engine->shadowColour);
        EXPECT_EQ(engine->sightRange, c.sight);
        EXPECT_EQ(engine->levelFlag, 1);
        EXPECT_EQ(TFElement::Services().suppressBlips, 1) << "the elements the level builds come unblipped";
        EXPECT_EQ(holder->GetMarkTranslucency(), c.markTranslucency);
        // The bank has a single dictionary frame, so a set that is kept counts 1 and a dropped one
        // 0. After the fog case set 2 holds the frame; the night load must fill set 1 and empty
        // set 2.
        EXPECT_EQ(holder->GetDictionaryCount(1), c.palette == 1 ? 1u : 0u);
        EXPECT_EQ(holder->GetDictionaryCount(2), c.palette == 2 ? 1u : 0u);

        // What a sprite of this level draws: its colours in the ambiance's tint, its shadow in the
        // level's shadow colour.
        const VXSurfaceId surface = manager->CreateSurface(4, 1);
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(surface, view));
        holder->DrawFrame(view, frame, engine->GetPaletteSet());
        // The expected colour comes from TintColour565 itself, so this checks which percentage and
        // tint are applied, not the mixing arithmetic.
        auto tinted = [&](u16 colour) { return c.percent == 100 ? colour : TintColour565(colour, c.percent, c.tint); };
        EXPECT_EQ(view.At(0, 0), tinted(red));
        EXPECT_EQ(view.At(1, 0), tinted(wood));
        EXPECT_EQ(view.At(2, 0), engine->shadowColour);
        EXPECT_EQ(view.At(3, 0), TFFrameDictionary::kKey565);
        manager->ReleaseViewport(view);
    }
}

TEST_F(EngineLevelTest, MapIsSoughtInTheAmbianceFolderThenDayThenTheLevelsFolder)
{
    struct Case
    {
        // An empty folder name stands for the levels folder itself. Each map has its own width, so
        // the loaded width tells which file was found.
        std::vector<std::pair<std::string, u16>> placed; // folder, map width
        u16 expectedWidth;
    };
    const std::vector<Case> cases = {
        {{{"Night\\", 192}, {"Day\\", 128}, {"", 64}}, 192},
        {{{"Day\\", 128}, {"", 64}}, 128},
        {{{"", 64}}, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedWidth);
        TempDir folder;
        InFolder in(folder.Path());
        // Each pass writes the same level and mission files again and adds one more map, so at the
        // end all the maps of the case lie side by side.
        for (const auto& [where, width] : c.placed)
        {
            FixtureLevel fixture;
            // Ambiance 4 looks in Night first; the later cases take away one folder after another
            // to reach the next place in the search.
            fixture.ambiance = 4;
            fixture.mapFolder = where;
            fixture.mapWidth = width;
            fixture.Write();
        }
        MakeEngine(320, 240);
        ASSERT_TRUE(engine->LoadLevel(FixtureMission()));
        EXPECT_EQ(engine->mapSize.x, c.expectedWidth);
        EXPECT_EQ(engine->grid.GetWidth(), c.expectedWidth / 64);
    }
}

TEST_F(EngineLevelTest, UnknownAndUnbuiltChunksAreSkippedWhole)
{
    TempDir folder;
    InFolder in(folder.Path());
    FixtureLevel fixture;
    fixture.proto = [](ChunkWriter& w) {
        w.Begin("BGND", 1);
        w.U32(0xDEADBEEF);
        w.End();
        w.Begin("ZZZZ", 9);
        w.U16(3);
        w.End();
        level::WriteEmptyCounted(w, "FLIM", 2);
        w.Begin("LOUD", 2);
        w.U32(1);
        w.End();
    };
    fixture.mission = [](ChunkWriter& w) {
        w.Begin("QQQQ", 1);
        w.End();
        w.Begin("BOYZ", 3);
        // The number of chunks nested in BOYZ: MEOW and BORG.
        w.U16(2);
        w.Begin("MEOW", 1);
        w.U8(1);
        w.End();
        level::WriteEmptyCounted(w, "BORG", 4);
        w.End();
        level::WriteEmptyCounted(w, "ZORG", 2);
        level::WriteEmptyCounted(w, "POUF", 3);
    };
    fixture.Write();
    ASSERT_TRUE(engine->LoadLevel(FixtureMission()));
    // BOYZ was read without a SCOT chunk in it, so there are no start records.
    EXPECT_EQ(engine->startRecordCount, 0u);
    EXPECT_EQ(engine->mapSize, VXGeoVector2D(256, 192));
}

// A fixture level on the demo grid, whose one building is the storehouse.
void OnDemoGrid(FixtureLevel& fixture, std::vector<std::vector<uint16_t>> tenants)
{
    fixture.proto = [](ChunkWriter& w) {
        const grid::Level g = grid::DemoLevel();
        level::WriteStat(w, g.layers, {{10.0f, 6.0f}});
        grid::GridWriter::WriteProtoLevelHunks(w, g);
    };
    // The lists are captured by value because the lambda runs later, inside FixtureLevel::Write,
    // when the parameter is gone.
    fixture.mission = [tenants](ChunkWriter& w) { level::WriteCave(w, tenants); };
}

TEST_F(EngineLevelTest, BuildingTenantsMustBeHumansOfTheLevel)
{
    TempDir folder;
    InFolder in(folder.Path());
    FixtureLevel fixture;
    // Of the three indices only 0 may move in: 1 is the element of kind 3, which is no human, and
    // 7 lies beyond the two elements added below.
    OnDemoGrid(fixture, {{1, 0, 7}});
    fixture.Write();
    auto* human = new FakeElement(4);
    // The elements must be in the engine before LoadLevel, since the tenant indices are resolved
    // against them; the order of adding gives the human index 0.
    engine->AddElement(human, false, true);
    engine->AddElement(new FakeElement(3), false, true);
    ASSERT_TRUE(engine->LoadLevel(FixtureMission()));
    ASSERT_EQ(engine->grid.GetBuildings().size(), 1u);
    const auto& occupants = engine->grid.GetBuildings()[0]->occupants;
    ASSERT_EQ(occupants.GetCount(), 1);
    EXPECT_EQ(*occupants.begin(), human);
    EXPECT_EQ(human->inWorld, 0) << "a tenant is off the map while inside";
}

TEST_F(EngineLevelTest, ActorHandlesAreSavedAsSerialsOfTheLevelsElements)
{
    TempDir folder;
    auto* kept = new FakeElement(4);
    auto* other = new FakeElement(4);
    engine->AddElement(kept, false, true);
    engine->AddElement(other, false, true);
    // Never added to the engine, so it has no serial to be saved under and must read back as null,
    // just like a null handle.
    FakeElement gone(4);
    {
        VXFile file;
        ASSERT_EQ(file.Open(folder / "handles", VXFILE_WRITE), VXFILE_OK);
        for (TFElement* handle : {static_cast<TFElement*>(other), static_cast<TFElement*>(&gone),
                                  static_cast<TFElement*>(nullptr), static_cast<TFElement*>(kept)})
            ASSERT_TRUE(engine->SerializeActorHandle(file, &handle));
    }
    VXFile file;
    ASSERT_EQ(file.Open(folder / "handles", VXFILE_READ), VXFILE_OK);
    // Filled with a real element beforehand, so the two nulls expected below can only come from
    // the read.
    std::vector<TFElement*> loaded(4, kept);
    for (TFElement*& handle : loaded)
        ASSERT_TRUE(engine->SerializeActorHandle(file, &handle));
    EXPECT_EQ(loaded, (std::vector<TFElement*>{other, nullptr, nullptr, kept}));
}

// Fatal level faults: each child loads a broken fixture level in its own folder.
void LoadBrokenLevel(const FixtureLevel& fixture, const TFMissionRecord& record = FixtureMission())
{
    g_startupRecord.levelsFolder = "Data\\Levels";
    g_startupRecord.interfaceFolder = "Data\\Interface";
    ASSERT_TRUE(WriteFallbackLoadingPack(g_startupRecord.interfaceFolder));
    fixture.Write();
    VXDrawManager manager(false);
    manager.Initialize(320, 240, 1);
    TFEngine engine(&manager, nullptr);
    engine.LoadLevel(record);
}

// The position (40, 50) lies inside the 256 by 192 fixture map, so only the sector or the layer
// can be at fault.
level::StartRecord StartOn(uint16_t sector, uint16_t layer)
{
    level::StartRecord r;
    r.x = 40;
    r.y = 50;
    r.sectorId = sector;
    r.layer = layer;
    return r;
}

void WithStart(FixtureLevel& fixture, const level::StartRecord& r)
{
    fixture.mission = [r](ChunkWriter& w) {
        w.Begin("BOYZ", 3);
        w.U16(1);
        level::WriteScot(w, {r});
        w.End();
    };
}

// The DISABLED_ prefix keeps GoogleTest from running these tests in a normal run, where they would
// end the whole program. Here an empty TUPO chunk, without a single entry, must stop the load,
// unlike the chunks that are skipped.
TEST(EngineLevelChild, DISABLED_PatchesOfTheMissionUnderTheProtoLevelId)
{
    FixtureLevel fixture;
    fixture.mission = [](ChunkWriter& w) { level::WriteEmptyCounted(w, "TUPO", 3); };
    LoadBrokenLevel(fixture);
}

TEST(EngineLevelChild, DISABLED_StartRecordAboveTheLayers)
{
    FixtureLevel fixture;
    WithStart(fixture, StartOn(65535, 5));
    LoadBrokenLevel(fixture);
}

TEST(EngineLevelChild, DISABLED_StartRecordOutsideTheSectorTable)
{
    FixtureLevel fixture;
    // Layer 0 is valid, so the report must be about the sector.
    WithStart(fixture, StartOn(4000, 0));
    LoadBrokenLevel(fixture);
}

TEST(EngineLevelChild, DISABLED_MapNameThatLeavesTheFolder)
{
    FixtureLevel fixture;
    fixture.mapName = "..\\..\\outside";
    fixture.mapFolder = "Day\\";
    g_startupRecord.levelsFolder = "Data\\Levels";
    // Written by hand because FixtureLevel::Write would also save the map under this name:
    // Data\Levels\Day\..\..\outside.map ends up in Data, outside the levels folder.
    ChunkWriter m;
    m.Begin("DUTY", 2);
    level::WriteFoot(m, 7, 1, fixture.mapName);
    m.End();
    std::filesystem::create_directories("Data/Levels");
    ASSERT_TRUE(m.SaveTo("Data/Levels/FixtureMission.tfm"));
    ChunkWriter p;
    p.Begin("MEUH", 2);
    p.End();
    ASSERT_TRUE(p.SaveTo("Data/Levels/Fixture.tfp"));
    VXDrawManager manager(false);
    manager.Initialize(320, 240, 1);
    TFEngine engine(&manager, nullptr);
    engine.LoadLevel(FixtureMission());
}

TEST(EngineLevelChild, DISABLED_LevelNameWithAPath)
{
    TFMissionRecord record = FixtureMission();
    // The files are written under their usual names and are in order; only the name in the record
    // carries a path.
    record.levelName = "../Fixture";
    LoadBrokenLevel(FixtureLevel(), record);
}

TEST(EngineLevelChild, DISABLED_MissingMap)
{
    g_startupRecord.levelsFolder = "Data\\Levels";
    g_startupRecord.interfaceFolder = "Data\\Interface";
    ASSERT_TRUE(WriteFallbackLoadingPack(g_startupRecord.interfaceFolder));
    FixtureLevel fixture;
    fixture.Write();
    // Has to happen between writing and loading, which is why LoadBrokenLevel is not used. The
    // only map goes with the Day folder, so every place in the search comes up empty; the listings
    // are then dropped so that none from before the removal is used.
    std::filesystem::remove_all("Data/Levels/Day");
    platform::FileSystem::ForgetListings();
    VXDrawManager manager(false);
    manager.Initialize(320, 240, 1);
    TFEngine engine(&manager, nullptr);
    engine.LoadLevel(FixtureMission());
}

TEST(EngineLevelChild, DISABLED_StartRecordCountLargerThanTheChunk)
{
    FixtureLevel fixture;
    fixture.mission = [](ChunkWriter& w) {
        w.Begin("BOYZ", 3);
        w.U16(1);
        w.Begin("SCOT", 4);
        // Announces 60000 records and writes none. The chunk is built by hand because the count
        // has to disagree with its contents.
        w.U16(60000);
        w.End();
        w.End();
    };
    LoadBrokenLevel(fixture);
}

TEST(EngineLevelChild, DISABLED_TenantListsUnlikeTheBuildings)
{
    FixtureLevel fixture;
    // Two lists, both empty, for the one building of the demo grid: the number of lists alone must
    // end the load.
    OnDemoGrid(fixture, {{}, {}});
    LoadBrokenLevel(fixture);
}

TEST(EngineLevelTestFatal, BrokenLevelsEndTheProgramWithTheirReport)
{
    struct Case
    {
        // The test's name without its DISABLED_ prefix; it must match one of the EngineLevelChild
        // tests above.
        const char* child;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"PatchesOfTheMissionUnderTheProtoLevelId", "Expected chunk"},
        {"StartRecordAboveTheLayers", "lying on wrong layer (5)"},
        {"StartRecordOutsideTheSectorTable", "lying on wrong sector (4000)"},
        {"MapNameThatLeavesTheFolder", "cannot name a file"},
        {"LevelNameWithAPath", "cannot name a file"},
        {"MissingMap", "Unable to find map file fixture"},
        {"StartRecordCountLargerThanTheChunk", "start records do not fit"},
        {"TenantListsUnlikeTheBuildings", "2 building tenant lists for 1 buildings"},
    };
    for (const Case& c : cases)
    {
        TempDir folder;
        std::string errors;
        // Exit code 255 marks the fatal end. The text is checked as well, so that a child that
        // dies of a different fault does not pass for the expected one.
        EXPECT_EQ(RunTestInFolder(folder.Path(), std::string("EngineLevelChild.DISABLED_") + c.child, &errors), 255)
            << c.child;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.child << ": " << errors;
    }
}

} // namespace
