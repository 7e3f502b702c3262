/*
 * Derives a plane from three points in two forms, a unit normal with offset d and a height
 * function z = a*x + b*y + c, and keeps both in step as the points move. Set stores only the
 * points, so Compute must run before GetZ or a translation can reflect them. Translations keep the
 * normal and slopes and refresh only the offsets.
 */
#include "VXLibNG/VXGeoPlane3D.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <cmath>

void VXGeoPlane3D::Set(const VXGeoVector3D& q0, const VXGeoVector3D& q1, const VXGeoVector3D& q2)
{
    p0 = q0;
    p1 = q1;
    p2 = q2;
}

void VXGeoPlane3D::Compute()
{
    edge1 = p1 - p0;
    edge2 = p2 - p0;
    // The cross product edge1 x edge2, so swapping p1 and p2 flips the normal. Collinear points
    // give a zero length to divide by.
    normal = VXGeoVector3D(
        static_cast<float>(static_cast<double>(edge1.y) * edge2.z - static_cast<double>(edge2.y) * edge1.z),
        static_cast<float>(static_cast<double>(edge2.x) * edge1.z - static_cast<double>(edge1.x) * edge2.z),
        static_cast<float>(static_cast<double>(edge2.y) * edge1.x - static_cast<double>(edge2.x) * edge1.y));
    float length = static_cast<float>(std::sqrt(normal.Dot(normal)));
    normal = VXGeoVector3D(static_cast<float>(normal.x / static_cast<double>(length)),
                           static_cast<float>(normal.y / static_cast<double>(length)),
                           static_cast<float>(normal.z / static_cast<double>(length)));
    d = static_cast<float>(-(static_cast<double>(normal.x) * p0.x) - static_cast<double>(normal.y) * p0.y -
                           static_cast<double>(normal.z) * p0.z);
    // Solves normal.p + d = 0 for z, which needs a nonzero normal.z. With normal (0, 0, 1) and
    // p0.z = 5, d is -5, k is -1 and c is 5.
    double k = -1.0 / normal.z;
    a = static_cast<float>(k * normal.x);
    b = static_cast<float>(k * normal.y);
    c = static_cast<float>(k * d);
}

double VXGeoPlane3D::GetZ(float x, float y) const
{
    return static_cast<double>(a) * x + static_cast<double>(b) * y + c;
}

void VXGeoPlane3D::ComputeOffsets()
{
    d = static_cast<float>(-(static_cast<double>(normal.x) * p0.x) - static_cast<double>(normal.y) * p0.y -
                           static_cast<double>(normal.z) * p0.z);
    // Equals k * d in Compute; a and b depend on the normal alone, so they stay.
    c = static_cast<float>(-static_cast<double>(d) / normal.z);
}

void VXGeoPlane3D::Translate(const VXGeoVector3D& v)
{
    p0 = p0 + v;
    p1 = p1 + v;
    p2 = p2 + v;
    ComputeOffsets();
}

void VXGeoPlane3D::TranslateXY(const VXGeoVector2D& v)
{
    VXGeoVector3D shift(v.x, v.y, 0.0f);
    p0 = p0 + shift;
    p1 = p1 + shift;
    p2 = p2 + shift;
    ComputeOffsets();
}

// Derived fields travel with the points, so a loaded plane needs no Compute.
bool VXGeoPlane3D::Serialize(VXFile& file)
{
    // Each vector reports its own failure; the fields read before a failure keep their new values.
    if (!p1.Serialize(file) || !p2.Serialize(file) || !normal.Serialize(file) || !p0.Serialize(file) ||
        !edge1.Serialize(file) || !edge2.Serialize(file))
        return false;
    if (file.Serialize(&a, 4) < 0 || file.Serialize(&b, 4) < 0 || file.Serialize(&c, 4) < 0 ||
        file.Serialize(&d, 4) < 0)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    return true;
}
