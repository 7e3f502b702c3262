#pragma once

#include "game/world/TFHikingGuide.h"
#include "game/world/TFMapLocation.h"

#include <string>
#include <vector>

class VXFile;
class TFFastFindGrid;
class TFPositionInterface;

// One timed position of a walker, from which followers derive where to walk. Time is the
// distance travelled (isometric map units), kept within about 1000.
struct TFTrackPoint
{
    float x = 0.0f;
    float y = 0.0f;
    TFSector* sector = nullptr;
    u16 layer = 0;
    u8 direction = 0; // one of 16
    u16 time = 0;
};

// The follower state that AIs and moving scenery keep to walk one waypoint set: the current
// waypoint, a ping-pong direction and the track of timed positions a leader leaves for the
// soldiers that follow it. It refers to the guide's sets and owns nothing of them.
class TFPath
{
    template <class> friend struct TFSavedMembersProbe;

public:
    void SetCurrentWayPoint(u8 index);
    // One step along the set, turning at its ends.
    void Next();
    // One step against the direction.
    void Previous();
    // Turns the walk round where it stands.
    void ReverseDirection() { forward = forward ? 0 : 1; }
    // d = 1: going forward; d = 2: going backward; any other d: true.
    bool IsGoing(u8 d) const;
    // 65535 (or an id the guide does not hold) clears the set; another id restarts at its first
    // waypoint going forward.
    void SetWayPointSetById(u16 id);
    void SetWayPointSet(const TFWayPointSet* set);
    // The waypoint the walker heads for next; null without a set or when the current index lies
    // beyond the set.
    const TFWayPoint* GetNextWayPoint() const;

    // A pair of consecutive waypoints that failed the clearance check: the later one's index and
    // the report's text (for the debug overlay, which marks the segment).
    struct ClearanceFault
    {
        u32 index;
        std::string text;
    };
    // Reports (non-fatal) each pair of consecutive waypoints on one layer and sector whose line
    // crosses an obstacle or is too narrow for the actor's footprint; true when none is.
    // `firstPC` tells riders' paths that a player character could walk apart (null: the engine's
    // first player character). Each fault is marked on the engine's debug overlay.
    bool CheckClearance(const TFPositionInterface& actor, TFFastFindGrid& grid,
                        const TFPositionInterface* firstPC = nullptr,
                        std::vector<ClearanceFault>* faults = nullptr) const;

    void ClearTrack();
    // The track a walker would have left from the first waypoint to the current one.
    void BuildTrackFromWayPoints();
    void RecordTrackPosition(const TFPositionInterface& actor);
    // Up to `count` places behind the walker for its followers, alternately left and right of
    // its track, pulled in when an obstacle is in the way; then forgets the older track.
    void BuildFollowPoints(std::vector<TFMapLocation>& points, std::vector<u8>& directions, u16 count,
                           const TFPositionInterface& actor, TFFastFindGrid& grid);

    // Saved state: indices, direction, set id and the track (sectors are not kept).
    bool SerializeStatus(VXFile& file);

    const std::vector<TFTrackPoint>& GetTrack() const { return m_track; }
    u8 GetCurrent() const { return current; }
    u8 GetPrevious() const { return previous; }
    bool IsForward() const { return forward != 0; }
    const TFWayPointSet* GetSet() const { return m_set; }
    u16 GetSetId() const { return setId; }

private:
    u32 Count() const { return m_set ? static_cast<u32>(m_set->size()) : 0; }

    u8 current = 0;
    u8 previous = 0;
    u8 forward = 1;
    const TFWayPointSet* m_set = nullptr;
    u16 setId = TFHikingGuide::kNoSet;
    std::vector<TFTrackPoint> m_track;
};
