// The running game: construction and teardown, the frame loop, the per-frame update and drawing,
// and the commands it owns.

#include "game/start/TFGamePadInput.h"
#include "game/start/TFGame.h"
#include "game/menus/TFMenuPopupText.h"
#include "VXLibNG/VXWideFormat.h"
#include "game/interface/TFWidgetRequirements.h"
#include "game/start/TFSkillPanel.h"
#include "game/engine/TFFrameHolder.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXConsoleSurface.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPictureTGA.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFShapePainter.h"
#include "game/engine/TFSpriteScriptor.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFPartyBar.h"
#include "game/interface/TFWidgetBlazonBar.h"
#include "game/interface/TFWidgetPortrait.h"
#include "game/menus/TFMenuMissionState.h"
#include "game/script/TFScript.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFVirtualMachine.h"
#include "game/sound/TFSound.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFConsole.h"
#include "game/start/TFConsoleCommands.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFPassHook.h"
#include "game/start/TFPointerMessage.h"
#include "game/start/TFStartupRecord.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessagePump.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{

TFGame* g_game = nullptr;
TFGame::EngineHook g_engineHook;

// Campaign value 6: the mission's play time in seconds.
constexpr u32 kPlayTimeValue = 6;
// The mission profile's location of the home camp.
constexpr u32 kHomeCampLocation = 8;
// Keyboard translator mask: quick load, quick save, game menu and the other keys.
constexpr u8 kAllKeysAllowed = 15;
// Frame periods: 25 frames a second, 2.5 in slow motion.
constexpr u32 kFramePeriod = 40;
constexpr u32 kSlowMotionPeriod = 400;
// Tooltips show after a second of pointing (the manager's own default is three).
constexpr u32 kTooltipDelay = 25;
// Screenshots are numbered 000 to 998; with all taken, the last is overwritten.
constexpr long kScreenshotNames = 999;
// Widget event kinds the game reads beyond the toolkit's own: a press, and a widget's request for
// a cursor (its parameter the cursor id).
constexpr u32 kPressEvent = 1;
constexpr u32 kCursorRequestEvent = 17;
// The camp button tells the home camp's script that the gang sets off.
constexpr u32 kCampScriptMessage = 1000;

u64 MicrosSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<u64>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// Title of the "Continue" savegame.
constexpr u32 kContinueTitle = 246;
// The camp's alert button's own tip, which says where the map is, also shown along the bottom
// when the band comes to the camp: nothing else on its screen says how to go on.
constexpr u32 kCampAlertTip = 297;
constexpr u32 kCampAlertHintFrames = 250;
// The code console waits for a key in slices, so that a destroyed window ends it.
constexpr u32 kConsoleKeyWait = 100;

void DispatchCommand(u32 code, u32 value = 0)
{
    TFCommandMessage message(code, value);
    TFMessenger::Instance().Dispatch(message);
}

void DispatchButton(u32 code, u32 actor, u32 value)
{
    TFButtonMessage message(code, actor, value);
    TFMessenger::Instance().Dispatch(message);
}

TFMissionRecord MissionRecordOf(const TFMission* mission)
{
    TFMissionRecord record;
    if (!mission || !mission->profile)
        return record;
    const TFMissionProfile& profile = *mission->profile;
    record.id = profile.id;
    record.missionName = profile.missionName;
    record.levelName = profile.levelName;
    record.kind = profile.type;
    record.missionType = profile.location;
    record.recruitMin = profile.recruitsMinimum;
    record.recruitMax = profile.recruitsMaximum;
    return record;
}

} // namespace

TFGame* TFGame::GetInstance()
{
    return g_game;
}

void TFGame::SetEngineHook(EngineHook hook)
{
    g_engineHook = std::move(hook);
}

std::unique_ptr<TFGame> TFGame::Create(TFMission* missionRecord)
{
    // The campaign's gang stands on the level's start slots; a hook that is installed runs after.
    EngineHook installed = g_engineHook;
    g_engineHook = [installed](TFEngine& built)
    {
        built.placeGang = TFElementActorPC::PlaceGang;
        if (installed)
            installed(built);
    };
    auto game = std::make_unique<TFGame>(missionRecord, g_pThreadedInput, TFSound::GetInstance());
    g_engineHook = std::move(installed);
    return game;
}

