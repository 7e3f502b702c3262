/*
 * Owns one heap-allocated figure behind a void pointer, with kind recording its real type. Clone
 * and Destroy switch on kind to copy or delete the figure as that type, and copying, assignment
 * and the setters are built on them. Kind and pointer must therefore always change together. A new
 * kind of figure needs a case in both switches as well as its getter and setter.
 */
#include "VXLibNG/VXGeoShape2D.h"

#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <utility>

VXGeoShape2D::VXGeoShape2D(const VXGeoSegment2D& segment)
    : kind(VXGEO_SHAPE_SEGMENT), m_object(new VXGeoSegment2D(segment))
{
}

// The members are initialised in declaration order, and Clone takes everything from the other
// shape, so the two never share a figure.
VXGeoShape2D::VXGeoShape2D(const VXGeoShape2D& other)
    : value1(other.value1), value2(other.value2), kind(other.kind),
      m_object(Clone(other.kind, other.m_object))
{
}

// Takes over the figure without allocating. Being noexcept, it lets std::vector move shapes rather
// than deep-copy them when it grows.
VXGeoShape2D::VXGeoShape2D(VXGeoShape2D&& other) noexcept
    : value1(other.value1), value2(other.value2), kind(other.kind), m_object(other.m_object)
{
    // The source must give up the pointer, or both destructors would delete the same figure. It
    // remains usable as an empty shape and keeps its two values.
    other.kind = VXGEO_SHAPE_NONE;
    other.m_object = nullptr;
}

VXGeoShape2D& VXGeoShape2D::operator=(const VXGeoShape2D& other)
{
    if (this == &other)
        return *this;
    // Cloning comes before Destroy, so that if an allocation throws, this shape still holds its
    // old figure.
    void* copy = Clone(other.kind, other.m_object);
    Destroy();
    m_object = copy;
    kind = other.kind;
    value1 = other.value1;
    value2 = other.value2;
    return *this;
}

VXGeoShape2D& VXGeoShape2D::operator=(VXGeoShape2D&& other) noexcept
{
    if (this == &other)
        return *this;
    // The old figure has to go before its pointer is overwritten. On self-assignment this would
    // free the very figure being moved, hence the test above.
    Destroy();
    m_object = std::exchange(other.m_object, nullptr);
    kind = std::exchange(other.kind, static_cast<u8>(VXGEO_SHAPE_NONE));
    value1 = other.value1;
    value2 = other.value2;
    return *this;
}

VXGeoShape2D::~VXGeoShape2D()
{
    Destroy();
}

// Makes a deep copy using the copy constructor of the type that kind names. A null object or an
// unknown kind gives null; the caller sets the matching kind itself.
void* VXGeoShape2D::Clone(u8 kind, const void* object)
{
    if (!object)
        return nullptr;
    switch (kind)
    {
    case VXGEO_SHAPE_POINT:
        return new VXGeoPoint2D(*static_cast<const VXGeoPoint2D*>(object));
    case VXGEO_SHAPE_LINE:
        return new VXGeoLine2D(*static_cast<const VXGeoLine2D*>(object));
    case VXGEO_SHAPE_HALFLINE:
        return new VXGeoHalfLine2D(*static_cast<const VXGeoHalfLine2D*>(object));
    case VXGEO_SHAPE_SEGMENT:
        return new VXGeoSegment2D(*static_cast<const VXGeoSegment2D*>(object));
    case VXGEO_SHAPE_POINTLIST:
        return new VXGeoPointList2D(*static_cast<const VXGeoPointList2D*>(object));
    case VXGEO_SHAPE_POLYGON:
        // The polygon's copy constructor also carries over its cached codes and their validity
        // flags.
        return new VXGeoPolygon2D(*static_cast<const VXGeoPolygon2D*>(object));
    default:
        return nullptr;
    }
}

