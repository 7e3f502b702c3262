// The demo gang on the demo level in the running game, headless: clicks select its PCs and send
// them along their paths through the real sequences, actors and sprites.

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXViewport.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFGangControlCalls.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFGame.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPointerMessage.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFPositionInterface.h"
#include "platform/DisplayDevice.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "tools/DemoLevel.h"
#include "tools/DemoLevelPack.h"
#include "tools/DemoOverlayArt.h"
#include "tools/DemoSprites.h"
#include "tools/DemoTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{

// Every test here runs the real game loop on generated data. SetUp makes a temporary folder the
// working directory, writes the level, sprites and tables there and builds the draw manager, frame
// holder and campaign. Run then plays the mission and hands control to the test's step on each
// frame, which sends input and records what it sees. The expectations mostly come after Run has
// returned.
class PlayerCharacterClickWalk : public ::testing::Test
{
protected:
    // The order matters: the folder comes first because the later paths are relative to it, then
    // the data files, then the objects that load them. A failed ASSERT leaves SetUp at once, and
    // gtest then skips the test body but still calls TearDown.
    void SetUp() override
    {
        // Kept so that TearDown can go back to it; the working directory belongs to the whole
        // process, not to one test.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        for (const char* folder : {"Data/Characters", "Data/Animations", "Data/Configuration"})
            std::filesystem::create_directories(folder);
        ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
        ASSERT_TRUE(demo_level::WritePack(demo_data::Folder()));
        ASSERT_TRUE(demo::WriteDemoSprites(demo_data::Folder()));
        ASSERT_TRUE(demo::WriteDemoTables("Data\\Configuration"));
        // Listings remembered from before the folder change or the writing would not show the new
        // files, so they are dropped before anything loads.
        platform::FileSystem::ForgetListings();
        // The startup record is a global that outlives the test, so a copy is taken before its
        // fields change and TearDown puts it back.
        m_record = g_startupRecord;
        g_startupRecord.levelsFolder = "Data\\Levels";
        g_startupRecord.scriptsEnabled = 0;
        // Saved for the same reason as the startup record. The resolution set next has to agree
        // with the size given to the draw manager's Initialize.
        m_graphics = TFEngine::ProfileGraphics();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(1024, 768);
        platform::DisplayDevice::ClearFaults();
        m_manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(m_manager->Initialize(1024, 768, 1));
        m_frameHolder = std::make_unique<TFFrameHolder>();
        // The frame holder keeps a plain pointer to the manager, which m_manager owns, so the
        // manager has to outlive it.
        m_frameHolder->SetDrawManager(m_manager.get());
        ASSERT_TRUE(m_frameHolder->Load());
        // Reads the tables that WriteDemoTables put into this folder, so it cannot move above that
        // step.
        m_campaign = std::make_unique<TFCampaign>("Data\\Configuration", false);
        demo::RecruitDemoGang(*m_campaign);
        m_profile.levelName = demo_level::kLevelName;
        m_profile.missionName = demo_level::kMissionName;
        m_profile.location = 1;
        // The mission refers to the fixture's own profile, so a test that changes m_profile
        // between two calls of Run changes the mission that the next one plays.
        m_mission.profile = &m_profile;
    }
    // Takes things down in the reverse of the order in which SetUp built them, then restores the
    // process-wide state.
    void TearDown() override
    {
        m_campaign.reset();
        m_frameHolder.reset();
        m_manager.reset();
        // The messenger is a singleton; destroying it keeps one test's pointer state and value
        // word from reaching the next.
        TFMessenger::DestroyInstance();
        g_startupRecord = m_record;
        TFEngine::ProfileGraphics() = m_graphics;
        // Done here because m_folder is destroyed after TearDown, and a folder that is still the
        // working directory cannot be removed on every platform.
        std::filesystem::current_path(m_previousFolder);
        platform::FileSystem::ForgetListings();
    }

    // Runs the mission for the frames, calling the step with the engine each frame.
    void Run(u32 frames, const std::function<void(TFEngine&, u32)>& step)
    {
        // Each call makes a fresh game, so a test can play the mission several times and compare
        // the runs. The game is destroyed when Run returns, so engine pointers kept by a step must
        // not be followed afterwards.
        std::unique_ptr<TFGame> game = TFGame::Create(&m_mission);
        // Capturing by reference is fine here, as the hook is only needed while game->Run() below
        // is still on the stack.
        game->frameHook = [&](TFGame& g)
        {
            const u32 frame = g.GetActiveFrameCount();
            // The view shows the start records and the points the clicks go to.
            if (frame == 0)
                g.GetEngine()->SetOrigin(VXGeoPoint2D(188, 496));
            // The step sees frames 0 to frames - 1, and the next one asks to leave. With Run(280)
            // the last step gets frame 279, so a check meant for a later frame would not happen.
            if (frame >= frames)
                g.requestCode = GameRequestLeave;
            else
                step(*g.GetEngine(), frame);
        };
        // A mission that ended by itself, won or lost, would return another code and fail here
        // instead of passing with too few frames.
        EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestLeave));
    }

    // The pointer over a map point, and a left click (or a right one) there.
    static void Click(TFEngine& engine, const VXGeoPoint2D& at, u32 buttons = 1)
    {
        // Map to screen: take off the view's origin, then scale by the zoom. With the origin at
        // (188, 496) and a zoom of 1, map point (1000, 980) becomes screen point (812, 484),
        // inside the 1024 by 768 view.
        const VXGeoPoint2D screen((at.x - engine.origin.x) * engine.zoom, (at.y - engine.origin.y) * engine.zoom);
        // The move goes out before the buttons, so the pointer is already over the point when the
        // press is handled.
        TFPointerMessage move(PtrMove, screen);
        TFMessenger::Instance().Dispatch(move);
        // The tests pass 1 for a left click, 2 for a right click, 8 for a double click and 64
        // while the button is held down.
        TFPointerMessage press(PtrButtons, screen, buttons);
        TFMessenger::Instance().Dispatch(press);
    }
    // A point on the PC's body (its feet are its map point).
    static VXGeoPoint2D Body(TFElement* pc) { return pc->GetPlacement().mapPoint - VXGeoVector2D(0.0f, 40.0f); }
    // Finds a PC by its start index and not by its place in the list, so the tests name the same
    // character whatever the list's order. The result is null if no PC has that index.
    static TFElement* PC(TFEngine& engine, u16 start)
    {
        for (TFElement* pc : engine.pcs.items)
            if (pc->GetStartIndex() == start)
                return pc;
        return nullptr;
    }
    // Start indices in the order in which the engine holds the selection. Comparisons with a
    // vector therefore check the order as well as the members.
    static std::vector<u16> Selection(TFEngine& engine)
    {
        std::vector<u16> out;
        for (TFElement* e : engine.selection)
            out.push_back(e->GetStartIndex());
        return out;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    platform::ManualClock m_clock;
    TempDir m_folder;
    std::filesystem::path m_previousFolder;
    TFStartupRecord m_record;
    TFGraphicConfig m_graphics;
    std::unique_ptr<VXDrawManager> m_manager;
    std::unique_ptr<TFFrameHolder> m_frameHolder;
    std::unique_ptr<TFCampaign> m_campaign;
    TFMissionProfile m_profile;
    TFMission m_mission;
};