TFGame::TFGame(TFMission* missionRecord, VXThreadedInput* threadedInput, TFSound* soundDevice)
{
    // 2. The messenger, the play time, the published game, the singletons, the mission's place.
    TFMessenger& messenger = TFMessenger::Instance();
    if (TFCampaign* campaign = TFCampaign::GetInstance())
        campaign->SetValue(kPlayTimeValue, 0);
    g_game = this;
    m_previousServices = &TFGameServices::Get();
    TFGameServices::Install(this);
    drawManager = VXDrawManager::GetInstance();
    resourceManager = VXResourceManager::GetInstance();
    mission = missionRecord;
    inWendmoor = mission && mission->profile && mission->profile->location == kHomeCampLocation ? 1 : 0;
    // The last game's sprite frames leave memory; this level pages in its own as it draws them.
    if (TFFrameHolder* frames = TFFrameHolder::GetInstance())
        frames->PageOutAll();
    input = threadedInput;
    sound = soundDevice;
    // 3. The keyboard translator.
    keyboard = std::make_unique<TFKeyboardInput>();
    groupMode = 0;
    resumeSoundPending = 1;
    quickLoadPending = quickSavePending = 0;
    // 4. The profile's screen size.
    const TFGraphicConfig& graphics = TFEngine::ProfileGraphics();
    screenWidth = static_cast<u16>(graphics.resolution.x);
    screenHeight = static_cast<u16>(graphics.resolution.y);
    // The party bar, before the level's PCs ask to join it.
    partyBar = std::make_unique<TFPartyBar>(&widgetManager);
    // 5. The cursor draws over the screen.
    if (input)
        input->AttachDisplay(VXSURFACE_SCREEN);
    // 6. The console surface over the whole screen, headed by the version line.
    if (drawManager && !VXConsoleSurface::GetInstance())
        m_consoleSurface = std::make_unique<VXConsoleSurface>(drawManager);
    if (VXConsoleSurface* console = VXConsoleSurface::GetInstance(); console && drawManager)
    {
        console->CreateConsole(VXGeoBoundingBox2D(0.0f, 0.0f, screenWidth, screenHeight));
        console->ConsolePrintRich("<COLOR=FF4488><FONT=Arial><FONTSIZE=24><BOLD>Tavish Fenn Engine</BOLD><COLOR=FFFFFF> "
                                  "<COLOR=FF0000>v%d.%d.%03d<COLOR=FFFFFF> %s",
                                  g_startupRecord.majorVersion, g_startupRecord.minorVersion,
                                  g_startupRecord.buildNumber, g_startupRecord.versionTag.c_str());
    }
    // 7. The mission script is loaded whether or not scripts run; a name that cannot name a
    // script file loads none.
    LoadMissionScript();
    // 8. No cursor from the input thread while the level loads.
    VXThreadedInput::EnableThreadCursor(false);
    // 9. The engine.
    engine = std::make_unique<TFEngine>(drawManager, sound);
    engine->ClearOverlays();
    if (g_engineHook)
        g_engineHook(*engine);
    // The console's commands act on this level (the engine attached itself to the console).
    TFConsoleCommands::Install(*TFConsole::Instance());
    // 10-11, 14. The bottom strip with its buttons.
    BuildInterface();
    // 12. The console surface stays hidden.
    if (drawManager)
        drawManager->ShowConsole(false);
    // 15-16. The game listens after the engine; the level loads.
    messenger.AddListener(this);
    const TFMissionRecord record = MissionRecordOf(mission);
    if (VXConsoleSurface* console = VXConsoleSurface::GetInstance(); console && console->IsCreated())
        console->ConsolePrintf("Using protolevel \"%s\"\n", record.levelName.c_str());
    engine->LoadLevel(record);
    // 17. A mission's minimap over the level's mini-map picture, near the top-right corner. The
    // home camp has none on its screen (its camp buttons take that corner); the object is kept
    // all the same, as the level's savegame holds its record in every game.
    minimap = std::make_unique<TFMinimap>(&widgetManager);
    if (!inWendmoor)
    {
        minimap->Create(u"Minimap",
                        VXGeoBoundingBox2D(VXGeoPoint2D(screenWidth - 83.0f, 38.0f), VXGeoPoint2D(screenWidth - 83.0f, 38.0f)), 0);
        minimap->SetSurface(VXSURFACE_SCREEN);
        minimap->SetTooltip(::GetText(291));
        minimap->SetTooltipOn(true);
        widgetManager.AddWindow(minimap.get());
        partyBar->SetFrontWindow(minimap.get());
    }
    // 17. The home camp's buttons, or a mission's: button B only where the mission can be left.
    ShowMissionButtonA(false);
    if (inWendmoor)
    {
        // The skill panel only shows: disabled, it takes no clicks.
        campPanel = std::make_unique<TFSkillPanel>();
        campPanel->Create();
        campPanel->SetEnabled(false);
        campPanel->SetActor(nullptr);
        campPanel->SetSurface(VXSURFACE_SCREEN);
        widgetManager.AddWindow(campPanel.get());
        characterSelection.AddWidget(&campButton);
        characterSelection.AddWidget(&campAlertButton);
        characterSelection.AddWidget(&selectAllButton);
        characterSelection.AddWidget(&previousPortraitButton);
        characterSelection.AddWidget(&nextPortraitButton);
        ShowMissionButtonB(false);
        RebuildCampaignPanel();
        const TFCampaign* campaign = TFCampaign::GetInstance();
        campButtonShown = campaign && campaign->GetChosenMission() ? 1 : 0;
        campAlertShown = campButtonShown ? 0 : 1;
        ShowCampButtons();
    }
    else
    {
        border.AddWidget(&quickStartButton);
        border.HideWidget(&quickStartButton);
        characterSelection.AddWidget(&missionInfoButton);
        characterSelection.AddWidget(&clockWidget);
        const u32 type = mission && mission->profile ? mission->profile->type : 7;
        ShowMissionButtonB(type == 1 || type == 3 || type == 6);
    }
    // 18. The zoom buttons offer what the view can do; the input thread draws the cursor again,
    // without glow.
    zoomInButton.SetEnabled(engine->CanZoomIn());
    zoomOutButton.SetEnabled(engine->CanZoomOut());
    VXThreadedInput::EnableThreadCursor(true);
    VXThreadedInput::SetGlowMode(false);
    // 19. The widgets take their places for the screen and their hotkeys.
    Layout(screenWidth, screenHeight);
    ApplyWidgetHotkeys();
    // 20. The frame clock starts, and the path finder with it.
    std::memset(frameTimes, 0, sizeof frameTimes);
    frameStartTick = platform::Clock::TickCount();
    engine->StartPathfinder();
    // 21. Tooltip fonts and delay.
    m_tooltipFont = TFFontManager::Instance().GetFont("Tooltips");
    m_tooltipShadowFont = TFFontManager::Instance().GetFont("Background");
    widgetManager.SetTooltipFonts(m_tooltipFont.get(), m_tooltipShadowFont.get());
    widgetManager.SetTooltipDelay(kTooltipDelay);
    // A new game's popups owe nothing to the last game's ticks.
    TFMenuPopupText::ResetLastShownTime();
}

