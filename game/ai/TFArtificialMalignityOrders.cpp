// An officer sending the soldiers who see him at the enemy, and waiting on the orders; a soldier
// who walked round an obstacle toward the enemy looks for him again.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPositionInterface.h"

#include <vector>

// Calls nearby soldiers to a known enemy place, then steps through the substates that follow.
// GiveCombatOrders counts the soldiers who accept the alert; with none it returns false without
// setting a state, otherwise it launches a turning sequence and enters the giving-orders substate.
// AdvanceOrdersSubstate takes over from there: EventDone starts a timed wait, and the timer ends
// it in a combat decision or a search. Both share targetLocation, which the later steps turn to or
// search round.
bool TFArtificialMalignity::GiveCombatOrders(const TFMapLocation& location)
{
    // The parameter is a reference, so the copy keeps the place fixed even if it refers to a
    // member that the calls below change.
    const TFMapLocation enemyPlace = location;
    TFElementActorHuman& actor = Actor();
    const TFMapLocation own = GetElementLocation(&actor, 1);
    targetLocation = enemyPlace;
    reactionSeverity = 8;
    TFStimulus call(CallCombatAlert);
    call.parameterKind = 2;
    call.SetLocation(0, targetLocation);
    VXGeoVector2D sum(0.0f, 0.0f);
    u32 taken = 0;
    TFEngine* engine = TFEngine::GetInstance();
    const std::vector<TFElement*> npcs = engine ? engine->npcs.items : std::vector<TFElement*>();
    for (TFElement* element : npcs)
    {
        if (element == &actor || (element->kind & 31) != ElementSoldier)
            continue;
        TFArtificialMalignity* soldier = SoldierMindOf(element);
        TFElementActorHuman* human = HumanOf(element);
        if (!soldier || !human || soldier->GetRank() != RankSoldier || !human->IsAvailable() ||
            !soldier->owner->HasLineOfSight(&actor))
            continue;
        const TFMapLocation there = GetElementLocation(element, 1);
        const VXGeoVector2D v(there.x - own.x, there.y - own.y);
        // The single-axis test comes first and the true distance decides: an offset of (400, 400)
        // passes the first with 400 but fails the second, as 320000 is over 500 squared.
        if (v.GetMaxNorm(1.0f) >= 500.0f || v.GetSquareLength(1.0f) >= 250000.0f)
            continue;
        if (!soldier->HandleEvent(&call))
            continue;
        ++taken;
        const VXGeoPoint2D& a = actor.GetPlacement().mapPoint;
        const VXGeoPoint2D& b = element->GetPlacement().mapPoint;
        const VXGeoVector2D toSoldier(b.x - a.x, b.y - a.y);
        const float length = toSoldier.GetLength(1.0f);
        // Each soldier adds a vector of length one, so near and far ones pull the turn equally:
        // offsets (100, 0) and (0, 300) sum to (1, 1). A soldier on the officer's own point is
        // counted in taken but skipped here, as the division would be by zero.
        if (length > 0.0f)
            sum = VXGeoVector2D(sum.x + toSoldier.x / length, sum.y + toSoldier.y / length);
    }
    if (taken == 0)
        return false;
    const VXGeoVector3D lifted = ComputeLocationHeight(targetLocation, 1);
    const VXGeoVector3D& from = actor.GetPlacement().worldPoint;
    const u16 toEnemy = VXGeoVector2D(lifted.x - from.x, lifted.y - from.y).GetDirection16(kIso);
    StopActing();
    const TFMapLocation now = GetElementLocation(&actor, 1);
    // Only an enemy more than 150 away on one axis leaves time to turn to the soldiers first;
    // otherwise the look at the enemy is the whole sequence and takes number 1 instead of 3.
    const bool far = VXGeoVector2D(enemyPlace.x - now.x, enemyPlace.y - now.y).GetMaxNorm(1.0f) > 150.0f;
    if (TFSequenceManager* manager = Manager())
    {
        auto* sequence = new TFSequence();
        if (far)
        {
            auto* turn = new TFSequenceElementGeneric(1, 26, &actor);
            turn->SetParamByte(0, sum.GetDirection16(kIso));
            turn->AddToSequence(sequence);
            (new TFSequenceElement(2, 140, &actor))->AddToSequence(sequence);
        }
        auto* look = new TFSequenceElementGeneric(far ? 3 : 1, 119, &actor);
        look->SetParamShort(0, toEnemy);
        look->AddToSequence(sequence);
        manager->Launch(sequence);
    }
    SetEmoticonFor(3, 20);
    SetState(AIStateAttacking, SubstateAttackingOfficerGivingOrders);
    SetAITimer(20);
    return true;
}

// Returns false on every path, even after changing the substate, so the result does not say
// whether the event was used.
bool TFArtificialMalignity::AdvanceOrdersSubstate(const TFStimulus* event)
{
    const u32 id = event->eventId;
    switch (substate)
    {
    case SubstateAttackingOfficerGivingOrders:
        if (id == EventDone)
        {
            SetState(AIStateAttacking, SubstateAttackingOfficerGivingOrdersWaiting);
            alertGiven = 1;
            SetAITimer(20);
        }
        break;
    case SubstateAttackingOfficerGivingOrdersWaiting:
        if (id == EventTimer)
        {
            // Refreshed before the test, so the choice rests on who is seen after the wait and not
            // on who was seen when the orders went out.
            RefreshSeenEnemies();
            if (seenEnemies.IsEmpty())
                StartSeeking(targetLocation, 300, 2, 666);
            else
                TakeCombatDecision();
        }
        break;
    case SubstateAttackingWayRoundToEnemy:
        if (id == EventReachPoint)
        {
            TurnToward(targetLocation, -1, 0);
            SetState(AIStateAttacking, SubstateAttackingWayRoundWatching);
            SetAITimer(100);
        }
        break;
    case SubstateAttackingWayRoundWatching:
        if (id == EventTimer)
        {
            TFElement* enemy = personTarget.Get();
            if (!enemy || !owner->HasClearSightTo(enemy))
                StartSeeking(GetElementLocation(&Actor(), 0), 300, 0, 666);
            else
            {
                TurnToward(GetElementLocation(enemy, 0), -1, 0);
                // The timer brings him back to this same case, so he keeps turning after the enemy
                // until the handle is empty or clear sight is lost.
                SetAITimer(30);
            }
        }
        break;
    default:
        break;
    }
    return false;
}
