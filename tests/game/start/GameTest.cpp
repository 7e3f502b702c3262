// The running game on a tiny written level, headless, on the virtual clock, driven through the
// input queue and its per-frame hook.

#include "RecordingScript.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFMinimap.h"
#include "game/menus/TFMenuInGame.h"
#include "game/menus/TFMenuLayout.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFGame.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFPointerMessage.h"
#include "game/start/TFStartupRecord.h"
#include "platform/Clock.h"
#include "platform/DisplayDevice.h"
#include "platform/FileSystem.h"
#include "platform/ManualClock.h"
#include "platform/MessagePump.h"
#include "platform/Window.h"
#include "tools/DemoArt.h"
#include "tools/DemoTables.h"
#include "tools/LevelWriter.h"
#include "tools/LoadingPack.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr u16 kWidth = 320;
constexpr u16 kHeight = 240;

// A player character that keeps the mission from being lost for want of one.
class StandInCharacter : public TFElement
{
public:
    StandInCharacter() : TFElement(ElementPC) {}
    u16 GetStartIndex() const override { return 0; }
};

// Records the pointer messages that reach the listeners after the game.
class PointerLog : public TFMessageListener
{
public:
    void ProcessMessage(TFMessage& message) override
    {
        if (message.Is(TFMessageKind::Pointer))
        {
            const auto& pointer = static_cast<const TFPointerMessage&>(message);
            codes.push_back(pointer.code);
            positions.push_back(pointer.position);
        }
    }
    std::vector<u32> codes;
    std::vector<VXGeoPoint2D> positions;
};

VXInputEvent MouseRecord(u32 offset, i16 data)
{
    VXInputEvent event;
    event.kind = VXINPUT_EVENT_MOUSE;
    event.offset = offset;
    event.data = static_cast<u16>(data);
    return event;
}

class GameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        platform::FileSystem::ForgetListings();
        m_levels = g_startupRecord.levelsFolder;
        g_startupRecord.levelsFolder = "Data\\Levels";
        m_scripts = g_startupRecord.scriptsEnabled;
        g_startupRecord.scriptsEnabled = 1;
        m_interface = g_startupRecord.interfaceFolder;
        g_startupRecord.interfaceFolder = "Data\\Interface";
        ASSERT_TRUE(WriteFallbackLoadingPack(g_startupRecord.interfaceFolder));
        m_graphics = TFEngine::ProfileGraphics();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(kWidth, kHeight);
        WriteLevel();
        platform::DisplayDevice::ClearFaults();
        m_manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(m_manager->Initialize(kWidth, kHeight, 1));
        m_profile.levelName = "Tiny";
        m_profile.missionName = "TinyMission";
        m_profile.location = 1;
        m_mission.profile = &m_profile;
        VXThreadedInput::ClearEvents();
        VXThreadedInput::SetCursorPosition(VXGeoPoint2D(kWidth / 2, kHeight / 2), VXGeoVector2D(0, 0));
    }

    void TearDown() override
    {
        TFGame::SetEngineHook(nullptr);
        VXThreadedInput::ClearEvents();
        m_manager.reset();
        TFMessenger::DestroyInstance();
        g_applicationActive = 1;
        platform::MessagePump::Restore();
        TFEngine::ProfileGraphics() = m_graphics;
        g_startupRecord.levelsFolder = m_levels;
        g_startupRecord.scriptsEnabled = m_scripts;
        g_startupRecord.interfaceFolder = m_interface;
        UnloadRecordingScript();
        std::filesystem::current_path(m_previousFolder);
        platform::FileSystem::ForgetListings();
    }

    // A level of a map with a few coloured bands and nothing on it; a pack for its loading screen.
    static void WriteLevel()
    {
        std::filesystem::create_directories("Data/Levels/Day");
        ChunkWriter proto;
        proto.Begin("MEUH", 2);
        level::WriteSpok(proto, 7, 0, 3);
        proto.End();
        ASSERT_TRUE(proto.SaveTo("Data/Levels/Tiny.tfp"));
        ChunkWriter mission;
        mission.Begin("DUTY", 2);
        level::WriteFoot(mission, 7, 1, "tiny");
        mission.End();
        ASSERT_TRUE(mission.SaveTo("Data/Levels/TinyMission.tfm"));
        demo::Canvas map(640, 480);
        for (int band = 0; band < 8; ++band)
            map.FillRect(band * 80.0f, 0, 80, 480, demo::Rgb(band * 30, 200 - band * 20, 90));
        auto picture = map.ToPicture(VXPICTURE_RAW);
        ASSERT_TRUE(picture->Save("Data\\Levels\\Day\\tiny.map"));
        ASSERT_TRUE(picture->Save("Data\\Levels\\Day\\tiny.min"));
        std::vector<u8> script;
        ASSERT_TRUE(AssembleRecordingScript(script));
        std::ofstream("Data/Levels/TinyMission.scb", std::ios::binary)
            .write(reinterpret_cast<const char*>(script.data()), static_cast<std::streamsize>(script.size()));
        platform::FileSystem::ForgetListings();
    }

    // The game with a stand-in character on its level (or none).
    std::unique_ptr<TFGame> MakeGame(bool withCharacter = true, VXThreadedInput* input = nullptr)
    {
        if (withCharacter)
            TFGame::SetEngineHook(
                [](TFEngine& engine)
                {
                    engine.placeGang = [](TFElementKindList& all, const std::vector<TFBeamMe>&)
                    { all.Append(new StandInCharacter); };
                });
        auto game = std::make_unique<TFGame>(&m_mission, input, nullptr);
        TFGame::SetEngineHook(nullptr);
        return game;
    }

    // Leaves after the given number of active frames.
    static void LeaveAfter(TFGame& game, u32 frames)
    {
        game.frameHook = [frames](TFGame& g)
        {
            if (g.GetActiveFrameCount() == frames)
                g.requestCode = GameRequestLeave;
        };
    }

    platform::ManualClock m_clock;
    TempDir m_folder;
    std::filesystem::path m_previousFolder;
    std::string m_levels;
    u8 m_scripts = 0;
    std::string m_interface;
    TFGraphicConfig m_graphics;
    std::unique_ptr<VXDrawManager> m_manager;
    TFMissionProfile m_profile;
    TFMission m_mission;
};

