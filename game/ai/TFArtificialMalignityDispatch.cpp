// The soldier's event dispatch, its substate machine for sleeping, duty and looking about, his
// reactions, and his look sequences.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/engine/TFEngine.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFWayPoint.h"

bool TFArtificialMalignity::DispatchEvent(const TFStimulus* event)
{
    AppendEventHistory(HistoryEvent, static_cast<u16>(event->eventId));
    if (!PreFilterEvent(*event))
    {
        FinishEventHandling();
        return true;
    }
    NoteEventSeverity(event);
    bool result = false;
    switch (event->eventId)
    {
    case 3: case 5: case 7: case 19: case 38: case 40: case 41: case 52:
    case 59: case 60: case 61: case 62: case 63: case 64: case 68: case 69:
        result = AdvanceSubstate(event);
        break;
    case 1: case 4: case 6: case 11: case 13: case 16: case 17: case 18: case 20: case 24:
    case 25: case 27: case 30: case 31: case 33: case 34: case 35: case 36: case 42: case 43:
    case 44: case 45: case 48: case 56: case 57: case 58: case 65: case 66: case 67:
        result = HandleReaction(event);
        break;
    case 0: case 2: case 8: case 9: case 10: case 12: case 14: case 15: case 23: case 28:
    case 32: case 39: case 46: case 47: case 51: case 53: case 54: case 55: case 70:
        result = ReactToPerception(event);
        break;
    case EventReturnToDuty:
        ReturnToDuty(0);
        break;
    default:
        break; // 22, 26, 29, 37, 49, 50 and ids beyond the vocabulary reach no consumer
    }
    FinishEventHandling();
    return result;
}

void TFArtificialMalignity::NoteEventSeverity(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case 0: case 8: case 14: case 23: case 25: case 35:
        latestEventSeverity = 10;
        break;
    case 32:
        latestEventSeverity = 9;
        break;
    case 2:
        latestEventSeverity = event->parameterKind == 1 && event->GetU32(16) == 13 ? 9 : 2;
        break;
    case 22: case 34: case 36: case 37: case 38: case 43:
        latestEventSeverity = 8;
        break;
    case 12:
        latestEventSeverity = 7;
        break;
    case 9:
        latestEventSeverity = 6;
        break;
    case 11: case 16: case 18:
        latestEventSeverity = 4;
        break;
    case 39:
        latestEventSeverity = 3;
        break;
    case 10:
        latestEventSeverity = 2;
        break;
    default:
        break;
    }
}

