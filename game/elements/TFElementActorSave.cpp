#include "game/elements/TFElementActor.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFActionState.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFBondLine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLine.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPatchEdgeLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorPatch.h"
#include "game/world/TFSectorScript.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <vector>

// The actor's savegame record, its bond crossings and its script zones.

namespace
{
bool Failed(VXFile& file)
{
    TFSaveFields(file).Failed("TFElementActor signature");
    return false;
}
} // namespace

bool TFElementActor::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementActor"))
        return Failed(file);
    TFSaveFields f(file);
    auto point = [&](const char* field, VXGeoPoint2D& p)
    { return f.Coordinate(field, p.x) && f.Coordinate(field, p.y); };
    // The ground height goes twice, as the record always had it. The order status also takes the
    // sprite's play results, and the move layer a script's walk may name as it likes.
    bool ok =
        f.Plain("TFElementActor lastOrderSerial", lastOrderSerial) &&
        f.Plain("TFElementActor reportedOrderCode", reportedOrderCode) &&
        f.Range("TFElementActor actionState", actionState, 0u, static_cast<u32>(StateListening)) &&
        f.Flag("TFElementActor held", held) && f.Flag("TFElementActor inDoorway", inDoorway) &&
        f.Flag("TFElementActor freezeFlag", freezeFlag) && f.Plain("TFElementActor stateByteC", stateByteC) &&
        f.Coordinate("TFElementActor groundHeight", groundHeight) &&
        f.Flag("TFElementActor newOrder", newOrder) &&
        f.Coordinate("TFElementActor groundHeight", groundHeight) &&
        f.Plain("TFElementActor orderStatus", orderStatus) &&
        f.Plain("TFElementActor waitCounter", waitCounter) &&
        f.Plain("TFElementActor moveLayer", moveLayer) && f.Plain("TFElementActor stateByteE", stateByteE) &&
        f.Plain("TFElementActor stateByteF", stateByteF) &&
        f.Coordinate("TFElementActor arrivalDistance", arrivalDistance) &&
        f.Flag("TFElementActor moveToPoint", moveToPoint) &&
        f.Plain("TFElementActor stateByteD", stateByteD) &&
        f.Flag("TFElementActor passageSide", passageSide) && point("TFElementActor auxPoint", auxPoint) &&
        point("TFElementActor targetPoint", targetPoint) &&
        point("TFElementActor groundHeightPoint", groundHeightPoint);
    if (!ok)
        return false;

    // References: elements by creation serial, sectors by id, sequence elements and orders
    // through the manager's deferred references.
    TFEngine* engine = TFEngine::GetInstance();
    TFSequenceManager* manager = Manager();
    ok = (engine ? engine->SerializeActorHandle(file, &auxElement)
                 : SerializeElementPointer(file, auxElement, "TFElementActor auxElement")) &&
         SerializeElementPointer(file, pursuitTarget, "TFElementActor pursuitTarget") &&
         SerializeElementPointer(file, linkedElement, "TFElementActor linkedElement");
    auto sectorReference = [&](TFSector*& slot, const char* field)
    {
        if (grid)
            return grid->SerializeSectorPointer(file, slot);
        u16 none = 65535; // without a level no sector can be named
        slot = file.IsReading() ? nullptr : slot;
        return f.Plain(field, none);
    };
    ok = ok && sectorReference(groundArea, "TFElementActor groundArea") &&
         sectorReference(moveSector, "TFElementActor moveSector");
    if (!ok)
        return false;
    if (!manager)
        return TFSaveFields::Refuse("TFElementActor currentElement", "no sequence manager");
    if (!manager->SerializeElementId(file, &currentElement, 0) || !manager->SerializeElementId(file, &idleElement, 0) ||
        !manager->SerializeOrderSerial(file, &currentOrder))
        return false;
    if (file.GetVersion() >= ArchiveElementJustStarted)
    {
        if (!f.Flag("TFElementActor elementJustStarted", elementJustStarted))
            return false;
    }
    else if (file.IsReading())
        elementJustStarted = 0;
    // The side a door crossing under way started from: its end turns and leaves by it.
    if (file.GetVersion() >= ArchiveAfterimageMaskAndPartners && !f.Flag("TFElementActor doorSide", doorSide))
        return false;

    // The follow-up of a pursuit or walk.
    u8 present = pendingSequence ? 1 : 0;
    if (!f.Flag("TFElementActor pendingSequence", present))
        return false;
    if (file.IsReading())
    {
        pendingSequence = present ? TFSequence::CreateForLoad() : nullptr;
    }
    if (pendingSequence && !pendingSequence->Serialize(file, false))
        return false;

    // The route's points: the count is bounded by what the file still holds; the actor walks
    // through each, so each lies on the map.
    u16 count = static_cast<u16>(std::min<size_t>(pathPoints.size(), 0xFFFF));
    if (!f.Count("TFElementActor pathPoints", count, 8))
        return false;
    if (file.IsReading())
    {
        // The saved route replaces the one walked now: a game put back after a refused load
        // would otherwise keep the points the refused file had added.
        pathPoints.clear();
        for (u16 i = 0; i < count; ++i)
        {
            VXGeoPoint2D point;
            if (!f.MapPoint("TFElementActor pathPoints", point))
                return false;
            pathPoints.push_back(point);
        }
        pathChanged = 1;
    }
    else
        for (u16 i = 0; i < count; ++i)
            if (!f.MapPoint("TFElementActor pathPoints", pathPoints[i]))
                return false;

    if (!SerializeScript(file))
        return false;
    if (!SerializeClassSignature(file, "TFElementActor"))
        return Failed(file);
    return TFElement::Serialize(file);
}

