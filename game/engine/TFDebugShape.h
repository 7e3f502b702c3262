#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class TFPath;

// A debug shape of the engine: coloured segments over the map (a box that found no room, or a
// waypoint path with its faulty segments highlighted), drawn by the animation-lines display.
struct TFDebugShape
{
    // Highlighted segments; plain ones have colour 0.
    static constexpr u16 kHighlight = 61440;

    struct Segment
    {
        VXGeoSegment2D segment;
        u16 colour = 0;
    };

    u8 flag = 0;
    std::vector<Segment> segments;
    u8 changed = 1;
    VXGeoBoundingBox2D box;
    const TFPath* path = nullptr; // the path shown; null for boxes
};

// A jagged line drawn for a number of frames.
struct TFLightningBolt
{
    VXGeoSegment2D segment;
    u16 frames = 0;
};
