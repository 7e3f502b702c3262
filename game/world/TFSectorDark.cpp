/*
 * Works out the light centre and radius of a dark place from its polygon; one without vertices
 * keeps the values it had.
 */
#include "game/world/TFSectorDark.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorSight.h"
#include "game/world/TFSightObstacle.h"

#include <cmath>

void TFSectorDark::ComputeCentre(TFFastFindGrid& grid)
{
    const u32 n = polygon.GetCount();
    if (n == 0)
        return;
    double sx = 0, sy = 0;
    for (u32 i = 0; i < n; ++i)
        sx += polygon.GetVertex(i).x, sy += polygon.GetVertex(i).y;
    centre = VXGeoPoint2D(static_cast<float>(sx / n), static_cast<float>(sy / n));

    centre3D = VXGeoVector3D(centre.x, centre.y, 0.0f);
    TFIndexedList<TFSector*> found;
    const u16 onLayer = layer < 0 ? 0 : static_cast<u16>(layer);
    if (onLayer <= grid.GetLayerCount())
        grid.CollectSectorsInCell(found, grid.GetCellIndex(centre, onLayer), TF_SECTOR_SIGHT);
    // Only the first sight sector containing the centre counts; if it has no floor plane, the
    // height stays 0.
    for (TFSector* s : found)
    {
        if (!s->polygon.IsPointInside(centre))
            continue;
        const auto* sight = static_cast<TFSectorSight*>(s);
        if (sight->obstacle && TFPositionInterface::IsFloorPlane(&sight->obstacle->topPlane))
        {
            const float z =
                TFPositionInterface::FloorHeight(&sight->obstacle->topPlane, centre.x, centre.y) + 0.1f;
            // The height is added to y as well: centre (100, 200) over a floor at 30 gives z 30.1
            // and y 230.1.
            centre3D = VXGeoVector3D(centre.x, centre.y + z, z);
        }
        break;
    }

    double total = 0;
    // Distances use the flat centre, not the lifted one: a 4 by 2 rectangle gives about 2.24.
    for (u32 i = 0; i < n; ++i)
        total += std::hypot(polygon.GetVertex(i).x - centre.x, polygon.GetVertex(i).y - centre.y);
    radius = static_cast<float>(total / n);
}
