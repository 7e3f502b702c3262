#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPointArray2D.h"
#include "VXLibNG/VXGeoVector3D.h"

#include <vector>

class VXFile;
class TFSightObstacle;

// Mask flag bits.
enum TFMaskFlags : u32
{
    TF_MASK_FIRST_OUTLINE = 0x1,
    TF_MASK_SECOND_OUTLINE = 0x2,
    TF_MASK_VIEW_CONE = 0x4,
    TF_MASK_OBSTACLES = 0x10,
};

// Scenery drawn again over the sprites behind it: a screen box, one or two outlines saying which
// points lie behind it, the sight obstacles it belongs to and the sprite drawer's mask data.
class TFMask
{
public:
    TFMask() = default;

    // Reads the mask record; obstacle indexes name the level's sight obstacles in hunk order.
    void Load(VXFile& file, const std::vector<TFSightObstacle*>& obstacles);

    u8 GetValue(u16 i) const { return i < data.size() ? data[i] : 0; }
    bool IsBehindFirstOutline(const VXGeoPoint2D& p) const { return IsBehindOutline(firstOutline, p); }
    bool IsBehindSecondOutline(const VXGeoPoint2D& p) const { return IsBehindOutline(secondOutline, p); }
    bool IsBehind(const VXGeoVector3D& p, bool bottomTest) const;
    // An outline of fewer than 2 points has no segment: nothing is behind it.
    static bool IsBehindOutline(const VXGeoPointArray2D& outline, const VXGeoPoint2D& p);

    u8 active = 1;
    u32 flags = 0;
    VXGeoBoundingBox2D box;
    float baseLine = 0.0f;
    std::vector<u8> data;
    VXGeoPointArray2D firstOutline;
    VXGeoPointArray2D secondOutline;
    std::vector<TFSightObstacle*> obstacles;
    mutable u32 queryStamp = 0;
};
