/*
 * Turns lists of coded entries into the integer constants that the AI code shares. Each list macro
 * takes another macro, X, and applies it to all its rows; here X is TF_AI_ENUMERATOR, which keeps
 * the first two columns as "name = id" and drops the text. The lists remain defined after the
 * header ends, so an including file can pass its own X and build a different table from the same
 * rows. Ranks, look sequences and waypoint commands carry no text column and are written out as
 * ordinary enums. All the enums are unscoped with a fixed unsigned type, so their constants share
 * the enclosing scope and convert implicitly to integers, while turning a stored number back into
 * an enum needs a cast and a range check.
 */
#pragma once

// The AI's vocabularies, one list per family: each entry is (enumerator, id, debug name). The
// lists make the enums below and the debug names (TFArtificialIntelligenceNames.cpp), so that a
// code and its name cannot drift apart. Ids are stored in savegames and level data: never
// renumber an entry.

#include "VXLibNG/VXTypes.h"

// The events and calls an AI receives. Calls are the events NPCs send one another.
#define TF_AI_EVENTS(X)                                                                                      \
    X(EventView, 0, "EVENT-VIEW")                                                                            \
    X(EventOutOfView, 1, "EVENT-OUTOFVIEW")                                                                  \
    X(EventHear, 2, "EVENT-HEAR")                                                                            \
    X(EventReachPoint, 3, "EVENT-REACHPOINT")                                                                \
    X(EventCouldntReachPoint, 4, "EVENT-COULDNT-REACHPOINT")                                                 \
    X(EventDone, 5, "EVENT-DONE")                                                                            \
    X(EventImpossible, 6, "EVENT-IMPOSSIBLE")                                                                \
    X(EventTimer, 7, "EVENT-TIMER")                                                                          \
    X(EventPCShotAtMe, 8, "EVENT-PC-SHOT-AT-ME")                                                             \
    X(EventSeesBody, 9, "EVENT-SEESBODY")                                                                    \
    X(EventSeesObject, 10, "EVENT-SEESOBJECT")                                                               \
    X(EventSeesSoldier, 11, "EVENT-SEES-SOLDIER")                                                            \
    X(EventSeesFriendInTrouble, 12, "EVENT-SEESFRIENDINTROUBLE")                                             \
    X(EventFitAgain, 13, "EVENT-FITAGAIN")                                                                   \
    X(EventGotHit, 14, "EVENT-GOTHIT")                                                                       \
    X(EventLoseConsciousness, 15, "EVENT-LOSE-CONSCIOUSNESS")                                                \
    X(EventMissesCharly, 16, "EVENT-MISSES-CHARLY")                                                          \
    X(EventObjectAway, 17, "EVENT-OBJECT-AWAY")                                                              \
    X(EventSeesCharly, 18, "EVENT-SEES-CHARLY")                                                              \
    X(EventSyncCharly, 19, "EVENT-SYNC-CHARLY")                                                              \
    X(EventAfterScriptGoOn, 20, "EVENT-AFTER-SCRIPT-GO-ON")                                                  \
    X(EventReturnToDuty, 21, "EVENT-RETURN-TO-DUTY")                                                         \
    X(EventPanic, 22, "EVENT-PANIC")                                                                         \
    X(EventEnterSwordFight, 23, "EVENT-ENTER-SWORDFIGHT")                                                    \
    X(EventQuitSwordFight, 24, "EVENT-QUIT-SWORDFIGHT")                                                      \
    X(EventSwordStrike, 25, "EVENT-SWORDSTRIKE")                                                             \
    X(EventWasp, 26, "EVENT-WASP")                                                                           \
    X(EventWaspAway, 27, "EVENT-WASP-AWAY")                                                                  \
    X(EventApple, 28, "EVENT-APPLE")                                                                         \
    X(EventNet, 29, "EVENT-NET")                                                                             \
    X(EventNetAway, 30, "EVENT-NET-AWAY")                                                                    \
    X(EventSeesBeggar, 31, "EVENT-SEES-BEGGAR")                                                              \
    X(EventGetArrow, 32, "EVENT-GET-ARROW")                                                                  \
    X(EventSeesBrawl, 33, "EVENT-SEES-BRAWL")                                                                \
    X(CallAlert, 34, "CALL-ALERT")                                                                           \
    X(CallCombatAlert, 35, "CALL-COMBAT-ALERT")                                                              \
    X(CallHey, 36, "CALL-HEY")                                                                               \
    X(CallHint, 37, "CALL-HINT")                                                                             \
    X(CallInstruction, 38, "CALL-INSTRUCTION")                                                               \
    X(CallLookThere, 39, "CALL-LOOKTHERE")                                                                   \
    X(CallCoordinate, 40, "CALL-COORDINATE")                                                                 \
    X(CallReport, 41, "CALL-REPORT")                                                                         \
    X(CallGoToOfficer, 42, "CALL-GO-TO-OFFICER")                                                             \
    X(CallMrOfficerIAmBack, 43, "CALL-MR-OFFICER-I-AM-BACK")                                                 \
    X(CallCharlyIsBack, 44, "CALL-CHARLY-IS-BACK")                                                           \
    X(CallPatrolCoordinate, 45, "CALL-PATROL-COORDINATE")                                                    \
    X(CallTowerGuardAlert, 46, "CALL-TOWER-GUARD-ALERT")                                                     \
    X(CallTowerGuardCallsMe, 47, "CALL-TOWER-GUARD-CALLS-ME")                                                \
    X(CallFinishBrawl, 48, "CALL-FINISH-BRAWL")                                                              \
    X(CallYouJustWait, 49, "CALL-YOU-JUST-WAIT")                                                             \
    X(EventAppleChaseNear, 50, "EVENT-APPLE-CHASE-NEAR")                                                     \
    X(EventDoorCombat, 51, "EVENT-DOOR-COMBAT")                                                              \
    X(EventGaloppLoopEnd, 52, "EVENT-GALOPP-LOOP-END")                                                       \
    X(EventSeesShadow, 53, "EVENT-SEES-SHADOW")                                                              \
    X(EventArrowLaunched, 54, "EVENT-ARROW-LAUNCHED")                                                        \
    X(EventStone, 55, "EVENT-STONE")                                                                         \
    X(EventAdversaryWeak, 56, "EVENT-ADVERSARY-WEAK")                                                        \
    X(EventAfterCombatInjury, 57, "EVENT-AFTER-COMBAT-INJURY")                                               \
    X(CallCleanUpAfterBrawl, 58, "CALL-CLEAN-UP-AFTER-BRAWL")                                                \
    X(EventMyTalk1, 59, "EVENT-MYTALK-1")                                                                    \
    X(EventMyTalk2, 60, "EVENT-MYTALK-2")                                                                    \
    X(EventMyTalk3, 61, "EVENT-MYTALK-3")                                                                    \
    X(CallYourTalk1, 62, "CALL-YOURTALK-1")                                                                  \
    X(CallYourTalk2, 63, "CALL-YOURTALK-2")                                                                  \
    X(CallYourTalk3, 64, "CALL-YOURTALK-3")                                                                  \
    X(EventGoodStrike, 65, "EVENT-GOOD-STRIKE")                                                              \
    X(EventLethalStrike, 66, "EVENT-LETHAL-STRIKE")                                                          \
    X(EventEnemyNear, 67, "EVENT-ENEMY-NEAR")                                                                \
    X(EventMyTalk0, 68, "EVENT-MYTALK-0")                                                                    \
    X(CallYourTalk0, 69, "CALL-YOURTALK-0")                                                                  \
    X(EventStop, 70, "EVENT-STOP")

