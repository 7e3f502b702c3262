#pragma once

#include "game/campaign/TFMissionStat.h"
#include "game/engine/TFBeamMe.h"
#include "game/engine/TFElementKindList.h"
#include "game/engine/TFActorMarker.h"
#include "game/engine/TFDebugShape.h"
#include "game/script/CResDataBase.h"
#include "game/engine/TFEngineControlCalls.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFEngineScriptProxy.h"
#include "game/script/TFScriptGlobals.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceManager.h"
#include "game/script/TFVirtualMachine.h"
#include "game/start/TFGraphicConfig.h"
#include "game/start/TFMessageListener.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridHost.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFShadowPolygon.h"
#include "game/world/TFViewConeParams.h"
#include "game/world/TFPositionInterfaceHost.h"
#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFDoor;
class TFElement;
class TFElementActorHuman;
class TFElementActorPC;
class TFElementProjectile;
class TFJumpLine;
class TFJumpZone;
class TFLocation;
class TFMessenger;
class TFPatch;
class TFPath;
class TFSector;
class TFSequenceElement;
class TFSequenceElementGeneric;
class TFShapePainter;
class TFShortBriefings;
class TFSound;
class VXDrawManager;
class VXFile;
class VXResourceManager;
struct TFElementSignal;

// What the running game hands the level loader: the mission's row of the mission table.
struct TFMissionRecord
{
    u32 id = 0;
    std::string missionName; // names the mission file
    std::string levelName;   // names the proto-level file
    u32 kind = 0;            // 3 and 6: no victory text; 3: no bonus of 1000
    u32 missionType = 0;     // 8: the home camp
    u16 recruitMin = 0;
    u16 recruitMax = 0;

    // The score a won mission of this kind adds besides its soldiers' points: an ambush earns none.
    static i32 WonBonus(u32 missionKind) { return missionKind == 3 ? 0 : 1000; }
};

