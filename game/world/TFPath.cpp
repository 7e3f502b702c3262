/*
 * Steps an actor to and fro along a waypoint set, and keeps a track of where it has been so that
 * followers can be placed behind it. The set, the current index and the forward flag drive the
 * walk. The track is filled from waypoints or recorded positions, and BuildFollowPoints reads it
 * from the newest end and trims it. A track point's time is ground distance covered, not clock
 * time.
 */
#include "game/world/TFPath.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr float kIso = TFPositionInterface::kIsometricFactor;

// Ground length of a map vector: map y distances are ground distances times the factor.
float GroundLength(float dx, float dy)
{
    return std::hypot(dx, dy / kIso);
}

u8 GroundDirection(float dx, float dy)
{
    return VXGeoVector2D(dx, dy).GetDirection16(kIso);
}

VXGeoPoint2D At(const TFWayPoint& w)
{
    return VXGeoPoint2D(w.x, w.y);
}

} // namespace

// The index is not checked against the set here; GetNextWayPoint returns null for one past the
// end.
void TFPath::SetCurrentWayPoint(u8 index)
{
    previous = current;
    current = index;
}

// Turns round at both ends without visiting the end twice: four waypoints give 0, 1, 2, 3, 2, 1,
// 0, 1. With fewer than two, only previous changes.
void TFPath::Next()
{
    previous = current;
    const u32 n = Count();
    if (n < 2)
        return;
    if (forward)
    {
        if (current >= n - 1)
        {
            forward = 0;
            --current;
        }
        else
            ++current;
    }
    else if (current > 0)
        --current;
    else
    {
        forward = 1;
        current = 1;
    }
}

void TFPath::Previous()
{
    // Runs Next with the direction reversed, then reverses it back, so a turn at an end is undone
    // as well. From index 0 going forward this yields index 1 going backward, the state from which
    // Next leads to 0 again.
    forward = !forward;
    Next();
    forward = !forward;
}

// 1 asks for forward and 2 for backward; any other value accepts both.
bool TFPath::IsGoing(u8 d) const
{
    if (d == 1)
        return forward != 0;
    if (d == 2)
        return forward == 0;
    return true;
}

void TFPath::SetWayPointSetById(u16 id)
{
    setId = id;
    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    m_set = id != TFHikingGuide::kNoSet && guide ? guide->GetSet(id) : nullptr;
    if (!m_set)
    {
        // Scripts and savegames name sets by id: one the level does not hold means none.
        setId = TFHikingGuide::kNoSet;
        return;
    }
    // Choosing a set restarts the walk at its first waypoint, so a caller that restores a saved
    // position must set the index and direction afterwards.
    current = 0;
    forward = 1;
}

void TFPath::SetWayPointSet(const TFWayPointSet* set)
{
    const TFHikingGuide* guide = TFHikingGuide::GetInstance();
    // Without a guide the set is still used, but its id says none, and SerializeStatus then saves
    // the path as having no set.
    setId = guide ? guide->IndexOfSet(set) : TFHikingGuide::kNoSet;
    m_set = set;
    if (set)
    {
        current = 0;
        forward = 1;
    }
}

// Looks ahead by the same turning rule as Next without changing anything. A set of one waypoint
// returns that waypoint, and no set or an index past the end returns null.
const TFWayPoint* TFPath::GetNextWayPoint() const
{
    const u32 n = Count();
    if (n == 0 || current >= n)
        return nullptr;
    if (n == 1)
        return (*m_set)[0].get();
    if (current == 0)
        return (*m_set)[1].get();
    if (current < n - 1 && forward)
        return (*m_set)[current + 1u].get();
    // Reached when going backward or at the last waypoint; current is at least 1 here, so the
    // index cannot fall below zero.
    return (*m_set)[current - 1u].get();
}

