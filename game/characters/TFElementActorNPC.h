#pragma once

#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/ai/TFStimulus.h"
#include "game/characters/TFDetectable.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFViewConeBlock.h"

#include <string>
#include <vector>

class VXGeoPlane3D;
class TFFastFindGrid;
class TFSector;
class TFElementActorPC;
class TFSequence;

// The AI events that characters send, by the AI's own names.
enum TFNPCEvent : u32
{
    NPCEventView = EventView,
    NPCEventOutOfView = EventOutOfView,
    NPCEventHear = EventHear,
    NPCEventReachPoint = EventReachPoint,
    NPCEventCouldntReachPoint = EventCouldntReachPoint,
    NPCEventDone = EventDone,
    NPCEventImpossible = EventImpossible,
    NPCEventTimer = EventTimer,
    NPCEventSeesBody = EventSeesBody,
    NPCEventSeesObject = EventSeesObject,
    NPCEventSeesSoldier = EventSeesSoldier,
    NPCEventFitAgain = EventFitAgain,
    NPCEventGotHit = EventGotHit,
    NPCEventLoseConsciousness = EventLoseConsciousness,
    NPCEventSeesCharly = EventSeesCharly,
    NPCEventEnterSwordFight = EventEnterSwordFight,
    NPCEventQuitSwordFight = EventQuitSwordFight,
    NPCEventSwordStrike = EventSwordStrike,
    NPCEventWasp = EventWasp,
    NPCEventWaspAway = EventWaspAway,
    NPCEventNet = EventNet,
    NPCEventSeesBeggar = EventSeesBeggar,
    NPCEventDoorCombat = EventDoorCombat,
    NPCEventGallopLoopEnd = EventGaloppLoopEnd,
    NPCEventSeesShadow = EventSeesShadow,
    NPCEventAdversaryWeak = EventAdversaryWeak,
    NPCEventAfterCombatInjury = EventAfterCombatInjury,
    NPCEventGoodStrike = EventGoodStrike,
    NPCEventLethalStrike = EventLethalStrike,
    NPCEventStop = EventStop,
};

