/*
 * Bends steps around a single point, so that a body circles a corner instead of running into it.
 * IsNear measures the distance and applies the angular limit, and ComputeSlide picks a target
 * distance from the point and finds the step of length r that ends there. SetAltitudeRange must
 * have set the range before the blend in ComputeSlide means anything.
 */
#include "game/world/TFObstacleLine.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"

#include <cmath>

u32 TFObstacleLine::s_nextId = 0;

TFObstacleLine::TFObstacleLine() : TFMapPoint(6), id(s_nextId++) {}

TFObstacleLine::TFObstacleLine(const VXGeoPoint2D& p, float in, float width) : TFMapPoint(p, 6), id(s_nextId++)
{
    SetAltitudeRange(in, width);
}

// The range is one of distance from the point. Width must not be zero, as both blend values divide
// by it.
void TFObstacleLine::SetAltitudeRange(float in, float width)
{
    outer = in + width;
    factor = 1.0f / width;
    offset = -in / width;
    inner = in;
}

void TFObstacleLine::SetNormals(const VXGeoVector2D& first, const VXGeoVector2D& second)
{
    kind &= ~0x4u;
    normal1 = first;
    normal2 = second;
    reflex = first.CrossProduct(second, 1.0f) >= 0.0f ? 0 : 1;
}

bool TFObstacleLine::IsNear(const VXGeoPoint2D& p, float& d) const
{
    const VXGeoVector2D v(point, p);
    d = std::hypot(v.x, v.y);
    if (d > outer)
        return false;
    if (kind & 0x4)
        return true;
    const float c1 = normal1.CrossProduct(v, 1.0f);
    const float c2 = normal2.CrossProduct(v, 1.0f);
    // A plain corner needs both half-plane tests to hold, a reflex one either of them, since its
    // sector is wider than a half turn. A point on the first normal counts, one on the second
    // alone does not.
    return reflex == 0 ? (c1 >= 0.0f && c2 < 0.0f) : (c1 >= 0.0f || c2 < 0.0f);
}

bool TFObstacleLine::ComputeSlide(VXGeoVector2D& out, const VXGeoVector2D& move, const VXGeoPoint2D& p,
                                  const VXGeoPoint2D&, float r, float q, float m) const
{
    const float t = q - m;
    VXGeoVector2D u(p, point);
    const float D = std::hypot(u.x, u.y);
    float R;
    if (t < inner)
    {
        // When p is already inside the limit, the target is almost a full step further out; 0.99
        // keeps the two circles below intersecting.
        if (D - m - inner < 0.0f)
            R = D < q ? 0.99f * r + D : 0.99f * r + q;
        else
            R = m + inner;
    }
    else
    {
        if (t >= outer)
            return false;
        const float lambda = t * factor + offset;
        // At the inner limit this keeps the present distance D, at the outer limit it gives q.
        R = (1.0f - lambda) * D + q * lambda;
    }
    if (D < 1e-15f)
        return false;
    u /= D;
    // Intersects the circle of radius r around p with that of radius R around the point; a is the
    // part of the step towards the point. D 5, r 3 and R 4 give a 1.8 and b 2.4.
    const float a = ((r * r - R * R) / D + D) * 0.5f;
    if (std::fabs(a) > r)
        return false;
    const float b = std::sqrt(r * r - a * a);
    if (move.CrossProduct(u, 1.0f) <= 0.0f)
        out = VXGeoVector2D(u.x * a - u.y * b, u.y * a + u.x * b);
    else
        out = VXGeoVector2D(u.x * a + u.y * b, u.y * a - u.x * b);
    return true;
}

bool TFObstacleLine::Serialize(VXFile& file)
{
    // The repulsion is worked out from these numbers; its flags are the level's bytes.
    TFSaveFields f(file);
    return f.Coordinate("TFObstacleLine point", point.x) && f.Coordinate("TFObstacleLine point", point.y) &&
           f.Plain("TFObstacleLine reflex", reflex) && f.Coordinate("TFObstacleLine normal1", normal1.x) &&
           f.Coordinate("TFObstacleLine normal1", normal1.y) &&
           f.Coordinate("TFObstacleLine normal2", normal2.x) &&
           f.Coordinate("TFObstacleLine normal2", normal2.y) && f.Coordinate("TFObstacleLine outer", outer) &&
           f.Coordinate("TFObstacleLine factor", factor) && f.Coordinate("TFObstacleLine offset", offset) &&
           f.Coordinate("TFObstacleLine inner", inner) && f.Plain("TFObstacleLine id", id) &&
           f.Plain("TFObstacleLine repel", repel[0]) && f.Plain("TFObstacleLine repel", repel[1]) &&
           f.Plain("TFObstacleLine repel", repel[2]) && f.Plain("TFObstacleLine repel", repel[3]);
}