TEST_F(PlayerCharacterClickWalk, AClickSelectsAPCAndAGroundClickWalksItThereTickByTick)
{
    const VXGeoPoint2D goal(1000, 980);
    // Filled from frame 61 on, the first after the ground click, so entry i belongs to frame 61 +
    // i. A run of 280 frames gives 219 entries.
    std::vector<VXGeoPoint2D> path;
    std::vector<u32> frames; // the sprite's sequence and frame, one word a tick
    std::map<u32, std::vector<u16>> selections;
    bool gangCommands = false;
    Run(280,
        [&](TFEngine& engine, u32 frame)
        {
            TFElement* hero = PC(engine, 0);
            // An ASSERT inside a step returns from that step only. The mission goes on and the
            // step is called again on the next frame.
            ASSERT_NE(hero, nullptr);
            gangCommands = dynamic_cast<TFGangControlCalls*>(engine.controlCalls) != nullptr;
            // Taken before this frame's click is sent, so a click shows in a later entry. That is
            // why the checks read frames 10 and 40 for the clicks of frames 2 and 30.
            selections[frame] = Selection(engine);
            if (frame == 2)
                Click(engine, Body(PC(engine, 1)));
            else if (frame == 30) // beyond the double-click time
                Click(engine, Body(hero));
            else if (frame == 60)
                Click(engine, goal);
            if (frame > 60)
            {
                path.push_back(hero->GetPlacement().mapPoint);
                // The sequence goes into the upper 16 bits and the frame into the lower ones, so a
                // change of either makes the word differ from the one before.
                frames.push_back(hero->GetSprite()->GetSequence() << 16 | hero->GetSprite()->GetFrame());
            }
        });
    EXPECT_TRUE(gangCommands);
    EXPECT_EQ(selections[1], std::vector<u16>{0}); // the hero leads at the start
    EXPECT_EQ(selections[10], std::vector<u16>{1});
    EXPECT_EQ(selections[40], std::vector<u16>{0});

    // It sets off, comes nearer every tick it moves, its frame changes as it goes, and it stops
    // on the point.
    ASSERT_GT(path.size(), 100u);
    // Exact equality is meant: the walk has to end on the clicked point itself, not just near it.
    EXPECT_EQ(path.back(), goal);
    u32 moves = 0, frameChanges = 0;
    for (size_t i = 1; i < path.size(); ++i)
    {
        const float before = (goal - path[i - 1]).GetLength(1.0f);
        const float now = (goal - path[i]).GetLength(1.0f);
        // Equal distances are allowed, since the hero does not move on every tick; the 0.01
        // absorbs rounding. Any step away from the goal that is larger than this fails, so the way
        // there has to be free of detours.
        EXPECT_LE(now, before + 0.01f) << "tick " << i;
        // A comparison counts as 0 or 1, so these two sums are the number of ticks with a change
        // of place and with a change of picture.
        moves += path[i] != path[i - 1];
        frameChanges += frames[i] != frames[i - 1];
    }
    // Without this the distance check above would also accept a hero that jumped to the goal in a
    // single tick.
    EXPECT_GT(moves, 50u);
    EXPECT_GT(frameChanges, 20u);
    EXPECT_EQ(path[path.size() - 10], goal); // it has stood there a while
}

TEST_F(PlayerCharacterClickWalk, ADoubleClickRunStridesFartherAndArrivesBeforeAWalk)
{
    const VXGeoPoint2D goal(1000, 980);
    std::map<bool, u32> arrival;  // by run
    std::map<bool, float> longest; // the longest step of a tick
    for (bool run : {false, true})
    {
        SCOPED_TRACE(run ? "run" : "walk");
        // Holds the previous frame's position; it means nothing until frame 0 has stored one,
        // which is why the step length is measured from frame 1 on.
        VXGeoPoint2D last;
        // A game that ends empties the next mission's team: the same gang goes again.
        for (TFGangMember* member : m_campaign->GetGang())
            m_campaign->AddToNextMissionTeam(member);
        Run(200,
            [&](TFEngine& engine, u32 frame)
            {
                TFElement* hero = PC(engine, 0);
                // Both runs start with the same single click. The running one adds the
                // double-click message two frames later, so the order to walk is already given
                // when it turns into a run.
                if (frame == 2)
                    Click(engine, goal);
                else if (frame == 4 && run)
                    Click(engine, goal, 8);
                const VXGeoPoint2D at = hero->GetPlacement().mapPoint;
                if (frame > 0)
                    longest[run] = std::max(longest[run], (at - last).GetLength(1.0f));
                last = at;
                // Records the first frame on the goal only; later frames there must not overwrite
                // it.
                if (!arrival.count(run) && at == goal)
                    arrival[run] = frame;
            });
        // Checked before the comparison below, because operator[] on a missing key would quietly
        // insert an arrival at frame 0.
        ASSERT_TRUE(arrival.count(run));
    }
    // Two walking units a tick (four every other tick) against six running ones.
    EXPECT_GT(longest[true], 1.3f * longest[false]);
    // The gap is 60 frames at least. As the walk has to arrive by frame 199, the last step of its
    // run, the running hero has to be there by frame 138.
    EXPECT_LT(arrival[true] + 60, arrival[false]);
}