// The human that the computer drives: civilians and soldiers. It embeds its mind: the AI is its
// virtual base, shared with the concrete AI class the civilian or soldier also derives from, and
// the NPC's tick runs the AI's.
class TFElementActorNPC : public TFElementActorHuman, public TFArtificialIntelligenceHost, public virtual TFArtificialIntelligence
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kClassCode = 0x0101;

    TFElementActorNPC(u32 kindWord, TFHumanStatus* humanStatus);
    ~TFElementActorNPC() override;

    // --- Element and actor operations ---
    bool Update() override;
    TFElementSignal* Animate(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    bool Serialize(VXFile& file) override;
    void OnElementEnded(TFSequenceElement* element) override;
    // Script messages: 127 locks the mind, 128 unlocks it, 129 unblips, 146 a remark.
    void ProcessSendMessage(TFSequenceElement* element) override;
    // Spotted: the sprite leaves the blip profile for the NPC's own figure.
    void UnBlip() override;
    void LeaveLevel(u32 argument) override;
    void OnSpeechEnded(u16 sample) override;
    void KnockOut(u16 level, TFElementActor* source, u8 force) override;
    void StoreHealth(i16 value) override { health = value; }
    i16 GetHealth() const override { return health; }
    // Arrows (ammunition kind 1) are the only ammunition an NPC keeps.
    bool UseAmmunition(i32 kind, u16 count, u8 complain) override;
    i16 GetAmmunition(i32 kind) override;
    void AddAmmunition(i32 kind, u16 count) override;
    void SetAmmunition(i32 kind, u16 count) override;
    // The human's remark is the mind's.
    void PlayRemark(u32 remark, u32 flags) override { TFArtificialIntelligence::PlayRemark(remark, flags); }
    u8 GetAIFlag() const override { return missionFlag > 100 ? 100 : missionFlag; }
    void CryOut() override;
    u32 GetAISubstate() const override { return substate; }
    u32 GetAlertMark(u16& level) const override
    {
        u32 mode = 0;
        GetOverheadIcon(mode, level);
        return mode;
    }

    // --- Actions and offers (TFElementActorNPCActions.cpp, TFElementActorNPCOffers.cpp) ---
    void ExecuteAction(TFSequenceElement* element, u32 codeOverride) override;
    void GetActionFlags(TFSequenceElement* element, u32& allowedStates, u32& postureNeeds, u32& stateNeeds) override;
    bool PreparePosture(u32 postureNeeds, TFSequenceElement* element) override;
    u32 UpdateActionState(TFOrder* order) override;
    u32 GetActionPriority(TFSequenceElement* element) override;
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    TFElementSignal* GetInteraction(TFElement* actor) override;
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;
    // A walking civilian with money, passed closely from behind by a PC facing it.
    bool CanBeRobbedBy(TFElementActorPC* pc);
    void Rob(TFElementActorPC* pc);

    // --- The host the AI sees ---
    TFElementActorHuman& GetHuman() override { return *this; }
    void CancelActionsFromAI() override;
    u32 GetVoiceCode() override { return 0; }

    // --- The NPC's own ---
    // The engine's tick: every "now" of the NPCs (also the AI's clock without an engine).
    static void SetClock(const u32* tick);
    static u32 Clock();
    // The scroll the NPC carries (null: none), with its mark over the NPC's head.
    void AttachScroll(TFElement* newScroll);
    // The awareness the NPC has built up is forgotten (knocked out).
    void ResetAwareness();

    i16 health = 100;
    u16 arrows = 20;
    u32 reservedWords[10] = {};
    u8 announceBody = 0;
    u32 money = 0;
    u8 waspAttack = 0;
    u16 ambientNoise = 0;
    u32 ambientNoiseTick = 0;
    TFElement* scroll = nullptr;
    u16 awareness[6] = {};
    u16 awarenessSpare = 0;
    u16 peakPoints = 0;
    u8 robbed = 0;
    u8 gaugesRequested = 0;
    // The surfaces the NPC draws into, once its sprite is known.
    void CreateDrawSurfaces();
    // How much wider than the frame the outline surface is: a civilian's outline has 6 pixels to
    // spare, a soldier's 4.
    u16 outlineSpare = 4;
    // The fields a civilian's and a soldier's start record share: the place, the facing, the AI
    // start value and the script.
    struct StartRecord
    {
        static constexpr u16 kNoArea = 0xFFFF;
        u16 x = 0;
        u16 y = 0;
        u32 direction = 0;
        u32 startValue = 0;
        u16 projectionArea = kNoArea;
        u16 sectorId = 0xFFFF;
        u16 layer = 0;
        u32 material = 0;
        u8 scripted = 0;
        std::string scriptClass;
    };
    // Places the NPC as its checked start record says, on the footprint of its size class in
    // the grid's table (its sprite already has its profile), then binds its script and has it
    // stand until its mind applies the start value.
    void PlaceFromStartRecord(TFFastFindGrid& grid, const StartRecord& r, TFSector* sector, u16 sizeClass);
    // The requested outline of the hidden parts, or while it runs the timed silhouette.
    void DrawMarkedOutline(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible);
    // The gauges the fighting PC or the pointer asked for, once.
    void DrawRequestedGauges();

    // Raised while the NPC cancels its own elements: their endings send no events.
    u8 ownCancel = 0;
    // Set once a disguised PC gave itself away to this NPC: the disguise no longer hides it.
    u8 unmasked = 0;

    // --- Sight and the view cone (TFElementActorNPCSight.cpp) ---
    // Modes: 0 off, 1 ahead, 2 half right, 3 half left, 4 wide, 5 leaving, 6 watching an
    // element, 7 watching a point, 8 alarm (the range grows back to full).
    void SetViewMode(u8 mode) override;
    void ResetViewMode() override;
    void SetViewModeAlert() override;
    void LookAt(TFElement* target) override;
    void LookAhead();
    void SetViewTarget(const TFMapLocation& target) override;
    // The watched point while the cone watches an element or a point (modes 6 and 7); in the
    // other modes the cone looks along the facing and the point kept from an earlier watch is stale.
    bool GetLookPoint(VXGeoPoint2D& out) override;
    void ResetSightRange() override;
    void RememberFacing() override;
    // The shared cone colours: c1 and c2 kept, the awareness ramp from c0 towards c1.
    static void SetViewConeColours(u32 c0, u32 c1, u32 c2);
    void GetViewConeColour(u8& first, u8& second, u8& third) const;
    // Once per running tick: the sweep, the range and the edges of the cone.
    void UpdateViewCone();
    void DrawSightCone(VXSurfaceId surface, float zoom, const VXGeoBoundingBox2D& visible, u32 flags) override;
    // How well the NPC sees the element (0 not at all).
    float GetVisibility(TFElement* element);
    bool CanSee(TFElement* element) { return GetVisibility(element) > 0.0f; }
    float GetObjectVisibility(TFElement* object);
    bool IsPointInSight(const VXGeoVector3D& point);
    // The falloff of a difference whose y is already in ground units.
    float GetSightFalloff(const VXGeoVector3D& difference) const;
    // How far the NPC sees on the floor a target stands on (null: the open ground), lights of that
    // floor's layer included.
    float GetSightRadius(const VXGeoVector3D& eye, const TFSightObstacle* carrier);
    bool HasLineOfSight(TFElement* element) override;
    bool HasClearSightTo(TFElement* element) override;
    bool IsPathClearTo(const VXGeoVector3D& point);
    bool CanSeePoint(const VXGeoVector3D& point) override { return IsPathClearTo(point); }
    bool InHiddenSector() const;
    // The level's sight range of the NPCs (400 without an engine).
    static u16 LevelSightRange();
    // The folder mode of an NPC's figure: with the blip profile shown until he is spotted, unless
    // the level suppresses blips.
    static u32 FigureFolderMode();

    // --- Detection lists, perception and noise (TFElementActorNPCPerception.cpp) ---
    void AddDetectable(TFElement* element, u32 list) override;
    // Whether the first list (the enemies the NPC looks out for) takes the element: for a soldier
    // the other side's soldiers (and the PCs, for the second side), for another NPC the PCs.
    bool TakesInFirstList(const TFElement* element) const;
    void RemoveDetectable(TFElement* element, u32 list) override { RemoveDetectableRecord(element, list); }
    bool RemoveDetectableRecord(TFElement* element, u32 list);
    bool IsDetectable(TFElement* element, u32 list) override;
    u32 GetDetectableCount(u32 list) override;
    void ClearDetectables(u32 list) override;
    void ClearDetectableMarks(TFElement* actor) override;
    // Alive, awake and calm (or on the way back to an officer): free to follow a patrol chief.
    bool IsFreeToFollow() override;
    // The soldiers' enemies in sight: the records the NPC has seen.
    void CollectMarkedDetectables(u32 list, std::vector<TFElement*>& out) override;
    void CollectDetectables(u32 list, std::vector<TFElement*>& out) override;
    void BroadcastForget(TFElement* actor, u32 list) override;
    void BroadcastForgetAll(TFElement* actor) override;
    TFElement* GetDetectableAt(u16 index) const;
    // The per-tick perception step: unblipping, hearing, scoring the six lists, the AI's events.
    void Perceive();
    bool IsDetectionUrgent(u32 list) const;
    // The loudness of a noise at this NPC (0 unheard).
    u16 GetNoiseLevel(const TFNoiseRecord& noise);
    u16 GetAmbientNoise();
    static u16 SetNoiseRadius(u32 kind);
    // Every NPC that hears (civilians, soldiers of side 1) gets the noise as an EVENT-HEAR.
    static void BroadcastNoise(u32 kind, const TFMapLocation& at, float height, const TFElement* emitter);
    static void MakeNoiseAt(u32 kind, const TFMapLocation& at);
    // Every other NPC learns of this body (list 1).
    void AnnounceBody();

    TFViewConeBlock viewCone;
    std::vector<TFDetectable> detectionLists[6];

    // --- What the other characters ask of NPCs ---
    // Hands the NPC's AI an event without a parameter; nothing for an element that is no NPC.
    static void TellAI(TFElement* element, u32 eventId);
    // The same with the other party as the event's value.
    static void TellAIWith(TFElement* element, u32 eventId, const TFElement* value);
    // Only when the element is a soldier.
    static void TellSoldierAI(TFElement* element, u32 eventId);
    static bool IsSoldier(const TFElement* element);
    static bool IsNPC(const TFElement* element);
    static bool IsCivilian(const TFElement* element);
    static bool IsPC(const TFElement* element);
    // Scripts hold the NPC's AI (its lock byte).
    static bool IsAILocked(const TFElement* element);
    // A knocked-out NPC struck by a soldier of its own side: the AI's brawl bytes.
    static void MarkBrawlVictim(TFElement* element);
    // The AI's wait (0 ends it).
    static void SetAIWait(TFElement* element, u32 ticks);
    // A soldier declared a combat trainer by a script.
    static bool IsCombatTrainer(const TFElement* element);
    // The actor a soldier's AI refers to (it turns toward it), or null.
    static TFElement* GetAIReference(TFElement* element);
    // The damage factor of a holder's blows: 1 but for common soldiers (1 + level / 100).
    static float GetDamageFactor(const TFElementActorHuman* human);
    // A struck soldier's AI remembers the striker's action code (and passes on a feint).
    static void LearnStrike(TFElementActorHuman* soldier, u32 code);
    // Soldiers of both sides were placed on the level.
    static bool BothSidesPlaced();
    // Every NPC of the other side clears its list-0 marks of the human, so it notices it again.
    static void ForgetMarksOf(TFElementActorHuman* human);
    // Every NPC adds the element to one of its detection lists (list 1: the body mark is set).
    static void BroadcastDetectable(TFElement* element, u32 list);
    // A PC disguised as a beggar: every soldier out seeking (substates 73-81) notes it in list 5.
    static void BroadcastBeggar(TFElement* beggar);
    // A script laid this NPC out (tied or knocked out): the next update tells the other NPCs of
    // the body, as a PC's knock-out does.
    void BroadcastIncapacitated() { announceBody = 1; }

private:
    float GetRecordVisibility(TFDetectable& record, u32 list, u16 phase);
    // One detection list in the savegame: a count, the records, each naming its element by its
    // place in the engine's list of every element (54321 none).
    bool SerializeDetectionList(VXFile& file, u32 list);
    void ShadowCheck(TFDetectable& record, u32 list, u32 points);
    bool ReportDetection(TFDetectable& record, u32 list, bool visible);
    void HearRecord(TFDetectable& record, u16 level);
    void CollectEvent(u32 id, const TFDetectable& record, u32 list);
    void TurnSweepToward(const VXGeoVector2D& facing, float target);
    void TrackLookPoint(const VXGeoVector2D& facing);
    std::vector<TFStimulus> m_collected;
    // One tick's sight radius for one area (null the open ground).
    const TFSightObstacle* m_radiusArea = nullptr;
    u32 m_radiusTick = 0xFFFFFFFF;
    float m_radius = 0.0f;
public:
    // An NPC caught in a net calls out: a noise of kind 8 where it stands.
    static void CallOutFromNet(TFElementActorHuman* npc);
};
