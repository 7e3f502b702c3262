/*
 * Moves an element one step over the map, keeping it clear of posts, walls, other elements and
 * moving scenery. Update gathers obstacles near the intended point from the host and the grid,
 * bends the step around them in the order RankObstacles gives, and falls back on Extract when it
 * cannot get through. The extracting flag, blockedCounter and avoidanceRadius outlive a call, so
 * one step's outcome shapes the next. Until SetHost names a host, no other elements count, but the
 * grid's obstacles still do.
 */
#include "game/world/TFPositionInterface.h"

#include "game/elements/TFElement.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFMobileObstacles.h"
#include "game/world/TFMotionEdgeLine.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPositionInterfaceHost.h"
#include "game/world/TFSector.h"

#include <algorithm>
#include <cmath>

namespace
{

TFPositionInterfaceHost s_emptyLevel;
// Never null, so GetHost can dereference it unchecked. The host is not owned: it must outlive its
// use here or be replaced through SetHost.
TFPositionInterfaceHost* s_host = &s_emptyLevel;

constexpr float kSearchMargin = 60.0f;
constexpr float kAheadDistance = 5.0f;

VXGeoBoundingBox2D SearchBox(const VXGeoPoint2D& p, float radius)
{
    // With radius 4 the box reaches 64 units each way: around (100, 200) it spans x 36 to 164 and
    // y 136 to 264.
    const float r = radius + kSearchMargin;
    return VXGeoBoundingBox2D(p.x - r, p.y - r, p.x + r, p.y + r);
}

template <typename T> void AppendRanked(std::vector<TFPositionInterface::Ranked<T>>& out, T* obstacle)
{
    // The grid scan can find an obstacle already collected; listed twice, it would bend the same
    // step twice.
    for (const auto& r : out)
        if (r.obstacle == obstacle)
            return;
    out.push_back({obstacle, 0.0f});
}

template <typename T> void StableByClearance(std::vector<TFPositionInterface::Ranked<T>>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.clearance < b.clearance; });
}

bool IsPassiveActorState(u16 state)
{
    // Asked only when the owner is a human with links; actors in these states then do not deflect
    // it.
    return state == 3 || state == 12 || state == 17;
}

} // namespace

void TFPositionInterface::SetHost(TFPositionInterfaceHost* host)
{
    s_host = host ? host : &s_emptyLevel;
}

TFPositionInterfaceHost& TFPositionInterface::GetHost()
{
    return *s_host;
}

u32 TFPositionInterface::BlockerKind() const
{
    if ((ownerKind & ElementClassMask) != ElementActor)
        return ownerKind | 0x80000000u; // no actor: no repulsive point applies
    // Four bits are compared here but five below, so a kind and the same kind plus 16 both count
    // as ElementPC.
    if ((ownerKind & 15) == ElementPC)
        return ElementPC;
    if ((ownerKind & 31) == ElementSoldier || (ownerKind & 31) == ElementCivilian)
        return ownerKind & 31;
    return 0;
}

void TFPositionInterface::RankObstacles(const VXGeoPoint2D& candidate, std::vector<Ranked<TFObstacleLine>>& posts,
                                        std::vector<Ranked<TFMotionEdgeLine>>& walls) const
{
    VXGeoVector2D n(mapPoint, candidate);
    // Without a move n stays zero, and a post's clearance is then just minus its inner radius and
    // the avoidance radius.
    if (n.x != 0.0f || n.y != 0.0f)
        n = n.GetNormalized(1.0f).GetRotated90(true, 1.0f);
    std::erase_if(posts, [&](Ranked<TFObstacleLine>& r) {
        const TFObstacleLine& o = *r.obstacle;
        // The distance is measured across the line of the move. With distance 20, avoidance radius
        // 4, inner 6 and outer 10 the clearance is 10, above the limit 10 - 6 = 4, so the post is
        // dropped; at distance 14 it is exactly 4 and stays.
        r.clearance = VXGeoVector2D(o.point, mapPoint).DotProduct(n) - avoidanceRadius - o.inner;
        return r.clearance > o.outer - o.inner;
    });
    std::erase_if(walls, [&](Ranked<TFMotionEdgeLine>& r) {
        const TFMotionEdgeLine& o = *r.obstacle;
        const float now = VXGeoVector2D(o.segment.p1, mapPoint).DotProduct(o.normal);
        const float then = VXGeoVector2D(o.segment.p1, candidate).DotProduct(o.normal);
        // The nearer of start and end counts, so a move toward the wall is judged by where it ends
        // and one away from it by where it starts.
        r.clearance = std::min(now, then) - avoidanceRadius - o.inner;
        return r.clearance > o.outer - o.inner;
    });
    StableByClearance(posts);
    StableByClearance(walls);
}

