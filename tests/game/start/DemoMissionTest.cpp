// The demo mission's own script on the demo level, headless: its clock, its victory checks and
// the win at the marked place.

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFScriptNatives.h"
#include "game/script/TFZoneNatives.h"
#include "game/script/TFEngineNatives.h"
#include "game/script/TFAINatives.h"
#include "game/script/TFInterfaceNatives.h"
#include "game/start/TFGame.h"
#include "game/world/TFPositionInterface.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFSectorScript.h"
#include "platform/DisplayDevice.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/DemoLevel.h"
#include "tools/DemoLevelPack.h"
#include "tools/DemoScripts.h"
#include "tools/StandInCharacter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// What the script did: the seconds it printed, the distances it asked for and the texts it asked
// to show (dialogues, then popup texts as 100 + id); the texts are not shown, so that nothing
// waits for a reader.
struct Trace
{
    // The natives are bound as plain function pointers with no context of their own, so what they
    // record has to be static. It outlives each run and must be cleared before the next.
    static inline std::vector<u32> printed;
    static inline u32 distances = 0;
    static inline std::vector<u32> texts;
    static u32 Dialogue(VMNativeArgs* args)
    {
        auto [id] = TFNativeTable::Pop<1>(args);
        texts.push_back(id);
        return 0;
    }
    static u32 Popup(VMNativeArgs* args)
    {
        auto [id] = TFNativeTable::Pop<1>(args);
        // The offset keeps the two kinds apart in one list: dialogue 0 is stored as 0, popup 1 as
        // 101.
        texts.push_back(100 + id);
        return 0;
    }
    static inline VMNativeFunction realDistance = nullptr;
    static u32 Print(VMNativeArgs* args)
    {
        auto [value] = TFNativeTable::Pop<1>(args);
        printed.push_back(value);
        return 0;
    }
    static u32 Distance(VMNativeArgs* args)
    {
        ++distances;
        // Nothing is popped here, because the real native takes the same arguments itself; the
        // script still decides by the true distance.
        return realDistance(args);
    }
};

// The working folder, the startup record and the graphics settings are global to the process, so
// SetUp saves them before changing them and TearDown puts them back. Each test plays on freshly
// written demo data.
class DemoMissionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
        ASSERT_TRUE(demo_level::WritePack(demo_data::Folder()));
        ASSERT_TRUE(demo_scripts::Write(TF_SOURCE_DIR "/tools/scripts"));
        platform::FileSystem::ForgetListings();
        m_record = g_startupRecord;
        g_startupRecord.levelsFolder = "Data\\Levels";
        m_graphics = TFEngine::ProfileGraphics();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(320, 240);
        platform::DisplayDevice::ClearFaults();
        m_manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(m_manager->Initialize(320, 240, 1));
        m_profile.levelName = demo_level::kLevelName;
        m_profile.missionName = demo_level::kMissionName;
        m_profile.location = 1;
        m_mission.profile = &m_profile;
        Trace::printed.clear();
        Trace::distances = 0;
        // Has to come before entry 160 is bound below: read afterwards, it would give
        // Trace::Distance, which would then call itself without end.
        Trace::realDistance = TFNativeTable::Entries()[160].function;
        TFNativeTable::Bind(162, &Trace::Print);
        TFNativeTable::Bind(160, &Trace::Distance);
        Trace::texts.clear();
        TFNativeTable::Bind(17, &Trace::Dialogue);
        TFNativeTable::Bind(202, &Trace::Popup);
    }
    void TearDown() override
    {
        // Puts the regular natives back over the recording ones. Otherwise the next SetUp would
        // save Trace::Distance as the real function.
        TFScriptNatives::Bind();
        TFEngineNatives::Bind();
        TFInterfaceNatives::Bind();
        m_manager.reset();
        TFMessenger::DestroyInstance();
        g_startupRecord = m_record;
        TFEngine::ProfileGraphics() = m_graphics;
        // The temporary folder is left while it still exists: m_folder is destroyed only after
        // TearDown.
        std::filesystem::current_path(m_previousFolder);
        platform::FileSystem::ForgetListings();
    }

    // The hook gives the engine made by the constructor its placeGang, which adds one
    // StandInCharacter for each start. It is cleared right after construction, so that it reaches
    // no game made elsewhere.
    std::unique_ptr<TFGame> MakeGame()
    {
        TFGame::SetEngineHook(
            [](TFEngine& engine)
            {
                engine.placeGang = [](TFElementKindList& all, const std::vector<TFBeamMe>& starts)
                {
                    for (const TFBeamMe& start : starts)
                        all.Append(new demo_level::StandInCharacter(start));
                };
            });
        auto game = std::make_unique<TFGame>(&m_mission, nullptr, nullptr);
        TFGame::SetEngineHook(nullptr);
        return game;
    }

    platform::ManualClock m_clock;
    TempDir m_folder;
    std::filesystem::path m_previousFolder;
    TFStartupRecord m_record;
    TFGraphicConfig m_graphics;
    std::unique_ptr<VXDrawManager> m_manager;
    TFMissionProfile m_profile;
    TFMission m_mission;
};