// The level world of one running mission: it owns every element of the level in its kind lists,
// loads the level's files, ticks once per frame, keeps the camera (scroll, zoom and the view
// buffer that holds the visible map) and draws the elements over the map in depth order. One
// engine per running game; its pointer is published while it lives.
//
// Parts of the level that later subsystems bring (script machine, pathfinder, sequences, titbits,
// marks, view cone, sound, statistics, briefings) are steps that do nothing until they exist.
class TFEngine : public TFMessageListener, public TFGridHost, public TFPositionInterfaceHost
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kInterfaceRows = 80; // the bottom screen rows that never show the map

    // View states of the camera.
    enum ViewState : u8
    {
        ViewIdle = 1,
        ViewScrolling = 2,
        ViewZoomStart = 3,
        ViewZoomAnimation = 4,
        ViewFullRedraw = 5,
    };

    TFEngine(VXDrawManager* drawManager, TFSound* sound);
    ~TFEngine() override;
    TFEngine(const TFEngine&) = delete;
    TFEngine& operator=(const TFEngine&) = delete;

    // The engine while one lives, else null.
    static TFEngine* GetInstance();
    // The display settings of the current player profile (screen size, view-cone and highlight
    // options), or of the profile manager's default profile when none is current; tests that
    // change it put it back.
    static TFGraphicConfig& ProfileGraphics();
    // Until the campaign places its gang itself: called by the end-of-load filing with the list
    // of every element and the start records; it appends the PCs it creates.
    using GangPlacer = std::function<void(TFElementKindList& allElements, const std::vector<TFBeamMe>& starts)>;
    GangPlacer placeGang;

    // --- Lists (filing) ---
    void AddElement(TFElement* element, bool toScriptRegistry, bool toAllElements);
    bool RemoveElement(TFElement* element, bool fromScriptRegistry, bool deactivateOnly);
    void SetCharacterAvailable(TFElement* pc, bool available);
    // The PC of a gang member that leaves the band takes its leave of the map: deselected, made
    // unavailable (its portrait goes), out of the world.
    void RemovePCByProfile(const class TFGangMember* member);
    // The level's PC of the gang member, or of the character; null, with a warning in the release
    // log, when the level has none.
    class TFElementActorPC* FindPCByProfile(const class TFGangMember* member) const;
    class TFElementActorPC* FindPCByCharacter(const struct TFCharacterProfile* character) const;
    bool FindElementAt(const VXGeoPoint2D& point, u32 mode, TFElement** out);
    bool FindPCAt(const VXGeoPoint2D& point, u32 mode, TFElement** out);
    bool FindNPCAt(const VXGeoPoint2D& point, u32 mode, TFElement** out);
    void SelectActor(TFElement* actor, bool quiet);
    bool IsSelectionStateSet();
    bool IsElementHidden(const TFElement* element) const;
    // Humans lying close together form a pile (a lower obstacle each); one lying by a door in use
    // is marked as in the doorway. Called when a human lies down (true) or gets up (false).
    void UpdateLyingGroup(class TFElementActorHuman* human, bool lyingDown);
    // A PC put back on its home-camp slot stands a little off it, facing anywhere, so that the
    // camp does not look lined up the same way at every return.
    void ScatterElement(TFElement* element);
    static u32 ThrustActionCode(u32 thrustKind);
    void FocusCameraOn(TFElement* actor);
    // Tells the interface which PC lies under a map point (none while a selection is dragged).
    void ReportPCUnderPoint(const VXGeoPoint2D& point);
    // Script handles of actors and scrolls in savegames: the element's creation serial, -1 for
    // none or for an element the level no longer holds.
    bool SerializeActorHandle(VXFile& file, TFElement** handle);
    // The running level's part of a savegame, written or read by the file's mode; false when a
    // record failed or (reading) holds what the level cannot take.
    bool SerializeLevel(VXFile& file);
    // Every element: the directory (code, serial, gang index of a PC) and then each body. Reading
    // drops the elements made during play and rebuilds the saved ones it can.
    bool SerializeElements(VXFile& file);
    // Script handles of point locations: u8 present; then u8 0, f32 x, f32 y, u16 layer, u8 flag
    // and the sector id (u16, 65535 for none). A loaded location joins the script location list.
    bool SerializeLocationHandle(VXFile& file, TFLocation** handle);

    // --- Mission script ---
    // Scripts run only when enabled and the level's "StartUp" class is bound.
    bool AreScriptsRunning() const { return scriptsEnabled && scriptMachine.IsBound(); }
    // Binds the level's script class "StartUp" (fatal when the program lacks it) and builds the
    // location table.
    void BindLevelScript();
    // The scripts' location ids: the grid's script objects in their order.
    struct ScriptLocation
    {
        void* object = nullptr;
        TFHandleKind kind = TFHandleKind::None;
    };
    std::vector<ScriptLocation> locationTable;

    // --- Level files ---
    bool LoadLevel(const TFMissionRecord& mission);
    void LoadMap(const std::string& mapName, u32 ambianceValue);
    void FileLoadedElements(const std::vector<TFBeamMe>& startRecords);
    void StartLevel();
    u32 GetPaletteSet() const;
    // True for names that may become part of a file name: letters, digits, space, '_', '-', '.'.
    static bool IsSafeFileName(const std::string& name);

    // --- Tick ---
    u32 Tick();
    // The tick's run-over step: humans in the body of a mobile get a damage element.
    void UpdateDamageZones();
    void EndMission();
    // A PC of the level joins the campaign's gang and the mission's recruits; false, with
    // nothing changed, without a gang member or a campaign, or for a hero already in the gang.
    bool AddPCToGang(TFElementActorPC& pc);
    // A mission that ends takes the running game's minimap off the screen without its fade.
    void HideMinimapAtOnce();
    void WinMission(bool showVictoryText);
    bool IsAnyPCHeld();

    // --- Mission resources ---
    // Loads a mission's resource description into the level database; a warning when it cannot.
    bool LoadMissionResources(u32 missionId);
    // The description of a mission (0: the campaign's current one), loaded on first request; null
    // when there is none.
    TFLevelRecord* GetMissionResources(u32 missionId);
    // The short briefings the level's scripts gave the player.
    TFShortBriefings* GetShortBriefings() { return shortBriefings.get(); }

    // --- Camera ---
    bool IsViewIdle() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    void ScreenToMap(VXGeoPoint2D& out) const;
    bool MapToScreen(const VXGeoPoint2D& point, VXGeoPoint2D& out) const;
    u32 GetViewFlag(u32 n) const;
    void SetOrigin(const VXGeoPoint2D& point);
    void RaiseViewState(u8 state)
    {
        if (state > viewState)
            viewState = state;
    }
    void CentreViewOn(const VXGeoPoint2D& point);
    void CentreViewOnElement(const TFElement* element);
    VXGeoPoint2D ComputeCameraOrigin(const VXGeoPoint2D& point);
    bool CanScroll(u32 direction) const;
    void ScrollUp() { ScrollRequest(0); }
    void ScrollLeft() { ScrollRequest(1); }
    void ScrollRight() { ScrollRequest(2); }
    void ScrollDown() { ScrollRequest(3); }
    void RequestZoomIn(u32 value);
    void RequestZoomOut(u32 value);
    u32 UpdateView();
    void UpdateCameraControl();
    // One frame of the follow; true when it drove the view this frame.
    bool UpdateFollow();
    bool ClampScrollVelocity();
    // Fits the view surface and the view's size to the profile's resolution after the options
    // menu changed the display mode.
    bool ApplyResolution() { return OnDisplayModeChanged(); }
    bool OnDisplayModeChanged();
    // The profile's view-cone stipple and highlight options, which the in-game menu may have
    // changed, reach the view cone and every element.
    bool ApplyProfileOptions();

    // --- Render ---
    void Render(VXSurfaceId surface);
    void BuildDrawList();
    u16 ProcessFrameEvents(TFElementSignal* events);
    void SortMaskedEffects();
    void SortElementsBySerial();
    // True when the drawable's map point lies behind (above) the effect's mask line.
    static bool IsBehindMaskLine(const TFElement& effect, const TFElement& drawable);
    VXGeoBoundingBox2D GetVisibleBox() const;
    // The screen area that shows the map: the view less the interface rows under it.
    VXGeoVector2D MapArea() const { return VXGeoVector2D(viewSize.x, viewSize.y - kInterfaceRows); }

    // --- Render passes and debug overlays (TFEngineOverlays.cpp, TFEngineDebugDisplays.cpp) ---
    // The drag box once it is longer than 40 map units; nothing while the selection fights.
    void DrawSelectionRectangle(VXSurfaceId surface);
    // The health bar (and, but for civilians, the exertion bar) under an actor.
    void DrawActorGauges(TFElement* actor);
    // Black frame, the colour at `fraction` of the width and its half shade beneath.
    void DrawGauge(TFElement* actor, float fraction, float verticalOffset, u8 red, u8 green, u8 blue);
    // A noise broadcast: kept (seven words) while the noise display is on.
    void RecordNoise(const u32* record);
    void DrawNoiseRings(const u32* record, u16 startRadius, const VXGeoBoundingBox2D& visible);
    void DrawSectorOutlines(u16 layer, u32 kindMask, u16 colour, const VXGeoBoundingBox2D& visible);
    void DrawSightObstacles(u32 kindMask, u16 colour, const VXGeoBoundingBox2D& visible);
    void DrawObstacleLines(u16 layer, u32 kindMask, u16 colour, const VXGeoBoundingBox2D& visible);
    // The render's step 14 (noises, script zones) and step 16 (the rest, each by its switch).
    void DrawNoiseDisplay(const VXGeoBoundingBox2D& visible);
    // The ambient noise level of the inspected NPC (else the level's first) as a ground ellipse
    // around it, clipped to the map view.
    void DrawAmbientNoise();
    // "BIG BROTHER": each element's points, box, obstacles and facing.
    void DrawActorInfos(const TFShapePainter& painter);
    // "MOTION" and the door display: each door's line and its end and pivot points.
    void DrawDoorMarks(const TFShapePainter& painter);
    // "SEEKANDDESTROY": each seek point's box and its watch directions, drawn by the camera.
    void DrawSeekPoints(VXSurfaceId surface);
    // "COMPANIES": each soldier's company number under it.
    void DrawCompanyNumbers(const VXGeoBoundingBox2D& visible);
    void DrawScriptZoneDisplay(const VXGeoBoundingBox2D& visible);
    void DrawDebugDisplays(const VXGeoBoundingBox2D& visible);
    // The render's step 7: highlights of what lies under the pointer. Returns the door side
    // sector to paint over a patch's element, with that element.
    void DrawHoverHighlights(const VXGeoBoundingBox2D& visible, TFSector*& patchSide, TFElement*& patchElement);

    // --- Engine services (TFEngineServices.cpp and beside it) ---
    // Resets the ground marks, the actor marker's pulse and the titbits.
    bool ClearOverlays();
    // Opens or closes a passage of the pathfinder's graph (the worker stops meanwhile); unless
    // silent, actors in the sectors that changed are sent out of them.
    void SetPortalState(u16 layer, u16 sectorId, u32 doorIndex, bool evictActors);
    // The screen as a 160 x 120 picture for savegames.
    bool CaptureThumbnail();
    // The whole map with its elements, drawn view by view into the picture.
    bool RenderWholeMap(VXPicture16& picture);
    // Keeps a candidate origin on the map; true when x or y was negative.
    bool ClampViewOrigin(VXGeoPoint2D& point) const;
    // The throw, shot and jump preview of the cursor, worked out once the pointer rests.
    bool UpdateThrowPreview(const VXGeoPoint2D& endPoint, const VXGeoPoint2D& targetPoint, TFElement* target);
    // The preview's item index of a jump (the others are the thrown things' own).
    static constexpr u32 kPreviewJump = 1;
    // The kind the preview flies (an item index of the thrown things), as the action mode arms it.
    void SetThrowPreviewItem(u32 itemIndex);
    // The previewed flight, drawn over the map while it is valid, with a ground mark where it
    // comes down every eleventh frame.
    void DrawThrowPreview(VXSurfaceId surface, const VXGeoBoundingBox2D& visible);
    // The doors, patches and jump zones the player can use, while the show-all key is held.
    void ShowInteractivePlaces(const VXGeoBoundingBox2D& visible);
    void DrawMaskedFxOutlines();
    // The ransom money and amulet counters at the screen's top-left corner.
    void DrawCampaignCounters();
    void AddDebugBox(const VXGeoBoundingBox2D& box);
    // A path's debug shape: its segments, the one ending at waypoint index + 1 highlighted; a
    // second call for the same path only highlights that segment (an index outside it changes
    // nothing).
    void AddDebugPath(const TFPath* path, u32 index);
    void DrawLightningBolts(u16 colour, VXSurfaceId surface, float scale);
    void DrawTeleportWarning();
    void ToggleRecording();
    // A gang member enters through a random reinforcement door (the debug console's "ALARM").
    void CallReinforcement(TFElement* pc);

    // --- View cone and the free debug cone (TFEngineViewCone.cpp) ---
    // The free cone from freeShadowEye with freeShadowParams (range: the level's sight range),
    // the eye's post and the marks of its two vertical traces.
    void DrawFreeShadowPolygon(VXSurfaceId surface, const VXGeoBoundingBox2D& visible);
    // While the free cone is shown (and neither the select key nor a pick mode is held), the
    // scroll keys steer it instead of the camera; true when one did.
    bool SteerFreeShadowPolygon(u32 direction);
    // Effects lying flat on the ground (code 0x1001, sprite z at or below 0), drawn into a
    // surface whose pixel (0, 0) is the box's top-left map point.
    bool HasGroundEffects(const VXGeoBoundingBox2D& box) const;
    void PaintGroundEffects(VXSurfaceId surface, const VXGeoBoundingBox2D& box);
    // The debug console's engine and its display switches of the view cone; taken back when the
    // engine goes.
    void AttachConsole();
    void DetachConsole();

    // --- Posture commands and queries ---
    void CrouchSelection(bool crouch, bool intoSlot);
    static bool IsActionCode17(u32 code) { return code == 17; }
    // The PC's action slot holds a recorded or queued command (a cleared slot holds none).
    static bool HasPCSlotAction(const TFElementActorPC* pc, u16 slot);
    // The list of every element in the minimap's drawing order (objects last, then PCs, then
    // soldiers; by depth and serial within a class); SortElementsBySerial puts it back.
    void SortElementsForMinimap();
    void StartPathfinder();
    void StopPathfinder();

    // --- Paths (TFEnginePaths.cpp) ---
    // Removes and frees every parked path request of the actor.
    void DropParkedPathRequests(const TFElement* owner);
    // Until sequence elements take their orders: a delivered path with its points (the request
    // is freed after the call), and a request parked without a path for more than 100 ticks,
    // given up (the PC's remark, the element stopped) before it is freed.
    std::function<void(TFPathRequest& request, const VXGeoPointList2D& points)> onPathFound;
    std::function<void(TFPathRequest& request)> onPathGivenUp;

    // --- Sequence elements without an owner (TFEngineSequences.cpp) ---
    // Executes the element by its action code; codes the engine does not run leave it untouched.
    u32 ExecuteSequenceElement(TFSequenceElement* element);
    // Finishes the current camera element, if any.
    void ReleaseCameraElement();
    // Counts the delays down by one tick; a delay at 1 (or 0) finishes.
    void CountDownDelayedElements();
    // A walk's path has come: its points become the walk's orders, and the owner adds its
    // transitions. A request without a path for too long: the walker gives up.
    void DeliverPath(TFPathRequest& request, const VXGeoPointList2D& points);
    void GiveUpPath(TFPathRequest& request);
    // Drops finished sequences (every 256th tick and before a save), after forgetting the delays
    // and the camera element that ended otherwise, whose sequences may go with them.
    void UpdateSequenceManager();

    // --- Element services (TFEngineServices.cpp) ---
    // Hands the level's managers to the elements built from now on; withdrawing clears them
    // only while they are still this engine's.
    void PublishElementServices();
    void WithdrawElementServices();
    // What the walkers' anti-collision reads of the level's elements (host while the level is
    // loaded).
    const std::vector<TFElement*>& GetAllElements() const override { return allElements.items; }
    const TFPositionInterface* GetPosition(const TFElement* element) const override;
    bool IsActive(const TFElement* element) const override;
    bool HasLinks(const TFElement* element) const override;
    bool IsInDoorway(const TFElement* element) const override;
    void CollectObstacles(const TFElement* element, TFIndexedList<TFObstacleLine*>& posts,
                          TFIndexedList<TFMotionEdgeLine*>& walls, const TFElement* asking) const override;

    // Messages of the messenger: the scroll and zoom commands, the pointer and the interface
    // commands of the player control (TFEngineControl.cpp).
    void ProcessMessage(TFMessage& message) override;

    // --- Player control (TFEngineControl.cpp): the message handler of the pointer, the keys and
    // the interface's commands, clicks (TFEngineClicks.cpp) and the camera's follow
    // (TFEngineCameraFollow.cpp) ---
    // The element a message or script names by handle (creation serial + 1); null for 0 and for
    // handles of no element of the level.
    TFElement* ElementFromHandle(u32 handle) const;
    // The selection and PC queries of the running game's services, by handle.
    u32 GetSelectedHandle(u32 index);
    bool IsSelectedHandle(u32 handle);
    u32 GetPCHandle(u32 index) const;
    bool IsSelectablePCHandle(u32 handle);
    // A patch sector stands for its patch: the sector and layer become the patch's (its passage's
    // sector when it has one); answers the patch, or null for any other sector.
    TFPatch* FollowPatchLink(TFSector*& sector, u16& layer) const;
    // The sector a patch leads to: its passage's sector, else `standIn` (the patch sector).
    TFSector* PatchSector(const TFPatch& patch, TFSector* standIn) const;
    void HoverPick(const VXGeoPoint2D& mapPoint);
    // A camera move puts another map point under a pointer that stays put: hover there again
    // (unless the pointer is over the interface).
    void RepickUnderPointer();
    void UpdateCursor(const VXGeoPoint2D& mapPoint);
    u16 DefaultModeCursor(u8& flag, const VXGeoPoint2D& p);
    u16 DoorCursor(u8& flag, const VXGeoPoint2D& p, const TFDoor* door);
    // The renderer's first step: the drag rectangle's threshold and the frame's cursor.
    void StartInputFrame();
    // While an action mode is armed, the selected actors turn toward the pointer.
    void FaceSelectionToPointer();
    void EndInputFrame();
    void MarkClickConsumed(bool consumed, bool suppressHold, bool restoreMode);
    bool SelectActors(TFElement* actor, bool add, bool announce);
    void DeselectActor(TFElement* actor);
    void SetActionMode(TFElement* actor, u16 mode);
    void EndModeAction(TFElement* pc);
    u32 GetSelectionStance(TFElement* actor);
    void UpdateMobiles();
    void OnLeftClick();
    void OnLeftDoubleClick();
    void OnLeftHeld();
    void OnRightClick();
    void OnRightHeld();
    bool FightClick(const VXGeoPoint2D& p, bool single);
    TFElement* PickTarget(u32 mode, const VXGeoPoint2D& p, bool reuse, bool suppressHold);
    void TwoClickAction(const VXGeoPoint2D& p, bool prepare, bool twice, TFElement* target);
    void Mode16Action(const VXGeoPoint2D& p, bool prepare, bool twice, TFElement* target);
    void LeftClickDefault(const VXGeoPoint2D& p, bool prepare);
    void LeftDoubleClickDefault(const VXGeoPoint2D& p, bool prepare);
    void RightClickDefault();
    void EndLeftDrag();
    void EndRightDrag();
    bool RunGroupMove(const VXGeoPoint2D& p, bool prepare, u16 walkStyle, bool mark);
    void MoveGroupTo(const VXGeoPoint2D& point, u16 walkStyle, u16 layer, TFSector* sector, TFPatch* patch);
    bool BuildMoveOrder(TFElement* actor, u16 walkStyle, const VXGeoPoint2D& position, TFSector* sector, u16 layer,
                        const VXGeoPoint2D& destination, TFSector* targetSector, u16 hovered, bool prepare);
    static bool IsPairNew(u32 a, u32 b, const std::vector<u32>& list);
    static void AddPair(u32 a, u32 b, std::vector<u32>& list);
    void MoveSelectionTo(const VXGeoPoint2D& p);
    u16 DefaultModeCursorHop(u8& flag, const VXGeoPoint2D& p, bool mayHop);
    bool AllSelectedHaveSkill(u16 skill);
    // The jump line that the first selected actor able to jump (skill 22) would take across the
    // zone from where it stands to the end point; null when nobody selected can jump.
    TFJumpLine* FindJumpLineForSelection(const TFJumpZone* zone, const VXGeoPoint2D& endPoint);
    // Whether the actor would take the jump line when it got there (false without a line).
    static bool MayTakeJumpLine(const TFElement* actor, const TFJumpLine* line);
    // The aimed shot's cursor (action mode 1) by the bow's reach and what lies under the pointer,
    // with its parameter and colour; a high shot's arc is previewed.
    u16 AimedShotCursor(TFElement* shooter, const VXGeoPoint2D& p, bool preparing, bool shooterBlocked);
    // The blinking arrow over a jump line whose partner drops deep.
    void MarkDeepDrop(const TFJumpLine& line);
    // On the home camp's mission, the PCs in the world that have the action or the skill light
    // up (for 25 also 26: the two ways to carry).
    void HighlightPCsWithAction(u32 code);
    // The cursor's mark on what a click would act on, shown by the element's next drawing.
    static void MarkForOneFrame(TFElement* element);
    void SendButtonValue(u32 code, TFElement* element, u32 value);
    // A generic sequence element (level 1) with the action code, owned and launched.
    void LaunchAction(TFElement* owner, u32 code);
    // Runs the action mode's click or double click at p.
    void DispatchClick(u16 mode, const VXGeoPoint2D& p, bool prepare, bool twice);
    void AimedShot(const VXGeoPoint2D& p, bool prepare);
    void MoveAndAct(const VXGeoPoint2D& p, bool prepare, bool twice);
    // Selects the element under the pointer alone (or adds it with the add key) and caches it.
    bool SelectUnderPointer(TFElement* element);
    VXGeoBoundingBox2D DragBox() const;
    // The sector an actor stands in (on its layer), or null.
    TFSector* GetActorSector(const TFElement* actor);

    // What the grid reads of its engine.
    u32 GetAmbiance() const override { return ambiance; }
    bool AreScriptsEnabled() const override { return scriptsEnabled != 0; }
    u32 GetTick() const override { return tick; }

    // --- Fields ---
    // Player control: what it asks of characters, elements and sequences.
    TFEngineControlCalls defaultControlCalls;
    TFEngineControlCalls* controlCalls = &defaultControlCalls;
    // The characters' own answers, installed with the gang; the default is back before they go.
    std::unique_ptr<TFEngineControlCalls> gangControlCalls;
    TFSector* hoveredSector = nullptr;
    TFPatch* hoveredPatch = nullptr;
    u8 preparedOrdersLaunched = 0;
    u8 holdSuppressed = 0, clickConsumed = 0, restoreModeOnRelease = 0;
    TFElement* cachedTarget = nullptr;
    TFElement* lastHeldTarget = nullptr;
    u8 partnerStepPending = 0;
    VXGeoVector3D twoClickDestination;
    TFElement* twoClickPartner = nullptr;
    TFElement* reservedReferences[2] = {};
    u8 hoverHighlight = 0;
    // The frame's cursor: id, the flag that shows the parameter and colour, and those two.
    u16 cursorId = 17;
    u8 cursorFlag = 1;
    // Cleared when the game comes back to the front: the next view step lets go of the mouse
    // state held from before (a drag whose release was never seen).
    u8 inputSynced = 1;
    // Launched action slots sound their jingles (4: the slot is empty now, 5: entries remain).
    u8 interfaceJingles = 1;
    u16 cursorParameter = 40;
    u16 cursorColour = 0;
    // Debug bytes: inspecting picks PCs too; a move order with nothing selected marks a point.
    u8 debugPickPCs = 0, debugMoveMarker = 0;
    VXGeoVector3D debugPoint;
    // Camera follow and the scripted camera.
    VXGeoPoint2D followLastPoint;
    VXGeoVector2D followVelocity;
    u16 followFrames = 0;
    u16 cameraMoveFixedSpeed = 0;
    float cameraMoveSpeed = 1.0f;
    u16 cameraMoveStep = 0;
    // The machine of the level's mission script and the calls into it.
    TFVirtualMachine scriptMachine;
    TFEngineScriptProxy defaultScriptProxy;
    TFEngineScriptProxy* scriptProxy = nullptr;
    // The start-up option ("-NOSCRIPT" clears it), taken when the engine is built.
    u8 scriptsEnabled = 0;
    TFScriptGlobals scriptGlobals;
    TFMessenger* messenger = nullptr;
    u8 pickUnderCursor = 1, scrolledUp = 0, scrolledLeft = 0, scrolledRight = 0, scrolledDown = 0;
    u8 dragPrimary = 0, dragSecondary = 0, dragStarted = 0;
    VXGeoPoint2D dragStart, dragEnd;
    std::string missionName;
    std::string levelName;
    std::string savedName;
    u16 hoveredLayer = 0;
    TFElement* currentActor = nullptr;
    TFElement* followTarget = nullptr;
    VXDrawManager* drawManager = nullptr;
    VXResourceManager* resourceManager = nullptr;
    TFFastFindGrid grid;
    // The screen as a small picture for savegames.
    VXPicture16 thumbnail;
    // Declared after the grid it searches, so that it (and its worker) goes first.
    std::unique_ptr<TFPathFinder> pathFinder;
    // Requests delivered without a path, owned here until given up or dropped.
    TFIndexedList<TFPathRequest*> parkedPathRequests;
    // The mission's waypoint sets ('RAIL').
    TFHikingGuide hikingGuide;
    // The overlays: the pulsing marker under selected characters, the marks on the ground and the
    // titbits over the map.
    TFActorMarker actorMarker{this};
    TFGroundMark groundMarks{this};
    TFTitbits titbits{this};
    // Every running sequence of the level; published as the manager instance while it lives.
    TFSequenceManager sequenceManager;
    // Delays (code 11) counting down their ticks, and the camera move or zoom in progress.
    std::vector<TFSequenceElementGeneric*> delayedElements;
    TFSequenceElement* cameraElement = nullptr;
    TFSound* sound = nullptr;
    u8 followActive = 0;
    u8 throwPreviewValid = 0, throwPreviewBlocked = 0;
    // Flies the throw previews only; owned, made by the constructor and never null.
    TFElementProjectile* spareProjectile = nullptr;

    // Camera.
    VXGeoVector2D viewSize;
    VXGeoVector2D mapSize;
    VXGeoPoint2D origin;
    VXGeoPoint2D previousOrigin;
    float previousZoom = 1.0f;
    VXGeoPoint2D cameraMoveTarget{-1.0f, -1.0f};
    VXGeoPoint2D cameraMoveCentre;
    float zoom = 1.0f;
    float cameraTargetZoom = 1.0f;
    u8 zooming = 0;
    u8 zoomKeepsCentre = 0;
    u8 scrollNegativeX = 0, scrollNegativeY = 0;
    u16 scrollStepX = 0, scrollStepY = 0;
    VXSurfaceId zoomFromSurface = 0, zoomToSurface = 0;
    u8 zoomInRequested = 0, zoomOutRequested = 0, zoomInPending = 0, zoomOutPending = 0;
    u16 zoomFrame = 0, zoomFrameCount = 8;
    float scrollSpeedX[32] = {};
    float scrollSpeedY[32] = {};
    u16 zoomLevel = 1;
    float zoomLevels[3] = {0.5f, 1.0f, 2.0f};
    VXGeoVector2D zoomFocusOffset;
    VXGeoVector2D zoomClampOffset;
    VXGeoVector2D scrollVelocity;
    u8 viewState = ViewFullRedraw;
    VXSurfaceId mapSurface = VXSURFACE_INVALID;
    VXSurfaceId miniMapSurface = VXSURFACE_INVALID;
    VXSurfaceId viewBuffer = VXSURFACE_INVALID;
    u8 viewBufferValid = 0;
    u8 viewInitialised = 1;
    u8 showDebugMarkers = 0;
    // Pointer position on the screen, as the last pointer message gave it.
    VXGeoPoint2D pointer;
    // While set, the message "zoom" focus is the view centre (the messenger's camera-pick byte).
    u8 cameraPick = 0;

    // Lists.
    u32 elementCountAtLoad = 0;
    TFElementKindList allElements;
    TFElementKindList frameDrawList;
    TFElementKindList actors;
    TFElementKindList pcs;
    TFElementKindList npcs;
    TFElementKindList mobiles;
    TFElementKindList maskedFx;
    TFElementKindList flatFx;
    TFElementKindList drawables;
    TFElementKindList sideMembers[2];
    TFElementKindList sideSoldiers[2];
    TFElementKindList soldiers;
    TFIndexedList<TFElement*> selection;
    TFIndexedList<TFElement*> savedSelection;
    TFElement* missionLossElement = nullptr;
    u32 registryCountAtLoad = 0, serialAtLoad = 0, startRecordCount = 0;
    u8 missionWon = 0, victoryTextPending = 0, endWonRequest = 0, endAbortRequest = 0, endLostRequest = 0;
    u8 victoryCheckRequested = 0;
    TFMissionStat missionStat;
    // The resource descriptions of the missions asked for during this level ("TFLevel<id>.red" of
    // the text folder).
    CResDataBase levelDatabase;
    std::unique_ptr<TFShortBriefings> shortBriefings;
    u32 tick = 0;
    u8 hoverWalkable = 0;
    u8 viewSetting14 = 50;
    u16 shadowColour = 0;
    u8 levelFlag = 0;
    // The level plays the alert music (mode 1) once the last soldier is quiet again.
    u8 alertMusic = 0;
    // Tests and traced runs: every path request is answered on the tick it is pumped, so that
    // runs replay tick for tick whatever the worker's speed.
    u8 waitForPaths = 0;
    u32 levelStamp = 0;
    u32 ambiance = 0;
    u32 defaultMaterial = 0;
    u8 deferredInterfaceCalls[4] = {};
    // The debriefing text the level's script chose (an index of the won or lost texts).
    u32 debriefingId = 0;
    // Debug toggles: the fight box that the tick fills while the selection fights.
    u8 debugFightBox = 0;
    // The debug displays the console switches (all off at start).
    u8 showDoors = 0, showMotionObstacles = 0, showPathGraph = 0, showElevation = 0, showActorInfos = 0;
    u8 showNoises = 0, show3DObstacles = 0, showProjectionAreas = 0, showRailroads = 0, showCompanies = 0;
    u8 showAnimationLines = 0, showLightZones = 0, showScriptZones = 0;
    // "PCSIGHT": the view cones of every PC are drawn.
    u8 showPCSight = 0;
    // What the debug displays drew in a frame, told once for each picture: the sight sphere's
    // slices (at the eye, the count), a seek point's box (its arrows), a company number (the
    // company), a noise's rings (their radius) and a PC's sight cone (its start record). The tools
    // print it, the game leaves it empty.
    enum class DebugPicture : u8
    {
        SphereSlices,
        SeekBox,
        CompanyNumber,
        NoiseRings,
        PCSightCone
    };
    static inline std::function<void(DebugPicture picture, const VXGeoPoint2D& at, u32 value)> debugDrawn;
    // The pathfinder graph's second switch (the console clears it).
    u8 showPathGraphDetails = 0;
    // The frame counter of the throw preview's ground marks (0 to 10).
    u16 throwPreviewFrame = 0;
    // Noises recorded for the noise display (seven words each) and the ages of their rings.
    std::vector<std::array<u32, 7>> recordedNoises;
    std::vector<u16> noiseAges;
    // Debug shapes (boxes and paths of the soldiers' placement and the path checks) and the
    // lightning lines, each kept for a number of frames. The level start's checks make the shapes,
    // so a loaded level has them again.
    std::vector<TFDebugShape> debugShapes;
    std::vector<TFLightningBolt> lightningBolts;
    u16 sightRange = 400;
    // The engine's view cone: the player characters' and the free debug cone.
    std::unique_ptr<TFShadowPolygon> viewCone;
    // Debug switches "SHADOW" and "SPHERE": the free cone instead of the current actor's, and
    // the range outline of the cone drawn.
    u8 freeShadowPolygon = 0;
    u8 showShadowSphere = 0;
    VXGeoVector3D freeShadowEye{500.0f, 500.0f, 100.0f};
    TFViewConeParams freeShadowParams{0, 0.5f, VXGeoVector2D(-1.0f, 0.0f), 400};
    u8 animationPaused = 0;
    u32 cheatFlags = 0;
    // The mission the level was loaded for.
    TFMissionRecord mission;
    // Start records read from 'SCOT', handed to the gang placement, freed at the end of the load.
    std::vector<TFBeamMe> startRecords;
    // The current player profile's difficulty (0, 1, 2), taken when the engine is built.
    u16 difficulty = 1;