// The substates of the main states; ids without an entry have no meaning, and the two ways round
// to an enemy have no debug name.
#define TF_AI_SUBSTATES(X)                                                                                   \
    X(SubstateSleepingForever, 1, "SUBSTATE-SLEEPING-FOREVER")                                               \
    X(SubstateSleepingUnconscious, 2, "SUBSTATE-SLEEPING-UNCONSCIOUS")                                       \
    X(SubstateSleepingNapping, 3, "SUBSTATE-SLEEPING-NAPPING")                                               \
    X(SubstateSleepingAwakening, 4, "SUBSTATE-SLEEPING-AWAKENING")                                           \
    X(SubstateDefaultGoToPost, 7, "SUBSTATE-DEFAULT-GOTOPOST")                                               \
    X(SubstateDefaultGoToPostTurn, 8, "SUBSTATE-DEFAULT-GOTOPOST-TURN")                                      \
    X(SubstateDefaultGoToRoute, 9, "SUBSTATE-DEFAULT-GOTOROUTE")                                             \
    X(SubstateDefaultGoToRouteTurn, 10, "SUBSTATE-DEFAULT-GOTOROUTE-TURN")                                   \
    X(SubstateDefaultOnPost, 11, "SUBSTATE-DEFAULT-ONPOST")                                                  \
    X(SubstateDefaultOnPostLookingSidewards, 12, "SUBSTATE-DEFAULT-ONPOST-LOOKING-SIDEWARDS")                \
    X(SubstateDefaultEnRoute, 13, "SUBSTATE-DEFAULT-ENROUTE")                                                \
    X(SubstateDefaultScriptDriven, 14, "SUBSTATE-DEFAULT-SCRIPT-DRIVEN")                                     \
    X(SubstateDefaultInMacro, 15, "SUBSTATE-DEFAULT-INMACRO")                                                \
    X(SubstateDefaultInMacroWaitingForDone, 16, "SUBSTATE-DEFAULT-INMACRO-WAITING-FOR-DONE")                 \
    X(SubstateDefaultHomeSweetHome, 17, "SUBSTATE-DEFAULT-HOME-SWEET-HOME")                                  \
    X(SubstateDefaultLookingOfficerForAdvice, 18, "SUBSTATE-DEFAULT-LOOKING-OFFICER-FOR-ADVICE")             \
    X(SubstateDefaultLookingForCharly, 19, "SUBSTATE-DEFAULT-LOOKING-FOR-CHARLY")                            \
    X(SubstateDefaultLookingSidewardsForCharly, 20, "SUBSTATE-DEFAULT-LOOKING-SIDEWARDS-FOR-CHARLY")         \
    X(SubstateDefaultDetectedCharly, 21, "SUBSTATE-DEFAULT-DETECTED-CHARLY")                                 \
    X(SubstateDefaultSynchronizing, 22, "SUBSTATE-DEFAULT-SYNCHRONIZING")                                    \
    X(SubstateDefaultPatrolEnRoute, 23, "SUBSTATE-DEFAULT-PATROL-ENROUTE")                                   \
    X(SubstateDefaultPatrolEnRouteWaiting, 24, "SUBSTATE-DEFAULT-PATROL-ENROUTE-WAITING")                    \
    X(SubstateDefaultLookingShadow, 25, "SUBSTATE-DEFAULT-LOOKING-SHADOW")                                   \
    X(SubstateDefaultChildApproachedWhistling, 26, "SUBSTATE-DEFAULT-CHILD-APPROACHED-WHISTLING")            \
    X(SubstateWonderingWatching, 29, "SUBSTATE-WONDERING-WATCHING")                                          \
    X(SubstateWonderingLooking1, 30, "SUBSTATE-WONDERING-LOOKING-1")                                         \
    X(SubstateWonderingLooking1Sidewards, 31, "SUBSTATE-WONDERING-LOOKING-1-SIDEWARDS")                      \
    X(SubstateWonderingLooking2, 32, "SUBSTATE-WONDERING-LOOKING-2")                                         \
    X(SubstateWonderingLooking2Sidewards, 33, "SUBSTATE-WONDERING-LOOKING-2-SIDEWARDS")                      \
    X(SubstateWonderingLooking3, 34, "SUBSTATE-WONDERING-LOOKING-3")                                         \
    X(SubstateWonderingLooking3Sidewards, 35, "SUBSTATE-WONDERING-LOOKING-3-SIDEWARDS")                      \
    X(SubstateWonderingWaspInArmour, 36, "SUBSTATE-WONDERING-WASP-IN-ARMOUR")                                \
    X(SubstateWonderingAppleReactionTime, 37, "SUBSTATE-WONDERING-APPLE-REACTIONTIME")                       \
    X(SubstateWonderingAppleChasingChild, 38, "SUBSTATE-WONDERING-APPLE-CHASING-CHILD")                      \
    X(SubstateWonderingAppleChasingChildWaiting, 39, "SUBSTATE-WONDERING-APPLE-CHASING-CHILD-WAITING")       \
    X(SubstateWonderingAppleChasingChildEnd, 40, "SUBSTATE-WONDERING-APPLE-CHASING-CHILD-END")               \
    X(SubstateWonderingMoneyReactionTime, 41, "SUBSTATE-WONDERING-MONEY-REACTIONTIME")                       \
    X(SubstateWonderingApproachingMoney, 42, "SUBSTATE-WONDERING-APPROACHING-MONEY")                         \
    X(SubstateWonderingRunningForMoney, 43, "SUBSTATE-WONDERING-RUNNING-FOR-MONEY")                          \
    X(SubstateWonderingTakingMoney, 44, "SUBSTATE-WONDERING-TAKING-MONEY")                                   \
    X(SubstateWonderingBrawlReactionTime, 45, "SUBSTATE-WONDERING-BRAWL-REACTIONTIME")                       \
    X(SubstateWonderingBrawlApproaching, 46, "SUBSTATE-WONDERING-BRAWL-APPROACHING")                         \
    X(SubstateWonderingBrawlHitting, 47, "SUBSTATE-WONDERING-BRAWL-HITTING")                                 \
    X(SubstateWonderingBrawlGotHit, 48, "SUBSTATE-WONDERING-BRAWL-GOTHIT")                                   \
    X(SubstateWonderingBrawlRecovering, 49, "SUBSTATE-WONDERING-BRAWL-RECOVERING")                           \
    X(SubstateWonderingWatchingForMoreMoney, 50, "SUBSTATE-WONDERING-WATCHING-FOR-MORE-MONEY")               \
    X(SubstateWonderingApproachingToLoot, 51, "SUBSTATE-WONDERING-APPROACHING-TO-LOOT")                      \
    X(SubstateWonderingLooting, 52, "SUBSTATE-WONDERING-LOOTING")                                            \
    X(SubstateWonderingAleReactionTime, 53, "SUBSTATE-WONDERING-ALE-REACTIONTIME")                           \
    X(SubstateWonderingApproachingAle, 54, "SUBSTATE-WONDERING-APPROACHING-ALE")                             \
    X(SubstateWonderingDrinkingAle, 55, "SUBSTATE-WONDERING-DRINKING-ALE")                                   \
    X(SubstateWonderingAleAway, 56, "SUBSTATE-WONDERING-ALE-AWAY")                                           \
    X(SubstateWonderingWatchingTowerGuard, 57, "SUBSTATE-WONDERING-WATCHING-TOWER-GUARD")                    \
    X(SubstateWonderingUnderNet, 58, "SUBSTATE-WONDERING-UNDER-NET")                                         \
    X(SubstateWonderingCivilianAdmiringHero, 59, "SUBSTATE-WONDERING-CIVILIAN-ADMIRING-HERO")                \
    X(SubstateWonderingCivilianEnemyReactionTime, 60, "SUBSTATE-WONDERING-CIVILIAN-ENEMY-REACTIONTIME")      \
    X(SubstateWonderingCivilianBodyReactionTime, 61, "SUBSTATE-WONDERING-CIVILIAN-BODY-REACTIONTIME")        \
    X(SubstateWonderingOfficerSeeingBrawl, 62, "SUBSTATE-WONDERING-OFFICER-SEEING-BRAWL")                    \
    X(SubstateWonderingOfficerApproachingBrawl, 63, "SUBSTATE-WONDERING-OFFICER-APPROACHING-BRAWL")          \
    X(SubstateWonderingOfficerFinishingBrawl, 64, "SUBSTATE-WONDERING-OFFICER-FINISHING-BRAWL")              \
    X(SubstateWonderingSoldierLookingOfficerWhoFinishedBrawl, 65,                                            \
      "SUBSTATE-WONDERING-SOLDIER-LOOKING-OFFICER-WHO-FINISHED-BRAWL")                                       \
    X(SubstateWonderingHeardWhistling, 66, "SUBSTATE-WONDERING-HEARD-WHISTLING")                             \
    X(SubstateWonderingWatchingWhistling, 67, "SUBSTATE-WONDERING-WATCHING-WHISTLING")                       \
    X(SubstateWonderingChildApproachingWhistling, 68, "SUBSTATE-WONDERING-CHILD-APPROACHING-WHISTLING")      \
    X(SubstateSeekingHeardStepsReactionTime, 71, "SUBSTATE-SEEKING-HEARDSTEPS-REACTIONTIME")                 \
    X(SubstateSeekingHeardSteps, 72, "SUBSTATE-SEEKING-HEARDSTEPS")                                          \
    X(SubstateSeekingSeekPoint, 73, "SUBSTATE-SEEKING-SEEKPOINT")                                            \
    X(SubstateSeekingSeekPointWatching, 74, "SUBSTATE-SEEKING-SEEKPOINT-WATCHING")                           \
    X(SubstateSeekingSeekPointWatchingSidewards, 75, "SUBSTATE-SEEKING-SEEKPOINT-WATCHING-SIDEWARDS")        \
    X(SubstateSeekingSeekPointPassedAmbushPointLeft, 76,                                                     \
      "SUBSTATE-SEEKING-SEEKPOINT-PASSED-AMBUSH-POINT-LEFT")                                                 \
    X(SubstateSeekingSeekPointPassedAmbushPointRight, 77,                                                    \
      "SUBSTATE-SEEKING-SEEKPOINT-PASSED-AMBUSH-POINT-RIGHT")                                                \
    X(SubstateSeekingSeekPointCheckingAmbushPoint, 78, "SUBSTATE-SEEKING-SEEKPOINT-CHECKING-AMBUSH-POINT")   \
    X(SubstateSeekingSeekPointApproachingBeggar, 79, "SUBSTATE-SEEKING-SEEKPOINT-APPROACHING-BEGGAR")        \
    X(SubstateSeekingSeekPointIdentifyingBeggar1, 80, "SUBSTATE-SEEKING-SEEKPOINT-IDENTIFYING-BEGGAR-1")     \
    X(SubstateSeekingSeekPointIdentifyingBeggar2, 81, "SUBSTATE-SEEKING-SEEKPOINT-IDENTIFYING-BEGGAR-2")     \
    X(SubstateSeekingJustWatching, 82, "SUBSTATE-SEEKING-JUST-WATCHING")                                     \
    X(SubstateSeekingJustWatchingSidewards, 83, "SUBSTATE-SEEKING-JUST-WATCHING-SIDEWARDS")                  \
    X(SubstateSeekingKnightWatchingTowerGuard, 84, "SUBSTATE-SEEKING-KNIGHT-WATCHING-TOWER-GUARD")           \
    X(SubstateSeekingOfficerCallSoldier, 85, "SUBSTATE-SEEKING-OFFICER-CALL-SOLDIER")                        \
    X(SubstateSeekingOfficerWaitForSoldier, 86, "SUBSTATE-SEEKING-OFFICER-WAIT-FOR-SOLDIER")                 \
    X(SubstateSeekingOfficerInstructSoldier, 87, "SUBSTATE-SEEKING-OFFICER-INSTRUCT-SOLDIER")                \
    X(SubstateSeekingOfficerWaitForInstructedSoldier, 88,                                                    \
      "SUBSTATE-SEEKING-OFFICER-WAIT-FOR-INSTRUCTED-SOLDIER")                                                \
    X(SubstateSeekingOfficerGetReportFromSoldier, 89, "SUBSTATE-SEEKING-OFFICER-GET-REPORT-FROM-SOLDIER")    \
    X(SubstateSeekingOfficerGetAlertingReportFromSoldier, 90,                                                \
      "SUBSTATE-SEEKING-OFFICER-GET-ALERTING-REPORT-FROM-SOLDIER")                                           \
    X(SubstateSeekingSoldierCalledByOfficer, 91, "SUBSTATE-SEEKING-SOLDIER-CALLED-BY-OFFICER")               \
    X(SubstateSeekingSoldierGoToOfficer, 92, "SUBSTATE-SEEKING-SOLDIER-GO-TO-OFFICER")                       \
    X(SubstateSeekingSoldierGetInstructedByOfficer, 93,                                                      \
      "SUBSTATE-SEEKING-SOLDIER-GET-INSTRUCTED-BY-OFFICER")                                                  \
    X(SubstateSeekingSoldierReturnToOfficer, 94, "SUBSTATE-SEEKING-SOLDIER-RETURN-TO-OFFICER")               \
    X(SubstateSeekingSoldierGiveReportToOfficer, 95, "SUBSTATE-SEEKING-SOLDIER-GIVE-REPORT-TO-OFFICER")      \
    X(SubstateSeekingSoldierGiveAlertingReportToOfficerStart, 96,                                            \
      "SUBSTATE-SEEKING-SOLDIER-GIVE-ALERTING-REPORT-TO-OFFICER-START")                                      \
    X(SubstateSeekingSoldierGiveAlertingReportToOfficerPoint, 97,                                            \
      "SUBSTATE-SEEKING-SOLDIER-GIVE-ALERTING-REPORT-TO-OFFICER-POINT")                                      \
    X(SubstateSeekingSoldierGiveAlertingReportToOfficerEnd, 98,                                              \
      "SUBSTATE-SEEKING-SOLDIER-GIVE-ALERTING-REPORT-TO-OFFICER-END")                                        \
    X(SubstateSeekingOfficerCallGroup, 99, "SUBSTATE-SEEKING-OFFICER-CALL-GROUP")                            \
    X(SubstateSeekingOfficerWaitForGroup, 100, "SUBSTATE-SEEKING-OFFICER-WAIT-FOR-GROUP")                    \
    X(SubstateSeekingOfficerWaitInsideHouseToInstructGroup, 101,                                             \
      "SUBSTATE-SEEKING-OFFICER-WAIT-INSIDE-HOUSE-TO-INSTRUCT-GROUP")                                        \
    X(SubstateSeekingOfficerLeavingHouseToInstructGroup, 102,                                                \
      "SUBSTATE-SEEKING-OFFICER-LEAVING-HOUSE-TO-INSTRUCT-GROUP")                                            \
    X(SubstateSeekingOfficerInstructGroup, 103, "SUBSTATE-SEEKING-OFFICER-INSTRUCT-GROUP")                   \
    X(SubstateSeekingOfficerInstructGroupPointing, 104, "SUBSTATE-SEEKING-OFFICER-INSTRUCT-GROUP-POINTING")  \
    X(SubstateSeekingOfficerWaitForInstructedGroup, 105,                                                     \
      "SUBSTATE-SEEKING-OFFICER-WAIT-FOR-INSTRUCTED-GROUP")                                                  \
    X(SubstateSeekingGroupCalledByOfficer, 106, "SUBSTATE-SEEKING-GROUP-CALLED-BY-OFFICER")                  \
    X(SubstateSeekingGroupGoToOfficer, 107, "SUBSTATE-SEEKING-GROUP-GO-TO-OFFICER")                          \
    X(SubstateSeekingGroupGetInstructedByOfficer, 108, "SUBSTATE-SEEKING-GROUP-GET-INSTRUCTED-BY-OFFICER")   \
    X(SubstateSeekingBodyReactionTime, 109, "SUBSTATE-SEEKING-BODY-REACTIONTIME")                            \
    X(SubstateSeekingBody, 110, "SUBSTATE-SEEKING-BODY")                                                     \
    X(SubstateSeekingNet, 111, "SUBSTATE-SEEKING-NET")                                                       \
    X(SubstateSeekingTakingNet, 112, "SUBSTATE-SEEKING-TAKING-NET")                                          \
    X(SubstateSeekingBodyLookingDeadBody, 113, "SUBSTATE-SEEKING-BODY-LOOKING-DEAD-BODY")                    \
    X(SubstateSeekingBodyAwakeningSleeper, 114, "SUBSTATE-SEEKING-BODY-AWAKENING-SLEEPER")                   \
    X(SubstateSeekingOfficerLookingForSoldiers1, 115, "SUBSTATE-SEEKING-OFFICER-LOOKING-FOR-SOLDIERS-1")     \
    X(SubstateSeekingOfficerLookingForSoldiers1Sidewards, 116,                                               \
      "SUBSTATE-SEEKING-OFFICER-LOOKING-FOR-SOLDIERS-1-SIDEWARDS")                                           \
    X(SubstateSeekingOfficerLookingForSoldiers2, 117, "SUBSTATE-SEEKING-OFFICER-LOOKING-FOR-SOLDIERS-2")     \
    X(SubstateSeekingOfficerLookingForSoldiers2Sidewards, 118,                                               \
      "SUBSTATE-SEEKING-OFFICER-LOOKING-FOR-SOLDIERS-2-SIDEWARDS")                                           \
    X(SubstateSeekingOfficerLookingForSoldiers3, 119, "SUBSTATE-SEEKING-OFFICER-LOOKING-FOR-SOLDIERS-3")     \
    X(SubstateSeekingOfficerLookingForSoldiers3Sidewards, 120,                                               \
      "SUBSTATE-SEEKING-OFFICER-LOOKING-FOR-SOLDIERS-3-SIDEWARDS")                                           \
    X(SubstateSeekingRunningToOfficer, 121, "SUBSTATE-SEEKING-RUNNING-TO-OFFICER")                           \
    X(SubstateSeekingRunningToOfficerSeen, 122, "SUBSTATE-SEEKING-RUNNING-TO-OFFICER-SEEN")                  \
    X(SubstateSeekingOfficerWaitForAlertingSoldier, 123,                                                     \
      "SUBSTATE-SEEKING-OFFICER-WAIT-FOR-ALERTING-SOLDIER")                                                  \
    X(SubstateSeekingArrowReactionTime, 124, "SUBSTATE-SEEKING-ARROW-REACTIONTIME")                          \
    X(SubstateSeekingArrow, 125, "SUBSTATE-SEEKING-ARROW")                                                   \
    X(SubstateSeekingArrowJustWatching, 126, "SUBSTATE-SEEKING-ARROW-JUST-WATCHING")                         \
    X(SubstateSeekingArrowJustWatchingSidewards, 127, "SUBSTATE-SEEKING-ARROW-JUST-WATCHING-SIDEWARDS")      \
    X(SubstateSeekingCharly, 128, "SUBSTATE-SEEKING-CHARLY")                                                 \
    X(SubstateSeekingCharlyWatching, 129, "SUBSTATE-SEEKING-CHARLY-WATCHING")                                \
    X(SubstateSeekingDetectedCharly, 130, "SUBSTATE-SEEKING-DETECTED-CHARLY")                                \
    X(SubstateSeekingSendCharlyToOfficer, 131, "SUBSTATE-SEEKING-SEND-CHARLY-TO-OFFICER")                    \
    X(SubstateSeekingLookingResurrectedCharly, 132, "SUBSTATE-SEEKING-LOOKING-RESURRECTED-CHARLY")           \
    X(SubstateSeekingCharlySentToOfficer, 133, "SUBSTATE-SEEKING-CHARLY-SENT-TO-OFFICER")                    \
    X(SubstateSeekingCharlyGoToOfficer, 134, "SUBSTATE-SEEKING-CHARLY-GO-TO-OFFICER")                        \
    X(SubstateSeekingCharlyGoToOfficerSeen, 135, "SUBSTATE-SEEKING-CHARLY-GO-TO-OFFICER-SEEN")               \
    X(SubstateSeekingCharlyGetLectureByOfficer, 136, "SUBSTATE-SEEKING-CHARLY-GET-LECTURE-BY-OFFICER")       \
    X(SubstateSeekingOfficerWaitForCharly, 137, "SUBSTATE-SEEKING-OFFICER-WAIT-FOR-CHARLY")                  \
    X(SubstateSeekingOfficerLectureCharly, 138, "SUBSTATE-SEEKING-OFFICER-LECTURE-CHARLY")                   \
    X(SubstateSeekingOfficerLectureCharlyPointing, 139, "SUBSTATE-SEEKING-OFFICER-LECTURE-CHARLY-POINTING")  \
    X(SubstateSeekingCombatAlertReactionTime, 140, "SUBSTATE-SEEKING-COMBAT-ALERT-REACTIONTIME")             \
    X(SubstateSeekingCombatAlert, 141, "SUBSTATE-SEEKING-COMBAT-ALERT")                                      \
    X(SubstateSeekingCivilianRunningToSoldier, 142, "SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER")          \
    X(SubstateSeekingCivilianRunningToSoldierSeen, 143, "SUBSTATE-SEEKING-CIVILIAN-RUNNING-TO-SOLDIER-SEEN") \
    X(SubstateSeekingCivilianGiveAlertingReportToSoldierStart, 144,                                          \
      "SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-START")                                     \
    X(SubstateSeekingCivilianGiveAlertingReportToSoldierPoint, 145,                                          \
      "SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-POINT")                                     \
    X(SubstateSeekingCivilianGiveAlertingReportToSoldierEnd, 146,                                            \
      "SUBSTATE-SEEKING-CIVILIAN-GIVE-ALERTING-REPORT-TO-SOLDIER-END")                                       \
    X(SubstateSeekingWaitForAlertingCivilian, 147, "SUBSTATE-SEEKING-WAIT-FOR-ALERTING-CIVILIAN")            \
    X(SubstateSeekingGetReportFromCivilian, 148, "SUBSTATE-SEEKING-GET-REPORT-FROM-CIVILIAN")                \
    X(SubstateSeekingGetAlertingReportFromCivilian, 149,                                                     \
      "SUBSTATE-SEEKING-GET-ALERTING-REPORT-FROM-CIVILIAN")                                                  \
    X(SubstateAttackingReactionTimeTurning, 152, "SUBSTATE-ATTACKING-REACTIONTIME-TURNING")                  \
    X(SubstateAttackingReactionTime, 153, "SUBSTATE-ATTACKING-REACTIONTIME")                                 \
    X(SubstateAttackingReactionTimeRunning, 154, "SUBSTATE-ATTACKING-REACTIONTIME-RUNNING")                  \
    X(SubstateAttackingRunningToEnemy, 155, "SUBSTATE-ATTACKING-RUNNING-TO-ENEMY")                           \
    X(SubstateAttackingWalkingToEnemy, 156, "SUBSTATE-ATTACKING-WALKING-TO-ENEMY")                           \
    X(SubstateAttackingChargingEnemy, 157, "SUBSTATE-ATTACKING-CHARGING-ENEMY")                              \
    X(SubstateAttackingOverviewLookLeft, 158, "SUBSTATE-ATTACKING-OVERVIEW-LOOK-LEFT")                       \
    X(SubstateAttackingOverviewLookRight, 159, "SUBSTATE-ATTACKING-OVERVIEW-LOOK-RIGHT")                     \
    X(SubstateAttackingSwordFight, 160, "SUBSTATE-ATTACKING-SWORDFIGHT")                                     \
    X(SubstateAttackingSwordFightSpecialStrike, 161, "SUBSTATE-ATTACKING-SWORDFIGHT-SPECIAL-STRIKE")         \
    X(SubstateAttackingSwordFightParade, 162, "SUBSTATE-ATTACKING-SWORDFIGHT-PARADE")                        \
    X(SubstateAttackingQuittingSwordFight, 163, "SUBSTATE-ATTACKING-QUITTING-SWORDFIGHT")                    \
    X(SubstateAttackingReserve, 164, "SUBSTATE-ATTACKING-RESERVE")                                           \
    X(SubstateAttackingReserveOverview, 165, "SUBSTATE-ATTACKING-RESERVE-OVERVIEW")                          \
    X(SubstateAttackingApproachToObserve, 166, "SUBSTATE-ATTACKING-APPROACH-TO-OBSERVE")                     \
    X(SubstateAttackingObserve, 167, "SUBSTATE-ATTACKING-OBSERVE")                                           \
    X(SubstateAttackingObserveAndMove, 168, "SUBSTATE-ATTACKING-OBSERVE-AND-MOVE")                           \
    X(SubstateAttackingGotHit, 169, "SUBSTATE-ATTACKING-GOT-HIT")                                            \
    X(SubstateAttackingGotHitStandingUp, 170, "SUBSTATE-ATTACKING-GOT-HIT-STANDING-UP")                      \
    X(SubstateAttackingHitting, 171, "SUBSTATE-ATTACKING-HITTING")                                           \
    X(SubstateAttackingApproachingNewEnemy, 172, "SUBSTATE-ATTACKING-APPROACHING-NEW-ENEMY")                 \
    X(SubstateAttackingMovingAroundOldEnemy, 173, "SUBSTATE-ATTACKING-MOVING-AROUND-OLD-ENEMY")              \
    X(SubstateAttackingApproachingSleepingEnemy, 174, "SUBSTATE-ATTACKING-APPROACHING-SLEEPING-ENEMY")       \
    X(SubstateAttackingKillingSleepingEnemy, 175, "SUBSTATE-ATTACKING-KILLING-SLEEPING-ENEMY")               \
    X(SubstateAttackingBowShooting, 176, "SUBSTATE-ATTACKING-BOW-SHOOTING")                                  \
    X(SubstateAttackingBowLoading, 177, "SUBSTATE-ATTACKING-BOW-LOADING")                                    \
    X(SubstateAttackingBowAiming, 178, "SUBSTATE-ATTACKING-BOW-AIMING")                                      \
    X(SubstateAttackingBowObserving, 179, "SUBSTATE-ATTACKING-BOW-OBSERVING")                                \
    X(SubstateAttackingBowObservingLoading, 180, "SUBSTATE-ATTACKING-BOW-OBSERVING-LOADING")                 \
    X(SubstateAttackingArcherRetireFromCombat, 181, "SUBSTATE-ATTACKING-ARCHER-RETIRE-FROM-COMBAT")          \
    X(SubstateAttackingArcherRetireFromCombatTurn, 182, "SUBSTATE-ATTACKING-ARCHER-RETIRE-FROM-COMBAT-TURN") \
    X(SubstateAttackingProtectingWithShield, 183, "SUBSTATE-ATTACKING-PROTECTING-WITH-SHIELD")               \
    X(SubstateAttackingAdvancingWithShield, 184, "SUBSTATE-ATTACKING-ADVANCING-WITH-SHIELD")                 \
    X(SubstateAttackingBowRunningBehindShieldBearer, 185,                                                    \
      "SUBSTATE-ATTACKING-BOW-RUNNING-BEHIND-SHIELD-BEARER")                                                 \
    X(SubstateAttackingBowCorrectingPosition, 186, "SUBSTATE-ATTACKING-BOW-CORRECTING-POSITION")             \
    X(SubstateAttackingPhalanx, 187, "SUBSTATE-ATTACKING-PHALANX")                                           \
    X(SubstateAttackingRunningToPhalanx, 188, "SUBSTATE-ATTACKING-RUNNING-TO-PHALANX")                       \
    X(SubstateAttackingOfficerGivingOrders, 189, "SUBSTATE-ATTACKING-OFFICER-GIVING-ORDERS")                 \
    X(SubstateAttackingOfficerGivingOrdersWaiting, 190, "SUBSTATE-ATTACKING-OFFICER-GIVING-ORDERS-WAITING")  \
    X(SubstateAttackingTooProudToAttack, 191, "SUBSTATE-ATTACKING-TOO-PROUD-TO-ATTACK")                      \
    X(SubstateAttackingTooProudToAttackOverview, 192, "SUBSTATE-ATTACKING-TOO-PROUD-TO-ATTACK-OVERVIEW")     \
    X(SubstateAttackingTooProudToAttackRetire, 193, "SUBSTATE-ATTACKING-TOO-PROUD-TO-ATTACK-RETIRE")         \
    X(SubstateAttackingTooProudToAttackRetireTurn, 194,                                                      \
      "SUBSTATE-ATTACKING-TOO-PROUD-TO-ATTACK-RETIRE-TURN")                                                  \
    X(SubstateAttackingTooProudToAttackApproach, 195, "SUBSTATE-ATTACKING-TOO-PROUD-TO-ATTACK-APPROACH")     \
    X(SubstateAttackingTowerGuardAlert, 196, "SUBSTATE-ATTACKING-TOWER-GUARD-ALERT")                         \
    X(SubstateAttackingTowerGuardObserve, 197, "SUBSTATE-ATTACKING-TOWER-GUARD-OBSERVE")                     \
    X(SubstateAttackingArcherRunOnShootingPath, 198, "SUBSTATE-ATTACKING-ARCHER-RUN-ON-SHOOTING-PATH")       \
    X(SubstateAttackingArcherRunOnShootingPathFinalSprint, 199,                                              \
      "SUBSTATE-ATTACKING-ARCHER-RUN-ON-SHOOTING-PATH-FINAL-SPRINT")                                         \
    X(SubstateAttackingArcherRunOnShootingPathTurn, 200,                                                     \
      "SUBSTATE-ATTACKING-ARCHER-RUN-ON-SHOOTING-PATH-TURN")                                                 \
    X(SubstateAttackingArcherWaitOnAcheryPath, 201, "SUBSTATE-ATTACKING-ARCHER-WAIT-ON-ACHERY-PATH")         \
    X(SubstateAttackingArcherWaitOnAcheryPathBending, 202,                                                   \
      "SUBSTATE-ATTACKING-ARCHER-WAIT-ON-ACHERY-PATH-BENDING")                                               \
    X(SubstateAttackingDoorFightDelay, 203, "SUBSTATE-ATTACKING-DOOR-FIGHT-DELAY")                           \
    X(SubstateAttackingDoorFightLeaving, 204, "SUBSTATE-ATTACKING-DOOR-FIGHT-LEAVING")                       \
    X(SubstateAttackingDoorFightTurning, 205, "SUBSTATE-ATTACKING-DOOR-FIGHT-TURNING")                       \
    X(SubstateAttackingDoorFightWaiting, 206, "SUBSTATE-ATTACKING-DOOR-FIGHT-WAITING")                       \
    X(SubstateAttackingRiderChargingApproachingBlindly, 207,                                                 \
      "SUBSTATE-ATTACKING-RIDER-CHARGING-APPROACHING-BLINDLY")                                               \
    X(SubstateAttackingRiderChargingApproaching, 208, "SUBSTATE-ATTACKING-RIDER-CHARGING-APPROACHING")       \
    X(SubstateAttackingRiderChargingPassing, 209, "SUBSTATE-ATTACKING-RIDER-CHARGING-PASSING")               \
    X(SubstateAttackingRiderChargingGettingDistance, 210,                                                    \
      "SUBSTATE-ATTACKING-RIDER-CHARGING-GETTING-DISTANCE")                                                  \
    X(SubstateAttackingRiderChargingReturning, 211, "SUBSTATE-ATTACKING-RIDER-CHARGING-RETURNING")           \
    X(SubstateAttackingReactionTimeBending, 212, "SUBSTATE-ATTACKING-REACTIONTIME-BENDING")                  \
    X(SubstateAttackingArcherWaitOnBendPoint, 213, "SUBSTATE-ATTACKING-ARCHER-WAIT-ON-BEND-POINT")           \
    X(SubstateAttackingDummyBehaviour, 214, "SUBSTATE-ATTACKING-DUMMY-BEHAVIOUR")                            \
    X(SubstateMenacingPCInComa, 217, "SUBSTATE-MENACING-PC-IN-COMA")                                         \
    X(SubstateFleeingRunToHide, 220, "SUBSTATE-FLEEING-RUN-TO-HIDE")                                         \
    X(SubstateFleeingRunToDoor, 221, "SUBSTATE-FLEEING-RUN-TO-DOOR")                                         \
    X(SubstateFleeingHiding, 222, "SUBSTATE-FLEEING-HIDING")                                                 \
    X(SubstateFleeingRunForArrowReserves, 223, "SUBSTATE-FLEEING-RUN-FOR-ARROW-RESERVES")                    \
    X(SubstateFleeingPanic, 224, "SUBSTATE-FLEEING-PANIC")                                                   \
    X(SubstateFleeingChildChased, 225, "SUBSTATE-FLEEING-CHILD-CHASED")                                      \
    X(SubstateFleeingChildChasedSupplementalRuns, 226, "SUBSTATE-FLEEING-CHILD-CHASED-SUPPLEMENTAL-RUNS")    \
    X(SubstateFleeingChildChasedEnd, 227, "SUBSTATE-FLEEING-CHILD-CHASED-END")                               \
    X(SubstateFleeingChildFriendChased, 228, "SUBSTATE-FLEEING-CHILD-FRIEND-CHASED")                         \
    X(SubstateFleeingRunToAlertSoldiers, 229, "SUBSTATE-FLEEING-RUN-TO-ALERT-SOLDIERS")                      \
    X(SubstateFleeingRetireFromCombat, 230, "SUBSTATE-FLEEING-RETIRE-FROM-COMBAT")                           \
    X(SubstateFleeingRetireFromCombatTurn, 231, "SUBSTATE-FLEEING-RETIRE-FROM-COMBAT-TURN")                  \
    X(SubstateFleeingFellHandRunToLeaveMap, 232, "SUBSTATE-FLEEING-FELL-HAND-RUN-TO-LEAVE-MAP")              \
    X(SubstateFleeingFellHandLeaveMap, 233, "SUBSTATE-FLEEING-FELL-HAND-LEAVE-MAP")                          \
    X(SubstateAttackingSwordFightStepBack, 236, "SUBSTATE-ATTACKING-SWORDFIGHT-STEP-BACK")                   \
    X(SubstateWonderingAppleSauceInTheVisor, 237, "SUBSTATE-WONDERING-APPLE-SAUCE-IN-THE-VISOR")             \
    X(SubstateDefaultPatrolEnRouteRunning, 238, "SUBSTATE-DEFAULT-PATROL-ENROUTE-RUNNING")                   \
    X(SubstateDefaultGoToChief, 239, "SUBSTATE-DEFAULT-GOTOCHIEF")                                           \
    X(SubstateDefaultPatrolChiefReturnToPatrol, 240, "SUBSTATE-DEFAULT-PATROL-CHIEF-RETURN-TO-PATROL")       \
    X(SubstateWonderingApproachingBrawlVictim, 241, "SUBSTATE-WONDERING-APPROACHING-BRAWL-VICTIM")           \
    X(SubstateWonderingAwakenBrawlVictim, 242, "SUBSTATE-WONDERING-AWAKEN-BRAWL-VICTIM")                     \
    X(SubstateWonderingOfficerFinishingBrawlWaiting, 243,                                                    \
      "SUBSTATE-WONDERING-OFFICER-FINISHING-BRAWL-WAITING")                                                  \
    X(SubstateAttackingReturnToOtherPCAfterMenacing, 244,                                                    \
      "SUBSTATE-ATTACKING-RETURN-TO-OTHER-PC-AFTER-MENACING")                                                \
    X(SubstateSeekingCharlyGetLectureByOfficer2, 245, "SUBSTATE-SEEKING-CHARLY-GET-LECTURE-BY-OFFICER-2")    \
    X(SubstateAttackingRunningToLadder, 246, "SUBSTATE-ATTACKING-RUNNING-TO-LADDER")                         \
    X(SubstateAttackingWaitingAtLadder, 247, "SUBSTATE-ATTACKING-WAITING-AT-LADDER")                         \
    X(SubstateSeekingHeardStepsPreReactionTime, 248, "SUBSTATE-SEEKING-HEARDSTEPS-PRE-REACTIONTIME")         \
    X(SubstateAttackingLastReserve, 249, "SUBSTATE-ATTACKING-LAST-RESERVE")                                  \
    X(SubstateAttackingWayRoundToEnemy, 250, nullptr)                                                        \
    X(SubstateAttackingWayRoundWatching, 251, nullptr)                                                       \
    X(SubstateSeekingGotStopEvent, 252, "SUBSTATE-SEEKING-GOT-STOP-EVENT")                                   \
    X(SubstateSeekingGetAlertingReportFromCivilianLook, 253,                                                 \
      "SUBSTATE-SEEKING-GET-ALERTING-REPORT-FROM-CIVILIAN-LOOK")