TFGame::~TFGame()
{
    // 1. The next-mission team was this mission's; the home camp keeps it.
    if (!inWendmoor)
        if (TFCampaign* campaign = TFCampaign::GetInstance())
            campaign->ClearNextMissionTeam();
    // 2. The popup and the campaign panel leave the widget manager.
    if (popupWindow)
        widgetManager.RemoveWindow(popupWindow.get());
    popupWindow.reset();
    m_retiredPopup.reset();
    if (blazonBar)
        widgetManager.RemoveWindow(blazonBar.get());
    blazonBar.reset();
    if (requirementsPanel)
        widgetManager.RemoveWindow(requirementsPanel.get());
    requirementsPanel.reset();
    if (campPanel)
        widgetManager.RemoveWindow(campPanel.get());
    campPanel.reset();
    if (partyBar)
        partyBar->SetFrontWindow(nullptr);
    if (minimap && !inWendmoor)
        widgetManager.RemoveWindow(minimap.get());
    minimap.reset();
    // 3. The game hears no more messages.
    TFMessenger::Instance().RemoveListener(this);
    // 4. The PCs' portraits go with the engine: the bar lets go of them first.
    if (partyBar)
        partyBar->Clear();
    if (engine)
    {
        if (sound)
            sound->DeactivateLevel(true);
        engine->StopPathfinder();
        TFVirtualMachine::Uninitialize();
        engine.reset();
    }
    keyboard.reset();
    VXThreadedInput::LeaveGameClock();
    // The widget manager lets go of the fonts before they go.
    widgetManager.SetTooltipFonts(nullptr, nullptr);
    // The console surface this game made goes with it.
    if (m_consoleSurface)
    {
        if (drawManager && m_consoleSurface->IsCreated())
        {
            drawManager->ShowConsole(false);
            drawManager->SetConsoleSurfaceId(VXSURFACE_INVALID);
            drawManager->DeleteSurface(m_consoleSurface->GetSurfaceId());
        }
        m_consoleSurface.reset();
    }
    // 7. These are built again on their next use.
    TFMessenger::DestroyInstance();
    TFConsole::Destroy();
    TFSpriteScriptor::Destroy();
    if (&TFGameServices::Get() == this)
        TFGameServices::Install(m_previousServices);
    // Nothing may reach a deleted game through the global pointer.
    if (g_game == this)
        g_game = nullptr;
}

void TFGame::LoadMissionScript()
{
    const std::string mission = MissionRecordOf(this->mission).missionName;
    const std::string path = TFVirtualMachine::ScriptPathOf(mission);
    if (!path.empty())
        TFVirtualMachine::Initialize(path);
    char line[200];
    if (g_startupRecord.scriptsEnabled)
        std::snprintf(line, sizeof line, "Using script \"%s\"\n", path.c_str());
    else
        std::snprintf(line, sizeof line, "Not using script !\n");
    DebugPrintf("%s", line);
    if (VXConsoleSurface* console = VXConsoleSurface::GetInstance(); console && console->IsCreated())
        console->ConsolePrintf("%s", line);
}

bool TFGame::IsSelectionStateSet()
{
    return engine && engine->IsSelectionStateSet();
}

u32 TFGame::GetSelectionCount()
{
    return engine ? static_cast<u32>(engine->selection.GetCount()) : 0;
}

u32 TFGame::GetSelectedActor(u32 index)
{
    return engine ? engine->GetSelectedHandle(index) : 0;
}

bool TFGame::IsSelected(u32 actor)
{
    return engine && engine->IsSelectedHandle(actor);
}

u32 TFGame::GetPCCount()
{
    return engine ? engine->pcs.Size() : 0;
}

u32 TFGame::GetPC(u32 index)
{
    return engine ? engine->GetPCHandle(index) : 0;
}

bool TFGame::IsSelectablePC(u32 actor)
{
    return engine && engine->IsSelectablePCHandle(actor);
}

// --- Frame loop ------------------------------------------------------------------------------------

