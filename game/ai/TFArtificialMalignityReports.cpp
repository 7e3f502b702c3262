// Soldiers finding one another: an officer in sight to report to, the nearest soldier to
// instruct, and the officer looking about for one.

#include "game/ai/TFArtificialMalignity.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"

namespace
{
namespace soldier_reports
{

// Uses exact float equality, so two locations match only when x and y are identical, as with
// copies of one stored value; a point a fraction of a unit away counts as different.
bool SameLocation(const TFMapLocation& a, const TFMapLocation& b)
{
    return a.x == b.x && a.y == b.y && a.sector == b.sector && a.layer == b.layer;
}

} // namespace soldier_reports
} // namespace

// Walks the caller's own side (the & 1 keeps the index at 0 or 1) and returns the first officer
// who passes, not the nearest. The test runs last, on officers already known to be available, in
// line of sight and not locked, so it may rely on that.
template <typename Test> TFElementActorHuman* TFArtificialMalignity::FindOfficerInSight(Test&& test)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    for (TFElement* candidate : engine->sideSoldiers[Actor().GetSide() & 1].items)
    {
        TFArtificialMalignity* mind = SoldierMindOf(candidate);
        TFElementActorHuman* officer = HumanOf(candidate);
        if (!mind || !officer || mind->GetRank() != RankOfficer || !officer->IsAvailable() ||
            !owner->HasLineOfSight(candidate) || mind->locked)
            continue;
        if (test(*mind))
            return officer;
    }
    return nullptr;
}

// The test is negated: an officer matches when IsDetectable(element, 1) is false for him.
// MergeReport passes the same 1 when it removes reported bodies.
TFElementActorHuman* TFArtificialMalignity::FindOfficerNotAware(TFElement* element)
{
    return FindOfficerInSight([element](TFArtificialMalignity& officer)
                              { return !officer.owner->IsDetectable(element, 1); });
}

// Compares the location the officer is heading for or dealing with, his targetLocation, not the
// place where he stands.
TFElementActorHuman* TFArtificialMalignity::FindOfficerAt(const TFMapLocation& location)
{
    return FindOfficerInSight([&location](TFArtificialMalignity& officer)
                              { return soldier_reports::SameLocation(officer.targetLocation, location); });
}

// Finds the closest living, standing member of the given side within maximum units, leaving out
// the caller. Rank 3 switches the rank filter off, and then members without a soldier mind can
// pass too. With both flags set, the stricter 0x01 decides.
TFElementActorHuman* TFArtificialMalignity::FindNearestSoldier(u32 side, u16 maximum, u8 flags, u32 rank)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    // Distances are compared squared, so 200 becomes 40000. The largest u16, 65535, squares to
    // 4294836225, which still fits in a u32.
    u32 best = static_cast<u32>(maximum) * static_cast<u32>(maximum);
    TFElementActorHuman* result = nullptr;
    for (TFElement* element : engine->sideMembers[side & 1].items)
    {
        TFElementActorHuman* human = HumanOf(element);
        if (!human || element == &Actor() || human->IsDead() || TFElementActorHuman::IsDown(human) || !human->inWorld)
            continue;
        TFArtificialMalignity* soldier = SoldierMindOf(element);
        if (rank != 3 && (!soldier || soldier->GetRank() != rank))
            continue;
        TFArtificialIntelligence* mind = Of(element);
        if ((flags & 0x01) && (!mind || mind->state != AIStateDefault))
            continue;
        // Flag 0x02 widens the default state by one case: a man still in his reaction time after
        // seeking a body.
        if ((flags & 0x02) && (!mind || !(mind->state == AIStateDefault ||
                                          (mind->state == AIStateSeeking &&
                                           mind->substate == SubstateSeekingBodyReactionTime))))
            continue;
        const u32 d = static_cast<u32>(GetSquaredDistanceTo(element));
        // The <= lets in someone exactly at the limit; of two at equal distance, the later in the
        // list wins.
        if (d <= best)
        {
            best = d;
            result = human;
        }
    }
    return result;
}

// Prefers the first entry of groupListA if it is a plain soldier, and otherwise searches within
// 200 units for one of rank 0 who is free under flag 0x02.
void TFArtificialMalignity::LookForSoldiers(u32 mode)
{
    TFElementActorHuman* soldier = nullptr;
    if (!groupListA.IsEmpty())
    {
        TFElement* first = groupListA.GetAt(0)->Get();
        if (TFArtificialMalignity* mind = SoldierMindOf(first); mind && mind->GetRank() == RankSoldier)
            soldier = HumanOf(first);
    }
    if (!soldier)
        soldier = FindNearestSoldier(Actor().GetSide(), 200, 0x02, 0);
    SelectAlertReceivers(targetLocation, mode);
    SetState(AIStateSeeking, SubstateSeekingOfficerLookingForSoldiers1);
    if (soldier)
        LookAtActor(soldier, 0);
    else
        TurnToDirection(static_cast<u8>(((Actor().GetPlacement().direction & 15) + 5) % 16), 0);
    SetAITimer(20);
}

