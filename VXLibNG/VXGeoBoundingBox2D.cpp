/*
 * Implements an axis-aligned box that grows around points, is tested against points, lines and
 * polygons, and clips segments and polygons to itself. The valid flag marks whether min and max
 * mean anything: the first point added to an invalid box becomes both corners. Intersection tests
 * go from cheap to costly, first a rejection by sides, then a look for an end inside, then the
 * corners against the line; polylines and polygons build on the segment test. Touching the border
 * counts as meeting the box, except in the strict and half-open point tests. Moving, scaling,
 * IsOnBorder and ClipPolygon use the corners without asking valid, so their callers must know the
 * box is valid.
 */
#include "VXLibNG/VXGeoBoundingBox2D.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoArrayPolygon2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoSegment2D.h"

#include <algorithm>
#include <vector>

VXGeoBoundingBox2D::VXGeoBoundingBox2D(const VXGeoSegment2D& s)
{
    AddSegment(s);
}

VXGeoBoundingBox2D::VXGeoBoundingBox2D(const VXGeoBoundingBox2D& other) : valid(other.valid)
{
    if (other.valid)
    {
        min = other.min;
        max = other.max;
    }
}

VXGeoBoundingBox2D& VXGeoBoundingBox2D::operator=(const VXGeoBoundingBox2D& other)
{
    if (this == &other)
        return *this;
    // An invalid source passes on only its flag; the corners here keep their old numbers, which
    // nobody may then rely on.
    valid = other.valid;
    if (other.valid)
    {
        min = other.min;
        max = other.max;
    }
    return *this;
}

// Stores the corners as given, without sorting, and marks the box valid even when it returns
// false. (5, 0) with (1, 3) is such a case: the caller must test the result or ask IsCoherent.
bool VXGeoBoundingBox2D::Set(const VXGeoPoint2D& a, const VXGeoPoint2D& b)
{
    min = a;
    max = b;
    valid = 1;
    return a.x <= b.x && a.y <= b.y;
}

bool VXGeoBoundingBox2D::IsCoherent() const
{
    return !valid || (min.x <= max.x && min.y <= max.y);
}

void VXGeoBoundingBox2D::AddPoint(const VXGeoPoint2D& p)
{
    if (!valid)
    {
        min = p;
        max = p;
        valid = 1;
        return;
    }
    if (p.x < min.x)
        min.x = p.x;
    if (p.x > max.x)
        max.x = p.x;
    if (p.y < min.y)
        min.y = p.y;
    if (p.y > max.y)
        max.y = p.y;
}

void VXGeoBoundingBox2D::AddSegment(const VXGeoSegment2D& s)
{
    AddPoint(s.p1);
    AddPoint(s.p2);
}

// An empty list leaves the box as it was, so an invalid box stays invalid.
void VXGeoBoundingBox2D::AddPolygon(const VXGeoPointList2D& list)
{
    for (const VXGeoPoint2D& p : list)
        AddPoint(p);
}

void VXGeoBoundingBox2D::AddBox(const VXGeoBoundingBox2D& b)
{
    AddPoint(b.min);
    AddPoint(b.max);
}

VXGeoPoint2D VXGeoBoundingBox2D::GetCenter() const
{
    // Added in double, as the sum of two large floats could overflow before it is halved.
    return VXGeoPoint2D(static_cast<float>((static_cast<double>(min.x) + max.x) / 2),
                        static_cast<float>((static_cast<double>(min.y) + max.y) / 2));
}

VXGeoBoundingBox2D VXGeoBoundingBox2D::operator+(const VXGeoVector2D& v) const
{
    return VXGeoBoundingBox2D(min + v, max + v);
}

VXGeoBoundingBox2D VXGeoBoundingBox2D::operator-(const VXGeoVector2D& v) const
{
    return VXGeoBoundingBox2D(min - v, max - v);
}

VXGeoBoundingBox2D& VXGeoBoundingBox2D::operator+=(const VXGeoVector2D& v)
{
    min += v;
    max += v;
    return *this;
}

VXGeoBoundingBox2D& VXGeoBoundingBox2D::operator-=(const VXGeoVector2D& v)
{
    min -= v;
    max -= v;
    return *this;
}

// Scales about the origin, not the centre: 2 to 4 times 3 becomes 6 to 12. A negative factor would
// swap min and max and leave the box incoherent.
void VXGeoBoundingBox2D::Scale(float f)
{
    min.x *= f;
    min.y *= f;
    max.x *= f;
    max.y *= f;
}