TEST_F(GameTest, LeavingEndsTheRunAfterTheRequestedFramesEachFortyMillisecondsLong)
{
    auto game = MakeGame();
    EXPECT_EQ(TFGame::GetInstance(), game.get());
    EXPECT_TRUE(TFGameServices::Get().IsGameRunning());
    LeaveAfter(*game, 5);
    const u32 start = m_clock.Now();
    EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestLeave));
    EXPECT_EQ(game->GetActiveFrameCount(), 5u);
    EXPECT_EQ(game->GetTickCount(), 5u);
    EXPECT_EQ(game->GetEngine()->tick, 5u);
    EXPECT_EQ(m_clock.Now() - start, 5u * 40u);
    // The deleted game is nobody's any more.
    game.reset();
    EXPECT_EQ(TFGame::GetInstance(), nullptr);
    EXPECT_FALSE(TFGameServices::Get().IsGameRunning());
}

namespace
{

// Turns every page of the debriefing that follows a mission's end with Return (down on one pass
// of the menu, up on the next, three passes apart) and counts the pages; a loop that runs away ends the run.
struct DebriefingReader
{
    DebriefingReader()
    {
        TFMenuLayout::SetWindowObserver([this](TFMenuWindow*, bool opened) { pages += opened ? 1 : 0; });
        TFPassHook::Set(
            [this](TFPassHook::Kind kind)
            {
                if (kind != TFPassHook::kMenu)
                    return;
                if (passes % 3 < 2)
                {
                    VXInputEvent event;
                    event.kind = VXINPUT_EVENT_KEYBOARD;
                    event.offset = 28;
                    event.data = passes % 3 == 0 ? 0x80 : 0;
                    VXThreadedInput::PushEvent(event);
                }
                if (++passes > 100)
                    g_windowDestroyed = 1;
            });
    }
    ~DebriefingReader()
    {
        TFPassHook::Set(nullptr);
        TFMenuLayout::SetWindowObserver(nullptr);
        g_windowDestroyed = 0;
    }
    int pages = 0;
    u32 passes = 0;
};

} // namespace

