// Small operations that the civilian and soldier behaviours share.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/elements/TFElementObject.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFWayPoint.h"

#include <algorithm>
#include <cmath>

namespace
{

// The result points from the first element to the second, and its y is already stretched, so
// callers can combine the three components directly.
VXGeoVector3D WorldOffset(const TFElement& from, const TFElement& to)
{
    const VXGeoVector3D& a = from.GetPlacement().worldPoint;
    const VXGeoVector3D& b = to.GetPlacement().worldPoint;
    // The map's y axis is foreshortened: distances stretch it back.
    return VXGeoVector3D(b.x - a.x, (b.y - a.y) * TFPositionInterface::kInverseIsometricFactor, b.z - a.z);
}

} // namespace

// Skips the square root, so a caller comparing against a range must square that range too. The
// element is dereferenced unchecked and must not be null.
float TFArtificialIntelligence::GetSquaredDistanceTo(TFElement* element) const
{
    const VXGeoVector3D d = WorldOffset(Actor(), *element);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

float TFArtificialIntelligence::GetDistanceTo(TFElement* element) const
{
    return std::sqrt(GetSquaredDistanceTo(element));
}

// Takes the largest single axis offset instead of the true length. Offsets of 30, 40 and 0 give 40
// here, where GetDistanceTo gives 50.
float TFArtificialIntelligence::GetMaxNormDistanceTo(TFElement* element) const
{
    const VXGeoVector3D d = WorldOffset(Actor(), *element);
    return std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
}

// The stored entry is only compared by address with the doors of the current building, never
// dereferenced. An entry that belongs to another building therefore yields null.
const TFPassage* TFArtificialIntelligence::GetBuildingEntry() const
{
    if (!building || !buildingEntry)
        return nullptr;
    for (const TFPassage* door : building->doors)
        if (door == buildingEntry)
            return door;
    return nullptr;
}

// Picks the door whose outer end lies nearest to movementTarget, measured by the larger of the x
// and y offsets without the y stretch. With no building, or no usable door, the entry stays null.
void TFArtificialIntelligence::RestoreBuildingEntry()
{
    buildingEntry = nullptr;
    if (!building)
        return;
    float best = 0.0f;
    for (TFPassage* door : building->doors)
    {
        if (!door)
            continue;
        // A door joins two sectors, and the end that is not in this building is the outer one.
        const VXGeoPoint2D& outer = door->sectorA != building ? door->pointA : door->pointB;
        const float d = std::max(std::fabs(outer.x - movementTarget.x), std::fabs(outer.y - movementTarget.y));
        // The null test accepts the first door whatever its distance, since best starts at 0. The
        // strict comparison keeps the earlier door on a tie.
        if (!buildingEntry || d < best)
        {
            buildingEntry = door;
            best = d;
        }
    }
}

// Works in float, so b may be smaller than a, and the cast drops the fraction: 200 and 100 at 50
// percent give 150. A percent above 100 runs past b.
i32 TFArtificialIntelligence::InterpolatePercent(u16 a, u16 b, u8 percent)
{
    return static_cast<i32>(static_cast<float>(a) +
                            (static_cast<float>(b) - static_cast<float>(a)) * (static_cast<float>(percent) * 0.01f));
}

// Rolls once and keeps the number until TakeRandomPercent consumes it. Repeated peeks and the next
// take thus agree on one roll, which lets WaypointHasActionCommand look ahead at a random branch.
u8 TFArtificialIntelligence::PeekRandomPercent()
{
    if (!percentStored)
    {
        storedPercent = static_cast<u8>(TFRandom::Next() % 100 + 1);
        percentStored = 1;
    }
    return storedPercent;
}

i32 TFArtificialIntelligence::TakeRandomPercent()
{
    // Clearing the flag makes the next peek or take roll afresh.
    if (percentStored)
    {
        percentStored = 0;
        return storedPercent;
    }
    return TFRandom::Next() % 100 + 1;
}

// The officer test comes first, so an officer with seniority still gets 200 to 799. Other soldiers
// with seniority get 400 to 1199, and everyone else 70 to 139.
i32 TFArtificialIntelligence::GetRandomDutyDelay()
{
    if (IsSoldier() && GetRank() == RankOfficer)
        return 200 + TFRandom::Next() % 600;
    if (IsSoldier() && GetSeniority() != 0)
        return 400 + TFRandom::Next() % 800;
    return 70 + TFRandom::Next() % 70;
}

bool TFArtificialIntelligence::IsSameSide(TFElement* actor) const
{
    return actor && Actor().GetSide() == actor->GetSide();
}

bool TFArtificialIntelligence::IsTakingAlertReport() const
{
    return substate == SubstateSeekingOfficerGetAlertingReportFromSoldier ||
           substate == SubstateSeekingOfficerWaitForAlertingSoldier;
}

void TFArtificialIntelligence::SetWatchedElement(TFElement* element)
{
    // List 4 is emptied first so that it holds at most the one watched element.
    owner->ClearDetectables(4);
    watchedElement.Set(element);
    if (element)
        owner->AddDetectable(element, 4);
    else
    {
        // GetOverheadIcon reads watchValue, so a leftover value would keep the gauge up after the
        // watching ends.
        watchValue = 0;
        owner->ClearDetectables(4);
    }
}

// Both Charly substates also drop the watched element. The macro is aborted except in those two
// and while being instructed by an officer.
void TFArtificialIntelligence::StopActing()
{
    if (substate == SubstateDefaultLookingForCharly || substate == SubstateDefaultLookingSidewardsForCharly)
        SetWatchedElement(nullptr);
    owner->CancelActionsFromAI();
    if (substate != SubstateDefaultLookingForCharly && substate != SubstateDefaultLookingSidewardsForCharly &&
        substate != SubstateSeekingGroupGetInstructedByOfficer)
        AbortMacro();
}

void TFArtificialIntelligence::NoticeMoney()
{
    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return;
    for (TFElement* element : engine->allElements.items)
    {
        if ((element->kind & 3) != ElementObject || !element->inWorld)
            continue;
        // Ale always; the gold coin unless the NPC was knocked out in a brawl over it. The item
        // index tells them, not the element's class code.
        const auto* object = dynamic_cast<const TFElementObject*>(element);
        // An element that fails the cast gets index 0, which matches neither wanted item.
        const u32 item = object ? object->GetItemIndex() : 0;
        const bool wanted = item == 3 || (item == 8 && !brawlKnockedOut);
        // Nothing is cleared from list 2 here, so this check keeps repeated calls from adding an
        // element twice.
        if (wanted && !owner->IsDetectable(element, 2))
            owner->AddDetectable(element, 2);
    }
}

void TFArtificialIntelligence::SelectAlertReceivers(const TFMapLocation& location, u32 mode)
{
    // The mask keeps the index into sideSoldiers at 0 or 1.
    const u16 side = Actor().GetSide() & 1;
    owner->ClearDetectables(3);
    alertPoint = location;
    // Mode 2 is the one case that keeps the third person already stored.
    if (mode != 2)
        thirdPerson.Clear();
    // Who hears whom: a civilian every soldier, a soldier the officers, an officer the soldiers,
    // a knight nobody.
    u32 mask = 0;
    // Bit n of the mask admits rank n, so 7 admits ranks 0 to 2, and 2 admits rank 1 alone.
    if (IsCivilian())
        mask = 7;
    else if (IsSoldier())
        mask = GetRank() == RankSoldier ? 2 : GetRank() == RankOfficer ? 1 : 0;
    auto reached = [mask](TFElement* element)
    {
        TFArtificialIntelligence* ai = Of(element);
        return element && (element->kind & 31) == ElementSoldier && ai && ((1u << ai->GetRank()) & mask);
    };
    // The head of groupListA goes in ahead of the others if its rank fits. The loop below then
    // skips it, so it is not added twice.
    TFElement* first = groupListA.IsEmpty() ? nullptr : groupListA.GetAt(0)->Get();
    if (first && reached(first))
        owner->AddDetectable(first, 3);
    else
        first = nullptr;
    if (const TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* soldier : engine->sideSoldiers[side].items)
            if (soldier != first && reached(soldier))
                owner->AddDetectable(soldier, 3);
}

// The checks run in order of priority: an incapacitated actor shows nothing, then comes the
// mission icon, then the plain emoticon or the awareness gauge. The level is nonzero only with the
// gauge, icon 1.
void TFArtificialIntelligence::GetOverheadIcon(u32& icon, u16& level) const
{
    level = 0;
    const TFElementActorHuman& actor = Actor();
    if (actor.IsDead() || actor.knockedOut || actor.posture == 18)
    {
        icon = 0;
        return;
    }
    if (missionFlag && emoticon == 0)
    {
        icon = 8;
        return;
    }
    u32 v = std::max<u32>(owner->peakAwareness, watchValue);
    if (v == 0)
    {
        icon = emoticon;
        return;
    }
    v = std::min<u32>(v, 1000);
    // Without an emoticon the gauge always shows. With one, the state decides whether the gauge
    // replaces it, and states not listed keep the emoticon.
    bool gauge = emoticon == 0;
    if (!gauge)
        switch (state)
        {
        case AIStateSleeping:
        case AIStateDefault:
            gauge = true;
            break;
        case AIStateWondering:
            gauge = owner->firstAlertList > 1;
            break;
        case AIStateSeeking:
        case AIStateMenacing:
        case AIStateFleeing:
            gauge = owner->firstAlertList > 0;
            break;
        default:
            break;
        }
    if (!gauge)
    {
        icon = emoticon;
        return;
    }
    icon = 1;
    // A value of 500 gives level 8. The full 1000 would give 16, so the result is capped at 15.
    level = static_cast<u16>(std::min(static_cast<float>(v) * 0.016f, 15.0f));
}

void TFArtificialIntelligence::SetEmoticon(u32 icon)
{
    emoticon = icon;
    emoticonTimed = 0;
}

void TFArtificialIntelligence::SetEmoticonFor(u32 icon, u32 frames)
{
    // Must come before the timer is set, because SetEmoticon switches the timer off.
    SetEmoticon(icon);
    emoticonTimed = 1;
    emoticonDue = Now() + (frames & 0xFFFF);
}

// Restarts the timer without touching the icon shown, while zero removes the icon at once. Only
// the low 16 bits of the ticks count.
void TFArtificialIntelligence::SetWait(u32 ticks)
{
    if (ticks == 0)
    {
        SetEmoticon(0);
        return;
    }
    emoticonTimed = 1;
    emoticonDue = Now() + (ticks & 0xFFFF);
}

void TFArtificialIntelligence::SetWalkingStyle(u32 flags)
{
    walkingFlags = static_cast<u16>(flags);
    // An actor already on its route is sent to the same waypoint again so that the new style
    // applies to the current walk. Otherwise the flags are just stored.
    if (onPath && (substate == SubstateDefaultGoToRoute || substate == SubstateDefaultEnRoute))
        if (const TFWayPoint* waypoint = CurrentWayPoint())
            MoveTo(GetWayPointLocation(waypoint),
                   static_cast<u16>(walkingFlags | (WaypointHasActionCommand() ? 0x400 : 0)), 1.0f);
}

// Looks ahead in the waypoint's data to see whether the branch to be taken holds a command other
// than a change of pace or patrol. A missing waypoint or a script counts as yes, empty data as no.
bool TFArtificialIntelligence::WaypointHasActionCommand()
{
    if (WayPointCount() == 0)
        return true;
    const TFWayPoint* waypoint = CurrentWayPoint();
    if (!waypoint)
        return true;
    if (waypoint->hasScript)
        return true;
    const std::vector<u8>& data = waypoint->data;
    if (data.empty())
        return false;
    // Reads past the end give 0, so short data ends the search instead of overrunning the buffer.
    // Words are stored low byte first.
    auto u8At = [&](u32 offset) -> u8 { return offset < data.size() ? data[offset] : 0; };
    auto u16At = [&](u32 offset) -> u16 { return static_cast<u16>(u8At(offset) | (u8At(offset + 1) << 8)); };
    u32 table = 0;
    // Each direction has a selector byte followed by a table offset. The second pair, at byte 5,
    // is considered only when the leading word is 2.
    if (path.IsGoing(u8At(2)))
        table = u16At(3);
    else if (u16At(0) == 2 && path.IsGoing(u8At(5)))
        table = u16At(6);
    else
        return false;
    // Peeking leaves the roll stored, so a later TakeRandomPercent gets the number this answer was
    // based on.
    i32 r = PeekRandomPercent();
    const u16 branches = u16At(table);
    for (u32 b = 0; b < branches; ++b)
    {
        // A table is a branch count followed by records of three bytes, a weight and a list
        // offset. With weights 30 and 70, a roll of 45 fails the first, drops to 15 and takes the
        // second.
        const u8 weight = u8At(table + 2 + b * 3);
        if (weight >= r)
        {
            const u32 list = u16At(table + 3 + b * 3);
            // The list begins with its length in bytes, which does not count the length word
            // itself.
            const u32 end = list + 2 + u16At(list);
            for (u32 at = list + 2; at < end && at < data.size();)
                switch (data[at])
                {
                case WaypointTurn:
                case WaypointWait:
                case WaypointCheckFor:
                case WaypointCheckForSync:
                case WaypointLeavePath:
                case WaypointLookLeft:
                case WaypointLookRight:
                case WaypointBend:
                    return true;
                case WaypointRun:
                case WaypointWalk:
                case WaypointPatrolStop:
                case WaypointPatrolStart:
                    at += 1;
                    break;
                case WaypointPatrolDirection:
                    // This command takes three bytes in all, so the step must skip its two further
                    // bytes or they would be read as commands.
                    at += 3;
                    break;
                default:
                    // The length of an unknown command cannot be told, so the scan stops here.
                    return false;
                }
            return false;
        }
        r -= weight;
    }
    // Reached when the weights add up to less than the roll, so no branch is chosen.
    return false;
}