private:
    static void ReportPCNotFound(const struct TFCharacterProfile* character);
    // The preview's jump from the hovered jump zone, and the high shot at a target.
    bool UpdateJumpPreview(const VXGeoPoint2D& endPoint);
    bool UpdateArrowPreview(TFElementActorHuman& shooter, const VXGeoPoint2D& targetPoint, TFElement* target);
    bool SerializeCameraBlock(VXFile& file);
    bool SerializeElementList(VXFile& file, TFIndexedList<TFElement*>& list);
    bool SerializeDirectoryEntry(VXFile& file, TFElement*& element, u16& code, u32& serial, i32& gangIndex);
    TFElement* BuildSavedElement(u16 code, i32 gangIndex);
    bool SerializeParkedRequests(VXFile& file);
    bool SerializeMotionStates(VXFile& file);
    bool SerializeSpareProjectile(VXFile& file);
    bool SerializeGroundReferences(VXFile& file, class TFPositionInterface& p);
    void ScrollRequest(u32 direction);
    void ZoomStart();
    bool AnimateZoomIn();
    bool AnimateZoomOut();
    // Stretches the box of the zoom's source picture at corner, share of the map area in size,
    // over the map area of the back buffer; false after the last frame.
    bool DrawZoomFrame(const VXGeoPoint2D& corner, float share);
    void RequestZoom(bool in, u32 value);
    bool CopyMapToView(VXSurfaceId surface);
    bool ScrollViewBuffer();
    void CancelZoom();
    void RememberView()
    {
        previousOrigin = origin;
        previousZoom = zoom;
    }
    void SendCommand(u32 code, u32 value);
    void SendButton(u32 code, TFElement* element);
    u32 ZoomAbility() const { return (CanZoomIn() ? 1u << 16 : 0u) | (CanZoomOut() ? 1u : 0u); }
    VXSurfaceId CreateViewSurface(const char* what, u32 memory);
    void DeleteSurface(VXSurfaceId& id);
    void DispatchPathResults(const VXGeoBoundingBox2D& visible);
    std::string ReadChunkFoot(VXFile& file);
    void ReadChunkSpok(VXFile& file);
    void ReadChunkStat(VXFile& file);
    void ReadStartRecords(VXFile& file);
    // 'TUPO' (proto-level) or 'POUF' (mission): the patches and their elements.
    void ReadPatches(VXFile& file, u32 id);
    void ReadActors(VXFile& file);
    // The level's soldiers ('BORG').
    void ReadSoldiers(VXFile& file);
    void ReadBonuses(VXFile& file);
    void ReadScrolls(VXFile& file);
    void ReadBuildingTenants(VXFile& file);
    void DispatchProtoLevelChunk(VXFile& file);
    void DispatchMissionChunk(VXFile& file);
    void LoadGridHunk(VXFile& file, u32 id);
    void SetAmbianceValues();
    // The frame holder's night or fog dictionaries and the ground marks' translucency for the
    // level's ambiance, then the shadow colour in every dictionary.
    void PrepareDictionaries();
    // Constructor and destructor steps of the mission script.
    void StartScripts();
    void StopScripts();
    void BuildLocationTable();
    // The loading screen of a level load: shown for the level at the start with a total of
    // kLoadingTotal, advanced per chunk and per map step, ended when the load is done.
    static constexpr float kLoadingTotal = 80.0f;
    void ShowLoadingStart();
    void ShowLoadingStep(u32 stage, float progress);
    void ShowLoadingChunk(u32 id, bool missionFile);
    void ShowLoadingEnd();
};
