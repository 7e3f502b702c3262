/*
 * Both queries run the shared meeting routine with half-line reach; the test reads only the kind,
 * building no shape.
 */
#include "VXLibNG/VXGeoHalfLine2D.h"

#include "VXLibNG/VXGeoSegment2D.h"

using namespace vxgeo_detail;

bool VXGeoHalfLine2D::IntersectsSegment(const VXGeoSegment2D& s) const
{
    return Meet(*this, Reach::HalfLine, s).kind != VXGEO_SHAPE_NONE;
}

VXGeoShape2D VXGeoHalfLine2D::GetIntersectionWithSegment(const VXGeoSegment2D& s) const
{
    return ToShape(Meet(*this, Reach::HalfLine, s));
}