// The soldier's combat decisions.
#define TF_AI_DECISIONS(X)                                                                                   \
    X(DecisionCassos, 3, "DECISION-CASSOS")                                                                  \
    X(DecisionFight, 4, "DECISION-FIGHT")                                                                    \
    X(DecisionObserve, 5, "DECISION-OBSERVE")                                                                \
    X(DecisionReserve, 6, "DECISION-RESERVE")                                                                \
    X(DecisionAlertSoldiers, 7, "DECISION-ALERT-SOLDIERS")                                                   \
    X(DecisionRunAndAlertSoldiers, 8, "DECISION-RUN-AND-ALERT-SOLDIERS")                                     \
    X(DecisionMenace, 9, "DECISION-MENACE")                                                                  \
    X(DecisionShoot, 10, "DECISION-SHOOT")                                                                   \
    X(DecisionArcherStepBack, 11, "DECISION-ARCHER-STEP-BACK")                                               \
    X(DecisionLook4Help, 12, "DECISION-LOOK-4-HELP")                                                         \
    X(DecisionLook4HelpIfNobodyElseDoes, 13, "DECISION-LOOK-4-HELP-IF-NOBODY-ELSE-DOES")                     \
    X(DecisionCoverBehindShieldBearer, 14, "DECISION-COVER-BEHIND-SHIELD-BEARER")                            \
    X(DecisionTooProudToAttack, 15, "DECISION-TOO-PROUD-TO-ATTACK")                                          \
    X(DecisionTowerGuardAlert, 16, "DECISION-TOWER-GUARD-ALERT")                                             \
    X(DecisionTowerGuardObserve, 17, "DECISION-TOWER-GUARD-OBSERVE")                                         \
    X(DecisionArcherObserve, 18, "DECISION-ARCHER-OBSERVE")                                                  \
    X(DecisionRunToArcheryPoint, 19, "DECISION-RUN-TO-ARCHERY-POINT")                                        \
    X(DecisionRunForNewArrows, 20, "DECISION-RUN-FOR-NEW-ARROWS")                                            \
    X(DecisionLastReserve, 21, "DECISION-LAST-RESERVE")