TEST_F(GameTest, TheMissionScriptKeepsTheLevelsClockAndIsToldHowTheMissionEnded)
{
    struct Case
    {
        const char* name;
        u8 scripts;
        u32 endFrame;   // a frame at which the mission is decided (0: left after 76 frames)
        bool won;
        u32 result;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> clock = {"Initialize 0", "Hourglass 0", "Check 0", "PostInitialize 0",
                                            "Hourglass 1", "Hourglass 2", "Check 2", "Hourglass 3", "Check 3"};
    std::vector<std::string> won = clock;
    won.push_back("Finalize 0");
    std::vector<std::string> lost = clock;
    lost.push_back("Finalize 1");
    const std::vector<Case> cases = {
        {"running", 1, 0, false, GameRequestLeave, clock},
        {"won", 1, 76, true, GameRequestWon, won},
        {"lost", 1, 76, false, GameRequestLost, lost},
        {"without scripts", 0, 0, false, GameRequestLeave, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_startupRecord.scriptsEnabled = c.scripts;
        auto game = MakeGame();
        RecordedCalls().clear();
        game->frameHook = [&c](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            const u32 frame = g.GetActiveFrameCount();
            if (frame == 0)
                engine.scriptGlobals.Declare(0, 0);
            // A victory check asked for in the second second is answered at the next.
            if (frame == 30)
                engine.victoryCheckRequested = 1;
            if (frame == c.endFrame && c.endFrame)
                (c.won ? engine.endWonRequest : engine.endLostRequest) = 1;
            if (frame == 76 && !c.endFrame)
                g.requestCode = GameRequestLeave;
        };
        DebriefingReader reader;
        EXPECT_EQ(game->Run(), c.result);
        EXPECT_EQ(RecordedCalls(), c.calls);
        // A decided mission shows its text page and the statistics page.
        EXPECT_EQ(reader.pages, c.endFrame ? 2 : 0);
        EXPECT_LT(reader.passes, 100u);
    }
}

namespace
{

// An element that, once armed, asks for the crouch posture from inside the engine's tick, as a
// character's own update would.
class CrouchAsker : public TFElement
{
public:
    CrouchAsker() : TFElement(ElementObject) {}
    bool Update() override
    {
        if (armed)
        {
            armed = false;
            TFButtonMessage crouch(BtnPosture, 0, 1);
            TFMessenger::Instance().Dispatch(crouch);
        }
        return true;
    }
    bool armed = false;
};

} // namespace

// The interface follows what the tick changed in the frame the tick ran: a crouch asked for
// during the tick shows its arrow chosen in that frame's drawing, not a frame later.
TEST_F(GameTest, TheInterfacePassFollowsTheEngineTickOfItsFrame)
{
    CrouchAsker* asker = nullptr;
    TFGame::SetEngineHook(
        [&asker](TFEngine& engine)
        {
            engine.placeGang = [&asker](TFElementKindList& all, const std::vector<TFBeamMe>&)
            {
                all.Append(new StandInCharacter);
                asker = new CrouchAsker;
                all.Append(asker);
            };
        });
    auto game = std::make_unique<TFGame>(&m_mission, nullptr, nullptr);
    TFGame::SetEngineHook(nullptr);
    ASSERT_NE(asker, nullptr);
    std::vector<bool> chosen;
    game->frameHook = [&](TFGame& g)
    {
        const u32 frame = g.GetActiveFrameCount();
        chosen.push_back(g.downArrowButton.IsChecked());
        if (frame == 2)
            asker->armed = true;
        if (frame == 4)
            g.requestCode = GameRequestLeave;
    };
    EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestLeave));
    // Seen at the start of frames 0 to 4: chosen from the frame after the tick of frame 2.
    EXPECT_EQ(chosen, (std::vector<bool>{false, false, false, true, true}));
}

// However the engine's tick ends the mission (a request, or one of its loss checks), the open
// minimap is gone from the frame that ends it: no fade runs over the debriefing.
TEST_F(GameTest, EveryMissionEndOfTheTickClosesTheMinimapAtOnce)
{
    enum class End
    {
        Lost,
        LossElement,
        NoUsablePC,
    };
    for (End end : {End::Lost, End::LossElement, End::NoUsablePC})
    {
        SCOPED_TRACE(static_cast<int>(end));
        auto game = MakeGame();
        TFMinimap* minimap = game->GetMinimap();
        ASSERT_NE(minimap, nullptr);
        bool closedAtEnd = false;
        game->frameHook = [&](TFGame& g)
        {
            TFEngine& engine = *g.GetEngine();
            const u32 frame = g.GetActiveFrameCount();
            if (frame == 1)
                minimap->Show(true, true);
            if (frame == 3)
            {
                ASSERT_TRUE(minimap->IsExpanded());
                if (end == End::Lost)
                    engine.endLostRequest = 1;
                else if (end == End::LossElement)
                    engine.missionLossElement = engine.pcs[0];
                else
                    engine.pcs[0]->available = 0;
            }
            // The frame after the tick that ended the mission, before its debriefing.
            if (frame == 4)
                closedAtEnd = g.requestCode != 0 && !minimap->IsExpanded() && !minimap->IsAnimating();
        };
        DebriefingReader reader;
        game->Run();
        EXPECT_GT(reader.pages, 0);
        EXPECT_TRUE(closedAtEnd);
    }
}