// The mean brightness (0-255) of the 5-6-5 pixels of a viewport's rows, the colour key left out.
float MeanBrightness(const VXViewport& view, i32 rows)
{
    // The sum is kept in double, as it adds up hundreds of thousands of pixels and a float would
    // lose the small contributions.
    double sum = 0;
    u32 count = 0;
    for (i32 y = 0; y < rows; ++y)
        for (i32 x = 0; x < view.width; ++x)
        {
            // The key 0x07C0 is red 0, green 62, blue 0 in 5-6-5. These pixels are skipped before
            // counting, so they do not pull the mean either way.
            const u16 p = view.At(x, y);
            if (p == 0x07C0)
                continue;
            // Each channel is shifted up to 8 bits and weighted by how bright it looks to the eye.
            // Pure white gives 0.3 * 248 + 0.59 * 252 + 0.11 * 248, about 250, so the scale stops
            // a little short of 255.
            sum += 0.3 * ((p >> 11) * 8) + 0.59 * (((p >> 5) & 63) * 4) + 0.11 * ((p & 31) * 8);
            ++count;
        }
    // No rows, or nothing but the key colour, gives 0 instead of a division by zero.
    return count ? static_cast<float>(sum / count) : 0.0f;
}

TEST_F(PlayerCharacterClickWalk, TheSameMissionByNightIsDarkerAndItsCharactersDrawInNightColours)
{
    std::map<bool, float> screen, hero; // by night
    for (bool night : {false, true})
    {
        SCOPED_TRACE(night ? "night" : "day");
        // Run's mission points at this profile, so the name set here decides which of the two
        // missions the next Run plays.
        m_profile.missionName = night ? demo_level::kNightMissionName : demo_level::kMissionName;
        for (TFGangMember* member : m_campaign->GetGang())
            m_campaign->AddToNextMissionTeam(member);
        Run(12,
            [&](TFEngine& engine, u32 frame)
            {
                // Frame 11 is the last step of a run of 12, so each run is measured once, at the
                // same moment of the mission.
                if (frame != 11)
                    return;
                EXPECT_EQ(engine.ambiance, night ? demo_level::kNightAmbiance : demo_level::kAmbiance);
                // The last frame drawn is on the screen. The hero's pixels there are found by
                // drawing its frame again, alone, into a keyed scratch surface of the screen's size.
                VXViewport view;
                ASSERT_TRUE(m_manager->GetViewport(VXSURFACE_SCREEN, view));
                // The interface's rows at the bottom are left out, so that only the map's picture
                // is compared.
                screen[night] = MeanBrightness(view, view.height - TFEngine::kInterfaceRows);
                const VXSurfaceId scratch = m_manager->CreateSurface(static_cast<u16>(view.width),
                                                                     static_cast<u16>(view.height));
                // A negative id means that the surface could not be made.
                ASSERT_GE(scratch, 0);
                // Filled with the key colour first, so that every pixel the sprite touches can be
                // told from the background.
                ASSERT_TRUE(m_manager->Fill(scratch, nullptr, 0x07C0));
                TFSpriteDrawParams params;
                // The scratch drawing serves only as a mask, so its colours do not matter as long
                // as they differ from the key. The colours that are measured come from the screen.
                params.dictionarySet = 0; // day colours
                VXViewport alone;
                ASSERT_TRUE(m_manager->GetViewport(scratch, alone));
                // The same visible box and zoom as the engine's put each pixel of the sprite at
                // the same coordinates as on the screen.
                PC(engine, 0)->sprite->DrawInView(params, alone, engine.GetVisibleBox(), engine.zoom);
                double sum = 0;
                u32 count = 0;
                for (i32 y = 0; y < alone.height; ++y)
                    for (i32 x = 0; x < alone.width; ++x)
                        if (alone.At(x, y) != 0x07C0)
                        {
                            // Read from the screen, not from the scratch surface: the mask says
                            // where, the screen says what colour the hero has there.
                            const u16 p = view.At(x, y);
                            sum += 0.3 * ((p >> 11) * 8) + 0.59 * (((p >> 5) & 63) * 4) + 0.11 * ((p & 31) * 8);
                            ++count;
                        }
                hero[night] = count ? static_cast<float>(sum / count) : 0.0f;
                // Both viewports are given back before the surface under one of them is deleted.
                m_manager->ReleaseViewport(alone);
                m_manager->ReleaseViewport(view);
                m_manager->DeleteSurface(scratch);
            });
    }
    // The floor makes sure that the day picture has real content; next to a nearly black one the
    // ratio below would say little.
    EXPECT_GT(screen[false], 60.0f);
    EXPECT_LT(screen[true], 0.6f * screen[false]);
    // Tinted halfway toward a dark blue.
    EXPECT_GT(hero[false], 0.0f);
    // Looser than the limit for the whole screen, because the characters are tinted only part of
    // the way. A daytime mean of 100 would need less than 75 by night.
    EXPECT_LT(hero[true], 0.75f * hero[false]);
}