// The remarks NPCs say, with their debug texts (Windows-1252, spaces and tabs included): soldier
// remarks first, then the civilians' (from RemarkPoorMan), then the VIPs' (from RemarkTearHimApart).
#define TF_AI_REMARKS(X)                                                                                     \
    X(RemarkHowAreYou, 0, "Ca va?")                                                                          \
    X(RemarkGetUp, 1, "Leve-toi!")                                                                           \
    X(RemarkHeIsDead, 2, "Il est mort!")                                                                     \
    X(RemarkIdentifyYourself, 3, "Declinez votre identite! ")                                                \
    X(RemarkHalt, 4, "Halte!")                                                                               \
    X(RemarkDefendYourself, 5, "Defends-toi !")                                                              \
    X(RemarkComeOn, 6, "Allez, viens!")                                                                      \
    X(RemarkBattleCry, 7, "Hahaaaaa!")                                                                       \
    X(RemarkGallowsBird, 8, "Gibier de Potence!")                                                            \
    X(RemarkCharge, 9, "A l'assaut!")                                                                        \
    X(RemarkOneLess, 10, "Un de moins!")                                                                     \
    X(RemarkHeIsTooStrong, 11, "Il est trop fort !")                                                         \
    X(RemarkSire, 12, "Sire!")                                                                               \
    X(RemarkSireABody, 13, "Sire, un cadavre, Sire!")                                                        \
    X(RemarkSireEnemies, 14, "Sire, des ennemis, Sire!")                                                     \
    X(RemarkSireAProblem, 15, "Sire, un probleme, Sire !")                                                   \
    X(RemarkSireAGuardIsMissing, 16, "Sire, un garde manque a l'appel, Sire!")                               \
    X(RemarkSireOverThere, 17, "Sire, la-bas, Sire!")                                                        \
    X(RemarkSireAtYourOrders, 18, "Sire, A vos ordres, Sire!")                                               \
    X(RemarkSireThereIsNothing, 19, "Sire, il n'y a rien, Sire!")                                            \
    X(RemarkSireI, 20, "Sire, je...")                                                                        \
    X(RemarkWhereIsHe, 21,                                                                                   \
      "O\xF9"                                                                                                \
      " est-il?")                                                                                            \
    X(RemarkICannotFindHim, 22, "Je ne le trouve pas!")                                                      \
    X(RemarkWhereWereYou, 23,                                                                                \
      "O\xF9"                                                                                                \
      " etais-tu?  ")                                                                                        \
    X(RemarkTheOfficerWantsYou, 24, "L'officier te demande!\t\t\t\t\t\t\t\t\t\t\t\t\t\t")                    \
    X(RemarkBloodyWasp, 25, "Bon sang de guepe!\t\t\t\t\t\t\t\t\t\t\t\t\t\t")                                \
    X(RemarkHelpGetMeOut, 26, "Au secours! Sortez-moi d'ici!\t\t\t\t\t\t\t\t\t\t\t\t\t\t")                   \
    X(RemarkLetUsHelpThem, 27, "Aidons-les!")                                                                \
    X(RemarkWhatThe, 28, "Qu'est-ce |")                                                                      \
    X(RemarkOuch, 29, "Ouille!")                                                                             \
    X(RemarkAhhh, 30, "Ahhhh...")                                                                            \
    X(RemarkMumble, 31, " Alagrll mmf rgh")                                                                  \
    X(RemarkMuffledCry, 32, "Mohfefour!")                                                                    \
    X(RemarkWhatIsThat, 33, "Qu'est-ce que c'est?")                                                          \
    X(RemarkHowKind, 34, "Hmm! Ca c'est gentil!")                                                            \
    X(RemarkNoDrinkingOnDuty, 35, "On ne boit pas en service !")                                             \
    X(RemarkNoDrinkingOnDutyHiccup, 36, " HUPS On ne boit pas HUPS pendant le s... HUPS service!")           \
    X(RemarkWhoThrewThat, 37, "Qui a lance ca?")                                                             \
    X(RemarkThoseKidsAgain, 38, "Encore ces gamins!")                                                        \
    X(RemarkYouWillSeeRascal, 39, "Tu vas voir, chenapan !")                                                 \
    X(RemarkGold, 40, "Ah, de l'or!")                                                                        \
    X(RemarkNotMyMoney, 41, "Cet argent ne m'appartient pas!")                                               \
    X(RemarkThatIsMine, 42, "Eh! C'est a moi!")                                                              \
    X(RemarkSoHeHadIt, 43, "Ah! C'est donc lui qui l'avait!")                                                \
    X(RemarkNotHim, 44, "C'est pas lui...")                                                                  \
    X(RemarkBackToMyPost, 45, "Il faut que je retourne a mon poste...")                                      \
    X(RemarkLetUsFetchHelp, 46, "Allons chercher des secours!")                                              \
    X(RemarkWhoGoesThere, 47, "Qui va la?...")                                                               \
    X(RemarkCheck, 48, "Controle!")                                                                          \
    X(RemarkGotOne, 49, "J'en tiens un!")                                                                    \
    X(RemarkSireHeInsultedYou, 50, "Sire, il vous a insulte, Sire!")                                         \
    X(RemarkAlarm, 51, "Alerte!!! Alerte!!!")                                                                \
    X(RemarkTakeCoverBows, 52, "A couvert! Ils ont des arcs!\t\t\t\t\t\t\t\t\t\t\t\t\t\t")                   \
    X(RemarkFallIn, 53, "En ligne!")                                                                         \
    X(RemarkArchersBehind, 54, "Les archers, derriere!")                                                     \
    X(RemarkShowMeWhatYouCanDo, 55, "Montrez-moi ce que vous savez faire!")                                  \
    X(RemarkIWillShowYou, 56, "Je vais vous montrer moi...")                                                 \
    X(RemarkWhatAreTheyDoingNow, 57, "Qu'est-ce qu'ils font, encore?")                                       \
    X(RemarkAhem, 58, "Hkhmmmm!\t\t\t\t\t\t\t\t\t\t\t\t\t\t")                                                \
    X(RemarkPatrolHalt, 59, "Halte !")                                                                       \
    X(RemarkForwardMarch, 60, "En avant, marche !")                                                          \
    X(RemarkBunchOfIncompetents, 61, "Bande d'incapables !")                                                 \
    X(RemarkWhatIsItSoldier, 62, "Qu' y a-t-il, Soldat?")                                                    \
    X(RemarkWhere, 63,                                                                                       \
      "O\xF9"                                                                                                \
      " ?")                                                                                                  \
    X(RemarkDismissed, 64, "Rompez!")                                                                        \
    X(RemarkSoldier, 65, "Soldat!")                                                                          \
    X(RemarkGoLookThere, 66, "Va voir par la")                                                               \
    X(RemarkToMeGuards, 67, "A moi, la garde!")                                                              \
    X(RemarkSearchTheArea, 68, "Examinez les alentours! Execution!")                                         \
    X(RemarkFindThatShirker, 69, "Trouvez-moi ce tire au flanc! Execution!")                                 \
    X(RemarkLeavingYourPost, 70, "Alors? On quitte son poste?")                                              \
    X(RemarkThreeDaysForYou, 71, "Tu me feras trois jours!")                                                 \
    X(RemarkSoldiersAttack, 72, "Soldats! A l'attaaaaque!!!")                                                \
    X(RemarkOutOfArrows, 73, "J'ai plus de fleches!\t\t\t\t\t\t\t\t\t\t\t\t\t\t")                            \
    X(RemarkLaugh, 74, "hahaha")                                                                             \
    X(RemarkSoThatIsWhatItLooksLike, 75, "Alors ca ressemble a ca?")                                         \
    X(RemarkHeHasVanished, 76, "Bon sang! Il a disparu!")                                                    \
    X(RemarkOnMyWay, 77, "J'y vais!")                                                                        \
    X(RemarkPoorMan, 78, "Oh, le pauvre!")                                                                   \
    X(RemarkButHeIsDead, 79, "Mais il est mort!")                                                            \
    X(RemarkHeyGuard, 80, "Eh, le garde! ")                                                                  \
    X(RemarkTheyWentThatWay, 81, "Y sont passes par la!")                                                    \
    X(RemarkHowHandsome, 82, "Qu'il est beau!")                                                              \
    X(RemarkHelp, 83, "A l'aide!")                                                                           \
    X(RemarkMercy, 84, "Pitie!")                                                                             \
    X(RemarkSniff, 85, "hennnfff")                                                                           \
    X(RemarkThankYouThankYou, 86, "Oh, merci, merci")                                                        \
    X(RemarkHorrible, 87, "C'est affreux, affreux")                                                          \
    X(RemarkAPintWarmsYou, 88, "Une bonne chopine, ca rechauffe...")                                         \
    X(RemarkNoItWouldGoToMyHead, 89, "Non, ca me ferait perdre la tete...")                                  \
    X(RemarkSheCaughtOne, 90, "Tiens? Elle a fini par en attraper un?")                                      \
    X(RemarkWhoDidThis, 91, "Mais qui a fait ca?")                                                           \
    X(RemarkNaughtyBoy, 92, "Oh, le vilain petit garcon!")                                                   \
    X(RemarkHelpWasps, 93, "Au secours, des guepes!")                                                        \
    X(RemarkMyHusbandWillHear, 94, "Arretes, mon mari va t'entendre!")                                       \
    X(RemarkBrutes, 95, "Quelle bande de brutes!")                                                           \
    X(RemarkWhatLuck, 96, "Oh! Quelle chance!")                                                              \
    X(RemarkMoneyIsNotHappiness, 97, "L'argent ne fait pas le bonheur...")                                   \
    X(RemarkAlms, 98, "L'aumone, mon bon seigneur, l'aumone!")                                               \
    X(RemarkThanksLetMeTellYou, 99, "Merci bien! Je vais vous dire...")                                      \
    X(RemarkAFewMoreCoins, 100, "Encore quelques sous, monseigneur?")                                        \
    X(RemarkMyLastAdvice, 101, "Mon dernier conseil...")                                                     \
    X(RemarkOhThankYou, 102, "Oh, merci!")                                                                   \
    X(RemarkThereThere, 103, "Voila, voila")                                                                 \
    X(RemarkNotMe, 104, "C'etait pas moi")                                                                   \
    X(RemarkCannotCatchMe, 105, "Tu m'attraperas pas!")                                                      \
    X(RemarkTearHimApart, 106, "Qu'on l'echarpe!")                                                           \
    X(RemarkOutOfMyWay, 107, "Ahhh! Poussez-vous, bande d'incapables!")                                      \
    X(RemarkIWillCrushYou, 108, "Je vais t'ecraser!")                                                        \
    X(RemarkArgh, 109, "Argh!")                                                                              \
    X(RemarkAllIsDark, 110, "Noir tout est si  noir")                                                        \
    X(RemarkThatHurtsEh, 111, "Ca fait mal, hein?")                                                          \
    X(RemarkNotKillYouYet, 112, "Je ne vais pas te tuer tout de suite...")                                   \
    X(RemarkTooEasy, 113, "Pff trop facile")                                                                 \
    X(RemarkGiveMeABattle, 114, "Une bataille! Qu'on me donne une bataille!")                                \
    X(RemarkWarmBeer, 115, "De la biere Tiede! Je ferait fouetter cet impudent!")                            \
    X(RemarkGrotesqueIdea, 116, "Ah! Quelle idee grotesque!")                                                \
    X(RemarkAnApple, 117, "Une pomme? J'ai demande du CHEVREUIL que diable!")                                \
    X(RemarkWaspsAnIdea, 118, "Des guepes? Hmm C'est une idee...")                                           \
    X(RemarkIfAServantPicksItUp, 119, "Hmm Si un serviteur la ramasse, je le ferais fouetter..")

