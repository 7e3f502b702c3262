/*
 * Holds a level's waypoint sets and the pointer through which other code reaches the current
 * guide. LoadPathHunk fills the sets from the level file, and LinkToBuildings then shifts
 * waypoints in place, so it has an effect only after a load and with the grid's doors already
 * present. Serialize runs over the same sets in the same order, which means the matching level
 * must be loaded before its saved waypoints are read.
 */
#include "game/world/TFHikingGuide.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/script/TFScriptHandles.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

#include <algorithm>
#include <cmath>

namespace
{

TFHikingGuide* g_guide = nullptr;

} // namespace

TFHikingGuide::TFHikingGuide()
{
    // The guide constructed last wins.
    g_guide = this;
}

TFHikingGuide::~TFHikingGuide()
{
    // A newer guide may have taken the pointer over; only the guide it still names may clear it.
    if (g_guide == this)
        g_guide = nullptr;
    ReleaseSets();
}

void TFHikingGuide::ReleaseSets()
{
    // Scripts hold routes by handle: a route that goes leaves their words naming nothing.
    for (const auto& set : m_sets)
        TFScriptHandles::Release(set.get());
    // The handles must be released first, since clearing destroys the sets they are looked up by.
    m_sets.clear();
}

TFHikingGuide* TFHikingGuide::GetInstance()
{
    return g_guide;
}

void TFHikingGuide::LoadPathHunk(VXFile& file, const TFFastFindGrid& grid)
{
    ReleaseSets();
    OpenChunk(file, MakeChunkId("RAIL"), 3);
    TFHunkReader in(file);
    const u16 setCount = in.U16();
    // An empty set still takes 2 bytes for its own count, hence the minimum record size of 2.
    in.CheckCount(setCount, 2, "waypoint sets");
    for (u16 s = 0; s < setCount; ++s)
    {
        const u16 count = in.U16();
        in.CheckCount(count, TFWayPoint::kRecordSize, "waypoints");
        // With 256 waypoints the highest index is 255, the last one a u8 can hold.
        if (count > kMaxWayPoints)
            ReportError(1, __FILE__, __LINE__, "Broken level: waypoint set %u has %u waypoints (limit %u) in 'RAIL'",
                        static_cast<unsigned>(s), static_cast<unsigned>(count), kMaxWayPoints);
        auto set = std::make_unique<TFWayPointSet>();
        for (u16 i = 0; i < count; ++i)
        {
            set->push_back(std::make_unique<TFWayPoint>());
            set->back()->Load(file, grid);
        }
        m_sets.push_back(std::move(set));
    }
    CloseChunk(file);
}

void TFHikingGuide::LinkToBuildings(const TFFastFindGrid& grid)
{
    for (const auto& set : m_sets)
        for (const auto& w : *set)
            for (TFPassage* passage : grid.GetDoors())
            {
                if (passage->kind != TFPassage::kDoor || static_cast<TFDoor*>(passage)->type != 1)
                    continue;
                // The larger axis distance decides: with pointA at (100, 200), a waypoint at (104,
                // 197) gives 4 and is moved, one at (106, 200) gives 6 and stays.
                const float dx = std::fabs(passage->pointA.x - w->x), dy = std::fabs(passage->pointA.y - w->y);
                if (std::max(dx, dy) > 5.0f)
                    continue;
                // The cast drops any fraction of the door's coordinates.
                w->x = static_cast<i16>(passage->pointB.x);
                w->y = static_cast<i16>(passage->pointB.y);
                w->sector = passage->sectorB;
                w->layer = passage->layerB;
                // One move per waypoint: going on would compare the remaining doors with the new
                // position and could carry it through a second one.
                break;
            }
}

u16 TFHikingGuide::IndexOfSet(const TFWayPointSet* set) const
{
    for (size_t i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].get() == set)
            return static_cast<u16>(i);
    return kNoSet;
}

bool TFHikingGuide::Serialize(VXFile& file)
{
    bool ok = SerializeClassSignature(file, "TFHikingGuide");
    for (const auto& set : m_sets)
        for (const auto& w : *set)
            ok = w->Serialize(file) && ok;
    // The call stands before "&& ok" so that a failed waypoint does not stop the later ones from
    // being serialized.
    if (!ok)
        TFSaveFields(file).Failed("path");
    return ok;
}