TEST_F(PlayerCharacterClickWalk, TheSelectedHeroStandsOnItsMarkerAndAMoveLeavesAGroundMarkAtTheGoal)
{
    // The interface resources with the overlays' pictures, as the game attaches them.
    {
        // The inner block ends the writer and its pictures before the file is opened for reading;
        // the owned list has to live until Save has written them.
        ResourceFileWriter resources;
        std::vector<std::unique_ptr<VXPicture16>> owned;
        demo::AddOverlayPictures(resources, owned);
        std::filesystem::create_directories("Data/Interface");
        ASSERT_TRUE(resources.Save(platform::FileSystem::ToNative("Data\\Interface\\Default.res")));
    }
    // Lives to the end of the test, so the pictures stay available through all three runs.
    VXResourceManager resources;
    ASSERT_TRUE(resources.AddFile("Data\\Interface\\Default.res"));

    const VXGeoPoint2D goal(1000, 980);
    // Each case differs from the one before by one thing: first no selection, then the hero
    // selected, then a move order as well. A difference between two neighbouring screens can so be
    // put down to that one thing.
    enum Case { Neither, MarkerOnly, Both };
    std::map<Case, std::vector<u16>> screens;
    std::map<Case, VXGeoPoint2D> origins;
    VXGeoPoint2D heroFeet;
    for (Case c : {Neither, MarkerOnly, Both})
    {
        for (TFGangMember* member : m_campaign->GetGang())
            m_campaign->AddToNextMissionTeam(member);
        Run(9,
            [&](TFEngine& engine, u32 frame)
            {
                TFElement* hero = PC(engine, 0);
                ASSERT_NE(hero, nullptr);
                // The hero is selected when the mission starts, so the bare case has to deselect
                // it.
                if (frame == 1 && c == Neither)
                    engine.DeselectActor(hero);
                if (frame == 2 && c == Both)
                    Click(engine, goal);
                // All three screens are taken on frame 8, so whatever else moves in the level is
                // at the same stage in each.
                if (frame != 8)
                    return;
                // Taken from the run in which the hero gets no move order, so it is where the
                // marker is drawn in that screen.
                if (c == MarkerOnly)
                    heroFeet = hero->GetPlacement().mapPoint;
                origins[c] = engine.origin;
                // The comparison below turns map points into pixels by subtracting the origin
                // alone, which holds only at a zoom of 1.
                EXPECT_EQ(engine.zoom, 1.0f);
                if (c == Both)
                {
                    EXPECT_EQ(engine.groundMarks.GetMarks().size(), 1u);
                }
                VXViewport view;
                ASSERT_TRUE(m_manager->GetViewport(VXSURFACE_SCREEN, view));
                // Stored row by row, so pixel (x, y) is found at y * 1024 + x.
                for (i32 y = 0; y < view.height; ++y)
                    for (i32 x = 0; x < view.width; ++x)
                        screens[c].push_back(view.At(x, y));
                m_manager->ReleaseViewport(view);
            });
        // Guards the indexing below, which takes the width of 1024 for granted.
        ASSERT_EQ(screens[c].size(), 1024u * 768u);
    }
    // Pixels that differ between two screens within a box round a map point (where both views
    // stand alike).
    auto differing = [&](Case a, Case b, const VXGeoPoint2D& at, i32 halfWidth, i32 halfHeight)
    {
        // With different origins the same map point would lie on different pixels, and the count
        // would mean nothing.
        EXPECT_EQ(origins[a], origins[b]);
        u32 count = 0;
        // The box is centred on the point's pixel. With half sizes 24 and 12 it covers 49 by 25,
        // or 1225 pixels, of which more than 30 have to differ. It must lie wholly on the screen,
        // as nothing clips it.
        const i32 cx = static_cast<i32>(at.x - origins[a].x), cy = static_cast<i32>(at.y - origins[a].y);
        for (i32 y = cy - halfHeight; y <= cy + halfHeight; ++y)
            for (i32 x = cx - halfWidth; x <= cx + halfWidth; ++x)
                count += screens[a][static_cast<size_t>(y) * 1024 + x] != screens[b][static_cast<size_t>(y) * 1024 + x];
        return count;
    };
    EXPECT_GT(differing(MarkerOnly, Neither, heroFeet, 24, 12), 30u) << "the marker under the hero";
    // The counter-check: away from the hero the two runs are identical to the pixel, so the
    // differences found above come from the marker and not from noise between runs.
    EXPECT_EQ(differing(MarkerOnly, Neither, goal, 24, 12), 0u);
    EXPECT_GT(differing(Both, MarkerOnly, goal, 24, 12), 30u) << "the ground mark at the goal";
}