// The rank of a soldier's profile.
enum AIRank : u32
{
    // As the value 0, this is what a zero-filled AIRank reads as. A rank field that was cleared
    // but not yet set therefore can't be told from a genuine soldier, and a bit test such as rank
    // & RankSoldier gives 0 for every rank. Compare with == instead.
    RankSoldier = 0,
    // The ranks are consecutive numbers, not flags. Combining two of them with | makes no set:
    // RankOfficer | RankKnight is 1 | 2 = 3, which matches no rank at all. Code that accepts
    // several ranks has to test each one.
    RankOfficer = 1,
    // Highest rank value, so a table indexed by rank needs three slots, 0 to 2. There is no
    // separate constant for the last rank; code that sizes or loops over ranks has to be adjusted
    // by hand when one is added. The fixed u32 type lets a cast produce 3 or more without
    // complaint, so a number read from data needs its own check before it is used as an index.
    RankKnight = 2,
};

// The look sequences a soldier plays (PlayLookSequence).
enum AILookSequence : u32
{
    // The four sideways sequences are numbered in pairs: 0 and 2 begin on the left, 1 and 3 begin
    // on the right, and adding 2 to a one-sided look gives the two-sided look with the same first
    // side. For example, LookSequenceLeft + 2 = 2 is LookSequenceLeftThenRight. Reordering the
    // values would break this pattern. A cleared variable of this type reads as a look to the
    // left, not as "no sequence"; the enum has no value for that.
    LookSequenceLeft = 0,
    // Differs from LookSequenceLeft in bit 0 alone, so the mirror of a sideways look is value ^ 1:
    // 1 becomes 0, and 0 becomes 1. The result of such arithmetic is an integer and has to be cast
    // back to AILookSequence.
    LookSequenceRight = 1,
    // Both sides in one sequence, left first. The order matters to whoever picks the value: its
    // mirror is 2 ^ 1 = 3, the same two looks begun on the other side, so 2 and 3 are not
    // interchangeable although they cover the same sides.
    LookSequenceLeftThenRight = 2,
    // Last of the sideways looks. A choice among them, by chance or by a loop, has to stay within
    // 0 to 3; a bound taken from the size of the whole enum would let the bend in as well.
    LookSequenceRightThenLeft = 3,
    // Stands outside the left and right pairs and has no mirror: 4 ^ 1 is 5, which is no sequence.
    // Code that flips or offsets a look therefore has to single this value out first. It is also
    // the highest value, so a table with one entry per sequence needs five slots.
    LookSequenceBend = 4,
};

