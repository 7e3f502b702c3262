#pragma once

#include "VXLibNG/VXGeoShape2D.h"
#include "VXLibNG/VXGeoVector2D.h"

class VXFile;
class VXGeoLine2D;
class VXGeoHalfLine2D;
class VXGeoSegment2D;
class VXGeoPointList2D;
class VXGeoPointArray2D;
class VXGeoPolygon2D;
class VXGeoArrayPolygon2D;

// The axis-aligned rectangle of the game: min is the top-left corner, max the bottom-right one.
// An invalid box holds nothing; its corners stay in place but carry no meaning.
class VXGeoBoundingBox2D
{
public:
    VXGeoBoundingBox2D() = default;
    explicit VXGeoBoundingBox2D(const VXGeoPoint2D& p) : min(p), max(p), valid(1) {}
    explicit VXGeoBoundingBox2D(const VXGeoSegment2D& s);
    VXGeoBoundingBox2D(const VXGeoPoint2D& a, const VXGeoPoint2D& b) : min(a), max(b), valid(1) {}
    VXGeoBoundingBox2D(float x1, float y1, float x2, float y2) : min(x1, y1), max(x2, y2), valid(1) {}
    // Copies the flag, and the corners only from a valid box.
    VXGeoBoundingBox2D(const VXGeoBoundingBox2D& other);
    VXGeoBoundingBox2D& operator=(const VXGeoBoundingBox2D& other);

    void Invalidate() { valid = 0; }
    bool IsValid() const { return valid != 0; }
    // Sets both corners as given and marks the box valid; returns whether they are in order.
    bool Set(const VXGeoPoint2D& a, const VXGeoPoint2D& b);
    bool IsCoherent() const;

    void AddPoint(const VXGeoPoint2D& p);
    void AddSegment(const VXGeoSegment2D& s);
    void AddPolygon(const VXGeoPointList2D& list);
    // Adds both corners of b, whatever its flag.
    void AddBox(const VXGeoBoundingBox2D& b);
    VXGeoPoint2D GetCenter() const;

    VXGeoBoundingBox2D operator+(const VXGeoVector2D& v) const;
    VXGeoBoundingBox2D operator-(const VXGeoVector2D& v) const;
    VXGeoBoundingBox2D& operator+=(const VXGeoVector2D& v);
    VXGeoBoundingBox2D& operator-=(const VXGeoVector2D& v);
    void Scale(float f);
    // Compares the corners only.
    bool operator!=(const VXGeoBoundingBox2D& b) const;
    // The overlap of the two boxes, invalid when there is none.
    VXGeoBoundingBox2D GetIntersection(const VXGeoBoundingBox2D& b) const;

    bool Contains(const VXGeoPoint2D& p) const;
    // Inside without the border: min < p < max on both axes.
    bool ContainsStrictly(const VXGeoPoint2D& p) const;
    // Excludes the right and bottom edges.
    bool ContainsHalfOpen(const VXGeoPoint2D& p) const;
    bool ContainsSegment(const VXGeoSegment2D& s) const;
    bool ContainsBox(const VXGeoBoundingBox2D& b) const;
    bool IsOnBorder(const VXGeoPoint2D& p) const;
    bool IsSeparatedFrom(const VXGeoBoundingBox2D& b) const;
    // Boxes that only touch intersect.
    bool Intersects(const VXGeoBoundingBox2D& b) const { return !IsSeparatedFrom(b); }

    // Trivial rejections: true when the figure surely misses the box.
    bool IsSegmentOutside(const VXGeoSegment2D& s) const;
    bool IsHalfLineOutside(const VXGeoHalfLine2D& h) const;
    bool IsLineOutside(const VXGeoLine2D& l) const;

    bool IntersectsLine(const VXGeoLine2D& l) const;
    bool IntersectsSegment(const VXGeoSegment2D& s) const;
    bool IntersectsHalfLine(const VXGeoHalfLine2D& h) const;
    bool IntersectsPolyline(const VXGeoPointArray2D& points) const;
    bool IntersectsArrayPolygon(const VXGeoArrayPolygon2D& polygon) const;

    // The part of the segment inside the box: an empty shape or a segment in the input's direction.
    VXGeoShape2D ClipSegment(const VXGeoSegment2D& s) const;
    // Fills `out` with the polygon cut to the box; empty when fewer than 3 vertices remain.
    void ClipPolygon(const VXGeoPolygon2D& in, VXGeoPolygon2D& out) const;

    // Reads or writes min.x, min.y, max.x, max.y and the valid byte (17 bytes, no class signature).
    bool Serialize(VXFile& file);

    VXGeoPoint2D min;
    VXGeoPoint2D max;
    u8 valid = 0;
};
