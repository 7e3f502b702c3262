#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

class VXFile;

// A point object of the grid's point lists: a position with kind flags.
class TFMapPoint
{
public:
    TFMapPoint() = default;
    explicit TFMapPoint(u32 k) : kind(k) {}
    TFMapPoint(const VXGeoPoint2D& p, u32 k) : point(p), kind(k) {}
    virtual ~TFMapPoint() = default;

    // s16 x, s16 y.
    void Load(VXFile& file);

    VXGeoPoint2D point;
    u32 kind = 0;
    u8 active = 1;
    mutable u32 queryStamp = 0;
};