// Plays the same mission with scripts and without. At 25 ticks to a second, the 160 frames hold
// the full seconds at ticks 0, 25 and so on to 150, which makes seven prints, 0 to 6.
TEST_F(DemoMissionTest, TheScriptCountsSecondsChecksEveryThirdOrOnRequestAndWinsAtTheMark)
{
    for (u8 scripts : {1, 0})
    {
        SCOPED_TRACE(scripts ? "scripts" : "-NOSCRIPT");
        g_startupRecord.scriptsEnabled = scripts;
        Trace::printed.clear();
        Trace::distances = 0;
        Trace::texts.clear();
        auto game = MakeGame();
        // Starts as true so that the check below fails if the run never gets to frame 100.
        bool wonBeforeTheMark = true;
        game->frameHook = [&](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            const u32 frame = g.GetActiveFrameCount();
            // A message to the script asks for a check at the next full second (tick 50).
            if (frame == 30 && engine.AreScriptsRunning())
                engine.scriptProxy->ProcessMessage(7, 0, 0);
            // The hero arrives next to the marked place (location 0 at 640, 480).
            if (frame == 100)
            {
                // Read before the move: the checks at ticks 0, 50 and 75 found the hero elsewhere,
                // so nothing may be won yet.
                wonBeforeTheMark = engine.missionWon != 0;
                TFElement* hero = engine.pcs[0];
                // Placement, x and y are set together so that they agree. The point is 20 off the
                // mark on each axis, so being near must be enough.
                hero->GetPlacement().SetMapPoint(VXGeoPoint2D(660, 500));
                hero->x = 660;
                hero->y = 500;
            }
            // Late enough for the check at tick 150, the first after the move, and early enough
            // that tick 175 does not print a 7.
            if (frame == 160)
                g.requestCode = GameRequestLeave;
        };
        EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestLeave));
        TFEngine& engine = *game->GetEngine();
        EXPECT_FALSE(wonBeforeTheMark);
        if (scripts)
        {
            EXPECT_EQ(Trace::printed, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6}));
            // Ticks 0, 50 (asked for), 75 and 150: the hero is located each time.
            EXPECT_EQ(Trace::distances, 4u);
            EXPECT_EQ(engine.scriptGlobals.Words().at(0), 7u);
            EXPECT_TRUE(engine.missionWon);
            // At the mark the band talks it over and reads the carter's note, once.
            EXPECT_EQ(Trace::texts, (std::vector<u32>{0, 101}));
        }
        else
        {
            EXPECT_TRUE(Trace::printed.empty());
            EXPECT_EQ(Trace::distances, 0u);
            EXPECT_FALSE(engine.missionWon);
        }
    }
}

// Sets the outcome and the end request by hand and runs one tick, instead of playing the mission
// to its end.
TEST_F(DemoMissionTest, ALostMissionsDebriefingSaysWhetherTheBandFellOrAVillagerDied)
{
    // The script's "Finalize" of a lost mission picks the lost text: 1 when a villager lies dead
    // (the native answers so), else 0; a won mission leaves the choice alone.
    g_startupRecord.scriptsEnabled = 1;
    // Static so that the lambda below can read it without a capture, which a plain function
    // pointer does not allow.
    static bool villagerDead = false;
    TFNativeTable::Bind(119, [](VMNativeArgs*) -> u32 { return villagerDead ? 1 : 0; });
    struct Case
    {
        bool villagerDead;
        bool lost;
        u32 expected;
    };
    for (const Case& c : {Case{false, true, 0}, Case{true, true, 1}, Case{true, false, 7}})
    {
        SCOPED_TRACE(testing::Message() << c.villagerDead << c.lost);
        villagerDead = c.villagerDead;
        auto game = MakeGame();
        TFEngine& engine = *game->GetEngine();
        engine.StartLevel();
        // Neither 0 nor 1, the texts the script picks, so a 7 found after the tick shows that the
        // choice was left alone.
        engine.debriefingId = 7;
        engine.missionWon = c.lost ? 0 : 1;
        if (c.lost)
            engine.endLostRequest = 1;
        else
            engine.endWonRequest = 1;
        EXPECT_EQ(engine.Tick(), c.lost ? 3u : 2u);
        EXPECT_EQ(engine.debriefingId, c.expected);
    }
    // Native 119 is replaced only in this test and TearDown does not bind this group, so it is put
    // back here.
    TFAINatives::Bind();
}