TEST_F(GameTest, ALevelWithoutCharactersIsLostOnItsFirstTickAndEndsAfterTheDebriefing)
{
    auto game = MakeGame(false);
    DebriefingReader reader;
    EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestContinue));
    EXPECT_EQ(reader.pages, 2);
    EXPECT_EQ(game->GetTickCount(), 1u);
}

// A mission ends with its debriefing while the campaign is under way (ARES read as a signed byte
// below 10, unset included), and with none past the campaign's end.
TEST_F(GameTest, NoDebriefingFollowsAMissionPastTheCampaignsEnd)
{
    TempDir tables;
    ASSERT_TRUE(demo::WriteDemoTables(tables.Path()));
    TFCampaign campaign(tables.Path().c_str(), false);
    const struct
    {
        u8 ares;
        int pages;
    } cases[] = {{255, 2}, {9, 2}, {200, 2}, {10, 0}, {11, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.ares));
        campaign.Reset();
        campaign.SetARES(c.ares);
        auto game = MakeGame(false);
        DebriefingReader reader;
        EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestContinue));
        EXPECT_EQ(reader.pages, c.pages);
    }
}

TEST_F(GameTest, QueuedMouseRecordsBecomePointerMessagesInOrderUnlessThePointerIsBlocked)
{
    for (bool blocked : {false, true})
    {
        SCOPED_TRACE(blocked ? "blocked" : "free");
        auto game = MakeGame();
        PointerLog log;
        TFMessenger::Instance().AddListener(&log);
        TFMessenger::Instance().pointerBlocked = blocked ? 1 : 0;
        // Before the second frame: a move of (6, 4) as one record, then one of (-10, 0).
        game->frameHook = [&](TFGame& g)
        {
            if (g.GetActiveFrameCount() == 1)
            {
                VXThreadedInput::PushEvent(MouseRecord(VXMOUSE_X, 6));
                VXThreadedInput::PushEvent(MouseRecord(VXMOUSE_Y, 4));
                VXThreadedInput::PushEvent(MouseRecord(VXMOUSE_X, -10));
            }
            if (g.GetActiveFrameCount() == 2)
                g.requestCode = GameRequestLeave;
        };
        game->Run();
        TFMessenger::Instance().RemoveListener(&log);
        if (blocked)
        {
            EXPECT_TRUE(log.codes.empty());
            continue;
        }
        ASSERT_EQ(log.codes, (std::vector<u32>{PtrMove, PtrMove}));
        EXPECT_EQ(log.positions[0], VXGeoPoint2D(kWidth / 2 + 6, kHeight / 2 + 4));
        EXPECT_EQ(log.positions[1], VXGeoPoint2D(kWidth / 2 - 4, kHeight / 2 + 4));
    }
}

