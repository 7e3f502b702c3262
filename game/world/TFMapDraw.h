#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

class VXDrawManager;

// The debug drawing step shared by lines, sectors and sight obstacles: a map segment clipped to
// the view box, taken relative to the view's top-left corner, scaled by the zoom when it is not
// 1 and drawn as a one-pixel line on surface 0.
class TFMapDraw
{
public:
    static void Segment(VXDrawManager& draw, const VXGeoSegment2D& segment, const VXGeoBoundingBox2D& viewBox,
                        float zoom, u16 colour);
};