u32 TFGame::Run()
{
    TFMessenger& messenger = TFMessenger::Instance();
    // 1-3. Set-up: cursor, empty input, the translators and widgets see one empty frame.
    VXThreadedInput::SetCursorVisible(true);
    mouseState = VXMouseState();
    std::memset(keyState, 0, sizeof keyState);
    keyboard->Update(keyState, kAllKeysAllowed);
    widgetManager.ProcessMouse(mouseState, keyState, true);
    widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    VXThreadedInput::ClearEvents();
    widgetManager.SetCursorHotspot(VXThreadedInput::GetCursorHotspot());
    // 4. The console learns the engine and the AI's switches; the level starts.
    TFArtificialIntelligence::InstallConsoleCommands(*TFConsole::Instance());
    engine->StartLevel();
    // 5. A campaign state of 0 plays no level: the campaign is over.
    if (TFCampaign* campaign = TFCampaign::GetInstance(); campaign && campaign->GetARES() == 0)
    {
        ShowPseudoMissionText();
        return GameRequestContinue;
    }
    // 6. The play timer and the campaign panel; the campaign as the mission begins, and the
    // "Restart" savegame (not in the home camp). Also for a game built to load a savegame: its
    // campaign is the one the saved mission began with, and a restart after the load must find
    // this mission, not the one that wrote "Restart" last.
    StartPlayTimer();
    RebuildCampaignPanel();
    if (TFCampaign* campaign = TFCampaign::GetInstance())
    {
        m_missionBackup = campaign->SaveImage();
        if (leaveOnRefusedLoad)
            HoldRestart();
        else if (TFCampaign::WriteBackupImage(m_missionBackup))
            SaveOrLoadRestart(true);
    }
    // 7. Back in the home camp the level script hears it (not on a load in place).
    if (inWendmoor && requestCode != GameRequestLoad)
    {
        TFScript::SendMessage(nullptr, 1001);
        RunCampProduction();
        if (campAlertShown && campAlertButton.IsEnabled())
            ShowBottomText(::GetText(kCampAlertTip), kCampAlertHintFrames);
    }
    // 8. The cursor starts where the input thread has it; older input is dropped.
    widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    VXThreadedInput::ClearEvents();

    if (g_startupRecord.gamepad && !gamePad)
        gamePad = std::make_unique<TFGamePadInput>();
    bool wasActive = true;
    for (;;)
    {
        if (frameHook)
            frameHook(*this);
        TFPassHook::Pass(TFPassHook::kGame);
        // A game whose own image was refused after a refused load is not played on.
        if (!lostToRefusal.empty())
        {
            u32 left = 0;
            requestCode = GameRequestLeave;
            HandleRequest(left);
            return left;
        }
        m_retiredPopup.reset();
        // 1. A closed window ends the loop.
        if (g_windowDestroyed)
            return GameRequestContinue;
        // 2. The frame starts.
        frameStartTick = platform::Clock::TickCount();
        ++m_frameCount;
        // 3. An inactive application only handles window messages.
        if (platform::MessagePump::IsMinimised())
            g_applicationActive = 0;
        if (!g_applicationActive)
        {
            if (wasActive)
            {
                wasActive = false;
                Minimize();
            }
            if (!g_applicationActive)
                WaitAndDispatchMessage();
            m_lastFrameActive = 0;
            continue;
        }
        // 4. The system cursor sits at the window's centre; the frame is measured from here.
        wasActive = true;
        m_lastFrameActive = 1;
        if (drawManager && drawManager->GetWindow())
        {
            const platform::Window* window = drawManager->GetWindow();
            platform::MessagePump::WarpPointer(window->GetFrameWidth() / 2, window->GetFrameHeight() / 2);
        }
        const u32 frameReference = platform::Clock::TickCount();
        const auto updateStart = std::chrono::steady_clock::now();
        // 5. The game pad's state, before the queued input.
        if (gamePad)
            gamePad->Update();
        // 6. Every queued record in turn, and one pass with none.
        bool first = true;
        while (first || VXThreadedInput::GetEventCount() > 0)
        {
            RunInputBlock(VXThreadedInput::GetEventCount() > 0);
            first = false;
        }
        // 7. The in-game menu or the campaign map asked for.
        if (gameMenuRequested)
        {
            gameMenuRequested = 0;
            // A save from this menu is written with the picture of the loaded game as drawn, as
            // from the menu the player opens.
            if (engine)
                engine->CaptureThumbnail();
            resumeSoundPending = 1;
            if (sound)
                sound->SetActivation(2);
            RunInGameMenu();
        }
        else if (missionEndDialogRequested)
            ShowMissionEndDialog();
        // 8. The level's sound starts with the first frame, with the mission's music.
        if (!m_levelSoundStarted)
        {
            m_levelSoundStarted = 1;
            if (sound)
            {
                const TFCampaign* campaign = TFCampaign::GetInstance();
                const TFMission* current = campaign && campaign->GetCurrentMission() ? campaign->GetCurrentMission()
                                                                                     : mission;
                sound->ActivateLevel(current ? current->profile : nullptr, engine->levelFlag != 0);
            }
        }
        // 9. Requests.
        u32 result = 0;
        if (HandleRequest(result))
            return result;
        if (!lostToRefusal.empty()) // a load at this step could not put the game back
        {
            requestCode = GameRequestLeave;
            HandleRequest(result);
            return result;
        }
        if (requestHook)
            requestHook(*this);
        // 10. The engine ticks unless the game is being left or a mission state popup is open.
        if (requestCode != GameRequestLeave && requestCode != GameRequestLoad &&
            !(popupWindow && popupWindow->IsActive()))
        {
            requestCode = engine->Tick();
            ++m_ticks;
        }
        // 11. The interface requests of the frame and the buttons that follow the party bar, after
        // the tick so that the frame drawn shows what the tick changed.
        UpdateInterfacePass();
        UpdateInterfaceButtons();
        m_lastUpdateMicros = MicrosSince(updateStart);
        const auto drawStart = std::chrono::steady_clock::now();
        Draw(true, true);
        m_lastDrawMicros = MicrosSince(drawStart);
        // 12. Sound resumes after a pause, on a clean keyboard.
        if (resumeSoundPending)
        {
            keyboard->Clear();
            std::memset(keyState, 0, sizeof keyState);
            resumeSoundPending = 0;
            if (sound)
                sound->SetActivation(3);
        }
        // 13. The sound system's frame.
        if (sound)
            sound->Update();
        // 14. The level script's "PostInitialize", once, when it has one.
        if (engine->AreScriptsRunning() && !postInitializeDone)
        {
            postInitializeDone = 1;
            if (engine->scriptProxy->HasPostInitialize())
                engine->scriptProxy->PostInitialize();
        }
        // 15. The frame wait sleeps to its deadline.
        const u32 period = messenger.slowMotion ? kSlowMotionPeriod : kFramePeriod;
        const u32 elapsed = platform::Clock::TickCount() - frameReference;
        if (elapsed < period)
            platform::Clock::Sleep(period - elapsed);
        // 16. The messenger ends the frame; window messages are handled.
        messenger.EndFrame();
        platform::MessagePump::ShowCursor(false);
        PeekAndDispatchMessage();
        // 17. A quick load or save asked for during a scroll or zoom runs once the view is still.
        if (quickLoadPending && engine->IsViewIdle())
        {
            quickLoadPending = 0;
            DispatchCommand(CmdQuickLoad);
        }
        if (quickSavePending && engine->IsViewIdle())
        {
            quickSavePending = 0;
            DispatchCommand(CmdQuickSave);
        }
        ++m_activeFrames;
    }
}

void TFGame::RunInputBlock(bool recordQueued)
{
    TFMessenger& messenger = TFMessenger::Instance();
    // 1-2. The recorded or live input of the frame; a blocked pointer reads as still.
    if (recordQueued)
        VXThreadedInput::PopEvent(mouseState, keyState);
    if (messenger.pointerBlocked)
        mouseState = VXMouseState();
    // 3. Keys, scrolling and zooming.
    keyboard->Update(keyState, kAllKeysAllowed);
    keyboard->ScrollAndZoom(widgetManager.GetCursorPosition(), mouseState.wheel);
    // 4. While the engine holds the mouse, the widgets see it without acting on it.
    const bool captured = engine->dragPrimary || engine->dragSecondary;
    const VXMouseCursor* cursor = widgetManager.GetCursor();
    const u16 flags = cursor ? cursor->GetButtonFlags() : 0;
    VXWidgetEvent* events = nullptr;
    if (mouseState.left == 0 && flags == VXMOUSE_LEFT_HELD &&
        (captured || (messenger.leftDrag && engine->IsSelectionStateSet())))
        widgetManager.ProcessMouse(mouseState, keyState, true);
    else
        events = widgetManager.ProcessMouse(mouseState, keyState, captured);
    // 5. The widgets' events are handled.
    Update(events);
    // 6. The wheel in tracking mode.
    if (VXThreadedInput::IsTrackingMode())
    {
        const u32 direction = VXThreadedInput::GetWheelDirection();
        if (direction != 2)
            DispatchPointer(PtrWheel, direction);
    }
    // 7. A pointer that moved is told once.
    if (mouseState.x != 0 || mouseState.y != 0)
    {
        DispatchPointer(PtrMove, 0);
        mouseState.x = mouseState.y = 0;
        pointerMessageSent = 1;
    }
    else
        pointerMessageSent = 0;
    // 8. Buttons no widget took go to the listeners.
    const u16 buttons = cursor ? cursor->GetButtonFlags() : 0;
    if (buttons != 0 && !events)
        DispatchPointer(PtrButtons, buttons);
    // 9. The wheel counts only for its own frame.
    mouseState.wheel = 0;
}

