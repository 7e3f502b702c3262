#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <algorithm>

class VXDrawManager;

// Line kind flags.
enum TFLineKind : u32
{
    TF_LINE_WALKABLE = 0x1,
    TF_LINE_MOTION = 0x2,     // taken by the motion tests
    TF_LINE_BOND = 0x4,
    TF_LINE_TRACKED = 0x8,    // collected by the actors' sector tracking along a move
    TF_LINE_SCRIPT = 0x10,
    TF_LINE_MATERIAL = 0x20,
    TF_LINE_PATCH = 0x40,
    TF_LINE_AREA_EDGE = 0x80,
    TF_LINE_TWO_SIDED = 0x100,
    TF_LINE_JUMP = 0x400,
    TF_LINE_EXTRA = 0x800,
};

// A segment of the grid's line lists with kind flags; disabled lines are skipped by every
// collection. The owner is the sector (or other object) the line was made for.
class TFLine
{
public:
    TFLine() = default;
    TFLine(const VXGeoPoint2D& a, const VXGeoPoint2D& b, u32 k) : segment(a, b), kind(k) {}
    virtual ~TFLine() = default;

    // Clipped to the view box, relative to its top-left corner, scaled by the zoom.
    virtual void Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 colour);

    float GetMinX() const { return std::min(segment.p1.x, segment.p2.x); }
    float GetMaxX() const { return std::max(segment.p1.x, segment.p2.x); }
    float GetMinY() const { return std::min(segment.p1.y, segment.p2.y); }
    float GetMaxY() const { return std::max(segment.p1.y, segment.p2.y); }

    VXGeoSegment2D segment;
    u32 kind = 0;
    u8 enabled = 1;
    void* owner = nullptr;
    mutable u32 queryStamp = 0;
};
