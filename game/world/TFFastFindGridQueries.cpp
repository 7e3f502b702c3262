/*
 * Answers spatial questions from a grid of cells stacked in layers: which points, obstacles,
 * sectors, masks and lines lie in a cell, a box or along a segment, and which sector, material or
 * floor height belongs to a ground point. The cell-based collectors append to the caller's list
 * under a fresh stamp, so an object entered in several cells is listed once. That stamp lives in
 * the object itself, so a nested query over the same objects would overwrite it. FindSectorOnLayer
 * decides for a single layer, and the three finders built on it walk the layers from the top down,
 * differing in which answers they accept. Static repulsive points stay outside the cells, in two
 * parallel arrays.
 */
#include "game/world/TFFastFindGrid.h"

#include "VXLibNG/ReportError.h"
#include "game/elements/TFElement.h"
#include "game/world/TFJumpLine.h"
#include "game/world/TFJumpZone.h"
#include "game/world/TFLine.h"
#include "game/world/TFLocation.h"
#include "game/world/TFMapPoint.h"
#include "game/world/TFMask.h"
#include "game/world/TFMotionLine.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorLift.h"
#include "game/world/TFSectorLiftCabin.h"
#include "game/world/TFSectorText.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cfloat>

namespace
{

// Appends when the object is not yet in the caller's list (its stamp tells).
template <typename T> void AppendOnce(TFIndexedList<T*>& out, T* object, u32 stamp)
{
    if (object->queryStamp == stamp)
        return;
    // Stamped before the append, so that meeting the same object again in another cell of this
    // query ends at the test above.
    object->queryStamp = stamp;
    out.Append(object);
}

} // namespace

// A point must carry all the bits of kindMask: mask 6 takes kind 7 but not kind 4, and mask 0
// takes every active point. A cell that does not exist leaves the list as it was.
void TFFastFindGrid::CollectPointsInCell(TFIndexedList<TFMapPoint*>& out, u32 cell, u32 kindMask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    // What the caller's list already holds gets the new stamp too, so AppendOnce passes over it
    // and queries can be chained on one list.
    MarkListed(out, stamp);
    for (TFMapPoint* point : c->points)
        if (point->active && (point->kind & kindMask) == kindMask)
            AppendOnce(out, point, stamp);
}

void TFFastFindGrid::CollectPointsInBox(TFIndexedList<TFMapPoint*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                        u32 kindMask)
{
    // An index equal to m_layerCount is let through: FindWalkableSectorUnderPoint hands out that
    // number as the layer of a lift.
    if (layer <= m_layerCount)
        ForEachCellInBox(box, layer, [&](u32 cell, i32, i32) { CollectPointsInCell(out, cell, kindMask); });
    // Points of moving objects are not reached through the cells. They are added when bit 1 of the
    // mask is set, even if the layer test above failed.
    if (kindMask & 2)
        CollectMobileLinesInsideBox(out, layer, box);
}

void TFFastFindGrid::CollectSightObstaclesInCell(TFIndexedList<TFSightObstacle*>& out, u32 cell, u32 kindMask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    for (TFSightObstacle* obstacle : c->sightObstacles)
        if (obstacle->IsEnabled() && (obstacle->kind & kindMask) == kindMask)
            AppendOnce(out, obstacle, stamp);
}

void TFFastFindGrid::CollectSightObstaclesInBox(TFIndexedList<TFSightObstacle*>& out, u16 layer,
                                                const VXGeoBoundingBox2D& box, u32 kindMask)
{
    // Remembers where this call's own entries begin, so that the box filter below leaves alone
    // what the caller had listed before.
    const i32 first = out.GetCount();
    // The cells are read on layer 0 whatever layer was asked for; the layer matters just for the
    // moving obstacles.
    ForEachCellInBox(box, 0, [&](u32 cell, i32, i32) { CollectSightObstaclesInCell(out, cell, kindMask); });
    if (kindMask & 3)
        CollectMobileSightObstaclesInBox(out, layer, box);
    // A cell also lists obstacles that merely share it with the box, so their ground boxes are
    // tested here. Going backward, a removal cannot disturb the entries still to be tested.
    for (i32 i = out.GetCount() - 1; i >= first; --i)
        if (!(*out.GetAt(i))->groundBox.Intersects(box))
            out.RemoveAt(i);
}

