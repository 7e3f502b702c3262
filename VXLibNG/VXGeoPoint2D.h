#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;
class VXGeoVector2D;

// A position in map or screen units: x grows to the right, y grows down the screen.
// A plain value: two floats, no virtual functions, never allocated.
class VXGeoPoint2D
{
public:
    VXGeoPoint2D() = default;
    VXGeoPoint2D(float px, float py) : x(px), y(py) {}
    VXGeoPoint2D(const VXGeoPoint2D&) = default;
    VXGeoPoint2D& operator=(const VXGeoPoint2D&) = default;
    ~VXGeoPoint2D() = default;

    bool operator==(const VXGeoPoint2D& other) const { return x == other.x && y == other.y; }
    bool operator!=(const VXGeoPoint2D& other) const { return !(*this == other); }

    // The vector from the other point to this one.
    VXGeoVector2D operator-(const VXGeoPoint2D& other) const;
    VXGeoPoint2D operator+(const VXGeoVector2D& v) const;
    VXGeoPoint2D operator-(const VXGeoVector2D& v) const;
    VXGeoPoint2D& operator+=(const VXGeoVector2D& v);
    VXGeoPoint2D& operator-=(const VXGeoVector2D& v);

    // Rounds both coordinates towards minus infinity.
    void Floor();

    // Reads or writes x then y as two 4-byte floats (no class signature).
    bool Serialize(VXFile& file);

    float x = 0.0f;
    float y = 0.0f;
};
