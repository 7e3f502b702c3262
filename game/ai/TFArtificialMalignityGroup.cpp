// An officer calling the free soldiers round him into a gathering formation, the soldiers coming
// to their places, and the officer sending them searching.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"

#include <cmath>
#include <vector>

namespace
{
namespace soldier_group
{

// Runs both ends of a gathering in one class, the officer and each soldier being a mind in its own
// substate. CallGroup alerts soldiers near the officer, keeps those who accept in npcsA and hands
// out places; AcceptAlertCall is the answering side. AdvanceGroupSubstate then moves each mind on
// by timers, movement events and calls, until InstructGroup sends out the search targets and the
// officer waits for the searchers. Each side reads the other's substate, and several tests are
// ranges, so the order of the substate values matters.
constexpr u32 kMaxMembers = 20;

// A null sector counts as being outdoors.
bool InBuilding(const TFSector* sector)
{
    return sector && (sector->kind & TF_SECTOR_BUILDING);
}

} // namespace soldier_group
} // namespace

// Returns false when nobody answers or, indoors, when there is no entry to gather at; the caller
// then has to find the officer something else to do, as AdvanceGroupSubstate does with
// ReturnToDuty. By that time the target, the severity and the lists have already been overwritten.
bool TFArtificialMalignity::CallGroup(const TFMapLocation& location, u32 flagsValue)
{
    using namespace soldier_group;
    const TFMapLocation place = location;
    const u16 flags = static_cast<u16>(flagsValue);
    TFElementActorHuman& actor = Actor();
    const TFMapLocation own = GetElementLocation(&actor, 1);
    targetLocation = place;
    seekFlags = flags;
    if (flags & 0x80)
    {
        SetState(AIStateSeeking, SubstateSeekingOfficerCallGroup);
        SetEmoticon(3);
        SetAITimer(30);
        return true;
    }
    owner->LookAt(nullptr);
    reactionSeverity = 8;
    npcsA.Clear();
    npcsB.Clear();
    humans.Clear();
    TFStimulus call(CallAlert);
    call.parameterKind = 3;
    call.SetElement(0, &actor);
    VXGeoVector2D sum(0.0f, 0.0f);
    const bool inside = InBuilding(actor.GetPlacement().sector);
    std::vector<float> distances; // parallel to npcsA: farthest first
    TFEngine* engine = TFEngine::GetInstance();
    // This is a copy of the engine's list, so the loop keeps valid iterators even if an event
    // handled inside it changes the original. The mask keeps the index at 0 or 1.
    const std::vector<TFElement*> soldiers =
        engine ? engine->sideSoldiers[actor.GetSide() & 1].items : std::vector<TFElement*>();
    for (TFElement* element : soldiers)
    {
        TFArtificialMalignity* x = SoldierMindOf(element);
        TFElementActorHuman* human = HumanOf(element);
        if (!x || !human || element == &actor || x->GetRank() != RankSoldier || !human->IsAvailableToAI())
            continue;
        // A soldier for whom this check holds is still called if this officer is his own group
        // chief.
        if (x->CheckTemptation(1, 0) && x->groupChief.Get() != &actor)
            continue;
        if (!IsFreeToAnswer(element))
            continue;
        // The guard the call is about is not sent to search for himself: once seen back he is
        // sent to his officer instead.
        if (reconReport.level == 3 && !reconReport.flag && reconReport.element.Get() == element)
            continue;
        const TFMapLocation there = GetElementLocation(element, 1);
        const VXGeoVector2D v(there.x - own.x, there.y - own.y);
        // The circle of radius 500 decides, 250000 being its square; the axis test only rejects
        // far soldiers more cheaply. An offset of (400, 400) passes the first test but fails the
        // second with 320000.
        if (v.GetMaxNorm(1.0f) >= 500.0f || v.GetSquareLength(1.0f) >= 250000.0f)
            continue;
        // Tested before the alert is sent, so a soldier beyond the limit is not called and then
        // left out of the list.
        if (static_cast<u32>(npcsA.GetCount()) >= kMaxMembers)
            continue;
        // Set before the event because auxPerson is the officer whom the soldier's side of
        // AdvanceGroupSubstate keeps checking.
        x->auxPerson.Set(&actor);
        x->isGroupCaller = 0;
        if (!x->HandleEvent(&call))
            continue;
        const float d = GetSquaredDistanceTo(element);
        if (npcsA.Find(TFElementHandle(element), 1) < 0)
        {
            // Keeps both lists sorted from far to near: with 900 and 400 present, 600 goes in at
            // index 1. The two inserts must use the same index, or the distances no longer belong
            // to the members. The order matters later, since places are chosen in it and the
            // farthest member picks first.
            size_t at = 0;
            while (at < distances.size() && distances[at] > d)
                ++at;
            npcsA.InsertAt(TFElementHandle(element), static_cast<i32>(at));
            distances.insert(distances.begin() + static_cast<std::ptrdiff_t>(at), d);
        }
        x->MergeReport(reconReport, 0x06);
        if (!inside)
        {
            const VXGeoPoint2D& a = actor.GetPlacement().mapPoint;
            const VXGeoPoint2D& b = element->GetPlacement().mapPoint;
            const VXGeoVector2D toMember(b.x - a.x, b.y - a.y);
            // Each member adds a vector of length one, so a distant soldier pulls the direction no
            // more than a near one. A member standing exactly on the officer is left out to avoid
            // dividing by zero.
            const float length = toMember.GetLength(1.0f);
            if (length > 0.0f)
                sum = VXGeoVector2D(sum.x + toMember.x / length, sum.y + toMember.y / length);
        }
    }
    const u16 n = static_cast<u16>(npcsA.GetCount());
    TFIndexedList<TFMapLocation> places;
    bool found = false;
    u16 direction = 0;
    const u16 d0 = sum.GetDirection16(kIso);
    TFMapLocation outside{0.0f, 0.0f, nullptr, 0};
    if (!inside)
    {
        // Tries the direction the members come from first, then the other fifteen in turn,
        // wrapping from 15 to 0, and keeps the first one in which a formation can be built.
        for (u16 k = 0; k < 16 && !found; ++k)
            if (BuildGroupFormation(VXGeoPoint2D(own.x, own.y), static_cast<u16>((d0 + k) % 16), n, places))
            {
                found = true;
                direction = static_cast<u16>((d0 + k) % 16);
            }
    }
    else
    {
        // The entrance the group gathers at (the one held with the building): its outer end, the
        // way out from the inner end.
        const TFPassage* door = GetBuildingEntry();
        if (!door)
            return false;
        // Either end of the passage may be the outer one; the end whose sector is not the held
        // building is taken as outside.
        const bool aOutside = door->sectorA != building;
        const VXGeoPoint2D outer = aOutside ? door->pointA : door->pointB;
        const VXGeoPoint2D inner = aOutside ? door->pointB : door->pointA;
        TFSector* outerSector = aOutside ? door->sectorA : door->sectorB;
        const u16 outerLayer = aOutside ? door->layerA : door->layerB;
        const VXGeoVector2D v(outer.x - inner.x, outer.y - inner.y);
        // The length is measured with y stretched back by 1 / kIso, so a step is 30 units on the
        // ground whichever way the door faces. Coinciding ends give a zero step instead of a
        // division by zero.
        const float length = v.GetLength(1.0f / kIso);
        const VXGeoVector2D step = length > 0.0f ? VXGeoVector2D(v.x / length * 30.0f, v.y / length * 30.0f)
                                                 : VXGeoVector2D(0.0f, 0.0f);
        const u16 dd = v.GetDirection16(kIso);
        VXGeoPoint2D g = outer;
        TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
        for (u32 i = 0; i < 10; ++i)
        {
            // The first point is the outer end itself and needs no path test; each later one must
            // be reachable from there in a straight line, and the first blocked one ends the
            // search.
            if (i > 0 && grid && !grid->CanMoveStraight(outer, g, outerLayer, actor.GetPlacement().GetFootprint(0)))
                break;
            for (u16 k = 0; k < 16 && !found; ++k)
                if (BuildGroupFormation(g, static_cast<u16>((dd + k) % 16), n, places))
                {
                    found = true;
                    direction = static_cast<u16>((dd + k) % 16);
                }
            // The step is taken before the loop is left, so outside lies one step beyond the point
            // where the formation was built: found at 60 units from the door, it is at 90.
            g = VXGeoPoint2D(g.x + step.x, g.y + step.y);
            if (found)
                break;
        }
        if (found)
            outside = TFMapLocation{g.x, g.y, outerSector, outerLayer};
    }
    if (n == 0)
        return false;
    if (found)
    {
        // Members look the opposite way to the chosen direction, so 12 gives 4, while the officer
        // himself turns to that direction.
        const u16 facing = static_cast<u16>((direction + 8) % 16);
        for (i32 i = 0; i < n; ++i)
        {
            TFArtificialMalignity* member = SoldierMindOf(npcsA.GetAt(i)->Get());
            if (!member || places.IsEmpty())
                continue;
            // Indoors the places are simply given out in list order; the nearest one is looked for
            // only when the gathering is outdoors.
            i32 best = 0;
            if (!inside)
            {
                const TFMapLocation at = GetElementLocation(&member->Actor(), 0);
                double bestValue = 4294967296.0;
                // Since one place is removed per member, this limit confines the choice to the
                // first n places. With 3 members and 5 places, the first looks at 3, the next at 2
                // of those same 3, and the last two places stay unused.
                const i32 free = std::min<i32>(n - i, places.GetCount());
                for (i32 k = 0; k < free; ++k)
                {
                    const TFMapLocation* p = places.GetAt(k);
                    // Dividing by kIso undoes the map's flattening of y, so the comparison uses
                    // ground distance.
                    const double dx = p->x - at.x, dy = (p->y - at.y) / kIso;
                    if (dx * dx + dy * dy < bestValue)
                    {
                        bestValue = dx * dx + dy * dy;
                        best = k;
                    }
                }
            }
            member->groupLocation = *places.GetAt(best);
            member->groupDirection = facing;
            // Members who get no place keep this at 0 and walk to somewhere near the officer
            // instead.
            member->groupToLocation = 1;
            places.RemoveAt(best);
        }
    }
    places.Clear();
    // Outdoors the officer stays where he is and waits at once. Indoors he first gives the
    // soldiers time to set out, and then leaves the house himself.
    if (!inside)
    {
        StopActing();
        if (TFSequenceManager* manager = Manager())
        {
            auto* sequence = new TFSequence();
            auto* turn = new TFSequenceElementGeneric(1, 26, &actor);
            turn->SetParam(0, found ? direction : (d0 + 8) % 16);
            turn->AddToSequence(sequence);
            (new TFSequenceElement(2, 140, &actor))->AddToSequence(sequence);
            manager->Launch(sequence);
        }
        PlayRemark(RemarkToMeGuards, 0);
        SetEmoticonFor(3, 20);
        SetState(AIStateSeeking, SubstateSeekingOfficerWaitForGroup);
        SetAITimer(20);
        return true;
    }
    if (found)
    {
        // These are the officer's own fields, read when he walks out; the members hold their
        // places in fields of the same name in their own minds.
        groupLocation = outside;
        groupDirection = direction;
        SetState(AIStateSeeking, SubstateSeekingOfficerWaitInsideHouseToInstructGroup);
        SetAITimer(50);
    }
    else
    {
        SetState(AIStateSeeking, SubstateSeekingOfficerWaitForGroup);
        SetAITimer(20);
    }
    return true;
}