bool VXGeoBoundingBox2D::operator!=(const VXGeoBoundingBox2D& b) const
{
    return min != b.min || max != b.max;
}

VXGeoBoundingBox2D VXGeoBoundingBox2D::GetIntersection(const VXGeoBoundingBox2D& b) const
{
    VXGeoBoundingBox2D result;
    result = b;
    // Boxes that only touch are not separated: 0 to 4 and 4 to 9 give a valid box of width 0 at 4.
    // An invalid box on either side gives an invalid result.
    if (!valid || IsSeparatedFrom(b))
    {
        result.Invalidate();
        return result;
    }
    if (result.min.x < min.x)
        result.min.x = min.x;
    if (result.min.y < min.y)
        result.min.y = min.y;
    if (result.max.x > max.x)
        result.max.x = max.x;
    if (result.max.y > max.y)
        result.max.y = max.y;
    return result;
}

bool VXGeoBoundingBox2D::Contains(const VXGeoPoint2D& p) const
{
    return valid && min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

bool VXGeoBoundingBox2D::ContainsStrictly(const VXGeoPoint2D& p) const
{
    return valid && min.x < p.x && p.x < max.x && min.y < p.y && p.y < max.y;
}

// Leaves out the right and bottom border, so that boxes laid side by side never both claim a
// point: with 0 to 4 and 4 to 8, x 4 belongs to the second alone.
bool VXGeoBoundingBox2D::ContainsHalfOpen(const VXGeoPoint2D& p) const
{
    return valid && min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y;
}

bool VXGeoBoundingBox2D::ContainsSegment(const VXGeoSegment2D& s) const
{
    return valid && Contains(s.p1) && Contains(s.p2);
}

bool VXGeoBoundingBox2D::ContainsBox(const VXGeoBoundingBox2D& b) const
{
    // Two opposite corners are enough, because the sides run along the axes.
    return b.valid && ContainsSegment(VXGeoSegment2D(b.min, b.max));
}

bool VXGeoBoundingBox2D::IsOnBorder(const VXGeoPoint2D& p) const
{
    bool onSide = (p.x == min.x || p.x == max.x) && min.y <= p.y && p.y <= max.y;
    bool onTopOrBottom = (p.y == min.y || p.y == max.y) && min.x <= p.x && p.x <= max.x;
    return onSide || onTopOrBottom;
}

bool VXGeoBoundingBox2D::IsSeparatedFrom(const VXGeoBoundingBox2D& b) const
{
    if (!valid || !b.valid)
        return true;
    // Both corners of b are tested against each side, so the answer does not hang on b having its
    // corners in order.
    return (b.min.x < min.x && b.max.x < min.x) || (b.min.x > max.x && b.max.x > max.x) ||
           (b.min.y < min.y && b.max.y < min.y) || (b.min.y > max.y && b.max.y > max.y);
}

bool VXGeoBoundingBox2D::IsSegmentOutside(const VXGeoSegment2D& s) const
{
    if (!valid)
        return true;
    const VXGeoPoint2D& a = s.p1;
    const VXGeoPoint2D& b = s.p2;
    // A quick rejection only: false does not prove a meeting. With a box from 0 to 4 on both axes,
    // the segment (-2, 3) to (3, 8) passes the corner outside, yet no single side has both ends
    // beyond it.
    return (a.x < min.x && b.x < min.x) || (a.x > max.x && b.x > max.x) || (a.y < min.y && b.y < min.y) ||
           (a.y > max.y && b.y > max.y);
}

bool VXGeoBoundingBox2D::IsHalfLineOutside(const VXGeoHalfLine2D& h) const
{
    if (!valid)
        return true;
    const VXGeoPoint2D& o = h.p1;
    const VXGeoPoint2D& p = h.p2;
    // The line starts at p1 and runs on through p2: it misses for certain when it starts beyond a
    // side and does not head back towards it.
    return (o.x < min.x && p.x <= o.x) || (o.x > max.x && p.x >= o.x) || (o.y < min.y && p.y <= o.y) ||
           (o.y > max.y && p.y >= o.y);
}

bool VXGeoBoundingBox2D::IsLineOutside(const VXGeoLine2D& l) const
{
    if (!valid)
        return true;
    const VXGeoPoint2D& a = l.p1;
    const VXGeoPoint2D& b = l.p2;
    // Rejects upright and level lines only; a slanted line crosses every side's extension
    // somewhere and needs the corner test of IntersectsLine.
    return (a.x == b.x && (a.x < min.x || a.x > max.x)) || (a.y == b.y && (a.y < min.y || a.y > max.y));
}

bool VXGeoBoundingBox2D::IntersectsLine(const VXGeoLine2D& l) const
{
    if (!valid || IsLineOutside(l))
        return false;
    // The line meets the box unless all four corners lie strictly on one side of it.
    double dx = static_cast<double>(l.p2.x) - l.p1.x;
    double dy = static_cast<double>(l.p2.y) - l.p1.y;
    // The sign tells on which side of the line a point lies, 0 meaning on it. For a box from 0 to
    // 4 and the line (0, 6) to (6, 0), corner (0, 0) gives -36 and (4, 4) gives 12, so the line
    // runs between them.
    auto side = [&](float qx, float qy)
    { return dx * (static_cast<double>(qy) - l.p1.y) - dy * (static_cast<double>(qx) - l.p1.x); };
    double c0 = side(min.x, min.y);
    if (c0 == 0.0)
        return true;
    const float corners[3][2] = {{max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    for (const auto& corner : corners)
    {
        double c = side(corner[0], corner[1]);
        if ((c0 > 0.0 && c <= 0.0) || (c0 < 0.0 && c >= 0.0))
            return true;
    }
    return false;
}

bool VXGeoBoundingBox2D::IntersectsSegment(const VXGeoSegment2D& s) const
{
    if (!valid || IsSegmentOutside(s))
        return false;
    if (Contains(s.p1) || Contains(s.p2))
        return true;
    // Testing the endless line is enough here: with both ends outside and no side having both
    // beyond it, a line that meets the box does so between the ends.
    return IntersectsLine(s);
}

bool VXGeoBoundingBox2D::IntersectsHalfLine(const VXGeoHalfLine2D& h) const
{
    if (!valid || IsHalfLineOutside(h))
        return false;
    if (Contains(h.p1))
        return true;
    // The same holds for a half line: one that starts past the box and leads away was rejected
    // above.
    return IntersectsLine(h);
}

bool VXGeoBoundingBox2D::IntersectsPolyline(const VXGeoPointArray2D& points) const
{
    u32 n = points.GetCount();
    if (n == 0)
        return false;
    if (n == 1)
        return Contains(points.GetAt(0));
    // All points are tried before any edge, as a point inside answers at less cost than the corner
    // test.
    for (const VXGeoPoint2D& p : points)
    {
        if (Contains(p))
            return true;
    }
    for (u32 i = 0; i + 1 < n; ++i)
    {
        if (IntersectsSegment(points.GetEdge(i)))
            return true;
    }
    return false;
}

bool VXGeoBoundingBox2D::IntersectsArrayPolygon(const VXGeoArrayPolygon2D& polygon) const
{
    u32 n = polygon.GetCount();
    if (n == 0)
        return false;
    if (n == 1)
        return Contains(polygon.GetVertex(0));
    if (IntersectsPolyline(polygon))
        return true;
    // The polyline test leaves the outline open, so the edge between the last and the first vertex
    // is tested apart.
    if (IntersectsSegment(VXGeoSegment2D(polygon.GetVertex(0), polygon.GetVertex(n - 1))))
        return true;
    // Neither outline nor vertices touch the box: it meets the polygon only by lying inside it.
    return polygon.IsPointInside(min);
}

// Returns the part of the segment inside the box, or an empty shape when there is none; the
// direction from p1 to p2 is kept.
VXGeoShape2D VXGeoBoundingBox2D::ClipSegment(const VXGeoSegment2D& s) const
{
    VXGeoShape2D result;
    if (!valid || IsSegmentOutside(s))
        return result;
    const VXGeoPoint2D& a = s.p1;
    const VXGeoPoint2D& b = s.p2;
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; };
    // The rejection above has shown that x lies within the box, so clamping y is all that remains;
    // the level case below is the same with the axes exchanged.
    if (b.x - a.x == 0.0f)
    {
        result.SetSegment(VXGeoSegment2D(VXGeoPoint2D(a.x, clamp(a.y, min.y, max.y)),
                                         VXGeoPoint2D(b.x, clamp(b.y, min.y, max.y))));
        return result;
    }
    if (b.y - a.y == 0.0f)
    {
        result.SetSegment(VXGeoSegment2D(VXGeoPoint2D(clamp(a.x, min.x, max.x), a.y),
                                         VXGeoPoint2D(clamp(b.x, min.x, max.x), b.y)));
        return result;
    }

    // Parametric clip on t in [0, 1] along a + t (b - a).
    double dx = static_cast<double>(b.x) - a.x;
    double dy = static_cast<double>(b.y) - a.y;
    double tmin = 0.0, tmax = 1.0;
    // Narrows the range of t for one axis. Box 0 to 4, segment (-2, 1) to (6, 5): x gives tmin 2 /
    // 8 = 0.25 and tmax 6 / 8 = 0.75, y gives 3 / 4 = 0.75 again, so the result runs from (0, 2)
    // to (4, 4).
    auto clipAxis = [&](double d, float from, float to, float lo, float hi)
    {
        if (d > 0.0)
        {
            if (from < lo)
                tmin = std::max(tmin, (lo - static_cast<double>(from)) / d);
            if (to > hi)
                tmax = std::min(tmax, (hi - static_cast<double>(from)) / d);
        }
        else
        {
            if (from > hi)
                tmin = std::max(tmin, (hi - static_cast<double>(from)) / d);
            if (to < lo)
                tmax = std::min(tmax, (lo - static_cast<double>(from)) / d);
        }
    };
    clipAxis(dx, a.x, b.x, min.x, max.x);
    clipAxis(dy, a.y, b.y, min.y, max.y);
    // The segment leaves the range of one axis before it enters that of the other: it passes a
    // corner outside.
    if (tmin > tmax)
        return result;
    // An end inside keeps its own coordinates.
    VXGeoPoint2D first =
        tmin == 0.0 ? a
                    : VXGeoPoint2D(static_cast<float>(a.x + tmin * dx), static_cast<float>(a.y + tmin * dy));
    VXGeoPoint2D second =
        tmax == 1.0 ? b
                    : VXGeoPoint2D(static_cast<float>(a.x + tmax * dx), static_cast<float>(a.y + tmax * dy));
    result.SetSegment(VXGeoSegment2D(first, second));
    return result;
}

namespace
{

// Border codes of the polygon clip: edge bits top 1, right 2, bottom 4, left 8; 16 marks a corner.
u8 BorderCode(const VXGeoPoint2D& p, const VXGeoBoundingBox2D& box)
{
    // Exact comparison works because ClipPolygon puts border points at the values of min and max,
    // which survive the way to double and back. The top left corner gives 16 + 1 + 8 = 25.
    if (p.x == box.min.x)
        return p.y == box.min.y ? 25 : p.y == box.max.y ? 28 : 8;
    if (p.x == box.max.x)
        return p.y == box.min.y ? 19 : p.y == box.max.y ? 22 : 2;
    if (p.y == box.min.y)
        return 1;
    if (p.y == box.max.y)
        return 4;
    return 0;
}

bool ShareEdge(u8 a, u8 b)
{
    // The mask drops the corner bit, or any two corners would seem to share an edge: 25 and 22
    // have only 16 in common.
    return (a & b & 15) != 0;
}

} // namespace

// Fills out with the part of the polygon inside the box; out stays empty when fewer than three
// points remain. Points gather in a local list first, so each early return leaves out cleared.
void VXGeoBoundingBox2D::ClipPolygon(const VXGeoPolygon2D& in, VXGeoPolygon2D& out) const
{
    if (&in == &out)
    {
        // Clipping in place: work from a copy, since the output is cleared first.
        VXGeoPolygon2D source(in);
        ClipPolygon(source, out);
        return;
    }
    out.Clear();
    u32 n = in.GetCount();
    if (n == 0)
        return;

    // Stands for a crossing that never comes, or with a minus for one long past, on edges parallel
    // to a side.
    constexpr double INF = 3.4028234663852886e38;
    std::vector<VXGeoPoint2D> result;
    auto add = [&result](double x, double y)
    { result.emplace_back(static_cast<float>(x), static_cast<float>(y)); };
    const double minX = min.x, minY = min.y, maxX = max.x, maxY = max.y;

    // Edge by edge, from the previous vertex P to the vertex V (the last vertex precedes the first).
    VXGeoPoint2D prev = in.GetVertex(n - 1);
    for (const VXGeoPoint2D& v : in)
    {
        const double px = prev.x, py = prev.y;
        const double dx = static_cast<double>(v.x) - px;
        const double dy = static_cast<double>(v.y) - py;
        prev = v;

        double xin, xout, yin, yout;
        // Picks for each axis the side an edge enters by and the side it leaves by: moving right,
        // it enters at minX and leaves at maxX. An upright edge right of the box counts as leaving
        // at maxX, so that corners are added on its own side.
        if (dx > 0.0 || (dx == 0.0 && px > maxX))
        {
            xin = minX;
            xout = maxX;
        }
        else
        {
            xin = maxX;
            xout = minX;
        }
        if (dy > 0.0 || (dy == 0.0 && py > maxY))
        {
            yin = minY;
            yout = maxY;
        }
        else
        {
            yin = maxY;
            yout = minY;
        }

        // Crossing times as fractions of the edge, 0 at P and 1 at V. A parallel edge between the
        // two sides never leaves; one outside them has left already.
        double toutx = dx != 0.0 ? (xout - px) / dx : (minX <= px && px <= maxX ? INF : -INF);
        double touty = dy != 0.0 ? (yout - py) / dy : (minY <= py && py <= maxY ? INF : -INF);
        double tout1, tout2;
        if (toutx >= touty)
        {
            tout1 = touty;
            tout2 = toutx;
        }
        else
        {
            tout1 = toutx;
            tout2 = touty;
        }
        // Both exits lie behind the start, so this edge adds neither a crossing nor a corner.
        if (tout2 <= 0.0)
            continue;

        double tinx = dx != 0.0 ? (xin - px) / dx : -INF;
        double tiny = dy != 0.0 ? (yin - py) / dy : -INF;
        double tin2 = tinx >= tiny ? tinx : tiny;

        if (tout1 >= tin2)
        {
            // The edge crosses the box: its entry (unless it starts inside) and its exit or end.
            if (tout1 > 0.0 && tin2 <= 1.0)
            {
                if (tin2 > 0.0)
                {
                    if (tinx <= tiny)
                        add(px + dx * tiny, yin);
                    else
                        add(xin, py + dy * tinx);
                }
                if (tout1 < 1.0)
                {
                    if (toutx >= touty)
                        add(px + dx * touty, yout);
                    else
                        add(xout, py + dy * toutx);
                }
                else
                {
                    result.push_back(v);
                }
            }
        }
        else if (0.0 < tout1 && tout1 <= 1.0)
        {
            // The edge passes through a corner region: the box corner it turns around.
            if (tinx >= tiny)
                add(xin, yout);
            else
                add(xout, yin);
        }
        // Once the edge is past both exit sides, the outline has to turn round their shared
        // corner. Box 0 to 4, edge (2, 2) to (6, 10): it leaves at t 0.25 through (3, 4), and at
        // 0.5 it is past the right side too, which adds (4, 4).
        if (0.0 < tout2 && tout2 <= 1.0)
            add(xout, yout);
    }

    if (result.size() < 3)
        return;

    // Drop corner vertices that the clip left as spikes or duplicates along the box's border.
    std::vector<u8> codes;
    codes.reserve(result.size());
    for (const VXGeoPoint2D& p : result)
        codes.push_back(BorderCode(p, *this));
    size_t i = 0;
    while (i < result.size())
    {
        size_t count = result.size();
        size_t prevIndex = i == 0 ? count - 1 : i - 1;
        size_t nextIndex = i + 1 == count ? 0 : i + 1;
        u8 c = codes[i], cp = codes[prevIndex], cn = codes[nextIndex];
        // A corner goes when the next point has its code, or when both neighbours lie on one side
        // with it, a detour along that side. Corner 25 between two points of code 1 goes; between
        // codes 1 and 8 it stays, as the outline really turns there.
        bool remove = (c & 16) && (c == cn || (ShareEdge(cp, c) && ShareEdge(cn, c) && ShareEdge(cp, cn)));
        if (remove)
        {
            result.erase(result.begin() + static_cast<std::ptrdiff_t>(i));
            codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(i));
            if (result.size() < 3)
                return;
            // A removal gives other points new neighbours, so the search starts over; it ends
            // because the list shrinks each time.
            i = 0;
            continue;
        }
        ++i;
    }
    for (const VXGeoPoint2D& p : result)
        out.AddVertex(p);
}

bool VXGeoBoundingBox2D::Serialize(VXFile& file)
{
    // One routine reads and writes, so this order is the stored format: four floats, then one byte
    // for valid. Error codes are negative, and the first one stops the chain; when reading, the
    // fields before it have already changed.
    if (file.Serialize(&min.x, 4) < 0 || file.Serialize(&min.y, 4) < 0 || file.Serialize(&max.x, 4) < 0 ||
        file.Serialize(&max.y, 4) < 0 || file.Serialize(&valid, 1) < 0)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    }
    return true;
}