void TFGame::DispatchPointer(u32 code, u32 value)
{
    TFPointerMessage message(code, widgetManager.GetCursorPosition(), value);
    TFMessenger::Instance().Dispatch(message);
}

void TFGame::TellCampOfLoad()
{
    // The game that saved never sent this message: delivered within the call, it leaves no
    // sequence behind, and the ids it took go back, so that the loaded game numbers its next
    // sequences and elements as the game that saved does (the numbers are saved). A message still
    // running keeps its ids, which no other sequence or element may share.
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    if (!manager)
        return;
    const u32 nextSequence = TFSequence::NextId();
    const u32 nextElement = TFSequenceElement::NextId();
    if (manager->DeleteIfFinished(manager->LaunchElement(TFScript::MakeMessage(nullptr, 1001, 0, 0))))
    {
        TFSequence::NextId() = nextSequence;
        TFSequenceElement::NextId() = nextElement;
    }
}

bool TFGame::HandleRequest(u32& result)
{
    switch (requestCode)
    {
    case GameRequestAbort:
    case GameRequestWon:
    case GameRequestLost:
    {
        // The mission's jingle, won or not, the play time, the player's summary and the
        // debriefing; a debriefing left without a choice ends the run. The debriefing's menu
        // music waits for the jingle's end, as its switch would pause the jingle.
        if (sound)
            sound->PlayJingle(requestCode == GameRequestWon ? 1 : 2);
        StopPlayTimer();
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        TFCampaign* campaign = TFCampaign::GetInstance();
        if (campaign && profiles.GetCurrentProfile())
        {
            profiles.GetCurrentProfile()->UpdateFromCampaign(*campaign);
            if (!profiles.Save())
                lastRefusal = "save refused: " + profiles.GetArchivePath() + ": the profiles cannot be stored";
        }
        if (ShowDebriefingChoice())
            return false;
        result = requestCode == GameRequestAbort ? static_cast<u32>(GameRequestContinue) : requestCode;
        return true;
    }
    case GameRequestLeave:
        if (sound)
            sound->SetActivation(2);
        VXThreadedInput::EnableThreadCursor(true);
        VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, true);
        result = GameRequestLeave;
        return true;
    case GameRequestContinue:
    {
        StopPlayTimer();
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        if (TFCampaign* campaign = TFCampaign::GetInstance(); campaign && profiles.GetCurrentProfile())
        {
            profiles.GetCurrentProfile()->UpdateFromCampaign(*campaign);
            // The profile has this game's seconds now: "Continue" keeps none of them, or the game
            // that takes it back up would give them to the profile a second time.
            campaign->SetValue(kPlayTimeValue, 0);
        }
        bool saved = true;
        if (TFSaveGame* kept = FindSpecialSaveGame("Continue", kContinueTitle))
            saved = SerializeGame(CurrentMissionId(), kept, true) && lastRefusal.empty();
        // Without a current profile there is no player's record to lose.
        const bool profilesStored = profiles.Save();
        if (!profilesStored && saved && profiles.GetCurrentProfile())
        {
            saved = false;
            lastRefusal = "save refused: " + profiles.GetArchivePath() + ": the profiles cannot be stored";
        }
        // A game whose save failed is not left at the first asking: the player reads why at the
        // bottom and plays on; asked again, the game is left unsaved.
        if (!saved && !m_leaveUnsavedAsked)
        {
            m_leaveUnsavedAsked = 1;
            ShowBottomText(VXWiden(lastRefusal), 100);
            StartPlayTimer();
            requestCode = GameRequestNone;
            return false;
        }
        result = GameRequestContinue;
        return true;
    }
    case GameRequestRestart:
        SaveOrLoadRestart(false);
        requestCode = GameRequestNone;
        return false;
    case GameRequestLoad:
    {
        TFSaveGame* saveGame = requestSaveGame;
        if (!saveGame || !platform::FileSystem::Exists(saveGame->GetFilePath()))
        {
            // Built for a savegame gone since its campaign was read: it is refused as any other,
            // not played from the mission's start without its backup and "Restart".
            if (leaveOnRefusedLoad)
            {
                lastRefusal = "load refused: " + (saveGame ? saveGame->GetFilePath() : std::string()) +
                              ": cannot be opened";
                result = GameRequestLeave;
                return true;
            }
            requestCode = GameRequestNone;
            requestSaveGame = nullptr;
            return false;
        }
        saveGame->RefreshInfo();
        // Another mission: the caller builds a new game for it. A game built for this savegame
        // is that game even when the header names a mission the campaign has not got (the
        // campaign chose the mission): handed back, the savegame would build game after game.
        if (static_cast<u32>(saveGame->GetMissionId()) != CurrentMissionId() && !leaveOnRefusedLoad)
        {
            result = GameRequestLoad;
            return true;
        }
        const bool loaded = SerializeGame(CurrentMissionId(), saveGame, false);
        if (!loaded && leaveOnRefusedLoad)
        {
            // Built to play this savegame: a refused one is not played from the mission's start.
            result = GameRequestLeave;
            return true;
        }
        leaveOnRefusedLoad = 0;
        if (loaded && saveGame->IsContinue())
            KeepContinueNewest(*saveGame);
        if (inWendmoor && loaded)
            TellCampOfLoad();
        requestSaveGame = nullptr;
        // A mission end the loaded game's tick had returned is acted on here, where the game that
        // saved acted on it in its next frame, before any tick.
        requestCode = loaded ? static_cast<u32>(m_loadedEnd) : static_cast<u32>(GameRequestNone);
        return requestCode != GameRequestNone && HandleRequest(result);
    }
    case GameRequestSave:
        if (requestSaveGame)
            SerializeGame(CurrentMissionId(), requestSaveGame, true);
        requestCode = GameRequestNone;
        requestSaveGame = nullptr;
        return false;
    default:
        return false;
    }
}

// --- Update and drawing -----------------------------------------------------------------------------