TEST_F(PlayerCharacterClickWalk, ADragSelectsTwoPCsAGroupMoveSplitsThemAndARightClickStops)
{
    std::map<u16, VXGeoPoint2D> stoppedAt;
    std::vector<u16> dragged;
    VXGeoPoint2D stopped, later;
    Run(200,
        [&](TFEngine& engine, u32 frame)
        {
            TFElement* hero = PC(engine, 0);
            TFElement* second = PC(engine, 1);
            const VXGeoPoint2D a = hero->GetPlacement().mapPoint, b = second->GetPlacement().mapPoint;
            // The box runs from above and left of the hero to below and right of the second PC,
            // with a margin so that both feet points lie inside. This relies on the second PC
            // standing to the right of the hero.
            const VXGeoPoint2D from(a.x - 15, a.y - 25), to(b.x + 15, b.y + 10);
            auto pointer = [&](const VXGeoPoint2D& at, u32 buttons)
            {
                // The zoom is left out here, so this conversion holds at a zoom of 1.
                const VXGeoPoint2D screen(at.x - engine.origin.x, at.y - engine.origin.y);
                TFPointerMessage move(PtrMove, screen);
                TFMessenger::Instance().Dispatch(move);
                TFPointerMessage press(PtrButtons, screen, buttons);
                TFMessenger::Instance().Dispatch(press);
            };
            // Frames 2 to 5 put the pointer at 0, 1/3, 2/3 and the whole of the way across, with
            // the button held. The left-button message on frame 6 then ends the drag at the far
            // corner.
            if (frame >= 2 && frame <= 5) // held while the pointer crosses the box
                pointer(from + (to - from) * (static_cast<float>(frame - 2) / 3.0f), 64);
            else if (frame == 6)
                pointer(to, 1);
            else if (frame == 7)
                dragged = Selection(engine);
            else if (frame == 40)
                Click(engine, VXGeoPoint2D(1000, 980));
            else if (frame == 100)
                Click(engine, VXGeoPoint2D(1000, 980), 2); // a right click stops both
            else if (frame == 101)
                stopped = hero->GetPlacement().mapPoint;
            else if (frame == 199)
            {
                later = hero->GetPlacement().mapPoint;
                stoppedAt[0] = a;
                stoppedAt[1] = b;
            }
        });
    EXPECT_EQ(dragged, (std::vector<u16>{0, 1}));
    // 40 apart, they keep their shape: each walks towards its own point, and they stay apart.
    const VXGeoPoint2D a = stoppedAt[0], b = stoppedAt[1];
    EXPECT_GT(a.x, 760.0f);
    EXPECT_GT(b.x, 800.0f);
    // The allowed range is 37.2 to 45.2. If both had been sent to the very same point, they would
    // have drawn closer together.
    EXPECT_NEAR((b - a).GetLength(1.0f), 41.2f, 4.0f);
    // Stopped on the way, within its stopping step, short of the point.
    EXPECT_LT(stopped.x, 900.0f);
    // Compares frame 101, just after the right click, with frame 199. Only the rest of the step in
    // progress may lie between them; a walk that had gone on would cover far more.
    EXPECT_LE((later - stopped).GetLength(1.0f), 12.0f);
}

TEST_F(PlayerCharacterClickWalk, MoveOrdersBecomeSequencesOrSlotsAndAWayIntoTheInnIsRefused)
{
    const VXGeoPoint2D meadow(900, 950), inn(1380, 130);
    bool refused = false, prepared = false, slotRan = false;
    size_t runningBefore = 0, runningAfter = 0;
    std::vector<u32> firstCodes, secondCodes;
    VXGeoPoint2D heroAt;
    Run(200,
        [&](TFEngine& engine, u32 frame)
        {
            auto* hero = static_cast<TFElementActorPC*>(PC(engine, 0));
            const VXGeoPoint2D at = hero->GetPlacement().mapPoint;
            auto order = [&](const VXGeoPoint2D& to, bool prepare)
            {
                // The pick sets hoveredSector and hoveredLayer, which the next call passes as the
                // destination's. Without it the order would use the sector of an earlier pick.
                engine.HoverPick(to);
                return engine.BuildMoveOrder(hero, 6, at, engine.GetActorSector(hero), hero->layer, to,
                                             engine.hoveredSector, engine.hoveredLayer, prepare);
            };
            if (frame == 2)
            {
                runningBefore = engine.sequenceManager.GetRunningSequences().size();
                // The order reports failure by returning false. The counts on both sides show that
                // a refused order leaves no sequence running.
                refused = !order(inn, false);
                runningAfter = engine.sequenceManager.GetRunningSequences().size();
            }
            else if (frame == 3)
            {
                // Prepared into slot 1: the walk, and the arrival that follows it.
                TFMessenger::Instance().valueWord = 1;
                prepared = order(meadow, true);
                const TFActionSlot& slot = hero->GetSlot(1);
                // Either half of the slot may be empty, in which case an empty list stands in for
                // its elements. The codes are copied out now, since the slot is launched on the
                // next frame.
                for (const TFSequence* sequence : {slot.first.get(), slot.second.get()})
                    for (const TFSequenceElement* element : sequence ? sequence->elements
                                                                     : std::vector<TFSequenceElement*>{})
                        (sequence == slot.first.get() ? firstCodes : secondCodes)
                            .push_back(element->actionCode);
                TFMessenger::Instance().valueWord = 0;
            }
            else if (frame == 4)
            {
                engine.controlCalls->LaunchSlotOrder(hero, 1);
                // Launching uses the slot up, so an empty slot 1 is the sign that the order was
                // taken from it.
                slotRan = !engine.controlCalls->HasSlotOrder(hero, 1);
            }
            // Overwritten on every frame, so after the run it holds the hero's position on frame
            // 199.
            heroAt = at;
        });
    EXPECT_TRUE(refused);
    EXPECT_EQ(runningAfter, runningBefore);
    EXPECT_TRUE(prepared);
    // One element in each half: the walk has code 21 and the arrival after it 81.
    EXPECT_EQ(firstCodes, std::vector<u32>{21});
    EXPECT_EQ(secondCodes, std::vector<u32>{81});
    EXPECT_TRUE(slotRan);
    EXPECT_LT((meadow - heroAt).GetLength(1.0f), 2.0f); // the slot's copy walked it there
}