bool TFPath::CheckClearance(const TFPositionInterface& actor, TFFastFindGrid& grid,
                            const TFPositionInterface* firstPC, std::vector<ClearanceFault>* faults) const
{
    const u32 n = Count();
    bool clear = true;
    // Clearance is checked as the NPC minds start with the level (TFEngine::StartLevel), on the
    // main thread, which also owns the engine's debug shapes; the pathfinder's worker never
    // walks waypoint sets, so the engine is told directly.
    TFEngine* engine = TFEngine::GetInstance();
    // The first player character stands in when the caller names none; it serves only to choose
    // the wording of a report.
    if (!firstPC && engine && engine->pcs.Size() > 0)
        firstPC = &engine->pcs[0]->GetPlacement();
    for (u32 i = 1; i < n; ++i)
    {
        const TFWayPoint& a = *(*m_set)[i - 1];
        const TFWayPoint& b = *(*m_set)[i];
        // A segment that changes layer or sector is not tested, as both tests below work within
        // one layer.
        if (a.layer != b.layer || a.sector != b.sector)
            continue;
        const char* text = nullptr;
        if (!grid.IsSegmentFree(At(a), At(b), a.layer))
            text = "Path intersects obstacle between waypoints (%u, %u) and (%u, %u).";
        else if (!grid.CanMoveStraight(At(a), At(b), a.layer, actor.GetFootprint(0)))
            text = actor.ownerKind == 259 && firstPC &&
                           grid.CanMoveStraight(At(a), At(b), a.layer, firstPC->GetFootprint(0))
                       ? "Path too near to obstacle (for a rider) between waypoints (%u, %u) and (%u, %u)."
                       : "Path too near to obstacle between waypoints (%u, %u) and (%u, %u).";
        if (!text)
            continue;
        char line[128];
        std::snprintf(line, sizeof line, text, static_cast<unsigned>(static_cast<u16>(a.x)),
                      static_cast<unsigned>(static_cast<u16>(a.y)), static_cast<unsigned>(static_cast<u16>(b.x)),
                      static_cast<unsigned>(static_cast<u16>(b.y)));
        ReportError(0, __FILE__, __LINE__, "%s", line);
        // The debug overlay shows the path with the segment from a to b highlighted.
        if (engine)
            engine->AddDebugPath(this, i - 1);
        // The fault carries the index of the segment's second waypoint, while the overlay above
        // gets that of the first. The loop goes on, so every blocked segment is reported.
        if (faults)
            faults->push_back({i, line});
        clear = false;
    }
    return clear;
}

// Without a waypoint set the track is left as it is.
void TFPath::ClearTrack()
{
    if (m_set)
        m_track.clear();
}

void TFPath::BuildTrackFromWayPoints()
{
    float t = 0.0f;
    // The current index may come from a script or a savegame: the set bounds the walk.
    for (u32 i = 0; i < current && i + 1 < Count(); ++i)
    {
        const TFWayPoint& a = *(*m_set)[i];
        const TFWayPoint& b = *(*m_set)[i + 1];
        const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
        m_track.push_back({static_cast<float>(a.x), static_cast<float>(a.y), a.sector, a.layer,
                           GroundDirection(dx, dy), static_cast<u16>(std::min(t, 65535.0f))});
        t = std::trunc(t + GroundLength(dx, dy));
    }
}

void TFPath::RecordTrackPosition(const TFPositionInterface& actor)
{
    TFMapLocation here;
    actor.GetLocation(here);
    const u8 direction = static_cast<u8>(actor.direction & 15);
    if (m_track.empty())
    {
        m_track.push_back({here.x, here.y, here.sector, here.layer, direction, 0});
        return;
    }
    const TFTrackPoint& last = m_track.back();
    // A move of less than one whole unit is not recorded. The distance is measured from the last
    // recorded point, so slow steps add up until they count.
    const u32 dt = static_cast<u32>(std::min(GroundLength(here.x - last.x, here.y - last.y), 65535.0f));
    if (dt == 0)
        return;
    u32 t = last.time + dt;
    if (t > 1000)
    {
        // Shifts all times so that the oldest becomes 0, which keeps the differences that
        // BuildFollowPoints relies on. With 400 at the front, 990 at the back and a step of 20,
        // they become 0 and 590, and the new point gets 610.
        const u16 first = m_track.front().time;
        for (TFTrackPoint& p : m_track)
            p.time = static_cast<u16>(p.time - first);
        t -= first;
    }
    // A jump across the map would wrap the 16-bit time and reorder the track.
    m_track.push_back({here.x, here.y, here.sector, here.layer, direction, static_cast<u16>(std::min(t, 65535u))});
}

// Places followers in pairs at either side of the track, each pair at least 30 units further back
// than the last. A count of 3 gives two at 30 and one in the middle at 60. If the track is too
// short it returns early with fewer points and leaves the track untrimmed.
void TFPath::BuildFollowPoints(std::vector<TFMapLocation>& points, std::vector<u8>& directions, u16 count,
                               const TFPositionInterface& actor, TFFastFindGrid& grid)
{
    if (m_track.empty())
        return;
    VXGeoBoundingBox2D body = actor.GetFootprint(0);
    body.min = body.min - VXGeoVector2D(3, 3);
    body.max = body.max + VXGeoVector2D(3, 3);
    const u16 newest = m_track.back().time;
    i32 at = static_cast<i32>(m_track.size()) - 1;
    u32 wantedAge = 0;
    VXGeoVector2D offset;
    for (u16 k = 0; k < count; ++k)
    {
        if (k % 2 == 0)
        {
            wantedAge += 30;
            // Stepping before testing means the newest point is never used, and that the next pair
            // starts behind the point of this one.
            do
                --at;
            while (at >= 0 && static_cast<u32>(newest - m_track[at].time) < wantedAge);
            if (at < 0)
                return;
            offset = VXGeoVector2D();
            if (k + 1 < count)
            {
                // Four of sixteen directions is a quarter turn, so the offset points sideways from
                // the walk; the odd follower gets its negative.
                offset.SetDirection16(static_cast<u8>(m_track[at].direction + 4), kIso);
                offset = offset * 20.0f;
            }
        }
        else
            offset = offset * -1.0f;
        const TFTrackPoint& p = m_track[at];
        const VXGeoPoint2D base(p.x, p.y);
        VXGeoPoint2D candidate = base;
        // Tries the full side offset, then smaller shares of it where the widened body would not
        // fit, and falls back to the track point itself.
        for (float share : {1.0f, 0.6f, 0.3f})
        {
            const VXGeoPoint2D tried(base.x + offset.x * share, base.y + offset.y * share);
            if (grid.CanMoveStraight(base, tried, p.layer, body))
            {
                candidate = tried;
                break;
            }
        }
        points.push_back({candidate.x, candidate.y, p.sector, p.layer});
        directions.push_back(p.direction);
    }
    // Keep the point before the last one used, and everything newer.
    const i32 keepFrom = std::max(at - 1, 0);
    // The times are not shifted here, so the front may start above 0; RecordTrackPosition
    // subtracts it once the time passes 1000.
    m_track.erase(m_track.begin(), m_track.begin() + keepFrom);
}

