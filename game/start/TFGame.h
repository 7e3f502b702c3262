#pragma once

#include "VXLibNG/TFWidgetPanel.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/interface/TFWidgetButtonCycling.h"
#include "game/interface/TFWidgetCheckButton.h"
#include "game/interface/TFWidgetSlidingButton.h"
#include "game/interface/TFWidgetSoundButton.h"
#include "game/interface/VXWidgetButtonBitmap.h"
#include "game/interface/VXWidgetPicture.h"
#include "game/start/TFGameServices.h"
#include "game/start/TFMessageListener.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFEngine;
class TFKeyboardInput;
class TFGamePadInput;
class TFMenuMissionState;
class TFMenuWindow;
class TFMission;
class TFMinimap;
class TFPartyBar;
class TFWidgetPortrait;
class TFButtonMessage;
class TFSaveGame;
class TFSound;
class VXFile;
class TFWidgetBlazonBar;
class TFWidgetRequirements;
class TFSkillPanel;
class VXDrawManager;
class VXConsoleSurface;
class VXFont;
class VXResourceManager;
class VXThreadedInput;
struct VXWidgetEvent;

// Request codes of the frame loop.
// The questions of the mission-state box, each with its text, the command yes sends and the
// mission button it grows out of (TFGameInterface.cpp); a savegame names the one open.
enum TFMissionQuestion : u8
{
    QuestionNone = 0,
    QuestionLeaveWon = 1,   // the mission is won: go home to the camp?
    QuestionGiveUp = 2,     // mission button B: give the mission up?
    QuestionLeaveCamp = 3,  // the home camp's button A, with the campaign's interface
    QuestionCampSaved = 4,  // the home camp's button A, once it is saved
    QuestionStayInCamp = 5, // the home camp's button B
    QuestionLast = QuestionStayInCamp,
};

enum TFGameRequest : u32
{
    GameRequestNone = 0,
    GameRequestAbort = 1, // mission over, from the engine's tick
    GameRequestWon = 2,
    GameRequestLost = 3,
    GameRequestLeave = 4,
    GameRequestRestart = 5,
    GameRequestContinue = 6,
    GameRequestLoad = 7,
    GameRequestSave = 8,
};