TEST_F(PlayerCharacterClickWalk, AnActionOnATargetOutOfRangeWalksThereFirst)
{
    struct Case
    {
        float range;
        // The PCs stand 41 units apart, so a range of 10 calls for a walk first, while a range of
        // 100 already reaches the target.
        bool walks;
    } cases[] = {{10.0f, true}, {100.0f, false}};
    std::vector<bool> walked;
    // Compared only as addresses after the run, never followed, because the game is gone by then.
    std::vector<TFElement*> approached, acted;
    Run(4,
        [&](TFEngine& engine, u32 frame)
        {
            if (frame != 2)
                return;
            TFElement* hero = PC(engine, 0);
            TFElement* other = PC(engine, 1); // 41 units away, in the same sector
            for (const Case& c : cases)
            {
                TFControlStep step;
                step.type = TFControlStep::Target;
                step.actionCode = 27;
                step.actor = hero;
                step.target = other;
                engine.controlCalls->StartActionSequence(hero, step, false, c.range, 12, 0);
                // The sequence just started is the last in the running list, so it has to be
                // fetched before anything else is launched.
                TFSequence* launched = engine.sequenceManager.GetRunningSequences().back();
                TFSequenceElement* front = launched->elements.front();
                // The type of the first element tells the cases apart: a movement means that the
                // hero has to come nearer first, anything else that the action starts at once.
                auto* walk = dynamic_cast<TFSequenceElementMovement*>(front);
                walked.push_back(walk != nullptr);
                approached.push_back(walk ? walk->approachElement : nullptr);
                // The action follows the walk, or is the sequence itself.
                TFSequence* then =
                    walk ? (walk->heldSequence ? walk->heldSequence.get()
                                               : static_cast<TFElementActor*>(hero)->pendingSequence.get())
                         : launched;
                auto* action = then ? dynamic_cast<TFSequenceElementTarget*>(then->elements.front()) : nullptr;
                acted.push_back(action ? action->target : nullptr);
                // Clears the first case's orders, so that the second starts with a hero who has
                // nothing to do.
                engine.controlCalls->CancelActions(hero, 0);
            }
        });
    EXPECT_EQ(walked, (std::vector<bool>{true, false}));
    EXPECT_EQ(approached[0], acted[0]);
    // Needed beside the equality above, which two null pointers would satisfy as well.
    EXPECT_NE(acted[0], nullptr);
    EXPECT_EQ(acted[1], acted[0]);
}

// The hero walks east, then back west; the third PC, selected alone, walks east through its way.
// Their anti-collision steps round each other: they never come closer than the room each keeps
// around itself, and they pass.
TEST_F(PlayerCharacterClickWalk, TwoPCsOrderedAcrossEachOtherKeepApart)
{
    // Starts far above any real distance, so the first measurement replaces it.
    float least = 1e9f, radii = 0.0f;
    bool met = false;
    VXGeoPoint2D heroEnd, thirdEnd;
    Run(300,
        [&](TFEngine& engine, u32 frame)
        {
            TFElement* hero = PC(engine, 0);
            TFElement* third = PC(engine, 2);
            // The hero goes east and is turned back west at frame 130. Frame 160 selects the third
            // PC, so the order at 190 goes to it alone while the hero keeps walking towards it.
            if (frame == 2)
                Click(engine, VXGeoPoint2D(1000, 880));
            else if (frame == 130)
                Click(engine, VXGeoPoint2D(500, 880));
            else if (frame == 160)
                Click(engine, Body(third));
            else if (frame == 190)
                Click(engine, VXGeoPoint2D(1200, 880));
            const VXGeoPoint2D a = hero->GetPlacement().mapPoint, b = third->GetPlacement().mapPoint;
            // Measured only once both have their crossing orders; what happened before frame 190
            // says nothing about avoidance.
            if (frame > 190)
            {
                least = std::min(least, (b - a).GetLength(1.0f));
                // Within 20 units from east to west counts as a meeting. This shows that they
                // really came past each other, so the distance check is not met simply by staying
                // apart.
                met = met || std::fabs(a.x - b.x) < 20.0f;
            }
            radii = hero->GetPlacement().initialAvoidanceRadius + third->GetPlacement().initialAvoidanceRadius;
            heroEnd = a;
            thirdEnd = b;
        });
    EXPECT_TRUE(met);
    // The least distance has to exceed the sum of both radii, so the room around one never reaches
    // into the room around the other.
    EXPECT_GT(least, radii);
    EXPECT_LT(heroEnd.x, thirdEnd.x - 100.0f); // they have passed each other
}

// Put across the inn's west wall with its centre inside, the hero cannot be pushed out: the path
// request of its walk (launched as a script would) is refused, it ends its actions and stands
// idle where it is.
TEST_F(PlayerCharacterClickWalk, AHeroInsideAHouseGoesIdleAfterItsRefusedRequest)
{
    const VXGeoPoint2D inside(1325, 130);
    TFSequenceElementMovement* walk = nullptr;
    u32 walkState = 0, codeAfter = 0;
    // The starting values are the failing ones, so a run that never reached frame 39 could not
    // pass.
    bool idle = false, queued = true;
    VXGeoPoint2D heroAt;
    Run(40,
        [&](TFEngine& engine, u32 frame)
        {
            auto* hero = static_cast<TFElementActor*>(PC(engine, 0));
            if (frame == 1)
            {
                // Sets the position directly, without any walk or collision check; the sync after
                // it brings the actor into line with its moved sprite.
                TFElementActor::SetPositionInterfacePoint(hero->GetPlacement(), inside);
                hero->SyncFromSprite();
            }
            else if (frame == 2)
            {
                walk = new TFSequenceElementMovement(1, 20, hero, 6, VXGeoPoint2D(1000, 980), nullptr, 0.0f, 0);
                // The element is handed to the manager here; the test keeps the pointer only to
                // read the state at the end.
                engine.sequenceManager.LaunchElement(walk);
            }
            else if (frame == 39)
            {
                walkState = walk->state; // its sequence stays until the manager's next clean-up
                idle = hero->currentElement && hero->currentElement == hero->idleElement;
                codeAfter = hero->currentElement ? hero->currentElement->actionCode : 0;
                queued = false;
                // No request of the hero may be left in the queue; one that stayed would be
                // answered later, for a walk that no longer exists.
                for (TFPathRequest* r : engine.pathFinder->GetQueue())
                    queued = queued || r->actor == hero;
                heroAt = hero->GetPlacement().mapPoint;
            }
        });
    EXPECT_EQ(walkState, static_cast<u32>(ElementStateCancelled));
    EXPECT_TRUE(idle);
    // The hero's current element is its idle element, as checked above, so 161 is the code of
    // standing idle.
    EXPECT_EQ(codeAfter, 161u);
    EXPECT_FALSE(queued);
    // Exact equality: the refused request must not have moved the hero at all.
    EXPECT_EQ(heroAt, inside);
}

