#pragma once

#include "VXLibNG/VXTypes.h"

class VXGeoPoint2D;
class VXGeoLine2D;
class VXGeoHalfLine2D;
class VXGeoSegment2D;
class VXGeoPointList2D;
class VXGeoPolygon2D;

// Kinds of figure a shape can hold.
enum VXGeoShapeKind : u8
{
    VXGEO_SHAPE_NONE = 0,
    VXGEO_SHAPE_POINT = 1,
    VXGEO_SHAPE_LINE = 2,
    VXGEO_SHAPE_HALFLINE = 3,
    VXGEO_SHAPE_SEGMENT = 4,
    VXGEO_SHAPE_POINTLIST = 5,
    VXGEO_SHAPE_POLYGON = 6,
};

// The owning holder of one figure, the result of every clip and intersection: an empty result,
// a single point and an overlapping piece are told apart by the kind. Copies are deep.
class VXGeoShape2D
{
public:
    VXGeoShape2D() = default;
    explicit VXGeoShape2D(const VXGeoSegment2D& segment);
    VXGeoShape2D(const VXGeoShape2D& other);
    VXGeoShape2D(VXGeoShape2D&& other) noexcept;
    VXGeoShape2D& operator=(const VXGeoShape2D& other);
    VXGeoShape2D& operator=(VXGeoShape2D&& other) noexcept;
    ~VXGeoShape2D();

    u8 GetKind() const { return kind; }
    // The owned figure, to be read as the type that the kind names; null for kind 0.
    const void* GetObject() const { return m_object; }
    void* GetObject() { return m_object; }

    // Typed access: null when the shape holds another kind.
    const VXGeoPoint2D* GetPoint() const;
    const VXGeoLine2D* GetLine() const;
    const VXGeoHalfLine2D* GetHalfLine() const;
    const VXGeoSegment2D* GetSegment() const;
    const VXGeoPointList2D* GetPointList() const;
    const VXGeoPolygon2D* GetPolygon() const;
    VXGeoSegment2D* GetSegment();
    VXGeoPolygon2D* GetPolygon();

    // The setters free the current figure first and leave the two values alone.
    void SetEmpty();
    void SetPoint(const VXGeoPoint2D& point);
    void SetLine(const VXGeoLine2D& line);
    void SetHalfLine(const VXGeoHalfLine2D& halfLine);
    void SetSegment(const VXGeoSegment2D& segment);
    void SetPointList(const VXGeoPointList2D& list);
    void SetPolygon(const VXGeoPolygon2D& polygon);

    // Two values for the owner's use, copied with the shape; the geometry never reads them.
    u16 value1 = 0;
    u16 value2 = 0;

private:
    void Destroy();
    static void* Clone(u8 kind, const void* object);

    u8 kind = VXGEO_SHAPE_NONE;
    void* m_object = nullptr;
};