// Finds the well in the running level, tries the id natives once, then sends the hero in twice and
// out once. Without scripts the ids must come out alike; only the counts are missing.
TEST_F(DemoMissionTest, TheWellsZoneCountsWhoComesAndGoesInTheScriptGlobals)
{
    for (u8 scripts : {1, 0})
    {
        SCOPED_TRACE(scripts ? "scripts" : "-NOSCRIPT");
        g_startupRecord.scriptsEnabled = scripts;
        auto game = MakeGame();
        TFSectorScript* well = nullptr;
        u32 zoneId = 7;
        std::vector<u32> buildingIds, patchIds;
        game->frameHook = [&](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            const u32 frame = g.GetActiveFrameCount();
            // Searches the slots until the well turns up, then keeps the pointer for later frames.
            // A null slot or another kind of sector fails the dynamic_cast and is passed over.
            if (!well)
                for (u32 id = 0; id < engine.grid.GetSectorSlotCount() && !well; ++id)
                    if (auto* zone = dynamic_cast<TFSectorScript*>(engine.grid.GetSector(static_cast<u16>(id))))
                        if (zone->className == "DemoWell")
                            well = zone;
            if (!well)
                return;
            TFElement* hero = engine.pcs[0];
            if (frame == 5)
            {
                // The level's ids of its zones, buildings and patches, both ways.
                TFZoneNatives::Bind();
                // Builds a native's arguments by hand. The resize comes before data() because it
                // can move the words, and top is in bytes: a native of arity 1 gets 4.
                auto call = [](u32 id, std::vector<u32> words) {
                    VMNativeArgs args;
                    words.resize(VMNativeArgs::kCapacityWords);
                    args.base = words.data();
                    args.top = 4 * TFNativeTable::Entries()[id].arity;
                    return TFNativeTable::Entries()[id].function(&args);
                };
                const u32 wellHandle = TFScriptHandles::Acquire(well, TFHandleKind::Sector);
                zoneId = call(13, {wellHandle});
                const u32 store = call(8, {0});
                // Only whether the handle is non-zero is kept, not its value. The expected 1, 0, 0
                // means that building 0 has a handle, that it leads back to id 0, and that id 99
                // gives none.
                buildingIds = {store != 0, call(15, {store}), call(8, {99})};
                patchIds = {call(5, {static_cast<u32>(-1)}), call(5, {99}), call(12, {0})};
            }
            if (frame == 10 || frame == 11) // the second entry is reported and told again
                well->Enter(hero);
            if (frame == 20)
                well->Leave(hero);
            if (frame == 30)
                g.requestCode = GameRequestLeave;
        };
        EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestLeave));
        ASSERT_NE(well, nullptr);
        EXPECT_EQ(well->HasScript(), scripts != 0);
        // A single Leave must empty the list even after two Enter calls, whatever the script
        // counted.
        EXPECT_EQ(well->actors.GetCount(), 0);
        EXPECT_EQ(zoneId, 0u);
        EXPECT_EQ(buildingIds, (std::vector<u32>{1, 0, 0}));
        EXPECT_EQ(patchIds, (std::vector<u32>{0, 0, static_cast<u32>(-1)}));
        TFEngine& engine = *game->GetEngine();
        const std::vector<u32>& globals = engine.scriptGlobals.Words();
        if (scripts)
        {
            ASSERT_GE(globals.size(), 3u);
            EXPECT_EQ(globals[1], 2u) << "entries";
            EXPECT_EQ(globals[2], 1u) << "exits";
        }
        else
            EXPECT_LT(globals.size(), 2u);
    }
}

} // namespace