bool TFGame::Update(VXWidgetEvent* events)
{
    if (!events)
        return true;
    DispatchCommand(CmdPointerOverInterface);
    if (events->kind != kPressEvent)
        VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, true);
    // The bottom strip's buttons (the portraits and panels answer through their own windows). A
    // cursor request is anyone's.
    for (VXWidgetEvent* event = events; event; event = event->next)
    {
        if (event->kind == kCursorRequestEvent)
            VXThreadedInput::SetCursor(static_cast<u16>(event->param), true);
        if (event->sender == static_cast<VXWidget*>(&clockWidget))
        {
            // A held clock keeps stepping through the slots; a right click empties every PC's first slot.
            if ((event->kind == VXEVENT_CLICK || event->kind == VXEVENT_REPEATED_CLICK) && engine &&
                engine->selection.GetCount() != 0)
                ClickClock();
            else if (event->kind == VXEVENT_RIGHT_CLICK)
            {
                TFButtonMessage start(BtnCancelSlotAction, 0, 0);
                TFMessenger::Instance().Dispatch(start);
            }
            continue;
        }
        auto from = [event](VXWidget& widget) { return event->sender == static_cast<void*>(&widget); };
        if (from(quickStartButton))
        {
            // A click runs every PC's first slot (not while the clock gathers a group), a right
            // click empties it; the pointer over it shows what would run.
            if (event->kind == VXEVENT_CLICK && !groupMode)
                DispatchButton(BtnLaunchSlotAction, 0, 0);
            else if (event->kind == VXEVENT_OVER)
                DispatchButton(BtnSlotActionHover, 0, 0);
            else if (event->kind == VXEVENT_RIGHT_CLICK)
                DispatchButton(BtnCancelSlotAction, 0, 0);
            continue;
        }
        if ((from(previousPortraitButton) || from(nextPortraitButton)) &&
            (event->kind == VXEVENT_CLICK || event->kind == VXEVENT_REPEATED_CLICK))
        {
            if (partyBar && from(previousPortraitButton))
                partyBar->ScrollBack();
            else if (partyBar)
                partyBar->ScrollForward();
            continue;
        }
        if (from(missionInfoButton) && event->kind == VXEVENT_RIGHT_CLICK)
        {
            // The right click puts the pick cursor away and forgets the character it picked.
            DispatchCommand(CmdPickModeOff);
            if (engine)
                engine->SelectActor(nullptr, true);
            continue;
        }
        if (event->kind != VXEVENT_CLICK)
            continue;
        if (from(downArrowButton) || from(upArrowButton))
            DispatchButton(BtnPosture, 0, from(downArrowButton) ? 1 : 0);
        else if (from(zoomInButton) || from(zoomOutButton))
            DispatchCommand(from(zoomInButton) ? CmdZoomIn : CmdZoomOut);
        else if (from(selectAllButton))
            DispatchButton(BtnSelectOnly, 0, 0);
        else if (event->sender == static_cast<VXWidget*>(&missionButtonA))
        {
            // Leaving the home camp for a mission saves it first as "Wendmoor".
            if (inWendmoor && campaignInterface)
                ShowMissionStatePopup(QuestionLeaveCamp);
            else if (inWendmoor)
            {
                SaveWendmoor();
                ShowMissionStatePopup(QuestionCampSaved);
            }
            else
                ShowMissionStatePopup(QuestionLeaveWon);
        }
        else if (event->sender == static_cast<VXWidget*>(&missionButtonB))
        {
            if (inWendmoor)
                ShowMissionStatePopup(QuestionStayInCamp);
            else
                ShowMissionStatePopup(QuestionGiveUp);
        }
        else if (event->sender == static_cast<VXWidget*>(&campAlertButton))
            ShowMissionEndDialog();
        else if (from(missionInfoButton))
            DispatchCommand(CmdPickModeOn);
        else if (from(campButton))
            TFScript::SendMessage(nullptr, kCampScriptMessage);
    }
    return true;
}

void TFGame::Draw(bool drawCursor, bool flip)
{
    // 1-2. The view, the party bar's changes, then the widgets over it.
    engine->UpdateView();
    if (partyBar)
    {
        partyBar->Update();
        partyBar->TickPortraits();
    }
    widgetManager.Render(m_renderFrame++);
    engine->DrawCampaignCounters();
    // 3. The bottom text ("saved", "loaded") over the strip, for its frames: one centred line,
    // outlined so that it reads over any ground.
    if (overlayCountdown > 0)
    {
        engine->titbits.DrawOutlinedText(bottomText,
                                 VXGeoBoundingBox2D(0.0f, static_cast<float>(screenHeight) - 160.0f,
                                                    static_cast<float>(screenWidth), static_cast<float>(screenHeight)),
                                 2);
        --overlayCountdown;
    }
    // 4. The frame time, and the debug overlay while the messenger shows it.
    RecordFrameTime(platform::Clock::TickCount() - frameStartTick);
    if (TFMessenger::Instance().overlayFlag)
        DrawDebugOverlay();
    else
        m_mostSoundsPlaying = 0;
    // The remarks every NPC says scroll down the screen while the console's "BABYLON" shows them.
    TFArtificialIntelligence::DrawRemarkLog();
    // 5. Pointer and flip, unless the mission just ended.
    if (requestCode >= GameRequestAbort && requestCode <= GameRequestLost)
        return;
    const bool threadCursor = VXThreadedInput::IsThreadCursorEnabled();
    VXThreadedInput::ShakeMouse();
    {
        std::lock_guard<platform::CriticalSection> lock(VXThreadedInput::GetCursorLock());
        if (threadCursor && !drawCursor)
            VXThreadedInput::EnableThreadCursor(false);
        // The pointer's shine runs on the engine's ticks, which a savegame keeps.
        if (engine)
            VXThreadedInput::FollowGameClock(engine->tick, kFramePeriod);
        if (drawCursor)
            VXThreadedInput::DrawSoftwareCursor(false);
        if (flip && drawManager)
            drawManager->Flip();
    }
    // Turning the flag on empties the queue under the queue lock: never inside the cursor lock.
    if (threadCursor && !drawCursor)
        VXThreadedInput::EnableThreadCursor(true);
}