TEST_F(GameTest, ScreenshotsAreScreenSizedTargaFilesUnderTheFirstFreeNumber)
{
    auto game = MakeGame();
    LeaveAfter(*game, 2);
    game->Run();
    const u64 bytes = 18 + u64(kWidth) * kHeight * 2;
    EXPECT_EQ(game->TakeScreenshot(), "screen000.tga");
    EXPECT_EQ(std::filesystem::file_size("screen000.tga"), bytes);
    // The map's bands show: the picture is not one colour.
    std::ifstream file("screen000.tga", std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bool varied = false;
    for (size_t i = 20; i + 1 < data.size() && !varied; i += 2)
        varied = data[i] != data[18] || data[i + 1] != data[19];
    EXPECT_TRUE(varied);

    TFCommandMessage key(CmdScreenshot);
    TFMessenger::Instance().Dispatch(key);
    EXPECT_EQ(game->lastScreenshot, "screen001.tga");
    // A gap is filled first; with every name taken the last one is written again.
    std::filesystem::remove("screen000.tga");
    platform::FileSystem::ForgetListings();
    EXPECT_EQ(game->TakeScreenshot(), "screen000.tga");
    for (int n = 2; n < 999; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03d.tga", n);
        std::ofstream(name) << "x";
    }
    platform::FileSystem::ForgetListings();
    EXPECT_EQ(game->TakeScreenshot(), "screen998.tga");
    EXPECT_EQ(std::filesystem::file_size("screen998.tga"), bytes);
}

// What the window system sends when the player minimises the game's window or brings it back.
void SendWindowEvent(u32 windowId, SDL_WindowEventID what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = static_cast<u8>(what);
    SDL_PushEvent(&event);
}

// The game on its real devices (window, input thread), on the virtual clock and on the wall
// clock: the player minimises it and the game only waits for window messages, without ticking;
// once the window is restored, the game plays on and hears the mouse again.
TEST_F(GameTest, AMinimisedGameWaitsAndPlaysOnOnceItsWindowIsRestored)
{
    m_manager.reset();
    TFGameDevices devices;
    devices.StartDisplay(kWidth, kHeight, false);
    devices.StartInput(true);
    const u32 window = devices.GetDrawManager()->GetWindow()->GetEventWindowId();
    for (bool wallClock : {false, true})
    {
        SCOPED_TRACE(wallClock ? "wall clock" : "virtual clock");
        platform::Clock::SetSource(wallClock ? nullptr : &m_clock);
        auto game = MakeGame(true, devices.GetThreadedInput());
        PointerLog log;
        TFMessenger::Instance().AddListener(&log);
        constexpr u32 kMinimisedAt = 3, kWaits = 5;
        u32 waits = 0, ticksAway = 0, ticksWhileAway = 0, restoredAt = 0;
        bool queued = false;
        game->frameHook = [&](TFGame& g)
        {
            const u32 frame = g.GetActiveFrameCount();
            if (g.GetFrameCount() > 0 && !g.WasLastFrameActive())
            {
                if (++waits == 1)
                    ticksAway = g.GetTickCount();
                ticksWhileAway = g.GetTickCount() - ticksAway;
                if (waits == kWaits)
                {
                    SendWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
                    SendWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
                }
                return;
            }
            if (frame == kMinimisedAt)
            {
                SendWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
                SendWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
            }
            if (waits > 0 && restoredAt == 0)
                restoredAt = frame;
            if (restoredAt != 0 && frame == restoredAt + 1)
            {
                // A mouse move, handed to the frame once the input thread has queued it.
                SDL_Event motion{};
                motion.type = SDL_MOUSEMOTION;
                motion.motion.windowID = window;
                motion.motion.xrel = 5;
                SDL_PushEvent(&motion);
                platform::MessagePump::Pump();
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (VXThreadedInput::GetEventCount() == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                queued = VXThreadedInput::GetEventCount() > 0;
            }
            if (restoredAt != 0 && frame == restoredAt + 3)
                g.requestCode = GameRequestLeave;
        };
        EXPECT_EQ(game->Run(), static_cast<u32>(GameRequestLeave));
        TFMessenger::Instance().RemoveListener(&log);
        EXPECT_GE(waits, kWaits);
        EXPECT_EQ(ticksWhileAway, 0u);
        EXPECT_EQ(game->GetTickCount(), game->GetActiveFrameCount());
        EXPECT_EQ(restoredAt, kMinimisedAt + 2); // the frame that saw the minimise still ran
        EXPECT_TRUE(queued);
        EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), u32(PtrMove)), 1);
        EXPECT_EQ(g_applicationActive, 1);
        EXPECT_FALSE(platform::MessagePump::IsMinimised());
        EXPECT_TRUE(devices.GetInput()->IsAcquired());
        EXPECT_LT(platform::MessagePump::CursorDisplayCount(), 0);
    }
    platform::Clock::SetSource(&m_clock);
}

TEST(GameFrameRateTest, AnAverageOfNothingShowsZeroFramesASecond)
{
    EXPECT_EQ(TFGame::FramesPerSecond(0), 0u);
    EXPECT_EQ(TFGame::FramesPerSecond(40), 25u);
    EXPECT_EQ(TFGame::FramesPerSecond(400), 2u);
}

} // namespace

namespace
{

VXInputEvent KeyRecord(u8 code, bool down)
{
    VXInputEvent event;
    event.kind = VXINPUT_EVENT_KEYBOARD;
    event.offset = code;
    event.data = down ? 0x80 : 0;
    return event;
}

} // namespace