TEST_F(PlayerCharacterClickWalk, AHeroSentBehindAHouseWalksEveryLegOfItsPathToTheEnd)
{
    // From the start record the corridor to the hamlet's north is blocked: the walk waits for a
    // path of several legs, with the posture's transition queued before the wait.
    const VXGeoPoint2D goal(1200, 500);
    // The two classes start out different, so the comparison fails if frame 1 never fills them in.
    // A firstArrival of 0 means not arrived.
    u32 firstArrival = 0, bodyClass = 65535, sizeClass = 0;
    bool waited = false;
    Run(520,
        [&](TFEngine& engine, u32 frame)
        {
            auto* hero = static_cast<TFElementActor*>(PC(engine, 0));
            engine.waitForPaths = 1;
            if (frame == 1)
            {
                bodyClass = hero->GetPlacement().GetMovementClass(0);
                sizeClass = hero->GetPlacement().sizeClass;
                engine.sequenceManager.LaunchElement(
                    new TFSequenceElementMovement(1, 20, hero, 6, goal, nullptr, 0.0f, 0));
            }
            else if (!waited)
                waited = hero->currentElement && hero->currentElement->actionCode == 22 &&
                         hero->currentElement->GetOrders().size() > 2;
            if (!firstArrival && std::hypot(hero->GetPlacement().mapPoint.x - goal.x, hero->GetPlacement().mapPoint.y - goal.y) < 1.0f)
                firstArrival = frame;
        });
    EXPECT_EQ(bodyClass, sizeClass) << "the path search gets the body's class";
    EXPECT_TRUE(waited) << "the walk follows a path of several legs";
    EXPECT_GT(firstArrival, 0u) << "the hero stopped short of the path's end";
}

// A fight at a building's door sent to two PCs: each keeps its place for the delay and walks to
// its place at the door, facing the given way; the one at whose door the opponent waits then takes
// him on, the hero as any other, but a VIP soldier is taken on by the hero alone.
struct DoorFightCase
{
    const char* what;
    u16 waitsAt; // the start index of the PC at whose door the opponent waits
    bool vip;    // the opponent is a VIP soldier
    bool fought; // that PC takes him on
};

// Takes the whole set-up from the click tests and adds the parameter, so each row of the table
// below runs as a test of its own with fresh data.
class PlayerCharacterDoorFight : public PlayerCharacterClickWalk,
                                 public ::testing::WithParamInterface<DoorFightCase>
{
};

TEST_P(PlayerCharacterDoorFight, WaitsItsDelayThenPlacesThePCsAndSendsThemAtTheOpponent)
{
    const DoorFightCase& c = GetParam();
    SCOPED_TRACE(c.what);
    // Writes the level again, this time with soldiers, over the one from SetUp. It has to happen
    // before Run, which loads the level.
    ASSERT_TRUE(demo_level::Write({}, demo_level::Soldiers(), {}, {}, false, {}, demo_data::Folder()));
    platform::FileSystem::ForgetListings();
    // The order is given on frame 5, so the PCs must stand still on frames 6 to 24 and may reach
    // their places from frame 25 on.
    constexpr u32 kCall = 5, kDelay = 20;
    struct Fighter
    {
        VXGeoPoint2D start, place;
        // keptPlace starts true and can only be cleared, while linked and turned can only be set.
        // A single frame is thus enough to decide each of them.
        bool keptPlace = true, hero = false, linked = false, turned = false;
        u32 arrival = 0, lastCode = 0;
        u16 facing = 0;
    };
    Fighter fighters[2];
    // Remembers which profile row was made a VIP, so that the flag can be taken off again after
    // the run.
    TFSoldierProfile* row = nullptr;
    Run(110,
        [&](TFEngine& engine, u32 frame)
        {
            engine.waitForPaths = 1;
            ASSERT_GT(engine.soldiers.Size(), 0u);
            auto* sentry = dynamic_cast<TFElementActorSoldier*>(engine.soldiers[0]);
            ASSERT_NE(sentry, nullptr);
            if (frame == kCall && c.vip)
                for (TFSoldierProfile* r : TFProfileManager::GetInstance()->GetSoldiers())
                    if (r == sentry->profile)
                        row = r, r->flags = static_cast<u8>(r->flags | 8u);
            for (u16 i = 0; i < 2; ++i)
            {
                auto* pc = dynamic_cast<TFElementActorPC*>(PC(engine, i));
                ASSERT_NE(pc, nullptr);
                Fighter& f = fighters[i];
                const TFPositionInterface& p = pc->GetPlacement();
                if (frame == kCall)
                {
                    f.start = p.mapPoint;
                    // The place lies 40 units east of the PC's start, well beyond the 10 units
                    // that count as arrived, so standing still is never taken for an arrival.
                    f.place = f.start + VXGeoVector2D(40.0f, 0.0f);
                    f.hero = pc->IsHero();
                    sentry->UnBlip(); // a PC takes on only an opponent it has seen
                    if (i == c.waitsAt)
                    {
                        // The opponent is put 30 units past the place, 70 from the PC's start,
                        // before this PC gets its order.
                        TFElementActor::SetPositionInterfacePoint(sentry->GetPlacement(),
                                                                  f.place + VXGeoVector2D(30.0f, 0.0f));
                        sentry->SyncFromSprite();
                    }
                    pc->OnDoorCombat(TFMapLocation{f.place.x, f.place.y, p.sector, p.layer}, 6, kDelay, sentry);
                }
                else if (frame > kCall && frame < kCall + kDelay)
                    f.keptPlace = f.keptPlace && p.mapPoint == f.start;
                // The walk ends within its stop distance of the place.
                if (frame > kCall && !f.arrival && std::hypot(p.mapPoint.x - f.place.x, p.mapPoint.y - f.place.y) <= 10.0f)
                    f.arrival = frame;
                // Latched, because the link may be gone again by the last frame.
                f.linked = f.linked || pc->IsLinked(sentry);
                // Its facing as the turn ends, before any blow of the fight nearby moves it.
                const u32 code = pc->currentElement ? pc->currentElement->actionCode : 0;
                // Code 26 on the last frame and another one now means that the turn has just
                // ended. Only the first such moment counts; lastCode is updated after this test
                // for that reason.
                if (f.lastCode == 26 && code != 26 && !f.turned)
                    f.facing = p.direction, f.turned = true;
                f.lastCode = code;
            }
        });
    // The profile manager outlives this test, so a flag left behind would make the same soldier a
    // VIP in the tests that follow.
    if (row)
        row->flags = static_cast<u8>(row->flags & ~8u);
    // Also catches a VIP case in which no row matched and the flag was never set.
    EXPECT_EQ(row != nullptr, c.vip);
    for (u16 i = 0; i < 2; ++i)
    {
        const Fighter& f = fighters[i];
        SCOPED_TRACE(f.hero ? "the hero" : "the companion");
        EXPECT_TRUE(f.keptPlace) << "set off before the delay";
        EXPECT_GE(f.arrival, kCall + kDelay) << "never reached the door's place";
        if (i == c.waitsAt)
            EXPECT_EQ(f.linked, c.fought);
        else // far from the opponent: placed, facing the given way
            EXPECT_EQ(f.facing, 6);
    }
    // Exactly one of the two has to be the hero, otherwise the VIP rows of the table would not
    // test the difference between them.
    EXPECT_NE(fighters[0].hero, fighters[1].hero);
}