void TFGame::DrawDebugOverlay()
{
    VXConsoleSurface* console = VXConsoleSurface::GetInstance();
    if (!console || !drawManager)
        return;
    const u16 w = drawManager->GetSurfaceWidth(VXSURFACE_BACKBUFFER);
    const u16 h = drawManager->GetSurfaceHeight(VXSURFACE_BACKBUFFER);
    if (w < 200 || h < 220)
        return;
    const TFStartupRecord& record = g_startupRecord;
    console->DrawOverlayText(static_cast<u16>(w - 140), static_cast<u16>(h - 32), "v%d.%d.%03d (%s)",
                             record.majorVersion, record.minorVersion, record.buildNumber, record.versionTag.c_str());
    const u32 seconds = GetPlayTime() / 1000;
    console->DrawOverlayText(static_cast<u16>(w - 200), 8, "%02u:%02u", seconds / 60, seconds % 60);
    u32 sum = 0;
    for (u32 time : frameTimes)
        sum += time;
    const u32 average = sum / 10;
    console->DrawOverlayText(static_cast<u16>(w - 200), 16, "Time %03u -> FPS %02u", average, FramesPerSecond(average));
    if (record.soundEnabled && sound)
        DrawSoundPanel(*console, w, h);
}

void TFGame::DrawSoundPanel(VXConsoleSurface& console, u16 w, u16 h)
{
    const float W = w, H = h;
    auto fill = [this](float x1, float y1, float x2, float y2, u16 colour)
    {
        const VXGeoBoundingBox2D box(x1, y1, x2, y2);
        drawManager->Fill(VXSURFACE_BACKBUFFER, &box, colour);
    };
    auto colour = [this](u8 r, u8 g, u8 b) { return static_cast<u16>(drawManager->MakeColor(r, g, b)); };
    // The music's three moods: how much each weighs now, half a pixel per step.
    console.DrawOverlayText(static_cast<u16>(w - 160), static_cast<u16>(h - 212), "Music mode");
    drawManager->DrawRectangle(VXSURFACE_BACKBUFFER, VXGeoBoundingBox2D(W - 160, H - 200, W - 31, H - 167),
                               colour(255, 255, 255));
    const bool fifteen = drawManager->GetBitDepth() == 15;
    const u32 weights[3] = {sound->quietWeight, sound->alertWeight, sound->fightWeight};
    const u16 barColours[3] = {static_cast<u16>(fifteen ? 0x4BEC : 0x97CC), static_cast<u16>(fifteen ? 0x7F20 : 0xFE40),
                               static_cast<u16>(fifteen ? 0x7540 : 0xFA80)};
    for (u32 i = 0; i < 3; ++i)
        if (const u32 length = weights[i] / 2)
        {
            const float top = H - 197 + 10.0f * static_cast<float>(i);
            fill(W - 159, top, std::min(W, W - 159 + static_cast<float>(length)), top + 8, barColours[i]);
        }
    // The mood playing: red, green, blue by mode; another blue while a change of mood waits.
    static const u8 kModeColours[3][3] = {{0, 255, 127}, {255, 127, 0}, {255, 0, 127}};
    const u8* rgb = kModeColours[std::min<u32>(sound->musicMode, 2)];
    static const u8 kChanging[3] = {0, 127, 255};
    if (sound->musicChanged)
        rgb = kChanging;
    const TFShapePainter* painter = TFShapePainter::GetInstance();
    const u16 modeColour = painter ? painter->MakeColor24(static_cast<u32>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2])
                                   : colour(rgb[0], rgb[1], rgb[2]);
    fill(W - 76, H - 208, W - 64, H - 204, modeColour);
    console.DrawOverlayText(static_cast<u16>(w - 64), static_cast<u16>(h - 212), "%d%%",
                            static_cast<int>(sound->GetMusicTime()));
    // The sound memory by class: hits, loads and kilobytes.
    u32 stats[12] = {};
    u32 playing = 0;
    sound->GetStatistics(stats, &playing);
    fill(W - 184, H - 112, W - 4, H - 70, colour(127, 127, 160));
    static const char* const kClasses[4] = {"FX", "SR", "SP", "GL"};
    for (u32 i = 0; i < 4; ++i)
        console.DrawOverlayText(static_cast<u16>(w - 184), static_cast<u16>(h - 112 + 10 * i),
                                "H %06d M %06d S: %05d Kb %s", static_cast<int>(stats[3 * i]),
                                static_cast<int>(stats[3 * i + 1]), static_cast<int>(stats[3 * i + 2] / 1024),
                                kClasses[i]);
    // The sounds playing now and the most seen while the overlay shows.
    m_mostSoundsPlaying = std::max(m_mostSoundsPlaying, playing);
    fill(W - 184, H - 152, W - 184 + 8 * 19, H - 142, colour(32, 128, 64));
    console.DrawOverlayText(static_cast<u16>(w - 184), static_cast<u16>(h - 152), "PS: %4d MAX: %4d",
                            static_cast<int>(playing), static_cast<int>(m_mostSoundsPlaying));
}

u32 TFGame::FramesPerSecond(u32 averageMs)
{
    return averageMs == 0 ? 0 : 1000 / averageMs;
}

u32 TFGame::RecordFrameTime(u32 milliseconds)
{
    std::memmove(frameTimes, frameTimes + 1, sizeof frameTimes - sizeof frameTimes[0]);
    frameTimes[9] = milliseconds;
    u32 sum = 0;
    for (u32 time : frameTimes)
        sum += time;
    return sum / 10;
}

// --- Commands ----------------------------------------------------------------------------------------

