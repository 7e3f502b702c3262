#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;

// An axis-aligned 3D box grown point by point; the empty box has every minimum at 1e30 and every
// maximum at -1e30, so that the first point sets both bounds of each axis.
class VXGeoBoundingBox3D
{
public:
    VXGeoBoundingBox3D() { Reset(); }

    void Reset();
    void SetMins(float x, float y, float z);
    void SetMaxs(float x, float y, float z);
    void AddPoint(float x, float y, float z);

    // The six floats in field order (24 bytes, no class signature).
    bool Serialize(VXFile& file);

    float minX;
    float maxX;
    float minY;
    float maxY;
    float minZ;
    float maxZ;
};
