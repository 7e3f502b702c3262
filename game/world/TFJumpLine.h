#pragma once

#include "game/world/TFLine.h"

#include <vector>

class VXFile;
class TFJumpZone;
class TFJumpPassage;
class TFSectorMotionArea;

// The edge a character jumps from (kind 0x400), paired with the edge it lands on. Its owner is
// its start area: the motion area of the partner's zone.
class TFJumpLine : public TFLine
{
public:
    TFJumpLine() { kind = TF_LINE_JUMP; }

    // s16 x1, y1, h1, x2, y2, h2, u16 zone index into the zones being read (checked).
    u32 Load(VXFile& file, const std::vector<TFJumpZone*>& zones);
    TFSectorMotionArea* GetStartArea() const { return static_cast<TFSectorMotionArea*>(owner); }
    VXGeoPoint2D GetMiddle() const
    {
        return VXGeoPoint2D((segment.p1.x + segment.p2.x) * 0.5f, (segment.p1.y + segment.p2.y) * 0.5f);
    }

    TFJumpLine* partner = nullptr;
    TFJumpPassage* passage = nullptr;
    TFJumpZone* zone = nullptr;
    u16 layer = 0;
    float firstHeight = 0.0f;
    float secondHeight = 0.0f;
    u8 pairFlag = 0;
    u8 deepDrop = 0;
};
