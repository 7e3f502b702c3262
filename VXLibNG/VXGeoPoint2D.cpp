/*
 * Moves points by vectors, gives the vector between two points and passes a point through a
 * VXFile. The compound operators change the point in place; the others return a new value.
 */
#include "VXLibNG/VXGeoPoint2D.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <cmath>

VXGeoVector2D VXGeoPoint2D::operator-(const VXGeoPoint2D& other) const
{
    return VXGeoVector2D(x - other.x, y - other.y);
}

VXGeoPoint2D VXGeoPoint2D::operator+(const VXGeoVector2D& v) const
{
    return VXGeoPoint2D(x + v.x, y + v.y);
}

VXGeoPoint2D VXGeoPoint2D::operator-(const VXGeoVector2D& v) const
{
    return VXGeoPoint2D(x - v.x, y - v.y);
}

VXGeoPoint2D& VXGeoPoint2D::operator+=(const VXGeoVector2D& v)
{
    x += v.x;
    y += v.y;
    return *this;
}

VXGeoPoint2D& VXGeoPoint2D::operator-=(const VXGeoVector2D& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}

void VXGeoPoint2D::Floor()
{
    x = std::floor(x);
    y = std::floor(y);
}

bool VXGeoPoint2D::Serialize(VXFile& file)
{
    // A negative result means failure. The test stops at the first one, so y is not attempted
    // after x has failed.
    if (file.Serialize(&x, sizeof(x)) < 0 || file.Serialize(&y, sizeof(y)) < 0)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    return true;
}
