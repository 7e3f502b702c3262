#pragma once

#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFFightPlacement.h"
#include "game/world/TFSeekPoint.h"

#include <initializer_list>
#include <memory>
#include <vector>

class TFSectorArchery;
struct TFSoldierProfile;
class TFArcheryPath;
class TFElementActorHuman;
class VXGeoVector2D;

// The mind of a soldier: the soldier AI on the shared AI base. A soldier actor derives from it
// (and from the NPC actor, the AI base being their common virtual base). It dispatches events to
// its substate machine and reactions, puts the soldier on post or route at the start, looks
// about, sleeps and wakes, and keeps the working memory of every soldier behaviour in its
// fields.
class TFArtificialMalignity : public virtual TFArtificialIntelligence
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // A new soldier is quiet: it counts at alert level 0.
    TFArtificialMalignity();
    // The ground's foreshortening: heights to map units, and map y to the iso view.
    static constexpr float kHeightScale = 1.7434468f;
    static constexpr float kIso = 0.57357645f;
    // A soldier destroyed during the level leaves its alert counter (never below 0), so that the
    // music does not stay with a soldier that is gone.
    ~TFArtificialMalignity() override;

    // --- The AI interface ---
    void ReturnToDuty(u32 mode) override;
    void PlayLookSequence(u32 variant) override;
    // The soldier's savegame record (after the AI's local record).
    bool SerializeConcreteAI(VXFile& file) override;
    // The reserved archery position and sector by their indexes in the level's tables.
    bool SerializeArchery(VXFile& file);
    u32 SerializeSettings(VXFile* file) override;
    void SetState(u32 newState, u32 newSubstate) override;
    void Start() override { PlaceAtStart(); }
    void PeriodicCheck(u8 phase) override;
    void EvaluateSituation() override;
    bool HandleEvent(const TFStimulus* event) override { return DispatchEvent(event); }
    bool TryIdleAction() override;
    void ReservedHook12(u32, u32) override {}
    u32 GetRank() const override;
    u16 GetSeniority() const override;
    // The route commands CheckFor / CheckForSync (TFArtificialMalignityCheck.cpp): the comrade by
    // his index in the level's soldier list, the look value, the synchronisation value (65535
    // none). Skips, looks out for the comrade, or waits for him at a waypoint of his route.
    void ExecuteWaypointCommand(u32 comrade, u32 look, u32 sync) override;
    bool IsAlwaysAttentive() const override { return alerted != 0; }

    // --- Start, dispatch and reactions ---
    void PlaceAtStart();
    bool DispatchEvent(const TFStimulus* event);
    void NoteEventSeverity(const TFStimulus* event);
    bool AdvanceSubstate(const TFStimulus* event);
    bool HandleReaction(const TFStimulus* event);
    // What the soldier perceives or is called to: always false, also when acted on.
    bool ReactToPerception(const TFStimulus* event);
    void ReactToHit(const TFStimulus* event);
    bool SendEventToSelf(u32 id) { return SendEvent(id); }

    // --- Small soldier routines ---
    bool CheckTemptation(u32 kind, u8 ignorePlace);
    u16 GetProfileScaledValue(u16 value, float factor0, float factor2, u16 cap) const;
    u16 GetSkillValue() const;
    void SetReactionTimer(u16 frames);
    void CheckBushInSight(u32 bush, bool several);
    void SetAlwaysAttentive(u8 on);
    void OnCouldntReachBody();
    void ClearSearchRecord();
    void SwitchToAlertPath();
    void SetSleepingVictim(TFElement* victim);
    // A soldier profile value by column (4 skill, 5 bravery, 6, 7 seniority, 11, 20 to 23).
    u16 GetProfileColumn(u32 column) const;

    // --- Calls between soldiers (TFArtificialMalignityCalls.cpp) ---
    // Idle comrades of the soldier's side strictly within the radius are asked to look there.
    void CallLookThere(const TFMapLocation& location, u16 radius);
    void AnswerLookThere(const TFMapLocation& location);
    void AnswerTowerGuardAlert(const TFMapLocation& location, TFElement* guard);
    void AnswerTowerGuardCall(const TFMapLocation& location);
    void AnswerCombatAlert(const TFMapLocation& location);
    // Sets a plain soldier running to report to the nearest free officer; false when none is
    // found or reached, or a comrade in sight already reports.
    bool RunToOfficer(const TFMapLocation& location);

    // --- Engaging, approaching and the combat decision (TFArtificialMalignityCombat.cpp) ---
    void ReactToSeenEnemy(TFElement* enemy);
    bool IsEnemyBelowReach(TFElement* enemy);
    void SetEnemy(TFElement* enemy);
    void EnterSwordFight();
    void ReleaseFightLinks();
    void RefreshSeenEnemies();
    bool CollectNearbyFighters(TFIndexedList<TFElementHandle>& list, u16 side);
    void ChooseNextEnemy(u8 flags);
    u16 GetFightReactionDelay() const;
    void ApproachEnemy(u8 reached);
    void TakeCombatDecision();
    // 1 stands and fights, 2 gives way.
    u32 TestCourage();
    // The enemy of seenEnemies nearest by cost (flags: 1 and 2 weigh the fighters already on it,
    // 4 takes targets the soldier would otherwise refuse); null without one.
    TFElementActorHuman* ChooseEnemy(u32 flags);
    bool IsValidTarget(TFElement* target) const;
    // A point on the route to the target when it is reachable round the obstacles.
    bool CanReachByRoute(TFElement* target, TFMapLocation& out);
    void CarryOutDecision(u32 decision, u32 savedSubstate, bool runnerSeen, TFElement* bearer);
    // The survey left no enemy that counts: search, finish off a helpless one or back to duty.
    void DecideWithoutEnemy(const std::vector<TFElementActorHuman*>& helpless);
    void CryForHelp();

    // --- Sword fight, observing and reach (TFArtificialMalignitySword.cpp) ---
    void SwordFight(u8 adversaryWeak);
    // Running at, or fighting, the enemy: the substates whose soldiers count as engaged.
    static bool IsEngagedSubstateOf(u32 value);
    static bool OneOf(u32 value, std::initializer_list<u32> values);
    bool RunForNewArrows();
    // The sword-fight substates: fighting, striking, parrying, stepping back, moving round.
    static bool IsCloseCombat(u32 value)
    {
        return value == 160 || value == 161 || value == 162 || value == 172 || value == 173 || value == 236;
    }

    // --- Fight positions and their rating (TFArtificialMalignityPlacement.cpp) ---
    // The best place round the enemies for the next moves of the sword fight (the soldier's own
    // place first, so that equal scores keep him where he stands).
    TFFightPlacement ChooseFightPosition();
    // The sword step's move to the chosen place: true when it took a new opponent or walks.
    bool TakeFightPosition();
    TFFightPlacement MakeOwnPlacement();
    void GeneratePlacementCandidates(std::vector<TFFightPlacement>& k);
    void FindNeighbours(TFElementActorHuman*& left, TFElementActorHuman*& right);
    bool IsLeftNeighbour(TFElementActorHuman* x);
    bool IsRightNeighbour(TFElementActorHuman* x);
    void PlaceBesideLeftNeighbour(std::vector<TFFightPlacement>& k, TFElementActorHuman* left);
    void PlaceBesideRightNeighbour(std::vector<TFFightPlacement>& k, TFElementActorHuman* right);
    void PlaceBetweenNeighbours(std::vector<TFFightPlacement>& k, TFElementActorHuman* left, TFElementActorHuman* right);
    void AddPlacementCandidate(std::vector<TFFightPlacement>& k, const TFMapLocation& place,
                               const VXGeoVector2D& direction, TFElementActorHuman* left, TFElementActorHuman* right);
    void AddCandidatesAroundOpponent(std::vector<TFFightPlacement>& k, TFElementActorHuman* enemy);
    void PenaliseCrowdedCandidates(std::vector<TFFightPlacement>& k);
    i16 RateStrikeChance(TFFightPlacement& record);
    i32 RateStrikeBalance(TFFightPlacement& record, std::vector<TFFightPlacement>& enemies);
    i32 ScorePlacement(TFFightPlacement& c, std::vector<TFFightPlacement>& allies, std::vector<TFFightPlacement>& enemies);
    void SetPlacementOpponent(TFFightPlacement& record, TFElementActorHuman* opponent);
    bool IsStraightWalkFree(const TFMapLocation& place);

    // --- Close-combat substates (TFArtificialMalignityAttack.cpp) ---
    bool AdvanceAttackSubstate(const TFStimulus* event);
    // A sighting while attacking, by substate.
    void ReactToViewInAttack(TFElement* seen);
    void ApproachHelplessEnemy(TFElementActorHuman* enemy);
    // The sword-fight element without a target: the soldier takes his guard.
    void LaunchFightElement();
    void QuitSwordFightTimer();
    static TFElementActorHuman* FindNearestLinkedActor(const TFElementActorHuman* actor, TFElement* element);
    void ObserveFight();
    bool IsFightCrowded();
    void ReactToSwordStrike(TFElement* striker);
    bool FindStepBackPosition(TFMapLocation threat, u16 distance, u16 least, TFMapLocation& out, float yScale);
    bool IsWithinStrikeReach(TFMapLocation point, TFElement* target);
    void LaunchTurnToward(TFElement* target);
    void AttackSleepingEnemy();
    // Losing sight of someone during an attack.
    bool ReactToLostSight(TFElement* element);
    // Alarm relay, strike memory and small routines.
    bool PropagateAlert(const TFStimulus* event);
    void PassOnTalk(u32 code, bool passOn);
    void CheckCrowdAround();
    void PlayStrikeRemark();
    u16 GetScriptedCount() const;
    bool IsFreeToAnswer(TFElement* other) const;

    // --- Searching (TFArtificialMalignitySearch.cpp) ---
    // A search round the place: a weighted draw of the level's seek points within the radius, an
    // ambush point in the direction given (666: none) and the soldier's own points by the flags
    // (0x01 second own point, 0x02 first own point at the place, 0x08 resume, 0x10 back to the
    // officer after, 0x40 keep the watched element, 0x100 first point inside a building ahead).
    void StartSeeking(const TFMapLocation& location, u32 radius, u32 flags, u32 direction);
    void FindBuildingInDirection(TFMapLocation& location, u16 direction);
    // The search's ranking: the level's seek points by their cost from the place (squared distance,
    // 100 a layer apart), cheapest first, equal costs in table order, each point keeping its cost;
    // with the number of points within the radius plus one, and the cheapest point ahead of the
    // direction (else the cheapest on a flank; 666 looks nowhere). The ranking is reused by the
    // next call.
    struct SeekRanking
    {
        std::vector<std::pair<float, TFSeekPoint*>>* ranked = nullptr;
        u32 withinRadius = 1;
        TFSeekPoint* ambush = nullptr;
    };
    static SeekRanking RankSeekPoints(const TFMapLocation& place, u16 radius, u16 direction);
    // Cheapest insertion into the seek route (the search's centre before its first point).
    void InsertSeekRoutePoint(TFSeekPoint* point);
    // The same for several points in turn, keeping the route's leg lengths between insertions.
    void InsertSeekRoutePoints(TFSeekPoint* const* points, size_t count);
    // The next suspect or seek point, or the end of the search; the result of the walk launched.
    bool NextSeekPoint();
    bool ActOnBodyFound(TFMapLocation location, u32 value);
    void GiveUpSearch();
    void StartLookingForCharly();
    void StartSeekingBody(TFElement* body);
    void StartSeekingNet(TFElement* body);
    bool SeekNextBody();
    // The searching substates' answers to completion events.
    bool AdvanceSearchSubstate(const TFStimulus* event);
    bool AdvanceBodySearchSubstate(const TFStimulus* event);
    bool AdvanceRouteSearchSubstate(const TFStimulus* event);
    // The seek point's look directions not behind the soldier, in random order.
    void FillSeekDirections();

    // --- Calling a group (TFArtificialMalignityGroup.cpp) ---
    // Calls the free plain soldiers within 500 (at most 20) to gathering places and waits for
    // them; flag 0x80 puts the call off. False when nobody answered.
    bool CallGroup(const TFMapLocation& location, u32 flags);
    // CALL-ALERT: an officer waits for the alerting soldier, a plain soldier joins the group.
    bool AcceptAlertCall(const TFStimulus* event);
    bool AdvanceGroupSubstate(const TFStimulus* event);
    // Sends each member of the group searching (CALL-INSTRUCTION).
    void InstructGroup();

    // --- Combat orders (TFArtificialMalignityOrders.cpp) ---
    // Sends the plain soldiers who see the officer (within 500) at the enemy's place; true when
    // one took the order.
    bool GiveCombatOrders(const TFMapLocation& location);
    bool AdvanceOrdersSubstate(const TFStimulus* event);

    // --- Civilians raising the alarm (TFArtificialMalignityCivilians.cpp) ---
    // CALL-ALERT from a civilian: only a soldier on duty waits for her.
    bool AcceptCivilianAlert(TFElement* caller);
    // Her report is taken when it tells more than he knows (from a body on).
    bool AcceptCivilianReport(const TFStimulus* event);
    bool AdvanceCivilianReportSubstate(const TFStimulus* event);

    // --- Reports to officers (TFArtificialMalignityTalks.cpp) ---
    bool AdvanceReportSubstate(const TFStimulus* event);
    // EVENT-SEES-SOLDIER: a soldier who runs to report and sees the officer calls him.
    bool ReactToSeenSoldier(const TFStimulus* event);

    // --- One soldier instructed, the missing comrade and his lecture (TFArtificialMalignityLectures.cpp) ---
    bool AdvanceLectureSubstate(const TFStimulus* event);
    // The place an officer points at when he lectures the comrade who left it: his post, or the
    // waypoint of his route nearest to the officer.
    TFMapLocation PostToShow();
    // CALL-HEY: a free plain soldier comes to the officer who called.
    bool AnswerOfficerHey(TFElement* caller);
    // CALL-GO-TO-OFFICER: the missing comrade is sent to the officer.
    bool AnswerGoToOfficer(TFElement* officer);
    // CALL-MR-OFFICER-I-AM-BACK: the officer waits for the comrade who is back.
    bool AnswerComradeBack(TFElement* comrade);
    // CALL-CHARLY-IS-BACK: a searcher for the missing comrade stops and looks at him.
    void HearCharlyIsBack(TFElement* comrade);
    // EVENT-SEES-CHARLY: the missing comrade is in sight again.
    void ReactToSeeingCharly(TFElement* k);

    // --- Noises, arrows, bodies and shadows (TFArtificialMalignityNoticing.cpp) ---
    // EVENT-HEAR: the noise's place at word 0, its kind (1 to 13) at byte 16.
    void ReactToNoise(const TFStimulus* event);
    void ReactToArrow(const TFMapLocation& location);
    void ReactToBody(TFElement* body);
    void ReactToShadow(const TFMapLocation& location);
    // The comrades who see him (or, for another, the soldier) hear that the missing one is back.
    void AnnounceCharlyBack(TFElement* comrade);
    // The end of watching a whistler: ask an officer, instruct a soldier, or search the place.
    void DecideOnWhistle();
    // The element that caused the latest event joins `objects`.
    void FlushCause();

    // --- Finding officers and soldiers (TFArtificialMalignityReports.cpp) ---
    // The first available officer of the side in sight, unlocked, who has not the element in
    // his list 1 / whose target location is exactly the place; null without one.
    TFElementActorHuman* FindOfficerNotAware(TFElement* element);
    TFElementActorHuman* FindOfficerAt(const TFMapLocation& location);
    // The nearest combatant of the side within the distance (rank 3: any; flags 0x01 on duty,
    // 0x02 on duty or about to look at a body); the later of equal distances.
    TFElementActorHuman* FindNearestSoldier(u32 side, u16 maximum, u8 flags, u32 rank);
    // An officer looks about for a soldier to instruct.
    void LookForSoldiers(u32 mode);
    // Learns from another report: flags 0x01 its bodies, 0x02 its missing guard, 0x04 its alert
    // point when not below our own; the bodies it names leave detection list 1 in any case.
    void MergeReport(const TFReconnaissanceReport& other, u8 flags);
    // An officer takes a soldier's report (word 0 of the event) when it tells more than he knows.
    bool AcceptSoldierReport(const TFStimulus* event, u8 onlyOverMissingGuard);
    // The gathering places of a group in rows in front of the start, facing the direction; false
    // at the first place that cannot be walked to straight from the start.
    bool BuildGroupFormation(const VXGeoPoint2D& start, u16 direction, u16 count, TFIndexedList<TFMapLocation>& out);

    // --- Money, ale and apples (TFArtificialMalignityMoney.cpp) ---
    // Ale or coins seen: the reaction time before going for them, or the queue while busy.
    void ReactToObject(TFElement* object);
    // Drops the coins no longer in the world, the target too.
    void PruneMoneyList();
    // Forgets the coins within 500 and every coin of the list.
    void ForgetNearbyMoney();
    // The nearest listed coin by max-norm (300 more across layers; the first of equals); null without.
    TFElement* FindNearestMoney();
    void GoForNearestMoney();
    // False, with where to look, when a comrade in sight nearer the ale or drinking it has it.
    bool IsFirstAtAle(TFMapLocation& out);
    // A thrown thing hit him from the location: the reaction time of the apple.
    void StartAppleReaction(const TFMapLocation& location);
    // Chases the nearest child in sight; false when none is there.
    bool ReactToApple();
    // The item index of an object (0 for any other element).
    static u32 ItemIndexOf(const TFElement* element);
    // CanSee through the NPC's sight, or a clear sight where the owner is no NPC.
    bool SeesElement(TFElement* element);

    // --- Brawls over money (TFArtificialMalignityBrawl.cpp) ---
    bool IsComradeBusyWithMoney();
    void ReactToMoneyGone(TFElement* object, TFElement* taker);
    TFElement* FindNearestBrawler();
    void CollectBrawlers();
    bool IsBrawlAcceptable();
    void CollectBrawlVictims();
    void ApproachNextBrawlVictim();
    void RemoveBrawler(TFElement* brawler);
    void ReportBrawl();
    bool IsOfficerFinishingBrawlNear(const TFMapLocation& location);
    void FinishBrawl();

    // Townsfolk within the level's sight range of a fight (the box's border included) who see the
    // soldier panic.
    void AlertCiviliansAround();

    // --- After a temptation (TFArtificialMalignityTemptations.cpp) ---
    bool AdvanceTemptationSubstate(const TFStimulus* event);
    bool AdvanceBrawlDialogue(const TFStimulus* event);
    // EVENT-OBJECT-AWAY, EVENT-SEES-BRAWL, CALL-FINISH-BRAWL and CALL-CLEAN-UP-AFTER-BRAWL.
    bool ReactToBrawlEvent(const TFStimulus* event);
    void DecideOnMoney();
    void ArriveAtMoney();
    // Takes the first victim nobody loots yet and goes to him; false when none is left.
    bool ChooseLootVictim();
    void ArriveAtLootVictim();
    void AfterBrawlBlow();
    void GoForNextAle();
    void LaunchOn(u32 actionCode, TFElement* target);

    // --- Routines of behaviours still to come: nothing done, or failure ---
    // A fight inside a building: its civilians flee and the two sides pair up at its door.
    void StartBuildingFight();
    void SetUpDoorFight(const std::vector<TFElementActorHuman*>& first, const std::vector<TFElementActorHuman*>& second);
    bool StartRiderCharge();
    // The rider's charge toward the target passes 40 beside it: true with the end of the run (80
    // past the passing point) when the run is free and no comrade stands in its stretch; `close`
    // when the passing point is within 80 (TFArtificialMalignityRiderCorridor.cpp).
    bool IsChargeCorridorFree(TFElement* target, TFMapLocation& out, u8& close);
    // A recruit of the band leaves the map: runs to the nearest map exit (kept in leaveExit);
    // false without one, or when the run could not start.
    bool RunToLeaveMap();
    // SubstateFleeingFellHandRunToLeaveMap's arrival: at the exit he walks out through it, else he is sent on
    // again.
    void ArriveAtMapExit();
    bool IsActorInPolygon(const class VXGeoPolygon2D& polygon, u16 layer);
    // A soldier who gives way fetches help: he runs to the door of the building whose free plain
    // soldiers of his side (more than two) are cheapest to reach per soldier
    // (TFArtificialMalignityRunForHelp.cpp); false without one.
    bool RunToAlertSoldiers(const TFMapLocation& danger);
    // The plain soldiers of his side inside the building that the entrance leads into who are
    // free to answer a call (0 for a passage that is not a building's door of type 1).
    u16 CountAlertableSoldiers(const class TFPassage* entrance);

    // --- Archers and the too-proud (TFArtificialMalignityArchery.cpp) ---
    // The nearest seen enemy in bow range that no comrade stands in front of (within 0.25 rad
    // and nearer), each archer already on it counting 10,000 more; null without one.
    TFElement* ChooseArcheryTarget();
    // Reserves a path of the archery sector the soldier stands in: its start and walking step.
    bool ChooseArcheryPoint();
    TFArcheryPath* GetArcheryPoint();
    void StepArcheryPoint() { archeryPointIndex = static_cast<u16>(archeryPointIndex + static_cast<i8>(archeryStep)); }
    void ReserveArcheryPoint(TFArcheryPath* point);
    void ReserveArcherySector(TFSectorArchery* sector);
    // A senior leaves the enemy to a junior who attacks it already.
    bool IsTooProudToAttack();

    // --- Shield bearers and covered archers (TFArtificialMalignityShield.cpp) ---
    static bool IsShieldBearer(TFElement* element);
    TFElement* SelfElement();
    bool TryCoverArcher(u8 flag);
    void SetCoveredArcher(TFElement* archer);
    void SetShieldBearer(TFElement* bearer);
    TFElement* FindNearestShieldBearer();
    bool CanReachShieldCover();
    // The place 30 behind the bearer's shield reference, when this soldier can walk straight to it.
    bool ShieldCoverPoint(TFArtificialMalignity& bearer, TFMapLocation& out);
    bool ComputeShieldPosition(TFMapLocation& location, u16& direction, TFElement*& left, TFElement*& right);
    void GetShieldReference(TFMapLocation& location, u16& direction);
    i16 CountArchersNeedingCover();
    // The shield line's links, kept on both neighbours (the old neighbour's back link cleared).
    void LinkLeftNeighbour(TFElement* left);
    void LinkRightNeighbour(TFElement* right);
    // A launched element of the actor aimed at the enemy's place (106 raises the shield).
    void LaunchShieldElement(u32 actionCode, TFElement* enemy);
    void FaceEnemy(TFElement* enemy);

    // --- The phalanx (TFArtificialMalignityPhalanx.cpp) ---
    bool UpdatePhalanx();
    void ShareChainEnemies(TFIndexedList<TFElementHandle>& list, const VXGeoPoint2D& point);
    bool IsEnemyOutsideFront(const TFMapLocation& location, u16 direction);
    bool IsChainCoveringArcher();
    void LeavePhalanx(bool goRight, bool goLeft);

    // --- The rider's charge (TFArtificialMalignityRider.cpp) ---
    bool FindGallopDirection(TFMapLocation& out);
    void ContinueRiderCharge();

    // --- Attack roles' substates (TFArtificialMalignityRoles.cpp) ---
    bool AdvanceRoleSubstate(const TFStimulus* event);
    // The tower guard's alarm: comrades within 800 come, and the nearest officer is fetched.
    void RaiseTowerGuardAlert(const TFMapLocation& location);

    // --- Fields: the working memory of the soldier's behaviours ---
    TFElementHandle confrontedActor;
    u8 confrontMark = 0;
    u8 confronting = 0;
    u16 confrontDirection = 0;
    TFElementHandle soughtActor;
    u16 reactionSeverity = 0;
    u16 dutySeverity = 0;
    u16 latestEventSeverity = 0;
    u8 alarmKind = 0;
    u16 worryRate = 0;
    TFIndexedList<TFElementHandle> checkList;
    u8 checkListReady = 1;
    u16 checkCount = 0;
    TFIndexedList<TFElementHandle> seenBodies;
    TFIndexedList<TFElementHandle> seekActors;
    TFIndexedList<TFMapLocation> seekLocations;
    u8 seekFlagA = 0;
    u8 seekFlagB = 0;
    TFIndexedList<TFSeekPoint*> seekRoute;
    std::unique_ptr<TFSeekPoint> ownSeekPointA;
    std::unique_ptr<TFSeekPoint> ownSeekPointB;
    TFMapLocation seekTarget{0.0f, 0.0f, nullptr, 0};
    TFSeekPoint* currentSeekPoint = nullptr;
    TFIndexedList<u16> seekDirections;
    u16 seekFlags = 0;
    u16 startMark = 0;
    u8 fightPlacementFlag = 0;
    // The latest place chosen in a fight and how many were chosen (for the AI trace; not saved).
    TFFightPlacement lastPlacement;
    u32 placementChoices = 0;
    TFMapLocation groupLocation{0.0f, 0.0f, nullptr, 0};
    u32 groupScratch = 0;
    u16 groupDirection = 0;
    // The map exit a leaving recruit runs to, by its index among the grid's exits (65535 none).
    u16 leaveExit = 65535;
    u8 groupToLocation = 0;
    std::vector<std::unique_ptr<TFMapLocation>> patrolLocations;
    TFMapLocation officerLocation{0.0f, 0.0f, nullptr, 0};
    u32 officerScratch = 0;
    u32 resumeState = 0;
    u32 resumeSubstate = 0;
    u8 officerCallFlag = 0;
    u16 officerWaitCounter = 0;
    u16 officerWaitLimit = 0;
    TFIndexedList<TFElementHandle> moneyList;
    TFIndexedList<TFElementHandle> aleQueue;
    TFIndexedList<TFElementHandle> brawlList;
    TFIndexedList<TFElementHandle> brawlVictims;
    TFElementHandle coveredArcher;
    TFElementHandle shieldBearer;
    u16 phalanxDirection = 0;
    u8 phalanxFlag = 0;
    u8 waypointSetPending = 0;
    TFIndexedList<TFElementHandle> otherHumans;
    TFIndexedList<TFElementHandle> otherObjects;
    TFArcheryPath* archeryPoint = nullptr;
    TFSectorArchery* archerySector = nullptr;
    u16 archeryPathIndex = 0;
    u16 archeryPointIndex = 0;
    u8 archeryStep = 0;
    u8 decisionFlag = 0;
    u16 decisionValue = 0;
    u32 searchRecord[3] = {0, 0, 0};
    // Where the soldier stood before going for ale; set while its sector is not null. The savegame
    // keeps it in the slot of the alarm's location, which no behaviour holds.
    TFMapLocation returnLocation{0.0f, 0.0f, nullptr, 0};
    u16 blockedRetries = 0;
    u32 crowdValue = 0;
    u32 spareWord = 0;
    TFStimulus pendingAlert;
    u32 profileIndex = 0;
    u8 startHealthA = 0;
    u8 startHealthB = 0;
    TFIndexedList<TFElementHandle> seenEnemies;
    u8 bushValuesCleared = 0;
    std::vector<u32> bushValues;
    u8 bushValuesChanged = 1;
    u32 decisionScore = 0;
    u8 decisionReady = 1;
    const TFSoldierProfile* profile = nullptr;
    u16 courage = 0;
    TFElementHandle leftNeighbour;
    TFElementHandle rightNeighbour;
    u8 formationFlagA = 0;
    u8 formationFlagB = 0;
    u8 alerted = 0;
    TFElementHandle sleepingVictim;
    void* layerObject = nullptr;
    u8 decisionFlagB = 0;
    u8 fightTestFlag = 0;

private:
    static TFElementActorHuman* HumanOf(TFElement* element);
    static TFArtificialMalignity* SoldierMindOf(TFElement* element);
    static bool IsPCKind(const TFElement* element);
    static float SwordParameter(const TFElementActorHuman& human, i32 index);

    void LookOutForCharly();
    // After the wasps or the net: emoticon 2, marks cleared, a look about (SubstateWonderingLooking1).
    void RecoverFromTrap();
    // A bearer covering turns his shield to an archer who shoots at him.
    void TurnShieldToShooter(TFElement* shooter);
    // SubstateSeekingSeekPointApproachingBeggar and SubstateSeekingSeekPointIdentifyingBeggar1: the suspect a
    // search came upon is looked at, then shown up or fought.
    void ApproachBeggar();
    void IdentifyBeggar();
    // The first available officer of the side in sight and not locked whose mind passes the test.
    template <typename Test> TFElementActorHuman* FindOfficerInSight(Test&& test);
    // Steps 8 to 12 of a search: costs, ranking, crowding and the draw of the level's points.
    void ChooseSeekPoints(u16 radius, u16 direction);
    void ReplayDeferredEvents();
    void RecoverBlockedMove(u8 phase);
};
