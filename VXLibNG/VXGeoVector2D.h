#pragma once

#include "VXLibNG/VXGeoPoint2D.h"

// Unit vectors of the 16 facing directions: 0 points up the screen, numbers grow clockwise,
// 22.5 degrees apart (4 right, 8 down, 12 left).
extern const float DirectionX[16];
extern const float DirectionY[16];

// A displacement in map or screen units. Length and angle operations take the map's y scale s:
// the map vector (x, y) stands for the ground vector (x, y / s); callers pass 1 or 0.57357645.
class VXGeoVector2D : public VXGeoPoint2D
{
public:
    VXGeoVector2D() = default;
    VXGeoVector2D(float px, float py) : VXGeoPoint2D(px, py) {}
    VXGeoVector2D(const VXGeoVector2D&) = default;
    // The vector from a to b.
    VXGeoVector2D(const VXGeoPoint2D& a, const VXGeoPoint2D& b) : VXGeoPoint2D(b.x - a.x, b.y - a.y) {}
    VXGeoVector2D& operator=(const VXGeoVector2D&) = default;

    VXGeoVector2D operator-() const { return VXGeoVector2D(-x, -y); }
    VXGeoVector2D& operator*=(float f);
    VXGeoVector2D operator*(float f) const;
    VXGeoVector2D& operator/=(float f);
    VXGeoVector2D operator/(float f) const;

    // x v.x + y v.y, without y scale.
    float DotProduct(const VXGeoVector2D& v) const;
    // (x v.y - y v.x) / s.
    float CrossProduct(const VXGeoVector2D& v, float s) const;

    float GetLength(float s) const;
    float GetSquareLength(float s) const;
    float GetMaxNorm(float s) const;
    float GetManhattanLength(float s) const;
    // Divides both components by the ground length, giving a vector of ground length 1.
    void Normalize(float s);
    VXGeoVector2D GetNormalized(float s) const;

    // Quarter turn on the ground; clockwise on the screen when `clockwise` is set.
    VXGeoVector2D GetRotated90(bool clockwise, float s) const;
    void Rotate90(bool clockwise, float s);
    // Turn by `angle` radians on the ground; positive angles turn clockwise on the screen.
    void Rotate(float angle, float s);
    VXGeoVector2D GetRotated(float angle, float s) const;
    // Signed angle from this vector to v on the ground, in (-pi, pi]; positive when v lies clockwise.
    float GetAngle(const VXGeoVector2D& v, float s) const;

    // Direction index 0-15 of the vector; f multiplies x (1, or the y scale for map vectors).
    u8 GetDirection16(float f) const;
    // The unit vector of direction dir & 15, its y multiplied by s.
    void SetDirection16(u8 dir, float s);
    // Whether GetDirection16(1) lies in first..last inclusive, wrapping past 15 when first > last.
    bool IsDirectionInRange(u8 first, u8 last) const;
};

VXGeoVector2D operator*(float f, const VXGeoVector2D& v);

// Radians to a direction index: angle 0 is direction 0, negative angles count back from 15.
u8 AngleToDirection16(float angle);
// Direction index to radians, placed a little past the start of the direction's range.
float Direction16ToAngle(u8 dir);