bool TFPositionInterface::FindBlockingMobile(const VXGeoPoint2D& from, const VXGeoPoint2D& to,
                                             TFIndexedList<TFMobileObstacles*>& mobiles)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (mobiles.IsEmpty() || !grid)
        return false;
    // The corridor test does not say which scenery is in the way: when it fails, the first mobile
    // in the list becomes the blocking element. When it passes, each sector is still tested
    // against the body at the end point. A miss leaves the previous blocking element in place.
    const bool swept = grid->IsCorridorFreeWithMobiles(from, to, layer, VXGeoVector2D(footprint.max.x, footprint.max.y));
    const VXGeoBoundingBox2D atEnd = footprint + VXGeoVector2D(to.x, to.y);
    for (TFMobileObstacles* mobile : mobiles)
        if (!swept || (mobile->sector && mobile->sector->polygon.IntersectsBox(atEnd)))
        {
            blocking = mobile->element;
            return true;
        }
    return false;
}

void TFPositionInterface::Extract(float step)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    const VXGeoVector2D toDestination(mapPoint, destination);
    // At the destination there is no way to head for: only the push out of the lines is left.
    if (toDestination.x != 0.0f || toDestination.y != 0.0f)
    {
        VXGeoVector2D d = toDestination.GetNormalized(1.0f) * step;
        // Set before any length is tried, so the element turns toward the destination even if no
        // candidate is free.
        targetDirection = d.GetDirection16(1.0f);
        const VXGeoBoundingBox2D slim(footprint.min.x + 1.0f, footprint.min.y + 1.0f, footprint.max.x - 1.0f,
                                      footprint.max.y - 1.0f);
        // A step of 1 gives eleven tries, the last about 0.107; a step of 0.1 or less gives none.
        // Only the box at the end of each try is tested, not the way there.
        for (float length = step; length > 0.1f; length *= 0.8f, d *= 0.8f)
        {
            const VXGeoPoint2D candidate(mapPoint.x + d.x, mapPoint.y + d.y);
            if (grid->IsBoxFree(slim + VXGeoVector2D(candidate.x, candidate.y), layer))
            {
                SetMapPoint(candidate);
                return;
            }
        }
    }
    VXGeoBoundingBox2D box = footprint + VXGeoVector2D(mapPoint.x, mapPoint.y);
    box = VXGeoBoundingBox2D(box.min.x - 0.2f, box.min.y - 0.2f, box.max.x + 0.2f, box.max.y + 0.2f);
    // A copy is pushed, because the second attempt below needs the box where it started.
    VXGeoBoundingBox2D pushed = box;
    if (grid->ExtractBoxFromObstacles(pushed, layer))
    {
        // The centre serves as the map point, which relies on a footprint centred on the origin;
        // the even 0.2 margin does not shift it.
        SetMapPoint(pushed.GetCenter());
        return;
    }
    // A body centred on a wall line (one leaving a house by the door's point, which lies on the
    // house's outline) sees the wall from neither side, and the push never moves it: it would stall
    // there for good. Half a unit toward where it heads it sees the wall, and the push frees it on
    // that side.
    if (toDestination.x != 0.0f || toDestination.y != 0.0f)
    {
        box += toDestination.GetNormalized(1.0f) * 0.5f;
        if (grid->ExtractBoxFromObstacles(box, layer))
            SetMapPoint(box.GetCenter());
    }
}

