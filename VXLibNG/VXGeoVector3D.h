#pragma once

#include "VXLibNG/VXTypes.h"

#include <array>

class VXFile;

// A 3D position or displacement: x and y are map coordinates (no y scale), z the height axis.
// Computes in double precision and stores each component as a float.
class VXGeoVector3D
{
public:
    VXGeoVector3D() = default;
    VXGeoVector3D(float px, float py, float pz) : x(px), y(py), z(pz) {}

    // this = b - a; returns this vector.
    VXGeoVector3D& SetFromTo(const VXGeoVector3D& a, const VXGeoVector3D& b);
    VXGeoVector3D operator-(const VXGeoVector3D& v) const;
    VXGeoVector3D operator+(const VXGeoVector3D& v) const;
    double Dot(const VXGeoVector3D& v) const;
    VXGeoVector3D CrossProduct(const VXGeoVector3D& v) const;
    float GetMaxAbsComponent() const;
    // The vector from the nearest point of the line through a and b (which must differ) to this point.
    VXGeoVector3D GetPerpendicularFromLine(const VXGeoVector3D& a, const VXGeoVector3D& b) const;

    // Reads or writes x, y, z as three 4-byte floats (no class signature).
    bool Serialize(VXFile& file);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The six vectors a sight obstacle holds, made before its shape gives them values (all zero).
using VXGeoVector3DArray6 = std::array<VXGeoVector3D, 6>;
VXGeoVector3DArray6 ConstructVector3DArray6();
