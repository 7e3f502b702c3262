/*
 * Keeps a moving body off a wall segment by bending its step to run along the wall. IsNearWall
 * measures the signed distance along the normal, and ComputeSlide turns such a distance into a
 * replacement step of the same length r. Both need ComputeNormal to have run for the current
 * segment and kind.
 */
#include "game/world/TFMotionEdgeLine.h"

#include "game/engine/TFShapePainter.h"

#include <cmath>

void TFMotionEdgeLine::Draw(VXDrawManager& draw, const VXGeoBoundingBox2D& viewBox, float zoom, u16 colour)
{
    TFLine::Draw(draw, viewBox, zoom, colour);
    const VXGeoPoint2D middle((segment.p1.x + segment.p2.x) * 0.5f, (segment.p1.y + segment.p2.y) * 0.5f);
    TFShapePainter::PaintSegment(draw, VXSURFACE_SCREEN, viewBox, zoom,
                                 VXGeoSegment2D(middle, middle + normal * 4.0f), colour);
}

// Prepares the weight distance * factor + offset, which is 0 at inner and 1 at outer; width must
// not be zero. With in 2 and width 4, distance 4 gives 0.5.
void TFMotionEdgeLine::SetRange(float in, float width)
{
    inner = in;
    outer = in + width;
    factor = 1.0f / width;
    offset = -in / width;
}

void TFMotionEdgeLine::ComputeNormal()
{
    direction = VXGeoVector2D(segment.p1, segment.p2);
    const float length = std::hypot(direction.x, direction.y);
    if (length > 0.0f)
        direction /= length;
    normal = (kind & TF_LINE_WALKABLE) ? VXGeoVector2D(-direction.y, direction.x)
                                       : VXGeoVector2D(direction.y, -direction.x);
}

bool TFMotionEdgeLine::IsNearWall(const VXGeoPoint2D& p, float& s) const
{
    const VXGeoVector2D v(segment.p1, p);
    s = v.DotProduct(normal);
    if (!(kind & TF_LINE_TWO_SIDED) && s < 0.0f)
        return false;
    if (std::fabs(s) >= outer)
        return false;
    const VXGeoVector2D along(segment.p1, segment.p2);
    // The foot of p must lie between the two ends, ends included.
    return v.DotProduct(along) >= 0.0f && VXGeoVector2D(segment.p2, p).DotProduct(along) <= 0.0f;
}

bool TFMotionEdgeLine::ComputeSlide(VXGeoVector2D& out, const VXGeoVector2D& move, const VXGeoPoint2D& p,
                                    const VXGeoPoint2D&, float r, float q, float m) const
{
    const float s = VXGeoVector2D(segment.p1, p).DotProduct(normal);
    float e;
    if (q <= 0.0f)
    {
        if (q <= -(m + inner))
        {
            if (-q >= m + outer)
                return false;
            const float lambda = (-q - m) * factor + offset;
            e = s - ((1.0f - lambda) * s + q * lambda);
        }
        else
            e = s >= -(m + inner) ? s + (m + inner) : r * 0.95f;
    }
    else
    {
        if (q >= m + inner)
        {
            if (q >= m + outer)
                return false;
            // Shifts from pure sliding at the inner limit to the full approach at the outer one.
            // With the default range, m 2, s 6.5 and q 4.5, lambda is 0.5 and e is 1.
            const float lambda = (q - m) * factor + offset;
            e = s - ((1.0f - lambda) * s + q * lambda);
        }
        else
            e = s >= m + inner ? s - (m + inner) : r * -0.95f;
    }
    // A step of length r cannot cover more than r across the wall, and the root below needs this
    // too.
    if (std::fabs(e) > r)
        return false;
    const float k = std::sqrt(r * r - e * e);
    if (move.DotProduct(direction) <= 0.0f)
        out = VXGeoVector2D(-(normal.x * e + direction.x * k), -(normal.y * e + direction.y * k));
    else
        out = VXGeoVector2D(-normal.x * e + direction.x * k, -normal.y * e + direction.y * k);
    return true;
}
