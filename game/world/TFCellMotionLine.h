#pragma once

#include "VXLibNG/VXGeoSegment2D.h"

class TFLine;

// A motion line (kind bit 0x2) of one cell as the corridor tests read it: the segment's ends in
// a row with the cell's other motion lines, and the line itself for its enabled flag, which
// doors switch at run time.
struct TFCellMotionLine
{
    VXGeoSegment2D segment;
    const TFLine* line;
};