void TFGame::ProcessMessage(TFMessage& message)
{
    if (message.Is(TFMessageKind::Button))
    {
        ProcessButton(static_cast<const TFButtonMessage&>(message));
        return;
    }
    if (!message.Is(TFMessageKind::Command))
        return;
    const auto& command = static_cast<const TFCommandMessage&>(message);
    switch (command.code)
    {
    case CmdQuickSave:
        QuickSave();
        break;
    case CmdQuickLoad:
        QuickLoad();
        break;
    case CmdBlockPointer:
        VXThreadedInput::EnableThreadCursor(false);
        characterSelection.SetEnabled(false);
        if (!inWendmoor && minimap)
            minimap->SetEnabled(false);
        break;
    case CmdUnblockPointer:
        VXThreadedInput::EnableThreadCursor(true);
        widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
        VXThreadedInput::ClearEvents();
        widgetManager.SetCursorHotspot(VXThreadedInput::GetCursorHotspot());
        characterSelection.SetEnabled(true);
        if (!inWendmoor && minimap)
            minimap->SetEnabled(true);
        break;
    case CmdScreenshot:
        TakeScreenshot();
        break;
    case CmdOpenCodeConsole:
        OpenCodeConsole();
        break;
    case CmdCodeConsoleClosed:
        VXThreadedInput::EnableThreadCursor(consoleFlag != 0);
        VXThreadedInput::ClearEvents();
        if (drawManager)
            drawManager->ShowConsole(false);
        break;
    case CmdResetInput:
        ResetInput();
        break;
    case CmdMinimize:
        Minimize();
        break;
    case CmdOpenGameMenu:
        OpenInGameMenu();
        break;
    case CmdActionStateChanged:
        UpdatePostureToggles();
        break;
    case CmdActorStateChanged:
        partyScrollUp = partyScrollDown = 0;
        break;
    case CmdZoomInStarted:
        zoomInRunning = 1;
        break;
    case CmdZoomOutStarted:
        zoomOutRunning = 1;
        break;
    case CmdZoomInDone:
    case CmdZoomOutDone:
        (command.code == CmdZoomInDone ? zoomInRunning : zoomOutRunning) = 0;
        ShowZoomButtons(command.value);
        break;
    case CmdConfirmMissionButtonA:
        RefreshCampaignPanel();
        if (campaignInterface)
        {
            TFButtonMessage deselect(BtnDeselect, 0);
            TFMessenger::Instance().Dispatch(deselect);
            TradePeasantsForBlazons();
            UpdateBlazonNumber(nullptr, nullptr, nullptr, false);
            ShowMissionEndDialog();
        }
        else
        {
            // The band sets off: the chosen mission leaves the map (the others age), and the PCs
            // left standing in the camp's production zones stay behind as its workers.
            if (TFCampaign* campaign = TFCampaign::GetInstance())
                campaign->ChooseMission(campaign->GetChosenMission());
            ResetProductionSectors();
            requestCode = GameRequestLeave;
        }
        break;
    case CmdConfirmMissionButtonB:
        ShowMissionEndDialog();
        break;
    default:
        break;
    }
}

std::string TFGame::TakeScreenshot()
{
    // With the suspend key the whole level map, with the add key the screen at a third of its
    // size, else the screen.
    const TFMessenger& messenger = TFMessenger::Instance();
    VXPictureTGA picture;
    if (messenger.suspendFlag && engine)
    {
        VXPicture16 whole;
        if (!engine->RenderWholeMap(whole) || !whole.HasData() || !picture.Assign(whole))
            return std::string();
    }
    else
    {
        if (!picture.CopyFromSurface(drawManager, VXSURFACE_SCREEN))
            return std::string();
        if (messenger.addModifier && picture.GetWidth() >= 3 && picture.GetHeight() >= 3)
            picture.Resize(VXGeoPoint2D(picture.GetWidth() / 3, picture.GetHeight() / 3), 1);
    }
    char name[32];
    for (long number = 0; number < kScreenshotNames; ++number)
    {
        std::snprintf(name, sizeof name, "screen%03li.tga", number);
        if (!VXFile::Exists(name))
            break;
    }
    if (!picture.Save(name))
        return std::string();
    lastScreenshot = name;
    return lastScreenshot;
}

void TFGame::OpenCodeConsole()
{
    TFConsole* console = TFConsole::Instance();
    // 1. Locked, it opens only while the crouch arrow is offered and not pressed in.
    if (console->IsLocked() && (!downArrowButton.IsEnabled() || downArrowButton.IsChecked() ||
                                characterSelection.IsWidgetHidden(&downArrowButton)))
        return;
    // 2-3. The thread cursor rests while the console is open; a locked one asks for a code.
    consoleFlag = VXThreadedInput::IsThreadCursorEnabled() ? 1 : 0;
    VXThreadedInput::EnableThreadCursor(false);
    VXConsoleSurface* surface = VXConsoleSurface::GetInstance();
    if (console->IsLocked() && surface && surface->IsCreated())
    {
        surface->ClearConsole();
        surface->ConsolePrintf("Enter Code:");
    }
    // 4. The console's own key loop, until its handler lets go (or the window goes).
    if (drawManager)
    {
        drawManager->ShowConsole(true);
        drawManager->Flip();
    }
    while (!g_windowDestroyed)
    {
        const u32 key = VXThreadedInput::WaitForKey(kConsoleKeyWait);
        if (key == 0)
            continue;
        if (!console->HandleKey(static_cast<u16>(key)))
            break;
        if (drawManager)
            drawManager->Flip();
    }
    // 5. The game hears that the console closed.
    DispatchCommand(CmdCodeConsoleClosed);
}

void TFGame::ResetInput()
{
    mouseState = VXMouseState();
    std::memset(keyState, 0, sizeof keyState);
    widgetManager.ResetInput();
    widgetManager.SetCursorPosition(VXThreadedInput::GetCursorPosition());
    VXThreadedInput::ClearEvents();
}

void TFGame::ShowBottomText(const std::u16string& text, u32 frames)
{
    bottomText = text;
    overlayCountdown = frames;
}

void TFGame::SetScrollDeadZones()
{
    if (!keyboard)
        return;
    const TFGraphicConfig& graphics = TFEngine::ProfileGraphics();
    const float w = static_cast<float>(graphics.resolution.x);
    const float h = static_cast<float>(graphics.resolution.y);
    keyboard->ClearScrollBlockers();
    keyboard->AddScrollBlocker(VXGeoPoint2D(0, h - 60), VXGeoPoint2D(0, h - 3));
    keyboard->AddScrollBlocker(VXGeoPoint2D(2, h - 1), VXGeoPoint2D(60, h - 1));
    keyboard->AddScrollBlocker(VXGeoPoint2D(w - 60, h - 1), VXGeoPoint2D(w - 3, h - 1));
    keyboard->AddScrollBlocker(VXGeoPoint2D(w - 1, h - 3), VXGeoPoint2D(w - 1, h - 60));
}

void TFGame::Minimize()
{
    platform::MessagePump::Minimise();
    g_applicationActive = 0;
}