bool TFArtificialMalignity::AdvanceSubstate(const TFStimulus* event)
{
    const TFStimulus copy = *event;
    const u32 id = copy.eventId;
    TFElementActorHuman& actor = Actor();
    switch (substate)
    {
    case 7: case 8: case 9: case 10: case 11: case 13: case 15: case 16:
        return HandleDefaultSubstate(&copy);
    case SubstateSleepingAwakening:
        if (id == EventDone || id == EventTimer)
        {
            if (!waypointSetPending && missionValues[1] != kNoSet)
            {
                waypointSetPending = 1;
                path.SetWayPointSetById(missionValues[1]);
                onPath = 1;
            }
            SetEmoticon(2);
            SetState(AIStateWondering, SubstateWonderingLooking1);
            SetAITimer(30);
        }
        return false;
    case SubstateDefaultOnPostLookingSidewards:
        if (id == EventDone)
        {
            SetState(AIStateDefault, SubstateDefaultOnPost);
            SetAITimer(static_cast<u32>(GetRandomDutyDelay()));
        }
        return false;
    case 18:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case 19:
        if (id == EventTimer)
            LookOutForCharly();
        return false;
    case 20:
        if (id == EventDone)
        {
            SetState(AIStateDefault, 19);
            SetAITimer(10);
        }
        return false;
    case 21:
        if (id == EventTimer)
        {
            if (macroRunning)
            {
                SetState(AIStateDefault, SubstateDefaultInMacro);
                ExecuteWaypointCommands(0);
            }
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateDefaultSynchronizing:
        if (id == EventTimer)
        {
            TFArtificialIntelligence* partner = Of(combatElement.Get());
            if (partner && partner->state == AIStateDefault && !partner->Actor().IsDead())
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == EventSyncCharly && copy.GetU16(0) == checkCount)
        {
            SetState(AIStateDefault, SubstateDefaultInMacro);
            ExecuteWaypointCommands(0);
        }
        return false;
    case 23:
    case 238:
        if (id == EventReachPoint)
        {
            if (followDirection != (actor.GetPlacement().direction & 15))
                TurnToDirection(static_cast<u8>(followDirection), 0);
            SetState(AIStateDefault, 24);
            SetAITimer(200);
        }
        return false;
    case 24:
        if (id == EventTimer)
        {
            TFArtificialIntelligence* chief = Of(groupChief.Get());
            if (chief && (chief->state == AIStateDefault || chief->state == AIStateWondering))
                SetAITimer(200);
            else
                ReturnToDuty(0);
        }
        return false;
    case 25:
        if (id == EventTimer)
        {
            if (owner->peakAwareness != 0)
                SetAITimer(10);
            else
                ReturnToDuty(0);
        }
        return false;
    case SubstateDefaultGoToChief:
        if (id == EventReachPoint)
        {
            TFElement* chief = groupChief.Get();
            if (!chief)
                ReturnToDuty(0);
            else
            {
                LookAtActor(chief, 0);
                SetState(AIStateDefault, 24);
                SetAITimer(200);
            }
        }
        return false;
    case 240:
        if (id == EventReachPoint)
            ReturnToDuty(0);
        return false;
    // Looking about: after a waking or a noise, three looks, each turning on by 5 sixteenths.
    case 29: case 40: case 57:
        if (id == EventTimer)
            ReturnToDuty(0);
        return false;
    case 30: case 32: case 34:
        if (id == EventTimer)
        {
            SetState(AIStateWondering, substate + 1);
            PlayLookSequence(TFRandom::Next() % 2 == 0 ? 2 : 3);
        }
        return false;
    case 31: case 33:
        if (id == EventDone)
        {
            SetState(AIStateWondering, substate + 1);
            TurnToDirection(static_cast<u8>((actor.GetPlacement().direction + 5) % 16), 0);
            SetAITimer(30 + static_cast<u32>(TFRandom::Next() & 7));
        }
        return false;
    case 35:
        if (id == EventDone)
            ReturnToDuty(0);
        return false;
    // The flight that a script's fleeing state starts: the shared hiding and panic handling.
    case SubstateFleeingRunToHide: case SubstateFleeingRunToDoor: case SubstateFleeingHiding:
        HandleDefaultSubstate(&copy);
        return false;
    case SubstateFleeingPanic:
        if ((id == EventReachPoint || id == EventCouldntReachPoint) && panicRunsLeft == 0)
            blockedRetries = 0;
        HandleDefaultSubstate(&copy);
        return false;
    // Temptations: the apple chase, money, brawls, ale and the officer who ends a brawl.
    case 37: case 38: case 39: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48:
    case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 62: case 63: case 64:
    case 65: case 237: case 241: case 242: case 243:
        return AdvanceTemptationSubstate(&copy);
    // Searching: heard steps, seek points, watching, bodies, nets, the arrow, the missing comrade.
    case 66: case 67: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78: case 79: case 80: case 81:
    case 82: case 83: case 84: case 109: case 110: case 111: case 112: case 113: case 114: case 115: case 116: case 117: case 118:
    case 119: case 120: case 124: case 125: case 126: case 128:
    case 129: case 130: case 132: case 140: case 141: case 248: case 252:
        return AdvanceSearchSubstate(&copy);
    // An officer's combat orders, and the way round to the enemy.
    case 189: case 190: case 250: case 251:
        return AdvanceOrdersSubstate(&copy);
    // Soldiers reporting to officers.
    case 89: case 90: case 94: case 95: case 96: case 97: case 98: case 121: case 122: case 123:
        return AdvanceReportSubstate(&copy);
    // An officer instructing one soldier; the missing comrade sent back and lectured.
    case 85: case 86: case 87: case 88: case 91: case 92: case 93: case 131: case 133: case 134:
    case 135: case 136: case 137: case 138: case 139: case 245:
        return AdvanceLectureSubstate(&copy);
    // A civilian bringing the alarm.
    case 147: case 148: case 149: case 253:
        return AdvanceCivilianReportSubstate(&copy);
    // An officer calling a group, its members coming and being sent searching.
    case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108:
        return AdvanceGroupSubstate(&copy);
    // Close combat.
    case 152: case 153: case 154: case 155: case 156: case 157: case 158: case 159: case 160:
    case 161: case 162: case 163: case 164: case 165: case 166: case 167: case 168: case 172:
    case 173: case 174: case 175: case 181: case 182: case 212: case 236: case 244: case 249:
        return AdvanceAttackSubstate(&copy);
    // Attack roles: archers, shield bearers, the phalanx, the too-proud, the tower guard, the
    // door fight, the rider and the wait at a ladder.
    case 176: case 177: case 178: case 179: case 180: case 183: case 184: case 185: case 187: case 188:
    case 191: case 192: case 193: case 194: case 195: case 196: case 197: case 198: case 199: case 200:
    case 201: case 202: case 203: case 204: case 205: case 206: case 207: case 208: case 209: case 210:
    case 211: case 213: case 214: case 246: case 247:
        return AdvanceRoleSubstate(&copy);
    // Standing over a knocked-out hero while he stays down, near and in his coma: a hero only
    // knocked out (his status clear) is left at the first look.
    case 217:
        if (id == EventTimer)
        {
            TFElement* hero = personTarget.Get();
            if (hero && GetMaxNormDistanceTo(hero) < 100.0f && TFElementActorHuman::IsDown(hero) &&
                hero->IsKnockedOut())
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        return false;
    case 223:
        if (id == EventReachPoint)
        {
            // The reserve fills the quiver whatever was left in it.
            actor.SetAmmunition(1, 20);
            StartSeeking(targetLocation, 300, 2, 666);
        }
        return false;
    case 229:
        if (id == EventReachPoint && !CallGroup(targetLocation, seekFlags))
        {
            // Nobody there to alert: the flight goes on to a door.
            SetState(AIStateFleeing, SubstateFleeingRunToDoor);
            SendEventToSelf(EventReachPoint);
        }
        return false;
    case 230:
        if (id == EventReachPoint)
        {
            SetState(AIStateFleeing, 231);
            TurnToward(targetLocation, 1, 0);
        }
        return false;
    case 231:
        if (id == EventDone)
        {
            TFElement* enemy = personTarget.Get();
            if (enemy && owner->HasClearSightTo(enemy))
                TakeCombatDecision();
            else
                ChooseNextEnemy(0);
        }
        return false;
    case 232:
        if (id == EventReachPoint)
            ArriveAtMapExit();
        else if (id == EventTimer)
        {
            if (actor.GetPosture() != 3 && movementTarget.sector)
            {
                StopActing();
                MoveTo(movementTarget, 1, 1.0f);
            }
            SetAITimer(30);
        }
        return false;
    case 233:
        if (id == EventReachPoint)
        {
            AddFlags(4);
            actor.inWorld = 0;
            // Gone from the map, he no longer holds the alert or its music.
            SetAlertLevel(0, 0);
        }
        return false;
    default:
        return false; // a substate not listed takes no event
    }
}

void TFArtificialMalignity::RecoverFromTrap()
{
    // Freed of the wasps or the net, he looks about him and notices everything anew.
    SetEmoticon(2);
    owner->ClearDetectableMarks(nullptr);
    SetState(AIStateWondering, SubstateWonderingLooking1);
    SetAITimer(30);
}

void TFArtificialMalignity::LookOutForCharly()
{
    // The chance of a sideways look grows with the worry; past 1000 the search begins.
    const u16 r = static_cast<u16>(TFRandom::Next() % 5000);
    if (r < watchValue + 10)
    {
        SetState(AIStateDefault, 20);
        PlayLookSequence((TFRandom::Next() & 1) ? 2 : 3);
    }
    watchValue = static_cast<u16>(watchValue + worryRate);
    if (watchValue > 1000)
    {
        watchValue = 0;
        StartLookingForCharly();
    }
    SetAITimer(10);
}

bool TFArtificialMalignity::HandleReaction(const TFStimulus* event)
{
    switch (event->eventId)
    {
    case EventCouldntReachPoint:
        switch (substate)
        {
        case 73:
            NextSeekPoint();
            break;
        case 110:
            if (!SeekNextBody())
                StartSeeking(GetElementLocation(&Actor(), 0), 300, 0, 666);
            break;
        case 167:
            break;
        case SubstateFleeingPanic:
            HandleDefaultSubstate(event);
            break;
        default:
            OnCouldntReachBody();
            break;
        }
        return false;
    case EventImpossible:
        if (substate == 175)
            ChooseNextEnemy(0);
        else
        {
            // An impossible action counts as done, through the whole dispatch again.
            TFStimulus done(EventDone);
            HandleEvent(&done);
        }
        return false;
    case EventFitAgain:
        if (substate != SubstateSleepingUnconscious)
            return false;
        NoticeMoney();
        owner->BroadcastForgetAll(&Actor());
        if (brawlKnockedOut)
        {
            brawlKnockedOut = 0;
            ReturnToDuty(0);
        }
        else
        {
            SetState(AIStateSleeping, SubstateSleepingAwakening);
            SetAITimer(100);
            owner->SetViewMode(1);
        }
        return false;
    case EventAfterScriptGoOn:
        ReplayDeferredEvents();
        return false;
    case EventOutOfView:
        return state == AIStateAttacking && ReactToLostSight(event->GetElement(0));
    case EventQuitSwordFight:
    {
        if (!IsCloseCombat(substate))
            return false;
        TFElementActorHuman& actor = Actor();
        const TFEngine* engine = TFEngine::GetInstance();
        if (actor.GetSide() == 0 && engine && engine->levelFlag && !actor.IsRider() && RunToLeaveMap())
            return false;
        SetState(AIStateAttacking, 163);
        actor.SetFirstPartner(static_cast<TFElementActorHuman*>(nullptr));
        actor.SetSecondPartner(static_cast<TFElementActorHuman*>(nullptr));
        SetAITimer(3);
        return false;
    }
    case EventSwordStrike:
        if (substate == 160 || substate == 161 || substate == 172 || substate == 173)
            ReactToSwordStrike(event->GetElement(0));
        return false;
    case 56: // the adversary weakens
        if (IsCloseCombat(substate))
            SwordFight(1);
        return false;
    case 57: // after a wound in the fight
        if (IsCloseCombat(substate))
        {
            StopActing();
            SwordFight(0);
            if (substate == 160)
                PlayRemark(8, 0);
        }
        return false;
    case 65: // a good strike
        if (substate == 161)
            PlayRemark(Actor().IsVIP() ? 111 : 7, 0);
        return false;
    case 66: // a lethal strike
        if (substate == 161)
            PlayRemark(Actor().IsVIP() ? 113 : 10, 0);
        return false;
    case EventEnemyNear:
        if (substate == 152 || substate == 153 || substate == 166 || substate == 167)
        {
            personTarget.Set(event->GetElement(0));
            EnterSwordFight();
        }
        return false;
    case EventSeesCharly:
        if (state == AIStateSeeking || substate == 19 || substate == 20)
            ReactToSeeingCharly(event->GetElement(0));
        return false;
    case EventWaspAway:
        if (substate == 36)
        {
            owner->SetViewModeAlert();
            RecoverFromTrap();
        }
        return false;
    case EventNetAway:
        owner->SetViewMode(1);
        RecoverFromTrap();
        return false;
    case EventSeesBeggar:
        if (substate >= 73 && substate <= 81)
        {
            TFElement* beggar = event->GetElement(0);
            if (beggar && beggar != soughtActor.Get())
            {
                seekActors.Append(TFElementHandle(beggar));
                seekLocations.Append(GetElementLocation(beggar, 0));
            }
            if (beggar)
                owner->BroadcastForget(beggar, 5);
        }
        return false;
    case EventObjectAway: case EventSeesBrawl: case kCallFinishBrawl: case kCallCleanUpAfterBrawl:
        return ReactToBrawlEvent(event);
    case CallHey:
        return AnswerOfficerHey(event->GetElement(0));
    case 42: // CALL-GO-TO-OFFICER
        return AnswerGoToOfficer(event->GetElement(0));
    case 43: // CALL-MR-OFFICER-I-AM-BACK
        return AnswerComradeBack(event->GetElement(0));
    case 44: // CALL-CHARLY-IS-BACK
        HearCharlyIsBack(event->GetElement(0));
        return false;
    case CallAlert:
        return AcceptAlertCall(event);
    case EventSeesSoldier:
        return ReactToSeenSoldier(event);
    case 45: // CALL-PATROL-COORDINATE
        MoveToFollowPoint(event->GetLocation(0));
        return false;
    case CallCombatAlert:
        // Only plain soldiers answer; one already fighting takes the call without a change.
        if (GetRank() != 0)
            return false;
        if (state == AIStateDefault || state == AIStateWondering || state == AIStateSeeking)
        {
            AnswerCombatAlert(event->GetLocation(0));
            return true;
        }
        return state == AIStateAttacking;
    default:
        return false; // 16 (EVENT-MISSES-CHARLY) and every id not listed: nothing
    }
}

void TFArtificialMalignity::ReplayDeferredEvents()
{
    while (!deferredEvents.IsEmpty())
    {
        if (busyFlags || locked)
            return;
        const TFStimulus event = *deferredEvents.GetAt(0);
        deferredEvents.RemoveAt(0);
        // A go-on event deferred meanwhile is dropped: replays never nest.
        if (event.eventId != EventAfterScriptGoOn)
            HandleEvent(&event);
    }
    if (state != AIStateDefault)
        return;
    if (!path.GetSet())
    {
        ReturnToDuty(0);
        return;
    }
    path.Next();
    SetState(AIStateDefault, SubstateDefaultEnRoute);
    MoveToWaypoint(CurrentWayPoint(), walkingFlags);
}

void TFArtificialMalignity::PlayLookSequence(u32 variant)
{
    owner->LookAt(nullptr);
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    auto* sequence = new TFSequence();
    auto add = [&](u16 level, u32 code) { (new TFSequenceElement(level, code, &Actor()))->AddToSequence(sequence); };
    switch (variant)
    {
    case 0:
        add(1, 135);
        break;
    case 1:
        add(1, 136);
        break;
    case 2:
        add(1, 135);
        add(2, 136);
        break;
    case 3:
        add(1, 136);
        add(2, 135);
        break;
    case 4:
        add(1, 134);
        break;
    default:
        break;
    }
    manager->Launch(sequence);
}