// One running game: one mission, or one stay in the home camp. Built by the outer loop (or the
// run tool) for the campaign's mission, run frame by frame by Run, then deleted. It owns the
// keyboard translator and the level engine, listens to the messenger after the engine, and
// answers the running-game questions of the menus and translators while it lives.
//
// Of the in-game interface it builds the bottom strip ("Character Selection"): the zoom buttons,
// the posture arrows, the clock, "Quick Start" (on the "Border" window), the home camp's "Select
// All", portrait paging and blinking alert button, which opens the campaign map, and the two
// mission buttons, whose confirmation popup starts, leaves or ends a mission; the party bar, the
// minimap, the campaign panel's blazon bar; the play timer.
class TFGame : public TFMessageListener, public TFGameServices
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Called before every frame pass of Run (active or not, the first right after the set-up)
    // with the game; tools, tests and the benchmark drive and measure the game through it.
    using FrameHook = std::function<void(TFGame&)>;
    // Called right after the engine is made, before the level loads into it.
    using EngineHook = std::function<void(TFEngine&)>;

    // mission: the campaign's record of the mission to play (not owned). input, sound: the
    // program's devices (not owned; either may be null, headless tests run without them).
    TFGame(TFMission* mission, VXThreadedInput* input, TFSound* sound);
    ~TFGame() override;
    TFGame(const TFGame&) = delete;
    TFGame& operator=(const TFGame&) = delete;

    // The game while one lives, else null.
    static TFGame* GetInstance();
    // Camp production in the running level: the player chose the next mission (the workers are
    // recorded), and the band is back in the camp (the zones yield).
    static void ResetProductionSectors();
    void RunCampProduction();
    // Tells the camp's level script that a savegame was loaded in place (message 1001).
    static void TellCampOfLoad();
    // The hook the next constructions call; null for none. The caller clears it again.
    static void SetEngineHook(EngineHook hook);
    // The one way the program and its run tools build a game: on the program's threaded input and
    // sound system (either null where none runs), with the campaign's gang placed on the level's
    // start slots.
    static std::unique_ptr<TFGame> Create(TFMission* mission);

    // The frame loop; returns 2 or 3 (mission over), 4 (left), 6 (back to the main menu) or 7
    // (load another game: requestCode and requestArgument stay for the caller).
    u32 Run();
    bool Layout(u16 width, u16 height);
    bool Update(VXWidgetEvent* events);
    void Draw(bool drawCursor, bool flip) override;

    void ProcessMessage(TFMessage& message) override;

    // --- Mission buttons, campaign panel, play timer, dialogs ---
    // A requested state, unless a lock holds the button off; a button that is not enabled is
    // hidden from the bottom strip.
    void ShowMissionButtonA(bool show);
    void ShowMissionButtonB(bool show);
    void LockMissionButtonA(bool lock);
    void LockMissionButtonB(bool lock);
    // The campaign-interface mode (trading peasants for blazons) or the mission mode of the home
    // camp's panel.
    void SetInterfaceMode(bool campaign);
    void RebuildCampaignPanel();
    void RefreshCampaignPanel();
    // The requirements that the selected PCs meet light up.
    void RefreshRequirementsPanel();
    // Applies the campaign's blazon counter. The windows (each may be null): the campaign map, the
    // mission screen and a popup over it, which this may refresh or close.
    void UpdateBlazonNumber(TFMenuWindow* first, TFMenuWindow* second, TFMenuWindow* third, bool flag);
    // The verdict of the mission requirements on the next-mission team: a team, each required
    // character in it and each required action among its members'.
    static bool AreRequirementsMet(const TFMission& mission);
    void StartPlayTimer();
    void StopPlayTimer();

    // --- Savegames ---
    // The whole game into the savegame's file, or back (a load of another mission's savegame is
    // the caller's to refuse). True when every record went through; a refused load leaves the
    // game as it was and lastRefusal names the file and the record.
    bool SerializeGame(u32 missionId, TFSaveGame* saveGame, bool saving);
    // The running game's own record in the level's part.
    bool Serialize(VXFile& file);
    void RefreshAfterLoad();
    // "Continue" becomes a copy of the savegame just used (not of "Continue" or "Restart").
    bool CopyToContinue(TFSaveGame* saveGame);
    // A loaded "Continue" stays newer than the "Restart" this game wrote as it began, so that
    // Play after a closed window comes back to it, not to the mission's beginning.
    void KeepContinueNewest(TFSaveGame& kept);
    // Writes or loads "Restart"; nothing in the home camp.
    bool SaveOrLoadRestart(bool save);
    // A fixed savegame of the current profile, made with its title when missing; null without one.
    static TFSaveGame* FindSpecialSaveGame(const char* name, u32 title);
    // The id of the mission being played (the savegame header's mission).
    u32 CurrentMissionId() const;
    // Why the last save or load failed ("load refused: <file>: <record>: <reason>"); empty after
    // a success.
    std::string lastRefusal;
    // Set for a game built to load a savegame: a refused load ends it (result 4) instead of
    // playing the mission from its start; cleared by the first load that works.
    u8 leaveOnRefusedLoad = 0;
    // Set when a refused load in place could not read the game as it stood back: the game is
    // left at its next step (result 4), unsaved, and this names why; empty otherwise.
    std::string lostToRefusal;
    // Milliseconds: campaign value 6 in seconds plus the running timer's time.
    u32 GetPlayTime() const;
    void RequestMissionEndDialog() { missionEndDialogRequested = 1; }
    // The campaign map of the home camp (and of a mission's end), run modally over the game.
    void ShowMissionEndDialog();
    // The debriefing of the mission that just ended (restart and load offered while the
    // campaign's ARES state, as a signed byte, is below 10); true when the player chose to restart
    // or load, whose load request is then set and the game plays on.
    bool ShowDebriefingChoice();
    // Command 11: the game into "QuickSave", the previous quick save kept as "ExQuickSave"; waits
    // for a still view. Command 12: "QuickSave" (with the add key "ExQuickSave") asked for as the
    // game to load, after a question when it is of another mission; nothing without one.
    void QuickSave();
    void QuickLoad();
    // Command 36: the code console runs its key loop over the game (locked: behind its code, and
    // only while the crouch arrow stands in a normal state).
    void OpenCodeConsole();
    // Command 46: no key or button stays held, and the queued input is dropped.
    void ResetInput();
    // The home camp's savegame "Wendmoor" (title 250): thumbnail, then the whole game.
    bool SaveWendmoor();
    // A line over the bottom strip for a number of frames.
    void ShowBottomText(const std::u16string& text, u32 frames);
    // The corners of the bottom strip scroll no view: the keyboard translator's dead zones.
    void SetScrollDeadZones();
    // The pause menu over the game; its result becomes the request code and argument.
    void OpenInGameMenu();
    void RunInGameMenu();
    // A screen over the game has closed: the map hears where the pointer stands now. Until then
    // it would go on showing what lay under the point where the pointer left it, such as a
    // character's skill panel.
    void TellPointerAfterMenu();

    // --- Party bar ---
    void AddToPartyBar(TFWidgetPortrait* portrait);
    void RemoveFromPartyBar(TFWidgetPortrait* portrait);
    // Every portrait queued to leave the bar; the next refresh (or frame) applies the queues.
    void ClearPartyBar();
    void RefreshPartyBar();
    // The portrait of a PC by its handle; null for none.
    TFWidgetPortrait* FindPortrait(u32 actor) const;
    u32 GetPartyBarActor(u16 index) override;
    u16 GetActionSlot(u32 actor, u16 action) override;
    u16 GetSlotAction(u32 actor, u16 slot) override;
    bool IsSlotDisabled(u32 actor, u16 slot) override;
    bool IsPortraitButtonEnabled(u32 actor, u16 slot) override;
    void SelectAction(u32 actor, u16 action) override;
    // A PC clicked again while selected flashes as if newly selected.
    void RestartSelectionHighlight(u32 actor) override;
    // The slot icons of the selected PCs, or of the others, by whether their PC holds an entry.
    void ShowSlotButtonsOfSelected(u16 slot);
    void RestoreSlotButtonsOfSelected(u16 slot);
    void RestoreSlotButtonsOfOthers(u16 slot);
    // The clock: in group mode it moves to the next slot, else group mode begins in the first
    // slot free for the whole selection.
    void ClickClock() override;
    // The first slot (0-2) in which no selected PC holds an entry; 0 when every one is taken.
    u16 FindFreeGroupSlot();
    // "Quick Start" is offered while any PC holds an entry in a slot.
    void UpdateQuickStartButton();
    // The frame's interface requests: a running zoom holds its button pressed, a posture request
    // turns the arrows.
    void UpdateInterfacePass();
    // Every frame: the party bar's queues; in the home camp the paging buttons with more portraits
    // than slots (the arrows otherwise) and "Select All" while the bar is empty.
    void UpdateInterfaceButtons();
    // Every selected PC is in the campaign's next-mission team (true for none).
    bool AreSelectedInNextTeam() const;
    // The home camp's camp button or, while no mission is chosen, its alert button.
    void ShowCampButtons();
    // Commands 9 and 10: the zoom buttons follow what the view can still do (bit 16 in, bit 0 out).
    void ShowZoomButtons(u32 ability);
    // Posture toggles (Command 33): the down arrow is offered while a selected character stands,
    // the up arrow while one crouches; an arrow not offered is hidden.
    void UpdatePostureToggles();
    // Shows and hides the arrows as postureDownOffered and postureUpOffered say.
    void ShowPostureToggles();
    // The posture of the selection's living characters: 0 none, 1 all standing, 2 all crouching,
    // 3 both.
    u32 GetSelectionPosture() const;
    void CloseMenuWindow();
    // The confirmation box of mission button A (or B) asking `question`; nothing while a box is
    // open.
    void ShowMissionStatePopup(TFMissionQuestion question);
    // The text of a game started with the story state 0 (the campaign is over).
    void ShowPseudoMissionText();
    // Traded members leave the gang; the blazons grow by the team over the quotation.
    void TradePeasantsForBlazons();
    void RefreshMissionButtonTips();
    // The clock and the minimap take their shortcut keys from the profile's key set.
    bool ApplyWidgetHotkeys();
    // Writes the back buffer as the first free "screen%03li.tga" of the current folder; the file's
    // name, empty when it could not be written.
    std::string TakeScreenshot();
    void Minimize();

    // The frame rate of the debug overlay for an average frame time; 0 for an average of 0.
    static u32 FramesPerSecond(u32 averageMs);
    // Pushes a frame time into the last ten and returns their average.
    u32 RecordFrameTime(u32 milliseconds);

    // What the menus and translators ask of the running game; the profile's keys and the cursor
    // come from the services that were installed before the game.
    bool IsGameRunning() override { return true; }
    u32 GetRequestCode() override { return requestCode; }
    const TFKeyConfig* GetKeyConfig() override { return m_previousServices->GetKeyConfig(); }
    u16 GetScreenWidth() override { return screenWidth; }
    u16 GetScreenHeight() override { return screenHeight; }
    bool IsSelectionStateSet() override;
    // The selection and the PCs, from the engine's lists.
    u32 GetSelectionCount() override;
    u32 GetSelectedActor(u32 index) override;
    bool IsSelected(u32 actor) override;
    u32 GetPCCount() override;
    u32 GetPC(u32 index) override;
    bool IsSelectablePC(u32 actor) override;
    VXGeoPoint2D GetCursorPosition() override { return m_previousServices->GetCursorPosition(); }
    void SetWheelFromMotion(bool on) override { m_previousServices->SetWheelFromMotion(on); }

    TFEngine* GetEngine() const { return engine.get(); }
    TFMinimap* GetMinimap() const { return minimap.get(); }
    VXWidgetManager& GetWidgetManager() { return widgetManager; }
    // Frame passes begun (active or not), active frames completed, and the engine ticks run.
    u32 GetFrameCount() const { return m_frameCount; }
    u32 GetActiveFrameCount() const { return m_activeFrames; }
    u32 GetTickCount() const { return m_ticks; }
    // Whether the last frame pass was an active one (true before the first).
    bool WasLastFrameActive() const { return m_lastFrameActive != 0; }
    // Wall-clock time of the last active frame's update (input to interface) and drawing, in
    // microseconds; the virtual clock of tools and tests does not move while the work is done.
    u64 GetLastUpdateMicros() const { return m_lastUpdateMicros; }
    u64 GetLastDrawMicros() const { return m_lastDrawMicros; }

    FrameHook frameHook;
    // Called after each active frame's request step (a save or a load there is done), before the
    // engine's tick.
    FrameHook requestHook;
    // The name of the last screenshot written, empty before the first.
    std::string lastScreenshot;

    u16 screenWidth = 800;
    u16 screenHeight = 600;
    VXThreadedInput* input = nullptr;
    VXDrawManager* drawManager = nullptr;
    VXResourceManager* resourceManager = nullptr;
    std::unique_ptr<TFEngine> engine;
    TFSound* sound = nullptr;
    std::unique_ptr<TFKeyboardInput> keyboard;
    // With "-GAMEPAD" only: the controller's translator, updated every active frame.
    std::unique_ptr<TFGamePadInput> gamePad;
    u32 frameTimes[10] = {};
    u32 frameStartTick = 0;
    u8 missionEndDialogRequested = 0;
    u8 missionEndDialogOpen = 0;
    u8 menuWindowClosed = 0;
    u8 campaignInterface = 0;
    u8 postInitializeDone = 0;
    u8 groupMode = 0;
    u16 groupSlot = 0;
    u8 quickStartShown = 0;
    u8 postureDownOffered = 0;
    u8 postureUpOffered = 0;
    u8 zoomInShown = 0;
    u8 zoomOutShown = 0;
    // Wendmoor: the camp button while a next mission is forced, the camp alert button otherwise.
    u8 campButtonShown = 0;
    u8 campAlertShown = 0;
    u8 inWendmoor = 0;
    u8 gameMenuRequested = 0;
    u8 pointerMessageSent = 0;
    u8 consoleFlag = 1;
    // While set the soldiers' alert does not change the music.
    u8 musicLocked = 0;
    // The campaign-interface mode: zone icons are hidden while it is on.
    u8 campaignInterfaceMode = 0;
    u8 resumeSoundPending = 0;
    // A zoom step of the view runs; the posture arrows asked to stand up or to crouch.
    u8 zoomInRunning = 0;
    u8 zoomOutRunning = 0;
    u8 partyScrollUp = 0;
    u8 partyScrollDown = 0;
    u8 quickLoadPending = 0;
    u8 quickSavePending = 0;
    // The line that ShowBottomText shows, for overlayCountdown more frames.
    std::u16string bottomText;
    u32 overlayCountdown = 0;
    VXWidgetManager widgetManager;
    u8 keyState[256] = {};
    VXMouseState mouseState;
    TFWidgetPanel characterSelection;
    TFWidgetPanel border;
    VXWidgetButtonBitmap zoomInButton;
    VXWidgetButtonBitmap zoomOutButton;
    // Home camp only: page the party bar when it holds more portraits than slots; select the
    // whole gang.
    VXWidgetButtonBitmap previousPortraitButton;
    VXWidgetButtonBitmap nextPortraitButton;
    VXWidgetButtonBitmap selectAllButton;
    // The posture arrows: up asks the selection to stand, down to crouch.
    TFWidgetCheckButton upArrowButton;
    TFWidgetCheckButton downArrowButton;
    // Missions only: runs every PC's first slot.
    TFWidgetSlidingButton quickStartButton;
    TFWidgetButtonCycling campAlertButton;
    // Missions only: arms the pick cursor, whose click on a character shows what it is about; a
    // right click puts it away.
    VXWidgetButtonBitmap missionInfoButton;
    // Home camp only: tells the camp's script that the gang sets off for the forced mission.
    VXWidgetButtonBitmap campButton;
    // The frame around the view; the bottom-centre piece follows the screen width.
    VXWidgetPicture borderTopLeft;
    VXWidgetPicture borderBottomLeft;
    VXWidgetPicture borderBottomRight;
    VXWidgetPicture borderBottomCenter;
    // Missions only: a click starts group mode in a free slot, or moves it to the next slot.
    VXWidgetButtonBitmap clockWidget;
    TFWidgetSoundButton missionButtonA;
    TFWidgetSoundButton missionButtonB;
    std::unique_ptr<TFMenuMissionState> popupWindow;
    std::unique_ptr<TFPartyBar> partyBar;
    std::unique_ptr<TFMinimap> minimap;
    std::unique_ptr<TFWidgetBlazonBar> blazonBar;
    // The home camp's row of the next mission's requirements, while a mission is chosen.
    std::unique_ptr<TFWidgetRequirements> requirementsPanel;
    // The home camp's skill levels of the character under the pointer.
    std::unique_ptr<TFSkillPanel> campPanel;
    u32 requestCode = GameRequestNone;
    u32 requestArgument = 0;
    // The savegame of a load or save request (a u32 cannot hold it); not owned.
    TFSaveGame* requestSaveGame = nullptr;
    u8 missionButtonAShown = 0;
    u8 missionButtonBShown = 0;
    u8 missionButtonALocked = 0;
    u8 missionButtonBLocked = 0;
    u32 playTimerStart = 0;
    // The menu window open over the game (the campaign map), else null; not owned.
    TFMenuWindow* menuWindow = nullptr;
    TFMission* mission = nullptr;

