#pragma once

#include "game/world/TFLine.h"

#include <vector>

class VXFile;
class TFSightObstacle;

// Where the projection area of elements changes from one sight obstacle to another (kind 0xC).
class TFBondLine : public TFLine
{
public:
    TFBondLine() { kind = TF_LINE_BOND | TF_LINE_TRACKED; }

    // s16 x1, y1, x2, y2, u16 obstacle A, u16 obstacle B (65535: none; others must exist).
    u32 Load(VXFile& file, const std::vector<TFSightObstacle*>& obstacles);
    // While the highlight count is above 0: drawn twice in its own colour, one unit below and
    // one above its place; otherwise once in the given colour.
    void Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 colour) override;
    // An element crossed the line: colour 4000 while still highlighted, else 64000; ten draws.
    void MarkCrossed();

    u16 highlight = 0;
    u16 colour = 0;
    TFSightObstacle* obstacleA = nullptr;
    TFSightObstacle* obstacleB = nullptr;
};
