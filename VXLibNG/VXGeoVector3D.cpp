/*
 * Does the arithmetic of 3D vectors and passes them through a file. Sums and products widen their
 * operands to double and round each result component to float once, on storing; Dot hands its
 * double back unrounded. Subtraction is built on SetFromTo, while moving the bytes is left to
 * VXFile.
 */
#include "VXLibNG/VXGeoVector3D.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

#include <cmath>

// Each step reads only the component it is about to write, so a or b may be this vector itself.
VXGeoVector3D& VXGeoVector3D::SetFromTo(const VXGeoVector3D& a, const VXGeoVector3D& b)
{
    x = static_cast<float>(static_cast<double>(b.x) - a.x);
    y = static_cast<float>(static_cast<double>(b.y) - a.y);
    z = static_cast<float>(static_cast<double>(b.z) - a.z);
    return *this;
}

VXGeoVector3D VXGeoVector3D::operator-(const VXGeoVector3D& v) const
{
    return VXGeoVector3D().SetFromTo(v, *this);
}

VXGeoVector3D VXGeoVector3D::operator+(const VXGeoVector3D& v) const
{
    return VXGeoVector3D(static_cast<float>(static_cast<double>(x) + v.x),
                         static_cast<float>(static_cast<double>(y) + v.y),
                         static_cast<float>(static_cast<double>(z) + v.z));
}

double VXGeoVector3D::Dot(const VXGeoVector3D& v) const
{
    return static_cast<double>(x) * v.x + static_cast<double>(y) * v.y + static_cast<double>(z) * v.z;
}

VXGeoVector3D VXGeoVector3D::CrossProduct(const VXGeoVector3D& v) const
{
    return VXGeoVector3D(static_cast<float>(static_cast<double>(y) * v.z - static_cast<double>(z) * v.y),
                         static_cast<float>(static_cast<double>(z) * v.x - static_cast<double>(x) * v.z),
                         static_cast<float>(static_cast<double>(x) * v.y - static_cast<double>(y) * v.x));
}

float VXGeoVector3D::GetMaxAbsComponent() const
{
    float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax > ay)
        return ax > az ? ax : az;
    return ay > az ? ay : az;
}

VXGeoVector3D VXGeoVector3D::GetPerpendicularFromLine(const VXGeoVector3D& a, const VXGeoVector3D& b) const
{
    double ux = static_cast<double>(b.x) - a.x;
    double uy = static_cast<double>(b.y) - a.y;
    double uz = static_cast<double>(b.z) - a.z;
    // Equal points a and b would make this length 0 and the divisions below NaN.
    double length = std::sqrt(ux * ux + uy * uy + uz * uz);
    ux /= length;
    uy /= length;
    uz /= length;
    double wx = static_cast<double>(x) - a.x;
    double wy = static_cast<double>(y) - a.y;
    double wz = static_cast<double>(z) - a.z;
    // t is how far along the line the nearest point lies, not clamped to the stretch from a to b.
    // For a = (0, 0, 0), b = (10, 0, 0) and the point (4, 3, 0), t is 4 and the result is (0, 3,
    // 0).
    double t = wx * ux + wy * uy + wz * uz;
    return VXGeoVector3D(static_cast<float>(wx - t * ux), static_cast<float>(wy - t * uy),
                         static_cast<float>(wz - t * uz));
}

bool VXGeoVector3D::Serialize(VXFile& file)
{
    // Stops at the first component that fails, so after a failed read the earlier ones may already
    // hold new values.
    if (file.Serialize(&x, 4) < 0 || file.Serialize(&y, 4) < 0 || file.Serialize(&z, 4) < 0)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    return true;
}

VXGeoVector3DArray6 ConstructVector3DArray6()
{
    return VXGeoVector3DArray6{};
}