// The commands of a waypoint's program, with their operands (level data).
enum AIWaypointCommand : u8
{
    // The value 0 is a real command and not an end mark. A zero byte, as in cleared or padded
    // data, thus reads as an order to reverse, and a reader can't stop on zero as it would with a
    // C string. The end of a list comes from a command such as WaypointNext instead. There is no
    // operand, so the command takes up just its own byte.
    WaypointReverse = 0,      // reverse the path's direction
    // Since it ends the list, anything placed behind it in the same waypoint's program isn't
    // reached. A short example: WaypointTurn with a direction, WaypointWait with 50 ticks, then
    // WaypointNext. Packed without gaps, that is 3 + 3 + 1 = 7 bytes, and a reader has to stop
    // after the seventh, because the byte behind it no longer belongs to this list.
    WaypointNext = 1,         // on to the next waypoint; ends the list
    // The other command that ends a list, but unlike WaypointNext it has an operand to read before
    // stopping. The target is a position in a set of waypoints, so the number means something only
    // together with that set and has to be checked against the set's size: in a set of 5
    // waypoints, 0 to 4 are usable if counting starts at 0.
    WaypointGoTo = 2,         // u16 waypoint of the set, walked to next; ends the list
    // First of the commands that don't end the list but do carry an operand. The reader has to
    // step over two bytes to reach the next command, whether or not it acts on the turn. A command
    // that is ignored, for instance because the character can't carry it out, still has to have
    // its operand consumed.
    WaypointTurn = 3,         // u16 direction
    // Shows why operand sizes matter. Take a wait of 10 ticks, stored little-endian and packed as
    // the bytes 4, 10, 0. Read properly it is one command. If the operand were not skipped, the 10
    // would be taken for WaypointWalk and the 0 for WaypointReverse, both valid commands, so the
    // mistake would raise no error and simply send the character the wrong way. The longest wait a
    // u16 can hold is 65535 ticks.
    WaypointWait = 4,         // u16 ticks
    // Two operands, so four bytes follow the command instead of two. Reading just one of them
    // leaves the reader in the middle of the command, with the second operand's bytes taken for
    // new commands. An NPC that isn't a soldier still needs these four bytes skipped if it meets
    // the command.
    WaypointCheckFor = 5,     // u16, u16: a soldier's look-out
    // Has the longest operand list here: three u16 values, six bytes, which is one value more than
    // WaypointCheckFor. The two commands can't share a reading routine without allowing for that
    // third value. In packed data this command takes up 7 bytes with its own, against 5 for
    // WaypointCheckFor.
    WaypointCheckForSync = 6, // u16, u16, u16: the same, in step with another soldier
    // Carries no operand and thereby breaks the run of commands 2 to 6, which all have one.
    // Whether a command has operands can't be worked out from its number by a simple comparison;
    // it has to be looked up for each command. With operands: 2 to 6, 8, 13 and 15. Without: 0, 1,
    // 7, 9 to 12, 14 and 16.
    WaypointLeavePath = 7,
    // The operand names a whole set of waypoints, whereas the operand of WaypointGoTo names one
    // waypoint within a set. Both are plain u16 values, so the compiler can't notice if one is
    // passed where the other is meant. A waypoint number that was valid in the old set need not
    // exist in the new one, so a position kept across the switch has to be checked again.
    WaypointSwitchPath = 8, // u16 waypoint set
    // Sets a way of moving and has no operand, so the next byte is already the next command. It is
    // a value of its own and not a flag on WaypointWalk: a program changes gait by naming the
    // other command.
    WaypointRun = 9,
    // Counterpart of WaypointRun, likewise a single byte. Because its value is 10, a small operand
    // that is read by mistake as a command can pass for it, as in the WaypointWait example above;
    // seeing unexpected walks or reversals is a hint that a reader has lost its place in the list.
    WaypointWalk = 10,
    // Not the same number as the matching look sequence: this is 11, LookSequenceLeft is 0. A
    // direct cast to AILookSequence compiles but yields 11, which is no sequence. Map the commands
    // to sequences one by one, for example with a switch.
    WaypointLookLeft = 11,
    // Subtracting 11 happens to turn this into LookSequenceRight (12 - 11 = 1), and likewise
    // WaypointLookLeft into 0, but the trick stops here. See WaypointBend for what it does to the
    // next command.
    WaypointLookRight = 12,
    // Here the offset from the two looks fails: 13 - 11 = 2 is LookSequenceLeftThenRight, while
    // the bend is LookSequenceBend, 4. It also differs from the looks in having an operand, so two
    // more bytes have to be read or skipped. The three commands are neighbours in number but can't
    // be handled by one shared branch without those two exceptions.
    WaypointBend = 13, // u16 ticks bent down
    // No operand. Its counterpart WaypointPatrolStart is 16 and not 15, so the pair can't be
    // switched by adding 1: that would give WaypointPatrolDirection, whose two operand bytes are
    // then expected and taken from whatever follows.
    WaypointPatrolStop = 14,
    // The one patrol command with an operand. It lies between two that have none, so the patrol
    // commands can't be read as a group of equal length either: 14 and 16 take one byte each, 15
    // takes three when packed. Its direction is for the followers, as against that of
    // WaypointTurn, so the two aren't interchangeable although both carry a u16 direction.
    WaypointPatrolDirection = 15, // u16 direction of the followers
    // Highest command in use. A command added after it takes 17, and WaypointLastCommand below has
    // to be moved to the new one in the same change; otherwise a check against the old limit would
    // refuse the new command. Giving the new command a free-looking number in the middle isn't
    // possible, since 0 to 16 are all taken.
    WaypointPatrolStart = 16,
    // Upper limit for checking a command byte from level data. The type is u8, so a byte can hold
    // 0 to 255, but just 0 to 16 are commands; the test is command <= WaypointLastCommand, and no
    // lower test is needed because the type is unsigned. A table indexed by command needs
    // WaypointLastCommand + 1 = 17 slots. As an alias it has the same value as
    // WaypointPatrolStart, so a switch can't list both as cases.
    WaypointLastCommand = WaypointPatrolStart,
};