// The result tells the caller whether this mind joins in. otherPerson is overwritten even when the
// call is refused or has no caller.
bool TFArtificialMalignity::AcceptAlertCall(const TFStimulus* event)
{
    TFElement* caller = event->GetElement(0);
    otherPerson.Set(caller);
    if (!caller)
        return false;
    if ((caller->kind & 31) == ElementCivilian)
        return AcceptCivilianAlert(caller);
    switch (GetRank())
    {
    case RankOfficer:
        // An officer answers only from his default state or while waiting for people he has
        // already sent out, so a gathering in progress is not broken off by another alert.
        if (!(state == AIStateDefault ||
              (state == AIStateSeeking && (substate == SubstateSeekingOfficerWaitForInstructedSoldier ||
                                           substate == SubstateSeekingOfficerWaitForInstructedGroup))))
            return false;
        owner->CancelActionsFromAI();
        alertGiven = 1;
        LookAtActor(caller, 0);
        SetState(AIStateSeeking, SubstateSeekingOfficerWaitForAlertingSoldier);
        SetAITimer(20);
        SetEmoticonFor(2, 20);
        return true;
    case RankSoldier:
        // The two bounds make a range over the substate values; a substate placed between them
        // would also count as giving a report.
        if (!(state == AIStateDefault || state == AIStateWondering ||
              (state == AIStateSeeking && substate >= SubstateSeekingSoldierGiveReportToOfficer &&
               substate <= SubstateSeekingSoldierGiveAlertingReportToOfficerEnd)) ||
            !CheckTemptation(15, 0))
            return false;
        owner->CancelActionsFromAI();
        reactionSeverity = latestEventSeverity;
        // Clears any place from an earlier gathering. CallGroup must therefore hand out its places
        // after the soldiers have answered, which is why it does so in a second loop.
        groupToLocation = 0;
        alertGiven = 1;
        officerLocation = GetElementLocation(caller, 0);
        TurnToward(officerLocation, -1, 0);
        SetState(AIStateSeeking, SubstateSeekingGroupCalledByOfficer);
        SetAITimer(20);
        SetEmoticonFor(2, 20);
        return true;
    default:
        return false;
    }
}