void TFElementActor::CheckBondCrossings()
{
    TFPositionInterface& p = GetPlacement();
    p.Validate();
    const VXGeoPoint2D from = previousMapPoint, to = p.mapPoint;
    if ((from.x == to.x && from.y == to.y) || posture == PostureFalling || IsCarriedByHuman() || !grid ||
        p.layer >= grid->GetLayerCount())
        return;
    TFIndexedList<TFLine*> lines;
    const VXGeoSegment2D path(from, to);
    grid->CollectLinesAlongSegment(lines, p.layer, path, TF_LINE_BOND);
    grid->CollectLinesAlongSegment(lines, p.layer, path, TF_LINE_PATCH);
    // A step over a corner of a trigger zone crosses two of its edges: its patch hears it once.
    std::vector<TFPatch*> patchesCrossed;
    std::vector<TFBondLine*> bonds;
    for (TFLine* line : lines)
    {
        if (!(line->kind & (TF_LINE_BOND | TF_LINE_PATCH)))
            continue;
        // Only a real crossing counts: the ends lie on opposite sides of the line and the line's
        // ends on opposite sides of the step. A point on the line counts as on its left, so that
        // a step ending exactly on it and the next one leaving it make one crossing, not none.
        const VXGeoPoint2D a = line->segment.p1, b = line->segment.p2;
        auto side = [](const VXGeoPoint2D& s, const VXGeoPoint2D& e, const VXGeoPoint2D& q) {
            return (e.x - s.x) * (q.y - s.y) - (e.y - s.y) * (q.x - s.x) < 0.0f;
        };
        if (side(a, b, from) == side(a, b, to) || side(from, to, a) == side(from, to, b))
            continue;
        if (line->kind & TF_LINE_BOND)
            bonds.push_back(static_cast<TFBondLine*>(line));
        else if (auto* edge = dynamic_cast<TFPatchEdgeLine*>(line); edge && edge->patch &&
                 std::find(patchesCrossed.begin(), patchesCrossed.end(), edge->patch) == patchesCrossed.end())
            patchesCrossed.push_back(edge->patch);
    }
    CrossBonds(bonds);
    for (TFPatch* patch : patchesCrossed)
        CrossPatchEdge(*patch, to);
    // A step can also carry the actor into or out of a script zone: its script hears it.
    UpdateScriptZones();
}

void TFElementActor::CrossBonds(std::vector<TFBondLine*>& bonds)
{
    // The same bond drawn twice would hand the actor back and forth: the second is dropped.
    static bool doubleReported = false;
    for (size_t i = 0; i < bonds.size(); ++i)
        for (size_t j = i + 1; j < bonds.size();)
        {
            const VXGeoSegment2D &s = bonds[i]->segment, &t = bonds[j]->segment;
            const bool same = (s.p1 == t.p1 && s.p2 == t.p2) || (s.p1 == t.p2 && s.p2 == t.p1);
            if (!same)
            {
                ++j;
                continue;
            }
            if (!doubleReported)
            {
                doubleReported = true;
                ReportError(0, __FILE__, __LINE__, "Double bond : (%f,%f) - (%f,%f) !\n", static_cast<double>(t.p1.x),
                            static_cast<double>(t.p1.y), static_cast<double>(t.p2.x), static_cast<double>(t.p2.y));
            }
            bonds.erase(bonds.begin() + static_cast<std::ptrdiff_t>(j));
        }
    // Crossed as a chain from the floor the actor stands on: each bond leads from the floor the
    // last one left it on. Bonds that do not join the chain are crossed last, as found.
    TFPositionInterface& p = GetPlacement();
    while (!bonds.empty())
    {
        const TFSightObstacle* on = p.carrier;
        auto next = std::find_if(bonds.begin(), bonds.end(), [on](const TFBondLine* b)
                                 { return on && (b->obstacleA == on || b->obstacleB == on); });
        if (next == bonds.end())
            next = bonds.begin();
        TFBondLine* bond = *next;
        bonds.erase(next);
        CrossBond(*bond);
    }
}

void TFElementActor::CrossPatchEdge(TFPatch& patch, const VXGeoPoint2D& at)
{
    // Only PCs switch patches, and only patches that still react.
    if ((kind & 15) != ElementPC || !patch.switchable || !patch.triggerSector)
        return;
    if (patch.triggerSector->polygon.IsPointInside(at))
    {
        patch.Enter(this);
        if (patch.state == 0)
            patch.UpdateDisplay();
        return;
    }
    patch.Leave(this);
    if (patch.state == 1 && (patch.occupants.GetCount() == 0 || *patch.occupants.begin() == nullptr))
        patch.UpdateDisplay();
}

void TFElementActor::UpdateScriptZones()
{
    if (!grid)
        return;
    for (u32 id = 0; id < grid->GetSectorSlotCount(); ++id)
    {
        TFSector* sector = grid->GetSector(static_cast<u16>(id));
        if (!sector || !(sector->kind & TF_SECTOR_SCRIPT))
            continue;
        auto* zone = dynamic_cast<TFSectorScript*>(sector);
        if (!zone)
            continue;
        const bool was = zone->actors.Find(this, 1) >= 0;
        const bool inside = zone->Contains(this);
        if (was && !inside)
            zone->Leave(this);
        else if (!was && inside)
            zone->Enter(this);
    }
}