private:
    void BuildInterface();
    void ShowMissionButton(TFWidgetSoundButton& button, bool show, u8& shown, u8 locked);
    void LockMissionButton(TFWidgetSoundButton& button, bool lock, u8& locked, u8 shown);
    void LoadMissionScript();
    void RunInputBlock(bool recordQueued);
    void DispatchPointer(u32 code, u32 value);
    // The kind-2 messages of the party's interface buttons.
    void ProcessButton(const TFButtonMessage& button);
    // Handles requestCode at the frame's request step; true (with the result) when Run ends.
    bool HandleRequest(u32& result);
    // The messenger's debug overlay: version, play time, frame time and the sound panel.
    void DrawDebugOverlay();
    // The overlay's sound panel: the music's mood weights and mode, the sound memory by class and
    // the sounds playing, for a back buffer of w x h pixels.
    void DrawSoundPanel(VXConsoleSurface& console, u16 w, u16 h);
    // The campaign backup's record is `backup` (a saved form in memory) when given, else the
    // campaign as this mission began, else (a game that never ran) the backup file's.
    bool WriteGameFile(VXFile& file, u32 missionId, const std::vector<u8>* backup = nullptr);
    // With `writeBackup`, the backup file and the mission's backup become the savegame's backup
    // record once the whole file has read (a savegame without one: the campaign as a game built
    // for it began); a file that is refused leaves them as they were.
    bool ReadGameFile(VXFile& file, bool writeBackup);
    // ReadGameFile under a save guard that stands in the caller: false with the refusal's reason.
    bool GuardedRead(VXFile& file, bool writeBackup, std::string& reason);
    // Reads the game's own image back after a refused load; false (lostToRefusal set, the
    // campaign put back from `campaignImage`) when even that is refused.
    bool ReadBackImage(std::vector<u8> image, const std::vector<u8>& campaignImage);
    bool SaveToFile(const std::string& path, u32 missionId);
    bool LoadFromFile(const std::string& path);
    // A game built to load a savegame writes neither the campaign backup nor "Restart" as the
    // mission begins: the mission's beginning is kept here and becomes "Restart" once the
    // savegame has loaded, so that a refused load leaves both files as they were.
    void HoldRestart();
    void WriteHeldRestart();
    std::vector<u8> m_heldRestart;
    std::vector<u8> m_heldRestartPicture;
    // The campaign as this mission began (the saved form of the backup file): every save embeds
    // it, so that a backup file that could not be written, or was changed since, changes no save.
    std::vector<u8> m_missionBackup;

    // Set once a request to leave found the game unsaved: the next leaves without it.
    u8 m_leaveUnsavedAsked = 0;
    TFGameServices* m_previousServices = nullptr;
    // The console surface, when this game made it (none existed); its surface goes with it.
    std::unique_ptr<VXConsoleSurface> m_consoleSurface;
    // A popup that Layout took out while it may still be running (it asks its question from its
    // own drawing); deleted at the start of the next frame.
    std::unique_ptr<TFMenuMissionState> m_retiredPopup;
    // The question popupWindow asks, and the one a load found open with its box's step and
    // direction, which the box takes again once the load is through.
    TFMissionQuestion m_popupQuestion = QuestionNone;
    TFMissionQuestion m_loadedQuestion = QuestionNone;
    float m_loadedQuestionStep = 0.0f;
    u8 m_loadedQuestionGrowing = 0;
    // The mission end (GameRequestAbort, Won or Lost) the tick had returned when the loaded game
    // was saved, which the frame after the load acts on.
    u8 m_loadedEnd = 0;
    // Set when the loaded record held the posture arrows as offered.
    u8 m_postureTogglesLoaded = 0;
    std::unique_ptr<VXFont> m_tooltipFont;
    std::unique_ptr<VXFont> m_tooltipShadowFont;
    u32 m_renderFrame = 0;
    u32 m_frameCount = 0;
    u32 m_activeFrames = 0;
    u32 m_ticks = 0;
    u8 m_lastFrameActive = 1;
    u8 m_levelSoundStarted = 0;
    u64 m_lastUpdateMicros = 0;
    u64 m_lastDrawMicros = 0;
    // The most sounds seen playing at once while the debug overlay shows.
    u32 m_mostSoundsPlaying = 0;
};