bool TFPath::SerializeStatus(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFPath::SerializeStatus"))
        return TFSaveFields(file).Failed("TFPath signature");
    TFSaveFields f(file);
    u16 id = m_set ? setId : TFHikingGuide::kNoSet;
    u16 count = static_cast<u16>(std::min<size_t>(m_track.size(), 65535));
    // The indices are read into locals so that they reach the path only after they have been
    // checked against the set.
    u8 readCurrent = current, readPrevious = previous;
    // The sector id adds two bytes to each track point, hence 15 instead of 13 as the record size
    // below.
    const bool withSectors = !file.IsReading() || file.GetVersion() >= ArchivePointerRingsAndTrackSectors;
    if (!f.Plain("TFPath current", readCurrent) || !f.Plain("TFPath previous", readPrevious) ||
        !f.Flag("TFPath forward", forward) || !f.Plain("TFPath setId", id) ||
        !f.Count("TFPath track count", count, withSectors ? 15u : 13u))
        return false;
    if (file.IsReading())
    {
        // The walker indexes its set with both indices unchecked: a set the level lacks, or an
        // index past its set's end, is no state the game leaves.
        const TFHikingGuide* guide = TFHikingGuide::GetInstance();
        const TFWayPointSet* set = id != TFHikingGuide::kNoSet && guide ? guide->GetSet(id) : nullptr;
        if (guide && id != TFHikingGuide::kNoSet && !set)
            return TFSaveFields::Refuse("TFPath setId", "a waypoint set the level does not have");
        if (set && readCurrent >= set->size())
            return TFSaveFields::Refuse("TFPath current", "a waypoint past the end of its set");
        if (set && readPrevious >= set->size())
            return TFSaveFields::Refuse("TFPath previous", "a waypoint past the end of its set");
        // SetWayPointSetById resets the index and direction, so the saved values are put back
        // after it.
        const u8 keptForward = forward;
        m_track.clear();
        SetWayPointSetById(id);
        current = readCurrent;
        previous = readPrevious;
        forward = keptForward;
    }
    // A follower is sent to a track point with its sector and goes nowhere without one: the
    // sector is written by its grid id. Older savegames find the ground under the point again.
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    // The track's layer and direction only steer the follower; the direction keeps its sixteen
    // steps as the game that saved did.
    for (u16 i = 0; i < count; ++i)
    {
        TFTrackPoint p = file.IsReading() ? TFTrackPoint{} : m_track[i];
        u16 sector = grid ? grid->SectorSaveId(p.sector) : 65535;
        if (!f.Coordinate("TFPath track point", p.x) || !f.Coordinate("TFPath track point", p.y) ||
            !f.Plain("TFPath track point layer", p.layer) ||
            !f.Plain("TFPath track point direction", p.direction) ||
            !f.Plain("TFPath track point time", p.time) ||
            (withSectors && !f.Plain("TFPath track point", sector)))
            return false;
        if (!file.IsReading())
            continue;
        p.direction &= 15;
        // Without a grid only 65535, the id written for no sector, can be accepted.
        if (withSectors && !(grid ? grid->SectorFromSaveId(sector, p.sector) : sector == 65535))
            return TFSaveFields::Refuse("TFPath track point",
                                        "a track point's sector the level does not have");
        // A result of 0xFFFE or above is taken as no sector found, and the point is kept without
        // one.
        if (!withSectors && grid &&
            grid->FindSectorOnLayer(VXGeoPoint2D(p.x, p.y), VXGeoPoint2D(p.x, p.y), p.layer, p.sector) >=
                0xFFFE)
            p.sector = nullptr;
        m_track.push_back(p);
    }
    return true;
}