// Handles one event for whichever side this mind is on. True is returned only when a soldier has
// taken an instruction; every other path gives false, even if the substate has changed.
bool TFArtificialMalignity::AdvanceGroupSubstate(const TFStimulus* event)
{
    using namespace soldier_group;
    const u32 id = event->eventId;
    TFElementActorHuman& actor = Actor();
    TFElement* partner = auxPerson.Get();
    TFArtificialIntelligence* partnerMind = Of(partner);
    // Also false when the partner or his mind is gone, so a soldier whose officer has vanished
    // goes back to duty by the same path as one whose officer is busy elsewhere.
    auto partnerIn = [&](std::initializer_list<u32> substates)
    { return partnerMind && OneOf(partnerMind->substate, substates); };
    switch (substate)
    {
    case SubstateSeekingOfficerCallGroup:
        if (id == EventTimer && !CallGroup(targetLocation, seekFlags))
            ReturnToDuty(0);
        break;
    case SubstateSeekingOfficerWaitForGroup:
        if (id != EventTimer && id != CallCoordinate)
            break;
        // Runs on the timer and whenever an arriving member reports. The index advances only past
        // members who are kept, because a removal moves the next one into the same slot.
        for (i32 i = 0; i < npcsA.GetCount();)
        {
            TFArtificialIntelligence* member = Of(npcsA.GetAt(i)->Get());
            // Anyone whose substate lies outside the stretch from being called to awaiting
            // instructions has been drawn off and no longer holds up the group.
            if (!member || member->substate < SubstateSeekingGroupCalledByOfficer ||
                member->substate > SubstateSeekingGroupGetInstructedByOfficer)
            {
                npcsA.RemoveAt(i);
                continue;
            }
            if (member->substate != SubstateSeekingGroupGetInstructedByOfficer)
            {
                // Still coming. The timer looks again: a member who gives up on the way sends no
                // word, and without it the officer would wait for him for ever.
                SetAITimer(20);
                return false;
            }
            ++i;
        }
        if (npcsA.IsEmpty())
            ReturnToDuty(0);
        else
        {
            SetState(AIStateSeeking, SubstateSeekingOfficerInstructGroup);
            SetAITimer(10);
        }
        break;
    case SubstateSeekingOfficerWaitInsideHouseToInstructGroup:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingOfficerLeavingHouseToInstructGroup);
            MoveTo(groupLocation, 0, 1.0f);
        }
        break;
    case SubstateSeekingOfficerLeavingHouseToInstructGroup:
        // Arrival only starts the turn; the officer begins to count his group on the EventDone
        // that follows. The timer of 1 makes that first check come almost at once.
        if (id == EventReachPoint)
            TurnToDirection(static_cast<u8>(groupDirection), 0);
        else if (id == EventDone)
        {
            SetState(AIStateSeeking, SubstateSeekingOfficerWaitForGroup);
            SetAITimer(1);
        }
        break;
    case SubstateSeekingOfficerInstructGroup:
        if (id == EventTimer)
        {
            SetState(AIStateSeeking, SubstateSeekingOfficerInstructGroupPointing);
            // Level 3 is the report about a missing guard, which changes the remark here and the
            // search flags in InstructGroup.
            PlayRemark(reconReport.level == 3 ? RemarkFindThatShirker : RemarkSearchTheArea, 0);
            LookAt(targetLocation);
        }
        break;
    case SubstateSeekingOfficerInstructGroupPointing:
        if (id == EventDone)
            InstructGroup();
        break;
    case SubstateSeekingOfficerWaitForInstructedGroup:
        if (id == EventTimer)
        {
            for (i32 i = 0; i < npcsA.GetCount();)
            {
                TFArtificialIntelligence* member = Of(npcsA.GetAt(i)->Get());
                // Only members still searching, handling something they found, or returning to
                // report keep the officer waiting. The others are dropped, and their absence lets
                // the wait end.
                if (!member ||
                    !((member->substate >= SubstateSeekingSeekPoint &&
                       member->substate <= SubstateSeekingSeekPointIdentifyingBeggar2) ||
                      OneOf(member->substate,
                            {SubstateSeekingSoldierReturnToOfficer, SubstateSeekingSoldierGiveReportToOfficer,
                             SubstateSeekingBodyReactionTime, SubstateSeekingBody, SubstateSeekingNet,
                             SubstateSeekingBodyLookingDeadBody, SubstateSeekingBodyAwakeningSleeper,
                             SubstateSeekingRunningToOfficer, SubstateSeekingRunningToOfficerSeen,
                             SubstateSeekingDetectedCharly})))
                    npcsA.RemoveAt(i);
                else
                    ++i;
            }
            TFArtificialIntelligence* missing = Of(reconReport.element.Get());
            // Even with no searcher left, the officer stays while the missing guard is on his way
            // to him.
            if (!npcsA.IsEmpty() || (reconReport.level == 3 && missing &&
                                     OneOf(missing->substate, {SubstateSeekingCharlySentToOfficer,
                                                               SubstateSeekingCharlyGoToOfficer})))
                SetAITimer(30);
            else
                ReturnToDuty(0);
        }
        else if (id == CallReport && !AcceptSoldierReport(event, 1))
        {
            LookAtActor(event->GetElement(0), 0);
            SetAITimer(30);
        }
        break;
    case SubstateSeekingGroupCalledByOfficer:
        if (id == EventTimer)
        {
            // A member with a place goes exactly there, one without goes near the officer. If the
            // officer is gone too, no move starts, and the next timer check returns him to duty.
            if (groupToLocation)
                MoveTo(groupLocation, 1, 1.0f);
            else if (partner)
                MoveNear(GetElementLocation(partner, 0), 70, 1);
            SetState(AIStateSeeking, SubstateSeekingGroupGoToOfficer);
            SetAITimer(20);
        }
        break;
    case SubstateSeekingGroupGoToOfficer:
        if (id == EventReachPoint)
        {
            if (groupToLocation)
                TurnToDirection(static_cast<u8>(groupDirection), 0);
            else if (partner)
                LookAtActor(partner, 0);
        }
        else if (id == EventDone || id == EventTimer)
        {
            // An officer who has already begun instructing is not in this list, so a member still
            // walking by then gives up.
            if (!partnerIn(
                    {SubstateSeekingOfficerWaitForGroup, SubstateSeekingOfficerWaitInsideHouseToInstructGroup,
                     SubstateSeekingOfficerLeavingHouseToInstructGroup, SubstateSeekingDetectedCharly}))
                ReturnToDuty(0);
            else if (id == EventTimer)
                SetAITimer(20);
            else
            {
                SetState(AIStateSeeking, SubstateSeekingGroupGetInstructedByOfficer);
                // The officer's instruction may never come (he is drawn off before it): the
                // waiting member checks on him like every other side of a conversation.
                SetAITimer(20);
                // Sent after the substate is set, because the officer counts this member as
                // arrived only in that substate. The mind cannot be null here, since partnerIn has
                // just succeeded.
                partnerMind->SendEventWithValue(CallCoordinate, &actor);
            }
        }
        break;
    case SubstateSeekingGroupGetInstructedByOfficer:
        if (id == EventTimer)
        {
            // Wider than the list used on the way: a member who has arrived also waits through the
            // officer's remark and pointing.
            if (partnerIn(
                    {SubstateSeekingOfficerWaitForGroup, SubstateSeekingOfficerWaitInsideHouseToInstructGroup,
                     SubstateSeekingOfficerLeavingHouseToInstructGroup, SubstateSeekingOfficerInstructGroup,
                     SubstateSeekingOfficerInstructGroupPointing, SubstateSeekingDetectedCharly}))
                SetAITimer(20);
            else
                ReturnToDuty(0);
        }
        else if (id == CallInstruction)
        {
            // The slots match those InstructGroup fills: the place at 0, the flags at 16 and the
            // officer at 20.
            alertPoint = event->GetLocation(0);
            officerLocation = GetElementLocation(event->GetElement(20), 0);
            RememberRemark(19, 30, 8);
            StartSeeking(alertPoint, 300, event->GetU16(16), 666);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Sends each member his search target. Those who refuse are removed, and the officer returns to
// duty if nobody is left.
void TFArtificialMalignity::InstructGroup()
{
    TFMapLocation target = targetLocation;
    const TFMapLocation own = GetElementLocation(&Actor(), 0);
    u16 flags = 0x10;
    if (VXGeoVector2D(target.x - own.x, target.y - own.y).GetMaxNorm(1.0f) > 100.0f)
        flags |= 2;
    i32 n = npcsA.GetCount();
    const TFWayPointSet* route = nullptr;
    u32 m = 0, stride = 0, j = 0;
    if (reconReport.level == 3)
    {
        flags |= 0x40;
        TFArtificialIntelligence* missing = Of(reconReport.element.Get());
        if (missing && missing->onPath && n > 0)
        {
            flags |= 2;
            route = missing->path.GetSet();
            m = route ? static_cast<u32>(route->size()) : 0;
            // A route without waypoints gives no places: the members search where they were sent.
            if (m == 0)
                route = nullptr;
            // Spreads the members from the first waypoint towards the last: 9 waypoints for 3
            // members give a stride of 4 and the indices 0, 4 and 8. A single member gets 0, which
            // avoids dividing by zero. With more members than waypoints the stride is also 0, and
            // all start at the first.
            stride = n > 1 ? (m - 1) / static_cast<u32>(n - 1) : 0;
        }
    }
    if (n == 0)
    {
        ReturnToDuty(0);
        return;
    }
    for (i32 i = 0; i < n;)
    {
        if (route)
        {
            target = GetWayPointLocation((*route)[j].get());
            // Advances before the member has answered, so the waypoint of one who refuses is not
            // offered to the next.
            j = (j + stride) % m;
        }
        else if (i > 0)
            flags = static_cast<u16>(flags & ~2);
        TFStimulus instruction(38);
        instruction.parameterKind = 4;
        instruction.SetLocation(0, target);
        instruction.SetU16(16, flags);
        instruction.SetElement(20, &Actor());
        TFArtificialIntelligence* member = Of(npcsA.GetAt(i)->Get());
        // On refusal n shrinks along with the list and i stays, so the member who moves into this
        // slot is not passed over.
        if (!member || !member->HandleEvent(&instruction))
        {
            npcsA.RemoveAt(i);
            --n;
            continue;
        }
        ++i;
    }
    if (n > 0)
    {
        SetState(AIStateSeeking, SubstateSeekingOfficerWaitForInstructedGroup);
        SetAITimer(30);
    }
    else
        ReturnToDuty(0);
}