bool TFPositionInterface::Update(const TFElement* owner, float step, u8& blocked, bool walkingBackwards)
{
    blocked = 0;
    // The map point is read directly from here on, so it must be rebuilt first if another form was
    // written last.
    ValidateBoundingBox();
    VXGeoPoint2D candidate(mapPoint.x + mapDirection.x * step, mapPoint.y + mapDirection.y * step);
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
    {
        SetMapPoint(candidate);
        return false;
    }
    const VXGeoBoundingBox2D box = SearchBox(candidate, avoidanceRadius);
    const VXGeoVector2D halfExtent(footprint.max.x, footprint.max.y);

    TFIndexedList<TFObstacleLine*> postList;
    TFIndexedList<TFMotionEdgeLine*> wallList;
    const TFPositionInterfaceHost& host = GetHost();
    const bool ownerLinked = owner && (owner->kind & 7) == ElementHuman && host.HasLinks(owner);
    for (const TFElement* e : host.GetAllElements())
    {
        if (e == owner || e == followed || !host.IsActive(e))
            continue;
        const TFPositionInterface* other = host.GetPosition(e);
        if (!other || other->layer != layer || other->sector != sector)
            continue;
        const VXGeoPoint2D& at = other->mapPoint;
        const u32 kindClass = e->kind & ElementClassMask;
        if (kindClass == ElementObject)
        {
            // Objects count anywhere in the search box, even behind the element; actors must also
            // pass the test for being ahead.
            if (host.IsObstacleObject(e) && box.Contains(at))
                host.CollectObstacles(e, postList, wallList, owner);
        }
        else if (kindClass == ElementActor)
        {
            const bool human = (e->kind & 7) == ElementHuman;
            if (host.IsInDoorway(e) || at == mapPoint || (human && e->posture == 7) ||
                (ownerLinked && IsPassiveActorState(e->posture)) || !box.Contains(at))
                continue;
            // With mapDirection (1, 0), an actor offset by (4, 30) gives 4 and is ignored; one at
            // (6, 30) gives 6 and counts.
            if (mapDirection.DotProduct(VXGeoVector2D(mapPoint, at)) >= kAheadDistance)
                host.CollectObstacles(e, postList, wallList, owner);
        }
    }
    TFIndexedList<TFMobileObstacles*> mobiles;
    const bool mobilesTaken = grid->CollectMobileObstacles(mobiles, postList, wallList, layer, box);
    grid->CollectStaticRepulsivePoints(postList, layer, box, BlockerKind());

    // Leaving the extraction needs the straight way to the destination; moving scenery on the
    // way stops the element instead.
    auto leaveExtraction = [&](bool& result) {
        // The lambda's own return value tells whether the step is settled; result carries what
        // Update then returns. False means the caller must go on.
        if (!grid->IsCorridorFree(candidate, destination, layer, halfExtent))
            return false;
        if (mobilesTaken && FindBlockingMobile(mapPoint, candidate, mobiles))
        {
            blocked = 1;
            result = true;
            return true;
        }
        extracting = 0;
        SetMapPoint(candidate);
        // The directions were derived from the old map point; clearing the flags makes Advance
        // rebuild them.
        directionFlags = 0;
        Advance(true);
        result = false;
        return true;
    };

    bool result = false;
    bool corridorBlocked = false;
    if (postList.IsEmpty() && wallList.IsEmpty())
    {
        if (!extracting)
        {
            SetMapPoint(candidate);
            return false;
        }
        if (leaveExtraction(result))
            return result;
        // The same corridor test fails again further down, so this step skips the sliding and ends
        // in the blocked branch.
        corridorBlocked = true;
    }

    std::vector<Ranked<TFObstacleLine>> posts;
    std::vector<Ranked<TFMotionEdgeLine>> walls;
    bool deflected = false;
    if (!corridorBlocked)
    {
        posts.reserve(static_cast<size_t>(postList.GetCount()) + 8);
        walls.reserve(static_cast<size_t>(wallList.GetCount()) + 8);
        for (TFObstacleLine* post : postList)
            posts.push_back({post, 0.0f});
        for (TFMotionEdgeLine* wall : wallList)
            walls.push_back({wall, 0.0f});
        TFIndexedList<TFLine*> lines;
        grid->CollectLinesInBox(lines, layer, box, TF_LINE_AREA_EDGE);
        for (TFLine* line : lines)
            if (auto* wall = dynamic_cast<TFMotionEdgeLine*>(line);
                wall && VXGeoVector2D(wall->segment.p1, mapPoint).DotProduct(wall->normal) <= wall->outer)
                AppendRanked(walls, wall);
        TFIndexedList<TFMapPoint*> points;
        grid->CollectPointsInBox(points, layer, box, 2);
        for (TFMapPoint* point : points)
            if (auto* post = dynamic_cast<TFObstacleLine*>(point);
                post && VXGeoVector2D(post->point, mapPoint).GetLength(1.0f) <= post->outer)
                AppendRanked(posts, post);

        VXGeoVector2D d(mapPoint, candidate);
        // A zero move cannot be deflected, so the step ends here with the position, counter and
        // extraction state unchanged.
        if (d.x == 0.0f && d.y == 0.0f)
            return true;
        RankObstacles(candidate, posts, walls);
        // Each round removes the obstacle it handled, so the loop ends. Ranking again after a
        // slide matters because the candidate has moved; an obstacle dropped once is not
        // reconsidered in this step, even if a later slide turns toward it.
        while (!posts.empty() || !walls.empty())
        {
            VXGeoVector2D slide;
            float q = 0.0f;
            bool slid;
            if (walls.empty() || (!posts.empty() && posts.front().clearance <= walls.front().clearance))
            {
                const TFObstacleLine& o = *posts.front().obstacle;
                slid = o.IsNear(candidate, q) && o.ComputeSlide(slide, d, mapPoint, candidate, step, q, avoidanceRadius);
                posts.erase(posts.begin());
            }
            else
            {
                const TFMotionEdgeLine& o = *walls.front().obstacle;
                slid = o.IsNearWall(candidate, q) &&
                       o.ComputeSlide(slide, d, mapPoint, candidate, step, q, avoidanceRadius);
                walls.erase(walls.begin());
            }
            if (slid)
            {
                d = slide;
                candidate = VXGeoPoint2D(mapPoint.x + d.x, mapPoint.y + d.y);
                deflected = true;
            }
            RankObstacles(candidate, posts, walls);
        }
        if (!deflected)
        {
            if (!extracting)
            {
                SetMapPoint(candidate);
                return false;
            }
            if (leaveExtraction(result))
                return result;
        }
    }

    // Both the bent step and the rest of the way to the destination must be free; a step that
    // merely fits counts as blocked.
    if (grid->CanMoveStraight(mapPoint, candidate, layer, footprint) &&
        grid->IsCorridorFree(candidate, destination, layer, halfExtent))
    {
        if (mobilesTaken && FindBlockingMobile(mapPoint, candidate, mobiles))
        {
            blocked = 1;
            return true;
        }
        if (RecordProgress(candidate))
        {
            if (candidate != mapPoint)
            {
                const u16 heading = VXGeoVector2D(mapPoint, candidate).GetDirection16(1.0f);
                // Half a turn on 16 directions: heading 3 becomes 11, and 12 becomes 20 & 15 = 4.
                targetDirection = walkingBackwards ? static_cast<u16>((heading + 8) & 15) : heading;
            }
            SetMapPoint(candidate);
            directionFlags = 0;
            // False, because the target direction was just taken from the real move and must not
            // be replaced by the one toward the destination.
            Advance(false);
        }
    }
    else
    {
        ++blockedCounter;
        // A smaller radius lets the element pass closer to obstacles on later steps. From 4.0,
        // about fifteen blocked steps bring it down to around 1.
        if (avoidanceRadius > 1.0f)
            avoidanceRadius -= 0.2f;
    }

    if (blockedCounter > 0)
    {
        // Moving scenery is waited for rather than escaped, so it is checked before the element is
        // pushed anywhere.
        if (mobilesTaken && FindBlockingMobile(mapPoint, candidate, mobiles))
        {
            blocked = 1;
            return true;
        }
        Extract(step);
    }
    // Set after a successful detour too: later steps stay in this mode until leaveExtraction finds
    // the way to the destination free.
    extracting = 1;
    return true;
}
