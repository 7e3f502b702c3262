#pragma once

#include "game/world/TFSector.h"

#include <vector>

class TFJumpLine;
class TFSectorMotionArea;
class TFPassageUser;

// An area a character can jump down or across from (kind 0x8040), with the jump lines whose
// records name it and the height difference of each.
class TFJumpZone : public TFSector
{
public:
    TFJumpZone() : TFSector(TF_SECTOR_JUMP_ZONE | TF_SECTOR_FLOOR_LEVEL) {}

    // Polygon record, u16 motion area id (65535: fallback; must be a motion area), u16 layer,
    // u8 deep flag.
    u32 Load(VXFile& file, TFFastFindGrid& grid);
    void ComputeHeights();
    TFJumpLine* FindBestJumpLine(const TFPassageUser& user, const VXGeoPoint2D& from, const VXGeoPoint2D& to,
                                 u32 value) const;
    float GetLineValue(const TFJumpLine* line) const;

    std::vector<TFJumpLine*> jumpLines;
    std::vector<float> heights;
    TFSectorMotionArea* motionArea = nullptr;
    u8 deep = 0;
};
