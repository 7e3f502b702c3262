#pragma once

// The demo mission's two patrol routes on the open meadow (its first motion area, sector 0):
// a round of the pond, and a walk along the lane south of the seek spot. Both keep clear of
// every obstacle for the widest body class.

#include "tools/RailWriter.h"

#include <vector>

namespace demo_patrols
{

inline std::vector<rail::Set> Sets()
{
    auto on = [](int16_t x, int16_t y) { return rail::WayPoint{x, y, 0, 0, false, ""}; };
    return {
        {on(150, 560), on(370, 560), on(370, 740), on(150, 740), on(150, 560)},
        {on(300, 900), on(640, 920), on(860, 900), on(1000, 930)},
    };
}

inline void WriteRail(ChunkWriter& w)
{
    rail::WriteRail(w, Sets());
}

} // namespace demo_patrols