// Each flag bit enables one part: 0x01 the bodies, 0x02 the single element, 0x04 level and
// location. Flags 0 copy nothing, but still remove the other report's bodies from the owner's
// detectables.
void TFArtificialMalignity::MergeReport(const TFReconnaissanceReport& other, u8 flags)
{
    for (const TFElementHandle& body : other.elements)
    {
        if (reconReport.elements.Find(body, 1) < 0 && (flags & 0x01))
        {
            reconReport.elements.Append(body);
            reconReport.elementsChanged = 1;
        }
        owner->RemoveDetectable(body.Get(), 1);
    }
    if ((flags & 0x02) && other.element.Get() && !reconReport.element.Get())
    {
        reconReport.element = other.element;
        reconReport.flag = 0;
        owner->AddDetectable(other.element.Get(), 4);
    }
    // At equal levels the incoming location replaces the old one.
    if ((flags & 0x04) && reconReport.level <= other.level)
    {
        reconReport.level = other.level;
        reconReport.location = other.location;
    }
}

// Both reports are merged before the decision, so false means only that the officer does not
// react, not that nothing was taken over.
bool TFArtificialMalignity::AcceptSoldierReport(const TFStimulus* event, u8 onlyOverMissingGuard)
{
    TFElement* reporter = event->GetElement(0);
    TFArtificialMalignity* mind = SoldierMindOf(reporter);
    if (!mind)
        return false;
    // The old level must be saved before the merge, which raises reconReport.level and would hide
    // whether the soldier brought worse news.
    const i32 p = reconReport.level;
    MergeReport(mind->reconReport, 0x07);
    mind->MergeReport(reconReport, 0);
    const i32 q = mind->reconReport.level;
    // Going from 2 to 3 is accepted, from 1 to 2 is not. With onlyOverMissingGuard the old level
    // must be 3, so the soldier needs at least 4.
    if (!(q > p && q > 2) || (onlyOverMissingGuard && p != 3))
        return false;
    SetState(AIStateSeeking, SubstateSeekingOfficerGetAlertingReportFromSoldier);
    otherPerson.Set(reporter);
    LookAtActor(reporter, 0);
    targetLocation = mind->reconReport.location;
    if (reconReport.level <= q)
    {
        reconReport.level = q;
        reconReport.location = targetLocation;
    }
    SetAITimer(30);
    return true;
}

// On false, out may hold the places found before the blocked one, so callers must not use it. A
// count of 0 gives an empty list and true.
bool TFArtificialMalignity::BuildGroupFormation(const VXGeoPoint2D& start, u16 direction, u16 count,
                                                TFIndexedList<TFMapLocation>& out)
{
    out.Clear();
    u32 columns = 3;
    // Widens the rows until no man stands alone in the last one: 7 men get 4 columns (4 + 3), 13
    // get 5 (5 + 5 + 3). A count of 1 must stay out, since 1 % columns is 1 for every width here
    // and the loop would not end.
    if (count > 1 && count % 3 == 1)
        for (columns = 4; count % columns == 1; ++columns)
        {
        }
    VXGeoVector2D ahead, side;
    ahead.SetDirection16(static_cast<u8>(direction % 16), kIso);
    side.SetDirection16(static_cast<u8>((direction + 4) % 16), kIso);
    const VXGeoVector2D f50 = ahead * 50.0f, f30 = ahead * 30.0f, p50 = side * 50.0f;
    const VXGeoPoint2D base(start.x + f50.x, start.y + f50.y);
    const TFPositionInterface& placement = Actor().GetPlacement();
    TFSector* sector = placement.sector;
    u16 layer = placement.layer;
    // Inside a building the group gathers outside the entrance held with the building.
    const TFPassage* door = GetBuildingEntry();
    if (sector && (sector->kind & TF_SECTOR_BUILDING) && door)
    {
        const bool aOutside = door->sectorA != building;
        sector = aOutside ? door->sectorA : door->sectorB;
        layer = aOutside ? door->layerA : door->layerB;
    }
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    for (u32 i = 0; i < count; ++i)
    {
        const u32 row = i / columns, column = i % columns;
        // Columns fan out from the middle: 0, 1, 2, 3 give 0, +1, -1, +2, so a row of four stands
        // at 0, 50, -50 and 100 units sideways.
        const float lateral = column % 2 ? static_cast<float>((column + 1) / 2) : -static_cast<float>(column / 2);
        const VXGeoPoint2D place(base.x + lateral * p50.x + static_cast<float>(row) * f30.x,
                                 base.y + lateral * p50.y + static_cast<float>(row) * f30.y);
        if (grid && !grid->CanMoveStraight(start, place, layer, placement.GetFootprint(0)))
            return false;
        out.Append(TFMapLocation{place.x, place.y, sector, layer});
    }
    return true;
}
