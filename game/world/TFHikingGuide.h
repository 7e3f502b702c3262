#pragma once

#include "game/world/TFWayPoint.h"

#include <memory>
#include <vector>

class VXFile;
class TFFastFindGrid;

// A numbered set of waypoints; the index is the waypoint number. Followers keep u8 indices, so
// a set holds at most kMaxWayPoints.
using TFWayPointSet = std::vector<std::unique_ptr<TFWayPoint>>;

// The level's waypoint sets ('RAIL'), owned by the engine; one guide at a time is reachable
// through GetInstance. Set ids are u16 indices, 65535 meaning none.
class TFHikingGuide
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kNoSet = 65535;
    static constexpr u32 kMaxWayPoints = 256;

    TFHikingGuide();
    ~TFHikingGuide();
    TFHikingGuide(const TFHikingGuide&) = delete;
    TFHikingGuide& operator=(const TFHikingGuide&) = delete;

    static TFHikingGuide* GetInstance();

    // Reads 'RAIL' (the file stands at its header), replacing every set. A count that does not
    // fit in the chunk, a set of more than kMaxWayPoints or a waypoint naming a missing sector
    // or layer is a fatal broken-level report.
    void LoadPathHunk(VXFile& file, const TFFastFindGrid& grid);
    // Moves waypoints that stand at the outside end of a building door (type 1, within 5 units
    // on both axes) inside, to the door's other end.
    void LinkToBuildings(const TFFastFindGrid& grid);

    // The savegame part: the class signature, then every waypoint of every set in order. The
    // sets themselves come from the level; false when a waypoint failed.
    bool Serialize(VXFile& file);

    // The set's id, kNoSet when the guide does not hold it.
    u16 IndexOfSet(const TFWayPointSet* set) const;
    // The set of an id, null when there is none.
    const TFWayPointSet* GetSet(u16 id) const { return id < m_sets.size() ? m_sets[id].get() : nullptr; }
    u16 GetSetCount() const { return static_cast<u16>(m_sets.size()); }

private:
    void ReleaseSets();

    std::vector<std::unique_ptr<TFWayPointSet>> m_sets;
};