TEST_F(GameTest, EscapePausesIntoTheInGameMenuWhoseChoiceTheGameTakes)
{
    constexpr u8 kEscape = 1, kReturn = 28, kUp = 200, kDown = 208;
    struct Case
    {
        const char* name;
        std::vector<u8> menuKeys; // pressed in turn inside the menu
        std::vector<std::string> windows;
        u32 result;
    };
    const std::vector<Case> cases = {
        {"Escape resumes", {kEscape}, {"opened", "closed 0"}, GameRequestLeave},
        {"quit answered no, then resumed",
         {kUp, kReturn, kEscape, kEscape},
         {"opened", "opened", "closed", "closed 0"},
         GameRequestLeave},
        {"quit answered yes", {kUp, kReturn, kReturn}, {"opened", "opened", "closed", "closed 6"}, GameRequestContinue},
        // Options is the fourth button down; leaving it unchanged keeps the pause menu open.
        {"options left unchanged, then resumed",
         {kDown, kDown, kDown, kDown, kReturn, kEscape, kEscape},
         {"opened", "opened", "closed", "closed 0"},
         GameRequestLeave},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto game = MakeGame();
        std::vector<std::string> windows;
        TFMenuLayout::SetWindowObserver(
            [&windows](TFMenuWindow* window, bool opened)
            {
                if (opened)
                    windows.push_back("opened");
                else if (auto* menu = dynamic_cast<TFMenuInGame*>(window))
                    windows.push_back("closed " + std::to_string(menu->GetRequest()));
                else
                    windows.push_back("closed");
            });
        // Each key goes down on one pass of the menu and up on the next, three passes apart.
        u32 passes = 0;
        TFPassHook::Set(
            [&](TFPassHook::Kind kind)
            {
                if (kind != TFPassHook::kMenu)
                    return;
                const u32 key = passes / 3, phase = passes % 3;
                if (key < c.menuKeys.size() && phase < 2)
                    VXThreadedInput::PushEvent(KeyRecord(c.menuKeys[key], phase == 0));
                if (++passes > 200)
                    g_windowDestroyed = 1; // a loop that runs away ends the run
            });
        game->frameHook = [](TFGame& g)
        {
            if (g.GetActiveFrameCount() == 1 || g.GetActiveFrameCount() == 2)
                VXThreadedInput::PushEvent(KeyRecord(kEscape, g.GetActiveFrameCount() == 1));
            if (g.GetActiveFrameCount() == 6)
                g.requestCode = GameRequestLeave;
        };
        EXPECT_EQ(game->Run(), c.result);
        TFPassHook::Set(nullptr);
        TFMenuLayout::SetWindowObserver(nullptr);
        EXPECT_EQ(windows, c.windows);
        EXPECT_LT(passes, 200u);
        g_windowDestroyed = 0;
    }
}

// The options page changes the profile's highlight switch while the game is paused; once the
// menu closes the elements of the running level draw by the new switch, not by the one the level
// loaded with.
TEST_F(GameTest, ClosingTheInGameMenuHandsTheProfilesOptionsToTheLevel)
{
    constexpr u8 kEscape = 1;
    auto game = MakeGame();
    const std::vector<TFElement*>& elements = game->GetEngine()->GetAllElements();
    ASSERT_FALSE(elements.empty());
    ASSERT_EQ(elements.front()->highlightMode, 1);
    u32 passes = 0;
    TFPassHook::Set(
        [&](TFPassHook::Kind kind)
        {
            if (kind != TFPassHook::kMenu)
                return;
            if (passes == 0)
                TFEngine::ProfileGraphics().highlightMode = 0;
            if (passes == 1 || passes == 2)
                VXThreadedInput::PushEvent(KeyRecord(kEscape, passes == 1));
            if (++passes > 200)
                g_windowDestroyed = 1;
        });
    game->frameHook = [&](TFGame& g)
    {
        if (g.GetActiveFrameCount() == 1 || g.GetActiveFrameCount() == 2)
            VXThreadedInput::PushEvent(KeyRecord(kEscape, g.GetActiveFrameCount() == 1));
        if (g.GetActiveFrameCount() == 6)
            g.requestCode = GameRequestLeave;
    };
    EXPECT_EQ(game->Run(), GameRequestLeave);
    TFPassHook::Set(nullptr);
    g_windowDestroyed = 0;
    EXPECT_GT(passes, 0u);
    EXPECT_EQ(elements.front()->highlightMode, 0);
}