// Deletes the figure as its real type, because deleting through a void pointer is undefined and
// would run no destructor. A null pointer is harmless in every case.
void VXGeoShape2D::Destroy()
{
    switch (kind)
    {
    case VXGEO_SHAPE_POINT:
        delete static_cast<VXGeoPoint2D*>(m_object);
        break;
    case VXGEO_SHAPE_LINE:
        delete static_cast<VXGeoLine2D*>(m_object);
        break;
    case VXGEO_SHAPE_HALFLINE:
        delete static_cast<VXGeoHalfLine2D*>(m_object);
        break;
    case VXGEO_SHAPE_SEGMENT:
        delete static_cast<VXGeoSegment2D*>(m_object);
        break;
    case VXGEO_SHAPE_POINTLIST:
        delete static_cast<VXGeoPointList2D*>(m_object);
        break;
    case VXGEO_SHAPE_POLYGON:
        delete static_cast<VXGeoPolygon2D*>(m_object);
        break;
    default:
        break;
    }
    // Resetting both members makes a second call do nothing, so the destructor can follow SetEmpty
    // or a move.
    m_object = nullptr;
    kind = VXGEO_SHAPE_NONE;
}

const VXGeoPoint2D* VXGeoShape2D::GetPoint() const
{
    // The kind is tested before the cast, since a void pointer cannot reveal a wrong type. The
    // pointer stays owned by the shape and dies with the next setter or assignment.
    return kind == VXGEO_SHAPE_POINT ? static_cast<const VXGeoPoint2D*>(m_object) : nullptr;
}

const VXGeoLine2D* VXGeoShape2D::GetLine() const
{
    return kind == VXGEO_SHAPE_LINE ? static_cast<const VXGeoLine2D*>(m_object) : nullptr;
}

const VXGeoHalfLine2D* VXGeoShape2D::GetHalfLine() const
{
    return kind == VXGEO_SHAPE_HALFLINE ? static_cast<const VXGeoHalfLine2D*>(m_object) : nullptr;
}

const VXGeoSegment2D* VXGeoShape2D::GetSegment() const
{
    return kind == VXGEO_SHAPE_SEGMENT ? static_cast<const VXGeoSegment2D*>(m_object) : nullptr;
}

VXGeoSegment2D* VXGeoShape2D::GetSegment()
{
    return kind == VXGEO_SHAPE_SEGMENT ? static_cast<VXGeoSegment2D*>(m_object) : nullptr;
}

const VXGeoPointList2D* VXGeoShape2D::GetPointList() const
{
    return kind == VXGEO_SHAPE_POINTLIST ? static_cast<const VXGeoPointList2D*>(m_object) : nullptr;
}

const VXGeoPolygon2D* VXGeoShape2D::GetPolygon() const
{
    return kind == VXGEO_SHAPE_POLYGON ? static_cast<const VXGeoPolygon2D*>(m_object) : nullptr;
}

VXGeoPolygon2D* VXGeoShape2D::GetPolygon()
{
    return kind == VXGEO_SHAPE_POLYGON ? static_cast<VXGeoPolygon2D*>(m_object) : nullptr;
}

void VXGeoShape2D::SetEmpty()
{
    Destroy();
}

void VXGeoShape2D::SetPoint(const VXGeoPoint2D& point)
{
    // The copy is made before the old figure is freed, here and in the other setters. The argument
    // may therefore be the figure this shape already holds, and a throwing allocation leaves the
    // shape unchanged.
    void* copy = new VXGeoPoint2D(point);
    Destroy();
    m_object = copy;
    kind = VXGEO_SHAPE_POINT;
}

void VXGeoShape2D::SetLine(const VXGeoLine2D& line)
{
    void* copy = new VXGeoLine2D(line);
    Destroy();
    m_object = copy;
    kind = VXGEO_SHAPE_LINE;
}

void VXGeoShape2D::SetHalfLine(const VXGeoHalfLine2D& halfLine)
{
    void* copy = new VXGeoHalfLine2D(halfLine);
    Destroy();
    m_object = copy;
    kind = VXGEO_SHAPE_HALFLINE;
}

void VXGeoShape2D::SetSegment(const VXGeoSegment2D& segment)
{
    void* copy = new VXGeoSegment2D(segment);
    Destroy();
    m_object = copy;
    kind = VXGEO_SHAPE_SEGMENT;
}

void VXGeoShape2D::SetPointList(const VXGeoPointList2D& list)
{
    void* copy = new VXGeoPointList2D(list);
    Destroy();
    m_object = copy;
    kind = VXGEO_SHAPE_POINTLIST;
}

void VXGeoShape2D::SetPolygon(const VXGeoPolygon2D& polygon)
{
    // A polygon obtained from GetPolygon of this same shape is still alive here; Destroy frees it
    // only after the copy is complete.
    void* copy = new VXGeoPolygon2D(polygon);
    Destroy();
    m_object = copy;
    kind = VXGEO_SHAPE_POLYGON;
}
