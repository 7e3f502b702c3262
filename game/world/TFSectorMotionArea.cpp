/*
 * Finds the floor under a map point within a walkable area, and paints the sectors of doors whose
 * state is 1.
 */
#include "game/world/TFSectorMotionArea.h"

#include "game/world/TFDoor.h"
#include "game/world/TFSectorDoor.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSightObstacle.h"

namespace
{

bool StandsOn(TFSightObstacle* floor, const VXGeoPoint2D& p)
{
    // The box test comes before the polygon test; a floor without a sight sector never matches.
    return floor->mapBox.Contains(p) && floor->sightSector && floor->sightSector->polygon.IsPointInside(p);
}

} // namespace

TFSightObstacle* TFSectorMotionArea::GetFloorAt(const VXGeoPoint2D& p)
{
    if (floors.GetCount() == 1)
    {
        TFSightObstacle* only = *floors.GetAt(0);
        return StandsOn(only, p) ? only : nullptr;
    }
    // A single match is returned whatever its height. Among several, only tops above 0 compete:
    // tops 40 and 90 give the 90, tops 0 and -5 give null, and equal tops keep the earlier floor.
    TFSightObstacle* only = nullptr;
    TFSightObstacle* best = nullptr;
    float bestTop = 0.0f;
    int found = 0;
    for (TFSightObstacle* floor : floors)
    {
        if (!StandsOn(floor, p))
            continue;
        only = floor;
        ++found;
        if (floor->box3D.maxZ > bestTop)
        {
            best = floor;
            bestTop = floor->box3D.maxZ;
        }
    }
    return found == 1 ? only : best;
}

void TFSectorMotionArea::PaintDetails(u32, i32, u32, u32, u32)
{
    for (TFPassage* passage : doors)
        if (passage && passage->kind == TFPassage::kDoor)
            if (auto* door = static_cast<TFDoor*>(passage); door->state1 == 1 && door->doorSector)
                door->doorSector->Paint(kDoorPaintColour, kDoorPaintLevel, 0);
}