// Both kinds of opponent at both doors. Only the VIP at the companion's door is left alone, as the
// companion may not take him on.
INSTANTIATE_TEST_SUITE_P(Opponents, PlayerCharacterDoorFight,
                         ::testing::Values(DoorFightCase{"a soldier at the companion's door", 1, false, true},
                                           DoorFightCase{"a soldier at the hero's door", 0, false, true},
                                           DoorFightCase{"a VIP soldier at the companion's door", 1, true,
                                                         false},
                                           DoorFightCase{"a VIP soldier at the hero's door", 0, true, true}));

// A door fight's place lies outside the building its fighters stand in: a PC sent to it from
// inside the inn goes out through the door and walks to it.
TEST_F(PlayerCharacterClickWalk, ADoorFightFromInsideABuildingTakesThePCOutByTheDoor)
{
    const VXGeoPoint2D before(1380, 250), inside(1380, 180);
    // The sector is unknown until the level is loaded; frame 1 looks it up and fills it in.
    TFMapLocation place{before.x, before.y, nullptr, 0};
    u32 insideFrames = 0, sentAt = 0, arrival = 0;
    bool leftBuilding = false;
    Run(420,
        [&](TFEngine& engine, u32 frame)
        {
            engine.waitForPaths = 1;
            auto* hero = dynamic_cast<TFElementActorPC*>(PC(engine, 0));
            ASSERT_NE(hero, nullptr);
            TFPositionInterface& p = hero->GetPlacement();
            const bool inBuilding = p.sector && (p.sector->kind & TF_SECTOR_BUILDING);
            if (frame == 1)
            {
                TFElementActor::SetPositionInterfacePoint(p, before);
                hero->SyncFromSprite();
                // Fills in the sector and layer of the place outside. The second lookup does the
                // same for the point indoors, for use as the walk's destination.
                engine.grid.FindSectorUnderPoint(before, before, place.sector, place.layer);
                TFSector* room = nullptr;
                u16 layer = 0;
                engine.grid.FindSectorUnderPoint(inside, inside, room, layer);
                auto* route = new TFSequenceElementMovement(1, 21, hero, 6, inside, nullptr, 0.0f, 0);
                // The destination's sector and layer are set by hand, so that the walk leads into
                // the room itself and not to the same coordinates outside.
                route->destinationSector = room;
                route->destinationLayer = layer;
                engine.sequenceManager.LaunchElement(route);
                return;
            }
            // Counts frames in a row: one frame outside sets it back to 0. The order goes out at
            // 80, when the hero has been indoors for a while and is not just crossing the
            // threshold.
            insideFrames = inBuilding ? insideFrames + 1 : 0;
            if (!sentAt && insideFrames == 80)
            {
                sentAt = frame;
                // No opponent is given, so only the way to the place is tested: facing 8, after a
                // delay of 10 frames.
                hero->OnDoorCombat(place, 8, 10, nullptr);
            }
            if (!sentAt)
                return;
            leftBuilding = leftBuilding || !inBuilding;
            // The sector has to match as well as the distance, so that a point near the place but
            // still inside the inn does not count.
            if (!arrival && !inBuilding && p.sector == place.sector &&
                std::hypot(p.mapPoint.x - place.x, p.mapPoint.y - place.y) <= 10.0f)
                arrival = frame;
        });
    // Stops here if the order never went out, since the checks below compare against the frame on
    // which it was sent.
    ASSERT_GT(sentAt, 0u) << "the hero never stood inside the inn";
    EXPECT_TRUE(leftBuilding) << "the hero stayed inside";
    // Later than the delay allows for, so the hero waited before it set off. An arrival that never
    // came stays 0 and fails too.
    EXPECT_GT(arrival, sentAt + 10) << "the hero never reached the place outside";
}

} // namespace
