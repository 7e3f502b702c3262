/*
 * Keeps the list of registered mobile obstacles and answers box queries about them. The queries
 * walk this list instead of the grid cells: a mobile on another layer or with a bounding box clear
 * of the search box is dropped first, then its single posts, walls or sight obstacles are tested.
 * Hits are added to the caller's lists, which are not cleared here. The list holds plain pointers
 * that the queries follow, so a mobile must be removed before it is destroyed.
 */
#include "game/world/TFFastFindGrid.h"

#include "game/world/TFMobileObstacles.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>

void TFFastFindGrid::AddMobile(TFMobileObstacles* mobile)
{
    // A second registration is ignored, so the single erase in RemoveMobile is enough to drop the
    // mobile.
    if (mobile && std::find(m_mobiles.begin(), m_mobiles.end(), mobile) == m_mobiles.end())
        m_mobiles.push_back(mobile);
}

void TFFastFindGrid::RemoveMobile(const TFMobileObstacles* mobile)
{
    const auto it = std::find(m_mobiles.begin(), m_mobiles.end(), mobile);
    if (it != m_mobiles.end())
        m_mobiles.erase(it);
}

void TFFastFindGrid::CollectMobileLinesInsideBox(TFIndexedList<TFMapPoint*>& out, u16 layer,
                                                 const VXGeoBoundingBox2D& box)
{
    for (TFMobileObstacles* mobile : m_mobiles)
        if (mobile->layer == layer && mobile->obstacleBox.Intersects(box))
            for (TFObstacleLine* post : mobile->posts)
                if (box.Contains(post->point))
                    out.AddUnique(post);
}

bool TFFastFindGrid::CollectMobileObstacles(TFIndexedList<TFMobileObstacles*>& mobiles,
                                            TFIndexedList<TFObstacleLine*>& posts,
                                            TFIndexedList<TFMotionEdgeLine*>& walls, u16 layer,
                                            const VXGeoBoundingBox2D& box)
{
    bool any = false;
    for (TFMobileObstacles* mobile : m_mobiles)
    {
        if (mobile->layer != layer || !mobile->obstacleBox.Intersects(box))
            continue;
        // Overlapping boxes alone do not count. A mobile is reported only when one of its walls
        // crosses the box or one of its posts lies in it.
        bool taken = false;
        for (TFMotionEdgeLine* wall : mobile->walls)
            if (box.IntersectsSegment(wall->segment))
            {
                walls.AddUnique(wall);
                taken = true;
            }
        for (TFObstacleLine* post : mobile->posts)
            if (box.Contains(post->point))
            {
                posts.AddUnique(post);
                taken = true;
            }
        if (taken)
        {
            mobiles.AddUnique(mobile);
            any = true;
        }
    }
    return any;
}

void TFFastFindGrid::CollectMobileSightObstaclesInBox(TFIndexedList<TFSightObstacle*>& out, u16 layer,
                                                      const VXGeoBoundingBox2D& box)
{
    // The coarse test here uses the mobile's box, while the post and obstacle queries above use
    // obstacleBox.
    for (TFMobileObstacles* mobile : m_mobiles)
        if (mobile->layer == layer && mobile->box.Intersects(box))
            for (TFSightObstacle* obstacle : mobile->sightObstacles)
                if (obstacle->groundBox.Intersects(box))
                    out.AddUnique(obstacle);
}

void TFFastFindGrid::CollectMobileLinesInBox(TFIndexedList<TFLine*>& out, u16 layer, const VXGeoBoundingBox2D& box)
{
    // Walls that are disabled or lack the motion bit are left out, so CorridorFree can treat what
    // it gets like the grid's own motion lines.
    for (TFMobileObstacles* mobile : m_mobiles)
        if (mobile->layer == layer && mobile->box.Intersects(box))
            for (TFMotionEdgeLine* wall : mobile->walls)
                if (wall->enabled && (wall->kind & TF_LINE_MOTION) && box.IntersectsSegment(wall->segment))
                    out.AddUnique(wall);
}

bool TFFastFindGrid::IsCorridorFreeWithMobiles(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                                               const VXGeoVector2D& halfExtent)
{
    return CorridorFree(from, to, layer, halfExtent, true);
}
