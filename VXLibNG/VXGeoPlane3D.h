#pragma once

#include "VXLibNG/VXGeoVector3D.h"

class VXGeoVector2D;

// The triangle p0, p1, p2 and the plane through it, used to find the height of a surface at a map
// position: z = a x + b y + c. The derived fields are valid after Compute until the next Set.
class VXGeoPlane3D
{
public:
    // Stores the three points; the derived fields stay as they were.
    void Set(const VXGeoVector3D& q0, const VXGeoVector3D& q1, const VXGeoVector3D& q2);
    // Edges, unit normal (its sign follows the order of the points), d and the height coefficients.
    void Compute();
    const VXGeoVector3D& GetNormal() const { return normal; }
    double GetZ(float x, float y) const;
    // Moves the three points; only d and c change.
    void Translate(const VXGeoVector3D& v);
    void TranslateXY(const VXGeoVector2D& v);

    // p1, p2, normal, p0, edge1, edge2, then a, b, c, d (88 bytes, no class signature).
    bool Serialize(VXFile& file);

    VXGeoVector3D p0;
    VXGeoVector3D p1;
    VXGeoVector3D p2;
    VXGeoVector3D edge1;
    VXGeoVector3D edge2;
    VXGeoVector3D normal;
    float d = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

private:
    void ComputeOffsets();
};