// Makes one enumerator of one row, with a comma after it, so that a list can be followed directly
// by further enumerators. X(EventHear, 2, "EVENT-HEAR") becomes EventHear = 2, and the text
// vanishes, which is why a nullptr there does no harm. A name used twice stops the build, but a
// number used twice does not: a new event given 71 would compile and silently equal
// EventScriptStateChange. Check a new id by hand against both the list and the extra enumerators
// of its enum.
#define TF_AI_ENUMERATOR(name, id, text) name = id,

// clang-format off
enum AIEventId : u32
{
    // Expands to EventView = 0 up to EventStop = 70, without gaps. Calls aren't one block: they
    // are 34 to 49, 58, 62 to 64 and 69, so a range test for calls misses some or catches events.
    // The talk entries aren't in sequence either. Number 0 of each was added outside its row:
    // EventMyTalk1 - 1 is 58, CallCleanUpAfterBrawl, and not EventMyTalk0, which is 68;
    // CallYourTalk1 - 1 is 61, EventMyTalk3, and not CallYourTalk0, which is 69. Choose a talk by
    // name or from a table.
    TF_AI_EVENTS(TF_AI_ENUMERATOR)
    EventLastId = EventStop,
    // Outside the vocabulary (no name): the record that a script's state change passes through the
    // filter before it starts a search or a flight.
    EventScriptStateChange = 71,
};

