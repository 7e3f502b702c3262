#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXTypes.h"
#include "game/ai/TFArtificialIntelligenceCodes.h"
#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/ai/TFElementHandle.h"
#include "game/ai/TFStimulus.h"
#include "game/campaign/TFReconnaissanceReport.h"
#include "game/world/TFMapLocation.h"
#include "game/world/TFPath.h"

#include <memory>
#include <functional>
#include <string>
#include <vector>

class TFConsole;
class TFPassage;
class TFElement;
class TFElementActorHuman;
class TFSeekLocation;
class TFSeekPoint;
class TFShapePainter;
class TFSector;
class TFSectorBuilding;
class TFSequenceManager;
class TFWayPoint;
class VXFile;

// The main states of an NPC's mind.
enum AIState : u32
{
    AIStateSleeping = 0,
    AIStateDefault = 1,
    AIStateWondering = 2,
    AIStateSeeking = 3,
    AIStateAttacking = 4,
    AIStateMenacing = 5,
    AIStateFleeing = 6,
};

// The mind of a non-player character: the abstract base of the civilian and the soldier AI, held
// by every NPC actor as a virtual base (so the actor code and the AI code share one object). It
// is driven by events (HandleEvent, with the filter of PreFilterEvent and the completions of
// FinishEventHandling) and by the NPC's tick (FrameStep). It starts NPCs at the level's start
// (SetUpLevel), moves them by launching sequence elements, runs the waypoint programs of their
// routes, says their remarks and keeps the history the debug view shows.
//
// Every element it remembers (targets, partners, list entries, the parties of deferred events)
// is a handle resolved at use: an element destroyed since reads as null and is skipped.
class TFArtificialIntelligence
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kNoSet = 65535;
    static constexpr u32 kNoRemark = 121;
    static constexpr u32 kRemarkCount = 120;
    static constexpr u32 kHistorySize = 26;

    // One entry of the event history: what (HistoryKind), a value and the tick.
    enum HistoryKind : u32
    {
        HistoryEvent = 0,
        HistoryRefused = 1,
        HistoryStateChange = 2,
        HistoryDecision = 3,
        HistorySpeak = 4,
        HistorySpeakImpossible = 5,
        HistorySpeakFinished = 6,
        HistoryTimer = 7,
    };
    struct HistoryEntry
    {
        u32 kind = 0;
        u32 value = 0;
        u32 frame = 0;
        bool operator==(const HistoryEntry& o) const { return kind == o.kind && value == o.value && frame == o.frame; }
    };
    // The start of the speech that is going on, as the history's lines tell it (0: unknown). A
    // "Speak" that is refused right after it began nothing: the speech before it, if any, goes on.
    struct SpeechClock
    {
        u32 start = 0;
        u32 beforeLastSpeak = 0;
    };
    // A remark remembered program-wide so that the same line is not repeated too soon.
    struct RemarkMemory
    {
        u32 remark = 0;
        u16 blocking = 0; // bit 0 same voice of the class, 1 non-soldiers, 2 soldiers, 3 same speaker
        u32 voice = 0;
        u16 serial = 0;
        u8 soldier = 0;
        u32 expiry = 0; // blocks up to and including this tick
    };
    // A line of the remark log: shown for 100 drawn frames.
    struct RemarkLogLine
    {
        u16 countdown = 100;
        std::string speaker;
        u32 remark = 0;
    };
    // A line of text that the debug views draw: its box's left edge, top and layout flags.
    struct DebugLine
    {
        i32 left = 0;
        i32 top = 0;
        i32 right = 0;
        u32 layout = 1; // 1 left-aligned, 2 centred
        std::string text;
    };

    TFArtificialIntelligence();
    virtual ~TFArtificialIntelligence();
    TFArtificialIntelligence(const TFArtificialIntelligence&) = delete;
    TFArtificialIntelligence& operator=(const TFArtificialIntelligence&) = delete;

    // The NPC actor's constructor gives the AI its NPC right after the AI is built.
    void SetOwner(TFArtificialIntelligenceHost* npc) { owner = npc; }
    TFElementActorHuman& Actor() const { return owner->GetHuman(); }
    // The AI of an element that carries one (an NPC), else null.
    static TFArtificialIntelligence* Of(TFElement* element);

    // --- The AI interface ---
    virtual void ReturnToDuty(u32 /*mode*/) {}
    virtual void PlayLookSequence(u32 /*variant*/) {}
    // The concrete AI's own record, at the end of the AI's local record. Named apart from the
    // element's Serialize, which an NPC also inherits.
    virtual bool SerializeConcreteAI(VXFile& file) = 0;

    // --- Savegame (TFArtificialIntelligenceSave.cpp) ---
    enum ListKind : u32
    {
        ListNPC = 0,
        ListHumans = 1,
        ListObjects = 2,
    };
    // The AI's program-wide record, once per savegame: seek points, archery paths, counters, seed
    // and the remarks' variant turn.
    static bool SerializeGlobal(VXFile& file);
    // The remarks said lately, which keep an NPC from saying one again: saved after the level's
    // other records (class "TFRemarkMemory"), so that a loaded game keeps as silent as the game
    // that saved. A count past the bytes left, or a remark past the table, refuses the record.
    static bool SerializeRemarkMemory(VXFile& file);
    // The NPC's AI record, ending with the concrete AI's own (SerializeConcreteAI).
    bool SerializeLocal(VXFile& file);
    // After a whole level has loaded and its references resolve: a talk under way at the save
    // ends now.
    void FinishLoading();
    // In a game that saved, what a load of that savegame does to a talk under way: its remark ends
    // and its voice stops (FinishLoading then sends its completion), so that the game that saved
    // can be held to the game that loaded.
    void EndRemarkAsLoaded();
    static bool SerializeStimulus(TFStimulus& event, VXFile& file);
    static bool SerializeElementIndex(TFElement** slot, VXFile& file);
    static bool SerializeHandleIndex(TFElementHandle& handle, VXFile& file);
    static bool SerializeHandleSerial(TFElementHandle& handle, VXFile& file);
    // A place on the map: its point inside the map with its margin, a layer the level has.
    static bool SerializePosition(TFMapLocation* location, VXFile& file,
                                  const char* field = "TFArtificialIntelligencePosition");
    static bool SerializeSector(TFSector*& sector, VXFile& file);
    static bool SerializeBuilding(TFSectorBuilding*& slot, VXFile& file);
    // buildingEntry by its index among the doors of `building` (65535 none); an index the
    // building does not have refuses the record.
    bool SerializeBuildingEntry(VXFile& file);
    static bool SerializeList(TFIndexedList<TFElementHandle>& list, VXFile& file, ListKind kind);
    // A raw field: false with the archive's report on failure.
    static bool Transfer(VXFile& file, void* data, u32 size);
    // A nested record: "Serialization failed" (not fatal) on failure.
    static bool Nested(bool ok);
    // Reads the NPC's settings record of the level file; the number of bytes read, 0 for a record
    // cut short, which changes nothing.
    virtual u32 SerializeSettings(VXFile* file) = 0;
    virtual void SetState(u32 newState, u32 newSubstate) = 0;
    virtual void Start() {}
    virtual void PeriodicCheck(u8 /*phase*/) {}
    virtual void EvaluateSituation() {}
    // The whole handling of an event; the base has none and answers true.
    virtual bool HandleEvent(const TFStimulus* /*event*/) { return true; }
    virtual bool TryIdleAction() { return false; }
    // A bar above the NPC: how far its perception (or watch) has gone, red on a white frame
    // (TFArtificialIntelligenceDebugBar.cpp).
    virtual void DrawDebugOverlay();
    virtual void ReservedHook12(u32 a, u32 b) = 0;
    virtual void ReservedHook13(u32 /*a*/, u32 /*b*/) {}
    virtual void SetCivilianFlag(bool /*flag*/) {}
    virtual void AddFlags(u8 bits) { busyFlags = static_cast<u8>(busyFlags | bits); }
    virtual void ExecuteWaypointCommand(u32 /*a*/, u32 /*b*/, u32 /*c*/) {}
    // A kind of NPC's own share of every tick, given the NPC's frame phase; it runs whether or not
    // the AI is busy, locked or paused (a civilian's is the beggar's idle talk).
    virtual void OwnFrameStep(u8 /*phase*/) {}

    // --- The debug bar's drawing (TFArtificialIntelligenceDebugBar.cpp) ---
    // A screen pixel of 15 or 16 bits (0 for any other depth).
    static u16 ToPixelColour(u8 red, u8 green, u8 blue, u8 depth);
    // Fills the screen box; with bevel, light top and left edges and dark bottom and right ones.
    static void DrawBevelBox(const VXGeoBoundingBox2D& box, u8 red, u8 green, u8 blue, TFShapePainter& painter,
                             u8 bevel);
    // The outline (widened by `widening`), with a dark copy one pixel lower right first for a shadow.
    static bool DrawFrameBox(const VXGeoBoundingBox2D& box, u8 red, u8 green, u8 blue, TFShapePainter& painter,
                             u8 widening, u8 shadow);

    // --- Events (TFArtificialIntelligenceEvents.cpp) ---
    // Kind 0 with a zero first word; the result of HandleEvent.
    bool SendEvent(u32 id);
    // Kind 3 with the element (the other party) at word 0.
    bool SendEventWithValue(u32 id, const TFElement* element);
    // Kind 4 with the six words as parameter words 0 to 5.
    bool SendEventWithData(u32 id, const u32 words[6]);
    // The filter ahead of a concrete AI's handling: false refuses (or defers) the event. Every
    // call is followed by exactly one FinishEventHandling once the handling is over.
    bool PreFilterEvent(TFStimulus event);
    // Keeps an event for the replay. The list is bounded, as an AI busy for good (the beggar)
    // replays nothing: when full, the oldest event goes, though never a go-on or a return to
    // duty, on which the end of the wait depends; when it holds only those, the new event goes.
    void DeferEvent(const TFStimulus& event);
    static constexpr i32 kMaxDeferredEvents = 64;
    // Sends the completions the handling asked for and closes the nesting level.
    void FinishEventHandling();
    void AbortMacro();
    // The script's code of an event id (-2 for none).
    static i32 GetScriptCode(u32 id);

    // --- Frame step, timers, locks, posts and the alert level (TFArtificialIntelligenceFrame.cpp) ---
    // The patrol chief's step, first in the NPC's tick: the track every tick, the followers'
    // places every eighth.
    void LeadPatrol();
    // The AI's share of the NPC's tick once the human has moved and perceived: the busy edge, the
    // idle return to duty, the kind's own step, the periodic check, the two timers, the timed
    // emoticon and the deferred events, or, while busy, locked or paused, the timers held back.
    void FrameStep();
    // The NPC's phase of the tick: (low byte of now - NPC number - 100) mod 256.
    u8 GetFramePhase() const;
    void ArmTimer(u32 ticks, u8 which);
    void DisarmTimer(u8 which);
    // History "Timer launched" and timer 0 for the ticks (1 for 0).
    void SetAITimer(u32 ticks);
    void LockAI(u8 queue);
    void UnlockAI();
    bool AssignPath(u16 id);
    // A set of the guide, or null (0) / kPostLow (-1): a post at the present place.
    bool SetPatrolPath(const TFWayPointSet* set, bool lowPost);
    bool SetPost(float x, float y, TFSector* sector, u16 layer, u32 direction);
    void ApplyScriptState(u32 newState, u8 flag);
    // Refuses levels above 2 (they have no counter).
    void SetAlertLevel(u32 level, u8 flags);
    // 2 when a soldier fights, else 1 when one is alert, else 0.
    static u32 GetMusicLevel();
    // Follows a change of the counters with the music (unless the running game locks it).
    static void SwitchMusic(u32 levelBefore, u8 flags);
    // A soldier in the always-attentive mode shows alert level 1 when quiet.
    virtual bool IsAlwaysAttentive() const { return false; }

    // --- Movement (TFArtificialIntelligenceMovement.cpp) ---
    bool MoveTo(const TFMapLocation& target, u16 flags, float speedFactor);
    bool MoveNear(const TFMapLocation& target, u16 radius, u16 flags);
    bool TurnTowardVector(const VXGeoVector2D& vector, u8 run);
    bool TurnToDirection(u8 direction, u8 run);
    bool TurnTowardPoint(float x, float y, u8 run);
    bool TurnToward(TFMapLocation location, i16 height, u8 run);
    void LookAt(const TFMapLocation& location);
    void LookAtActor(TFElement* actor, u32 mode);
    static TFMapLocation GetElementLocation(TFElement* element, u8 useMovementTarget);
    static VXGeoVector2D GetFacingVector(TFElement* actor);
    u8 Flee(u8 panicRuns, u8 away, u32 level);
    u8 FleeFrom(float x, float y, u8 panicRuns, u32 level);
    // The nearest usable entrance of a building the owner may hide in (its outer place, and its
    // inner place when asked), not toward the point when one is given; null when none qualifies.
    TFSectorBuilding* FindHidingPlace(const VXGeoPoint2D* point, u8 restrict, TFMapLocation& entrance,
                                      TFMapLocation* inside = nullptr);
    TFSeekPoint* FindFleeSeekPoint();
    bool PickSeekPointNear(TFMapLocation& location);
    static i16 RandomSpread(u32 mode, i16 low, i16 high);
    void GoBackToDuty(u32 flags);
    bool HandleDefaultSubstate(const TFStimulus* event);
    bool MoveTargetToFreeGround(TFMapLocation& target);

    // --- Waypoint routes (TFArtificialIntelligenceRoutes.cpp) ---
    void ExecuteWaypointCommands(u8 keepPosition);
    void StartRouteStep();
    bool MoveToWaypoint(const TFWayPoint* waypoint, u16 flags);
    static VXGeoPoint2D GetWaypointPoint(const TFWayPoint* waypoint);
    static TFMapLocation GetWayPointLocation(const TFWayPoint* waypoint);
    void ReachPointScript(const TFWayPoint* waypoint);
    // Checks every program of every set once (fatal broken-level report on the first breach).
    static void CheckWaypointPrograms();
    // The same for one program; false with the reason and the byte offset.
    static bool CheckWaypointProgram(const TFWayPoint& waypoint, u32 setSize, u32 setCount, std::string& why,
                                     u32& offset);
    // Whether `count` bytes left from `cursor` are the rest of one of the program's command
    // lists, the cursor on one of its commands: where a list that runs stands between commands.
    static bool IsCommandListRest(const TFWayPoint& waypoint, u32 cursor, u32 count);

    // --- Level set-up (TFArtificialIntelligenceSetUp.cpp) ---
    static void SetUpLevel();
    // A 'HOLE' record: merged into an existing seek point near it, else a new one.
    static void AddSeekPoint(const TFSeekLocation& record);
    // (x, y + h, h): the point lifted by the floor's height under it.
    static VXGeoVector3D ComputeLocationHeight(const TFMapLocation& location, u8 unused = 1);
    bool ApplyInitialAction();

    // --- Remarks (TFArtificialIntelligenceRemarks.cpp) ---
    void PlayRemark(u32 remark, u32 flags);
    void SendTalkDoneEvent(u32 flags);
    void RememberRemark(u32 remark, u32 frames, u32 blocking);
    void ForbidRemark(u32 remark, u8 forbid);
    static std::string GetRemarkText(u32 remark);
    // The NPC's speech with this index has ended (its OnSpeechEnded hands it on).
    void OnSpeechFinished(u16 index);
    // The speech index of a remark for this NPC's class table.
    u32 GetSpeechIndex(u32 remark) const;

    // --- History and debug text (TFArtificialIntelligenceHistory.cpp) ---
    u32 AppendEventHistory(u32 kind, u16 value);
    // The lines DumpEventHistory draws for this AI, screen width W.
    std::vector<DebugLine> GetEventHistoryLines(i32 screenWidth);
    void DumpEventHistory();
    // The lines DrawRemarkLog draws; ages the log as the drawing does.
    static std::vector<DebugLine> TakeRemarkLogLines(i32 screenWidth);
    static void DrawRemarkLog();
    // One entry's line of the dump; a speech's start (the frame of its "Speak" line, unless that
    // remark was refused) is kept between calls so that its end can say how long it took.
    static std::string GetHistoryLineText(const HistoryEntry& entry, SpeechClock& speech);
    static std::string GetSubstateName(u32 id);
    static std::string GetEventName(u32 id);
    static std::string GetDecisionName(i32 id);

    // --- Common operations (TFArtificialIntelligenceCommon.cpp) ---
    float GetSquaredDistanceTo(TFElement* element) const;
    float GetDistanceTo(TFElement* element) const;
    float GetMaxNormDistanceTo(TFElement* element) const;
    // The entrance held with `building`: null without a building or when the door is not one of
    // its own.
    const TFPassage* GetBuildingEntry() const;
    // After a load: the door of `building` whose outer end lies nearest the last movement target
    // (the entrance a soldier was running to), the first on a tie; null without a building.
    void RestoreBuildingEntry();
    static i32 InterpolatePercent(u16 a, u16 b, u8 percent);
    u8 PeekRandomPercent();
    i32 TakeRandomPercent();
    i32 GetRandomDutyDelay();
    bool IsSameSide(TFElement* actor) const;
    bool IsTakingAlertReport() const;
    void SetWatchedElement(TFElement* element);
    void StopActing();
    void NoticeMoney();
    void SelectAlertReceivers(const TFMapLocation& location, u32 mode);
    void GetOverheadIcon(u32& icon, u16& level) const;
    void SetEmoticon(u32 icon);
    void SetEmoticonFor(u32 icon, u32 frames);
    // The AI's wait: the shown icon stays for that many ticks; 0 ends the wait and the icon.
    void SetWait(u32 ticks);
    void SetWalkingStyle(u32 flags);
    bool WaypointHasActionCommand();

    // --- Patrol groups (TFArtificialIntelligencePatrol.cpp) ---
    // Sorts the members the chief sees free into pairs by distance (groupListA); the others wait
    // in groupListB.
    void FormPatrolGroup();
    // groupListC from missionList: indices into the level's soldiers.
    void ResolveGroupMembers();
    void SetFollowDirection(u32 direction);
    void SetGroupFollowDirection(u16 direction);
    void DisbandGroup();
    // A follower's walk (or run, when far) to the place the chief gave him.
    void MoveToFollowPoint(const TFMapLocation& location);

    // --- Queries of the owner ---
    bool IsSoldier() const;
    bool IsCivilian() const;
    // The rank of the soldier profile: 0 soldier, 1 officer, 2 knight; 0 for others.
    virtual u32 GetRank() const { return 0; }
    // Column 7 of the soldier profile (seniority); 0 for others.
    virtual u16 GetSeniority() const { return 0; }
    static u32 Now();
    // The sequence manager the AI launches through: the owner's, else the running one.
    TFSequenceManager* Manager() const;
    // One check of a mind whose actor should be walking but stands idle: with nothing pending it
    // counts; on the third such check the last walk is given again, or its point is reported out
    // of reach. Anything pending clears the count.
    void RetryStalledMove();

    // --- Console switches ---
    // "AI", "BABYLON", "FREEZE", "GLITTER QUEEN" and "GOLDENEYE".
    static void InstallConsoleCommands(TFConsole& console);

    // --- Program-wide data ---
    struct Globals
    {
        u8 nesting = 0;         // how deeply event handlings nest
        u32 droppedEvents = 0;  // events dropped for nesting past 255
        // Levels opened past the deepest nesting the counter tells apart: their events were
        // dropped, and their FinishEventHandling only closes them.
        u32 levelsPastNesting = 0;
        u8 enemiesFrozen = 0;
        u8 soldiersStupid = 0;
        u8 invisibility = 0;
        u8 showAttributes = 0;
        u8 showRemarkLog = 0;
        u16 alertCounters[3] = {0, 0, 0};
        u8 sideFlags[2] = {0, 0};
        u32 levelValueA = 0;
        u32 levelValueB = 0;
        u32 viewConeColours[3] = {0, 0, 0};
        u16 remarkVariant = 0;
        // Ticks of the clock the AI reads, for tests and tools that have no engine.
        const u32* clock = nullptr;
        TFIndexedList<TFSectorBuilding*> buildingSetUp;
        std::vector<RemarkMemory> remarkMemory;
        std::vector<RemarkLogLine> remarkLog;
        // The last non-fatal report of the AI (tests read it).
        std::string lastReport;
    };
    static Globals& Global();
    // The engine's constructor: the alert counters start at 0.
    static void ResetAlertCounters();
    // Forgets who said which remark: the memory counts in ticks of a level's clock, which starts
    // again with each level and each load.
    static void ForgetRemarks();
    // Puts every program-wide value back as at program start (tests).
    static void ResetGlobals();
    // A non-fatal report of the AI, also kept in Global().lastReport.
    static void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // --- Fields ---
    TFArtificialIntelligenceHost* owner = nullptr;
    u16 missionValues[2] = {kNoSet, kNoSet};
    u32 state = AIStateDefault;
    u32 eventState = 0;
    u32 substate = SubstateDefaultOnPost;
    u32 alertLevel = 0;
    u32 timerSubstate = SubstateDefaultOnPost;
    u32 classCode = 0;
    u8 missionFlag = 0;
    u32 initialAction = 0;
    u8 missionMark = 0;
    TFPath path;
    u8 onPath = 0;
    u8 reservedPathByte = 0;
    u8 speedOverride = 0;
    u8 walkOverride = 0;
    u16 speedValue = 0;
    // The next command of the running program: its waypoint and the byte offset in its data.
    const TFWayPoint* commandWaypoint = nullptr;
    u16 commandCursor = 0;
    u16 waypointCommandCount = 0;
    u8 macroRunning = 0;
    u8 waypointCommandFlag = 0;
    TFElementHandle personTarget;
    TFElementHandle secondPerson;
    TFElementHandle thirdPerson;
    TFElementHandle objectTarget;
    TFElementHandle otherPerson;
    TFElementHandle eventElement;
    u8 timer0Armed = 0;
    u32 timer0Due = 0;
    u8 timer1Armed = 0;
    u32 timer1Due = 0;
    u16 eventWord = 0;
    u16 watchValue = 0;
    u32 reservedSubstates[5] = {71, 71, 71, 71, 71};
    u16 reservedCounters[5] = {1, 1, 1, 1, 1};
    u8 isGroupCaller = 0;
    TFElementHandle auxPerson;
    TFMapLocation targetLocation;
    TFMapLocation alertPoint;
    u8 panicRunStarted = 0;
    VXGeoPoint2D dangerPoint;
    u8 panicRunsLeft = 0;
    u8 fleeFromDanger = 0;
    TFIndexedList<TFElementHandle> humans;
    TFIndexedList<TFElementHandle> npcsA;
    TFIndexedList<TFElementHandle> npcsB;
    u8 couldntReachPending = 0;
    u8 reachedPending = 0;
    u8 donePending = 0;
    u8 postLowState = 0;
    u8 postStandState = 0;
    u8 reservedFlagA = 0;
    u8 alertGiven = 0;
    u8 pathFlagC = 0;
    u8 busyFlags = 0;
    u8 wasBusy = 0;
    TFIndexedList<TFStimulus> deferredEvents;
    u8 locked = 0;
    u8 queueWhileLocked = 0;
    u16 buildingIndex = 0;
    u32 startFrame = 0;
    u32 reservedOne = 1;
    TFSectorBuilding* building = nullptr;
    // The door of `building` the soldier ran to, where a group called from inside gathers.
    TFPassage* buildingEntry = nullptr;
    TFIndexedList<TFElementHandle> objects;
    TFElementHandle causeElement;
    TFElementHandle watchedElement;
    TFElementHandle combatElement;
    u8 combatFlag = 0;
    TFIndexedList<TFElementHandle> npcsC;
    u16 walkingFlags = 0;
    u8 walkingByte = 0;
    TFIndexedList<u32> forbiddenRemarks;
    u32 baseSpareWord = 0;
    u32 currentRemark = kNoRemark;
    u16 talkFlags = 0;
    u8 storedPercent = 0;
    u8 percentStored = 0;
    u32 emoticon = 0;
    u32 emoticonDue = 0;
    u8 emoticonTimed = 0;
    TFReconnaissanceReport reconReport;
    u8 brawlKnockedOut = 0;
    u8 unsavedFlag = 0;
    TFElementHandle groupChief;
    TFIndexedList<TFElementHandle> groupListA;
    TFIndexedList<TFElementHandle> groupListB;
    TFIndexedList<TFElementHandle> groupListC;
    TFIndexedList<u16> missionList;
    u8 patrolStopped = 0;
    u16 followDirection = 0;
    u8 auxFlagB = 0;
    TFIndexedList<HistoryEntry> eventHistory;
    // Entries appended since the AI was built (not saved): traces tell new entries by it.
    u32 historyTotal = 0;
    TFMapLocation movementTarget;
    u16 movementValueA = 0;
    u16 movementValueB = 0;
    // The talk flags of a talk under way when the game was saved (not saved).
    u16 talkDonePending = 0;

protected:
    // Launches a one-element sequence of the action code for the owner (generic parameter 0 the
    // value when given).
    void LaunchAction(u32 actionCode, i64 parameter0 = -1);
    // The current waypoint of the path, null without one.
    const TFWayPoint* CurrentWayPoint() const;
    u32 WayPointCount() const;

private:
    // Reads one program byte or word of the running list; 0 past its end.
    u8 ProgramByte();
    u16 ProgramWord();
    void ArriveAtWaypoint(const TFStimulus* event);
    bool ChooseCommandList(const TFWayPoint& waypoint);
    bool BlockedByMemory(u32 remark) const;
    void PanicStep(const TFStimulus* event);
    void ResumeRouteAtNearest();
};