// Stores a point that pushes actors away and returns the id that RemoveStaticRepulsivePoint needs.
// Bits 0 to 3 of flags fill repel[0] to repel[3], the slots CollectStaticRepulsivePoints reads for
// PC, soldier, civilian and actor: flags 5 sets slots 0 and 2, so PCs and civilians are repelled.
u32 TFFastFindGrid::AddStaticRepulsivePoint(const TFLocation& where, float first, float second, u32 flags)
{
    TFObstacleLine point;
    point.point = where.point;
    if (second > 0.0f)
    {
        point.SetAltitudeRange(first, second);
        for (u32 k = 0; k < 4; ++k)
            point.repel[k] = (flags >> k) & 1u;
    }
    else
    {
        // A range of no width would divide by zero in every distance rule: it repels nobody.
        point.outer = point.inner = first;
        point.factor = point.offset = 0.0f;
        std::fill(std::begin(point.repel), std::end(point.repel), u8{0});
    }
    // Both arrays are indexed alike: entry i of m_repulsiveLayers is the layer of point i, so they
    // must grow and shrink together.
    m_repulsivePoints.push_back(point);
    m_repulsiveLayers.push_back(where.layer);
    return point.id;
}

void TFFastFindGrid::RemoveStaticRepulsivePoint(u32 id)
{
    for (size_t i = 0; i < m_repulsivePoints.size(); ++i)
        if (m_repulsivePoints[i].id == id)
        {
            // The same index goes from both arrays; erasing from one alone would give the later
            // points their neighbours' layers.
            m_repulsivePoints.erase(m_repulsivePoints.begin() + static_cast<std::ptrdiff_t>(i));
            m_repulsiveLayers.erase(m_repulsiveLayers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    ReportError(0, __FILE__, __LINE__, "ACHTUNG : Trying to delete inexisting static repulsive point (ID : %d)",
                static_cast<i32>(id));
}

// Gives pointers into m_repulsivePoints itself, so the list must be dropped before a point is
// added or removed. The result is true even when nothing was found, and no stamp is used: a second
// call on the same list appends the points again.
bool TFFastFindGrid::CollectStaticRepulsivePoints(TFIndexedList<TFObstacleLine*>& out, u16 layer,
                                                  const VXGeoBoundingBox2D& box, u32 actorKind)
{
    i32 flag;
    switch (actorKind)
    {
    case ElementPC:
        flag = 0;
        break;
    case ElementSoldier:
        flag = 1;
        break;
    case ElementCivilian:
        flag = 2;
        break;
    case ElementActor:
        flag = 3;
        break;
    // Other kinds of actor have no repel slot, so nothing repels them and the list stays as it is.
    default: return true;
    }
    for (size_t i = 0; i < m_repulsivePoints.size(); ++i)
        if (m_repulsiveLayers[i] == layer && m_repulsivePoints[i].repel[flag] && box.Contains(m_repulsivePoints[i].point))
            out.Append(&m_repulsivePoints[i]);
    return true;
}

// ---- sector queries ------------------------------------------------------------------------

void TFFastFindGrid::CollectSectorsInCell(TFIndexedList<TFSector*>& out, u32 cell, u32 mask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    for (TFSector* sector : c->sectors)
        if (sector->active && (sector->kind & mask) == mask)
            AppendOnce(out, sector, stamp);
}

// Takes one stamp for the whole box, where CollectPointsInBox starts a new one in each cell. A
// grid that is not compacted adds nothing.
void TFFastFindGrid::CollectSectorsInBox(TFIndexedList<TFSector*>& out, u16 layer,
                                         const VXGeoBoundingBox2D& box, u32 mask)
{
    if (!IsCompacted())
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    ForEachCellInBox(box, layer,
                     [&](u32 index, i32, i32)
                     {
                         for (TFSector* sector : WalkCell(index).sectors)
                             if (sector->active && (sector->kind & mask) == mask)
                                 AppendOnce(out, sector, stamp);
                     });
}

// Has three kinds of answer. kNothingOnLayer means the caller may look lower, kNoSectorId means a
// motion sector that cannot be walked on covers the point, and otherwise the id of the sector put
// in out is returned. In the first two cases out is not written, so callers must check the result
// before reading it.
u16 TFFastFindGrid::FindSectorOnLayer(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, u16 layer,
                                      TFSector*& out)
{
    const TFGridCell* cell = layer <= m_layerCount ? GetCell(GetCellIndex(p, layer)) : nullptr;
    if (!cell)
        return kNothingOnLayer;
    // A cell's sectors are few: the candidates stay on the stack.
    TFSector* found[64];
    // Takes the candidates from the 65th on, and needs no memory until then.
    std::vector<TFSector*> more;
    u32 count = 0;
    const u32 stamp = NextStamp();
    for (TFSector* sector : cell->sectors)
    {
        // Sectors without the floor level kind play no part here. The stamp test drops a sector
        // that the cell lists twice.
        if (!sector->active || !(sector->kind & TF_SECTOR_FLOOR_LEVEL) || sector->queryStamp == stamp)
            continue;
        sector->queryStamp = stamp;
        if (count < 64)
            found[count] = sector;
        else
            more.push_back(sector);
        ++count;
    }
    if (count == 0)
        return kNothingOnLayer;
    // Joins the two stores into one numbering: candidate 63 is found[63], candidate 70 is more[6].
    auto at = [&](u32 i) -> TFSector*& { return i < 64 ? found[i] : more[i - 64]; };

    // Patches, lifts and doors win at once; those not under the point drop out.
    u32 kept = 0;
    for (u32 i = 0; i < count; ++i)
    {
        TFSector* sector = at(i);
        if (sector->kind & (TF_SECTOR_PATCH | TF_SECTOR_LIFT | TF_SECTOR_DOOR))
        {
            if (sector->Contains(p))
            {
                out = sector;
                return sector->id;
            }
            continue;
        }
        // Packs the remaining candidates to the front in their old order. kept is not above i
        // here, so the write lands on a slot that has already been read.
        at(kept++) = sector;
    }
    TFSector* candidate = nullptr;
    for (u32 i = 0; i < kept; ++i)
    {
        TFSector* sector = at(i);
        if (!(sector->kind & TF_SECTOR_MOTION) || !sector->Contains(p))
            continue;
        // One unwalkable motion sector under the point settles the layer, even if a walkable one
        // was met earlier in the loop. That is why the loop runs on after finding a candidate;
        // among several walkable ones the last stays.
        if (!(sector->kind & TF_SECTOR_WALKABLE))
            return kNoSectorId;
        candidate = sector;
    }
    // Without a motion sector under the point the jump zones are not looked at: they can replace a
    // candidate but not supply the first one.
    if (!candidate)
        return kNothingOnLayer;
    float best = FLT_MAX;
    for (u32 i = 0; i < kept; ++i)
    {
        TFSector* sector = at(i);
        if (!(sector->kind & TF_SECTOR_JUMP_ZONE) || !sector->Contains(p))
            continue;
        const auto* zone = static_cast<TFJumpZone*>(sector);
        // The distance is measured to the zone's first jump line, so a zone without lines cannot
        // compete.
        if (zone->jumpLines.empty())
            continue;
        const VXGeoPoint2D middle = zone->jumpLines.front()->GetMiddle();
        // Squared distances are enough for comparing. With the reference at (0, 0), middles at
        // (30, 40) and (60, 0) give 2500 and 3600, so the first zone is taken; on a tie the
        // earlier one stays.
        const float d = (middle.x - reference.x) * (middle.x - reference.x) +
                        (middle.y - reference.y) * (middle.y - reference.y);
        if (d < best)
        {
            best = d;
            candidate = sector;
        }
    }
    out = candidate;
    return candidate->id;
}

namespace
{

// A lift cabin found under a point stands for its lift.
TFSectorLift* LiftOfCabin(TFSector* sector)
{
    // The kind bit is what justifies the static_cast below; a null sector or one of another kind
    // has no lift to give.
    if (!sector || !(sector->kind & TF_SECTOR_LIFT_CABIN))
        return nullptr;
    TFSectorLift* lift = static_cast<TFSectorLiftCabin*>(sector)->lift;
    return lift && (lift->kind & TF_SECTOR_LIFT) ? lift : nullptr;
}

} // namespace

// The highest layer with an answer decides, and a blocked layer counts as one: kNoSectorId from
// above hides whatever lies below. If no layer answers, layerOut is kNoSectorId and out is left
// unwritten.
u16 TFFastFindGrid::FindSectorUnderPoint(const VXGeoPoint2D& p, const VXGeoPoint2D& reference, TFSector*& out,
                                         u16& layerOut)
{
    // The counter is signed so that the loop can end below 0, and so that a grid with no layers
    // starts at -1 and skips it.
    for (i32 layer = m_layerCount - 1; layer >= 0; --layer)
    {
        const u16 result = FindSectorOnLayer(p, reference, static_cast<u16>(layer), out);
        if (result == kNothingOnLayer)
            continue;
        layerOut = static_cast<u16>(layer);
        // out was written for this layer just in the case of a real id, so it may not be examined
        // otherwise.
        if (result != kNoSectorId)
            if (TFSectorLift* lift = LiftOfCabin(out))
            {
                out = lift;
                layerOut = static_cast<u16>(lift->layer);
                return lift->id;
            }
        return result;
    }
    layerOut = kNoSectorId;
    return kNoSectorId;
}

// Looks for ground to walk on and, unlike FindSectorUnderPoint, searches on below a blocked layer.
// A sector that is neither walkable area, lift cabin nor jump zone is passed over in the same way.
u16 TFFastFindGrid::FindWalkableSectorUnderPoint(const VXGeoPoint2D& p, TFSector*& out, u16& layerOut)
{
    // There is no reference from the caller, so among several jump zones the one whose first
    // line's middle is nearest the map origin is chosen.
    const VXGeoPoint2D reference(0.0f, 0.0f);
    for (i32 layer = m_layerCount - 1; layer >= 0; --layer)
    {
        TFSector* found = nullptr;
        const u16 result = FindSectorOnLayer(p, reference, static_cast<u16>(layer), found);
        // A blocked layer leaves found null, which sends the walk to the next layer down.
        if (result >= kNothingOnLayer || !found)
            continue;
        if (found->HasKind(kWalkableMotionArea))
        {
            out = found;
            layerOut = static_cast<u16>(layer);
            return result;
        }
        if (TFSectorLift* lift = LiftOfCabin(found))
        {
            out = lift;
            // The lift is reported on the layer number m_layerCount, not on its own layer as the
            // other two finders do.
            layerOut = m_layerCount;
            return lift->id;
        }
        if (found->kind & TF_SECTOR_JUMP_ZONE)
        {
            // A jump zone stands for the motion area it belongs to, with the layer taken from the
            // zone. If it has no area, out becomes null and the result is kNoSectorId.
            auto* zone = static_cast<TFJumpZone*>(found);
            out = zone->motionArea;
            layerOut = static_cast<u16>(zone->layer);
            return zone->motionArea ? zone->motionArea->id : kNoSectorId;
        }
    }
    layerOut = kNoSectorId;
    return kNoSectorId;
}

// Returns the second answer from the top: with answers on layers 3, 2 and 0, layer 2 is returned
// and layer 0 is not consulted. A single answer is returned as it is. With none, the result is
// kNothingOnLayer and neither out nor layerOut is written.
u16 TFFastFindGrid::FindGroundSectorUnderPoint(const VXGeoPoint2D& p, const VXGeoPoint2D& reference,
                                               TFSector*& out, u16& layerOut)
{
    // The first layer with an answer is kept; a lower layer with one answers instead.
    bool haveUpper = false;
    u16 upperResult = kNothingOnLayer;
    TFSector* upperSector = nullptr;
    u16 upperLayer = kNoSectorId;
    for (i32 layer = m_layerCount - 1; layer >= 0; --layer)
    {
        TFSector* found = nullptr;
        const u16 result = FindSectorOnLayer(p, reference, static_cast<u16>(layer), found);
        if (result == kNothingOnLayer)
            continue;
        if (!haveUpper)
        {
            haveUpper = true;
            upperResult = result;
            upperSector = found;
            upperLayer = static_cast<u16>(layer);
            continue;
        }
        out = found;
        layerOut = static_cast<u16>(layer);
        if (result != kNoSectorId)
            if (TFSectorLift* lift = LiftOfCabin(found))
            {
                out = lift;
                layerOut = static_cast<u16>(lift->layer);
                return lift->id;
            }
        return result;
    }
    if (haveUpper)
    {
        out = upperSector;
        layerOut = upperLayer;
    }
    return upperResult;
}

bool TFFastFindGrid::IsPointInDarkSector(const VXGeoPoint2D& p, u16 layer)
{
    const TFGridCell* cell = layer <= m_layerCount ? GetCell(GetCellIndex(p, layer)) : nullptr;
    if (!cell)
        return false;
    for (TFSector* sector : cell->sectors)
        if (sector->active && (sector->kind & TF_SECTOR_DARK) && sector->polygon.IsPointInside(p))
            return true;
    return false;
}

// The first active material sector in the cell's order that contains the point decides, so
// overlapping ones are settled by list order. Without a cell or a match, the default material is
// returned.
u32 TFFastFindGrid::GetMaterialAt(const VXGeoPoint2D& p, u16 layer)
{
    const TFGridCell* cell = layer <= m_layerCount ? GetCell(GetCellIndex(p, layer)) : nullptr;
    if (cell)
        for (TFSector* sector : cell->sectors)
            if (sector->active && (sector->kind & TF_SECTOR_MATERIAL) && sector->Contains(p))
                return static_cast<TFSectorText*>(sector)->material;
    return m_defaultMaterial;
}

void TFFastFindGrid::SetSectorLinesActive(u8 active, u16 layer, const TFSector* sector)
{
    const TFGridLayer* l = GetLayer(layer);
    if (!l || !sector)
        return;
    // Lines are matched by the sector's id, not its address. The kind bit sorts out other lines
    // before the dynamic_cast is spent on them.
    for (TFLine* line : l->lines)
        if (line->kind & TF_LINE_MOTION)
            if (auto* motion = dynamic_cast<TFMotionLine*>(line); motion && motion->sectorId == sector->id)
                motion->enabled = active;
}

// ---- ground points -------------------------------------------------------------------------

VXGeoVector3D TFFastFindGrid::LiftPointToFloor(const VXGeoPoint2D& p, const TFSector* sector) const
{
    // The cast yields null for a null sector as well as for one that is no motion area; both end
    // at height 0 below.
    auto* area = dynamic_cast<TFSectorMotionArea*>(const_cast<TFSector*>(sector));
    if (TFSightObstacle* floor = area ? area->GetFloorAt(p) : nullptr)
        if (TFPositionInterface::IsFloorPlane(&floor->topPlane))
        {
            const float z = TFPositionInterface::FloorHeight(&floor->topPlane, p.x, p.y);
            // The map is drawn with height taken off y, so a raised point must lie further down to
            // appear at p. For p (100, 200) and a floor height of 30 the result is (100, 230, 30),
            // drawn at y 230 - 30 = 200.
            return VXGeoVector3D(p.x, p.y + z, z);
        }
    return VXGeoVector3D(p.x, p.y, 0.0f);
}

// Follows the line backward from position, against direction16, to where it leaves the map, then
// on to a spot where an actor is wholly outside. Neither output is written when the result is
// false.
bool TFFastFindGrid::ProjectToMapEdge(VXGeoPoint2D& edgePoint, VXGeoPoint2D& outsidePoint,
                                      const VXGeoPoint2D& position, u16 direction16) const
{
    if (!m_mapBox.IsValid() || !m_mapBox.Contains(position))
        return false;
    VXGeoVector2D forward;
    // The direction wraps within 16 steps: 18 becomes 2.
    forward.SetDirection16(static_cast<u8>(direction16 & 15), 1.0f);
    const VXGeoVector2D back = -forward;
    // The nearest crossing of the half-line with the four edges of the map box.
    double best = 1e15;
    bool found = false;
    const float xs[2] = {m_mapBox.min.x, m_mapBox.max.x};
    const float ys[2] = {m_mapBox.min.y, m_mapBox.max.y};
    // Tries the crossing at t along back. In a box from 0 to 1000 in x, with position x 300 and
    // back (1, 0), the left edge gives t = -300 and is refused, and the right edge gives t = 700
    // and x 1000. A position already on an edge gives t = 0 and is its own edge point.
    auto consider = [&](double t)
    {
        if (t < 0.0)
            return;
        const VXGeoPoint2D q(static_cast<float>(position.x + back.x * t),
                             static_cast<float>(position.y + back.y * t));
        const double d = (q.x - position.x) * (q.x - position.x) + (q.y - position.y) * (q.y - position.y);
        // The hundredth of a unit forgives float rounding, which could otherwise put a true
        // crossing just outside the box and lose it.
        if (q.x < m_mapBox.min.x - 0.01f || q.x > m_mapBox.max.x + 0.01f || q.y < m_mapBox.min.y - 0.01f ||
            q.y > m_mapBox.max.y + 0.01f || d >= best)
            return;
        best = d;
        edgePoint = q;
        found = true;
    };
    // A line parallel to these edges has no crossing with them, and its zero component would be a
    // division by zero.
    for (float x : xs)
        if (back.x != 0.0f)
            consider((x - position.x) / back.x);
    for (float y : ys)
        if (back.y != 0.0f)
            consider((y - position.y) / back.y);
    if (!found)
        return false;
    outsidePoint = edgePoint;
    // Walk out until an actor's box there no longer meets the map; a bounded walk, since a box
    // 100 units wide leaves any map within its size.
    for (u32 step = 0; step < 100000; ++step)
    {
        // The box reaches 50 units to either side, 70 up and 20 down. Leaving over a right edge at
        // x 1000 with back (1, 0), its left side is past the edge by x 1060, after six steps of
        // 10.
        const VXGeoBoundingBox2D actor(outsidePoint.x - 50.0f, outsidePoint.y - 70.0f, outsidePoint.x + 50.0f,
                                       outsidePoint.y + 20.0f);
        if (!actor.Intersects(m_mapBox))
            break;
        outsidePoint = outsidePoint + back * 10.0f;
    }
    return true;
}

// ---- masks and lines -----------------------------------------------------------------------

void TFFastFindGrid::CollectMasksInCell(TFIndexedList<TFMask*>& out, u32 cell, u32 flagMask)
{
    const TFGridCell* c = GetCell(cell);
    if (!c)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    for (TFMask* mask : c->masks)
        if (mask->active && (mask->flags & flagMask) == flagMask)
            AppendOnce(out, mask, stamp);
}

// Shared walk of the three mask queries below: flag picks the masks by their bits, and keep holds
// the geometric test. An uncompacted grid adds nothing.
template <typename Keep>
void TFFastFindGrid::CollectMasksWhere(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box,
                                       u32 flag, Keep keep)
{
    if (!IsCompacted())
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    // Testing before appending keeps exactly the list that appending and then removing the
    // failures would leave, in the same order.
    ForEachCellInBox(box, layer,
                     [&](u32 index, i32, i32)
                     {
                         for (TFMask* mask : WalkCell(index).masks)
                         {
                             if (!mask->active || (mask->flags & flag) != flag || mask->queryStamp == stamp)
                                 continue;
                             // Stamped before keep is asked, so a mask that fails is not tested
                             // again in the next cell it covers.
                             mask->queryStamp = stamp;
                             if (keep(*mask))
                                 out.Append(mask);
                         }
                     });
}

// The box test comes first because it is cheap and spares the outline test for masks that share a
// cell with the box but do not reach it.
void TFFastFindGrid::CollectMasksForPoint(TFIndexedList<TFMask*>& out, u16 layer,
                                          const VXGeoBoundingBox2D& box, const VXGeoPoint2D& p)
{
    CollectMasksWhere(out, layer, box, TF_MASK_FIRST_OUTLINE,
                      [&](const TFMask& m) { return m.box.Intersects(box) && m.IsBehindFirstOutline(p); });
}

void TFFastFindGrid::CollectMasksForPoint3D(TFIndexedList<TFMask*>& out, u16 layer,
                                            const VXGeoBoundingBox2D& box, const VXGeoVector3D& p,
                                            bool bottomTest)
{
    CollectMasksWhere(out, layer, box, TF_MASK_SECOND_OUTLINE,
                      [&](const TFMask& m) { return m.box.Intersects(box) && m.IsBehind(p, bottomTest); });
}

void TFFastFindGrid::CollectMasksInBox(TFIndexedList<TFMask*>& out, u16 layer, const VXGeoBoundingBox2D& box)
{
    CollectMasksWhere(out, layer, box, TF_MASK_VIEW_CONE,
                      [&](const TFMask& m) { return m.box.Intersects(box); });
}

void TFFastFindGrid::CollectLinesAlongSegment(TFIndexedList<TFLine*>& out, u16 layer,
                                              const VXGeoSegment2D& segment, u32 kindMask)
{
    if (!IsCompacted() || layer > m_layerCount)
        return;
    const u32 stamp = NextStamp();
    MarkListed(out, stamp);
    // Counts rows, not cells: the layers lie one below another in a single index. With width 40
    // and height 30, cell (5, 3) of layer 2 is (60 + 3) * 40 + 5 = 2525.
    const u32 layerBase = static_cast<u32>(layer) * m_height;
    WalkSegmentCells(
        segment,
        [&](i32 cx, i32 cy)
        {
            for (TFLine* line :
                 WalkCell((layerBase + static_cast<u32>(cy)) * m_width + static_cast<u32>(cx)).lines)
                if (line->enabled && (line->kind & kindMask) == kindMask)
                    AppendOnce(out, line, stamp);
        });
}