// Substates of all the main states share this one number space, so a value by itself identifies a
// substate without its main state being known. There is no entry for 0: a cleared variable holds
// no valid substate, which can be told apart from a real one. That differs from AIEventId and
// AIRemark, where 0 is an ordinary entry. The enum defines no first or last marker, so loops and
// tables have to take their limits from the list.
enum AISubstate : u32
{
    // The ids run from 1 to 253 with holes: 5, 6, 27, 28, 69, 70, 150, 151, 215, 216, 218, 219,
    // 234 and 235. A table indexed by id thus needs 254 slots for 239 entries, and a check against
    // 253 alone lets the holes through. The families are blocks up to 233, but from 236 on they
    // are mixed: SubstateDefaultGoToChief is 239, far from the other default substates at 7 to 26.
    // A range test for a family therefore misses such entries. Whoever prints the third column has
    // to handle nullptr for 250 and 251.
    TF_AI_SUBSTATES(TF_AI_ENUMERATOR)
};

// Starts at 3, so a cleared variable is no decision, and neither are 1 and 2. A plain cast from a
// number does not notice this, because the u32 type accepts any value; test against DecisionFirst
// and DecisionLast, both included, before using one as an index. The lower test matters here,
// unlike for the enums that begin at 0.
enum AIDecision : u32
{
    // Expands to DecisionCassos = 3 up to DecisionLastReserve = 21 with no holes, so a loop from
    // DecisionFirst to DecisionLast meets 19 values, each of them a decision. An array with one
    // slot per decision has to subtract DecisionFirst: DecisionShoot, 10, goes to slot 7, and
    // DecisionLastReserve to slot 18. Indexing by the bare value would need 22 slots, with the
    // first three unused.
    TF_AI_DECISIONS(TF_AI_ENUMERATOR)
    DecisionFirst = DecisionCassos,
    // Inclusive limit, tied to a name and not worked out from the list. A decision added as 22
    // stays outside every loop and check that uses this limit until it is moved to the new entry.
    // Nothing in the build reports it if that is forgotten. The number of decisions is
    // DecisionLast - DecisionFirst + 1, that is 21 - 3 + 1 = 19.
    DecisionLast = DecisionLastReserve,
};

// One number space for the remarks of all speakers, divided by position: a remark's value tells
// which group it belongs to. The order of the list therefore carries meaning beyond the ids
// themselves, and a remark can't be placed in another group without changing its number. Value 0
// is a real remark, RemarkHowAreYou, so a cleared variable doesn't mean silence; "no remark" has
// to be represented in some other way.
enum AIRemark : u32
{
    // Expands to 0 up to 119 without holes. Soldiers have 0 to 77, civilians 78 to 105 and VIPs
    // 106 to 119, which is 78 + 28 + 14 = 120 entries. The soldier and civilian blocks are full,
    // so a further remark for either can't take a number inside its block; one added as 120 would
    // count as a VIP remark in a test against RemarkFirstVIP. The texts are no substitute for the
    // ids: RemarkHalt and RemarkPatrolHalt differ by one space, "Halte!" against "Halte !".
    TF_AI_REMARKS(TF_AI_ENUMERATOR)
    RemarkFirstCivilian = RemarkPoorMan,
    // Start of the last group and also the end, not included, of the civilians. A remark is a
    // soldier's if it is below RemarkFirstCivilian, a VIP's if it is at or above this value, and
    // otherwise a civilian's: 77 is RemarkOnMyWay for soldiers, 78 is RemarkPoorMan, 105 is
    // RemarkCannotCatchMe for civilians and 106 is RemarkTearHimApart. The enum has no marker for
    // the last remark, so the VIP test has no upper limit, and a number above 119 would pass it
    // unless it is checked separately. Both markers are aliases and can't stand beside the remarks
    // they equal as cases of one switch.
    RemarkFirstVIP = RemarkTearHimApart,
};
// clang-format on

#undef TF_AI_ENUMERATOR
