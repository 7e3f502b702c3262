/*
 * Draws simple shapes given in map coordinates onto a surface that shows part of the map at some
 * zoom. SetTarget has to come first: it makes the painter itself the visible map box, which the
 * other methods clip against and subtract from their points before scaling. Lines, boxes and
 * polygons go through the draw manager, while ellipses are written straight into a viewport's
 * pixels. One painter at a time is reachable through a global pointer, which Acquire fills on
 * demand.
 */
#include "game/engine/TFShapePainter.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoShape2D.h"

#include <cmath>
#include <memory>

namespace
{

// The painter constructed last, whoever owns it; null once that one is destroyed.
TFShapePainter* s_painter = nullptr;
// The painter that Acquire makes: kept until the program ends, as the running game's is.
std::unique_ptr<TFShapePainter> s_programPainter;

// The map is seen at 35 degrees: a ground circle's vertical semi-axis is sin(35 degrees) times its
// horizontal one.
constexpr float kGroundFlattening = 0.573576436f;

} // namespace

TFShapePainter::TFShapePainter(VXDrawManager* manager) : drawManager(manager)
{
    s_painter = this;
}

TFShapePainter::~TFShapePainter()
{
    // An older painter may die after a newer one took over, and must then leave the newer one's
    // pointer alone.
    if (s_painter == this)
        s_painter = nullptr;
}

TFShapePainter* TFShapePainter::GetInstance()
{
    return s_painter;
}

TFShapePainter& TFShapePainter::Acquire(VXDrawManager* manager)
{
    // The constructor sets s_painter, so the pointer is valid below. If an earlier program painter
    // is replaced here, it is destroyed after the new one has registered, and so does not clear
    // the pointer.
    if (!s_painter)
        s_programPainter = std::make_unique<TFShapePainter>(manager);
    // A null manager keeps the one the painter already has.
    if (manager)
        s_painter->drawManager = manager;
    return *s_painter;
}

void TFShapePainter::SetTarget(VXSurfaceId target, const VXGeoBoundingBox2D& box, float scale,
                               VXSurfaceId backgroundSurface)
{
    background = backgroundSurface;
    surface = target;
    min = box.min;
    max = box.max;
    valid = box.valid;
    zoom = scale;
}

// With the box starting at (100, 50) and zoom 2, map point (110, 60) lands at (20, 20).
VXGeoPoint2D TFShapePainter::ToScreen(const VXGeoPoint2D& p) const
{
    VXGeoPoint2D s(p.x - min.x, p.y - min.y);
    if (zoom != 1.0f)
        s = VXGeoPoint2D(s.x * zoom, s.y * zoom);
    return s;
}

void TFShapePainter::PaintSegment(VXDrawManager& draw, VXSurfaceId target, const VXGeoBoundingBox2D& clip,
                                  float scale, const VXGeoSegment2D& segment, u16 colour)
{
    // Clipping happens in map units, before the shift and the scaling, so the clip box must be in
    // map units too. A segment wholly outside yields no segment and draws nothing.
    const VXGeoShape2D clipped = clip.ClipSegment(segment);
    const VXGeoSegment2D* s = clipped.GetSegment();
    if (!s)
        return;
    VXGeoPoint2D a(s->p1.x - clip.min.x, s->p1.y - clip.min.y);
    VXGeoPoint2D b(s->p2.x - clip.min.x, s->p2.y - clip.min.y);
    if (scale != 1.0f)
    {
        a = VXGeoPoint2D(a.x * scale, a.y * scale);
        b = VXGeoPoint2D(b.x * scale, b.y * scale);
    }
    draw.DrawLine(target, a, b, colour);
}

void TFShapePainter::DrawSegment(const VXGeoSegment2D& segment, u16 colour) const
{
    if (drawManager && IsValid())
        PaintSegment(*drawManager, surface, *this, zoom, segment, colour);
}

void TFShapePainter::DrawPolyline(const std::vector<VXGeoPoint2D>& points, u16 colour) const
{
    for (size_t i = 1; i < points.size(); ++i)
        DrawSegment(VXGeoSegment2D(points[i - 1], points[i]), colour);
}

void TFShapePainter::DrawBox(const VXGeoBoundingBox2D& box, u16 colour) const
{
    if (!drawManager || !IsValid() || !box.IsValid() || !box.Intersects(*this))
        return;
    const VXGeoBoundingBox2D inside = box.GetIntersection(*this);
    if (!inside.IsValid())
        return;
    const VXGeoBoundingBox2D screen(ToScreen(inside.min), ToScreen(inside.max));
    drawManager->Fill(surface, &screen, colour);
}

// On entry phase is the distance from the start to the first dot; on return it is the same for the
// next segment, so dots stay evenly spaced round corners. With length 25, phase 4 and spacing 10,
// dots fall at 4, 14 and 24 and phase becomes 9: the 1 left over plus 9 makes the next 10. The
// result counts only dots that meet the visible box.
u32 TFShapePainter::DrawDottedLine(const VXGeoPoint2D& from, const VXGeoPoint2D& to, float& phase,
                                   float spacing, float halfSize, u32 colour) const
{
    const VXGeoVector2D d = to - from;
    const float length = d.GetLength(1.0f);
    if (length < phase)
    {
        if (length > 0.0f)
            phase -= length; // shorter than the gap: the next segment goes on counting
        return 0;
    }
    const VXGeoVector2D unit = d / length;
    VXGeoPoint2D centre = from + unit * phase;
    const VXGeoVector2D step = unit * spacing;
    const u32 steps = spacing > 0.0f ? static_cast<u32>((length - phase) / spacing) : 0;
    // Updated before the check for a usable target, so the pattern advances alike whether or not
    // anything can be drawn.
    phase = static_cast<float>(steps) * spacing + (spacing - (length - phase));
    if (!drawManager || !IsValid())
        return 0;
    u32 drawn = 0;
    for (u32 i = 0; i <= steps; ++i, centre += step)
    {
        const VXGeoBoundingBox2D dot(centre.x - halfSize, centre.y - halfSize, centre.x + halfSize,
                                     centre.y + halfSize);
        const VXGeoBoundingBox2D inside = dot.GetIntersection(*this);
        if (!inside.IsValid())
            continue;
        const VXGeoBoundingBox2D screen(ToScreen(inside.min), ToScreen(inside.max));
        drawManager->Fill(surface, &screen, static_cast<u16>(colour));
        ++drawn;
    }
    return drawn;
}

void TFShapePainter::FillPolygon(const VXGeoPolygon2D& polygon, u32 colour, u32 alpha) const
{
    if (!drawManager || !IsValid())
        return;
    VXGeoPolygon2D clipped;
    ClipPolygon(polygon, clipped);
    const u32 n = clipped.GetCount();
    // Clipping can leave nothing or a mere edge, which has no area to fill.
    if (n < 3)
        return;
    // The fill walks a closed chain: the last vertex first, then all of them.
    VXGeoPolygon2D closed;
    closed.AddVertex(clipped.GetVertex(n - 1));
    for (u32 i = 0; i < n; ++i)
        closed.AddVertex(clipped.GetVertex(i));
    if (background == VXSURFACE_INVALID)
        return; // nothing to blend over
    drawManager->PaintPolygon(background, surface, closed, static_cast<u32>(2.0f * zoom),
                              static_cast<i32>(min.x), static_cast<i32>(min.y), colour, alpha);
}

// Midpoint ellipse: one quadrant is walked from the top to the side using a running error term,
// and each point is mirrored into the other three. A flat ellipse keeps the horizontal semi-axis
// and shortens the vertical one, so radius 100 at zoom 1 starts at row 57. Radius 0 plots a single
// pixel.
void TFShapePainter::PaintEllipse(const VXViewport& viewport, const VXGeoPoint2D& centre, u16 radius,
                                  u16 colour, bool flat) const
{
    if (!viewport.pixels)
        return;
    VXGeoPoint2D p(centre.x - min.x, centre.y - min.y);
    u16 r = radius;
    if (zoom != 1.0f)
    {
        p = VXGeoPoint2D(p.x * zoom, p.y * zoom);
        r = static_cast<u16>(static_cast<i32>(static_cast<float>(radius) * zoom));
    }
    const float a = static_cast<float>(r);
    const float bf = flat ? a * kGroundFlattening : a;
    const float a2 = a * a, b2 = bf * bf;
    // Each mirrored pixel is tested on its own, so an ellipse partly outside the viewport is cut
    // at its edge.
    auto plot = [&](float x, float y)
    {
        const i32 xs[2] = {static_cast<i32>(p.x + x), static_cast<i32>(p.x - x)};
        const i32 ys[2] = {static_cast<i32>(p.y + y), static_cast<i32>(p.y - y)};
        for (i32 px : xs)
            for (i32 py : ys)
                if (px >= 0 && px < viewport.width && py >= 0 && py < viewport.height)
                    viewport.At(px, py) = colour;
    };
    float x = 0.0f, y = std::trunc(bf);
    float d1 = b2 - a2 * bf + a2 * 0.25f;
    plot(x, y);
    // The flatter part of the arc: x advances every step and y drops only when the error is not
    // negative. A round circle of radius 4 gives (0, 4), (1, 4) and (2, 3) here, then the test 48
    // < 40 ends the loop.
    while (b2 * (x + 1.0f) < a2 * (y - 0.5f))
    {
        if (d1 < 0.0f)
            d1 += b2 * (2.0f * x + 3.0f);
        else
        {
            d1 += b2 * (2.0f * x + 3.0f) + a2 * (2.0f - 2.0f * y);
            y -= 1.0f;
        }
        x += 1.0f;
        plot(x, y);
    }
    // The steeper part: the error is set up afresh from the point reached, y drops every step and
    // x advances only while the error is negative. The same circle goes on with (3, 2), (4, 1) and
    // (4, 0).
    float d2 = b2 * (x + 0.5f) * (x + 0.5f) + a2 * (y - 1.0f) * (y - 1.0f) - a2 * b2;
    while (y > 0.0f)
    {
        if (d2 < 0.0f)
        {
            d2 += b2 * (2.0f * x + 2.0f) + a2 * (3.0f - 2.0f * y);
            x += 1.0f;
        }
        else
            d2 += a2 * (3.0f - 2.0f * y);
        y -= 1.0f;
        plot(x, y);
    }
}

void TFShapePainter::PaintGroundCircle(const VXViewport& viewport, const VXGeoPoint2D& centre, u16 radius,
                                       u16 colour) const
{
    PaintEllipse(viewport, centre, radius, colour, true);
}

void TFShapePainter::PaintCircle(const VXViewport& viewport, const VXGeoPoint2D& centre, u16 radius,
                                 u16 colour) const
{
    PaintEllipse(viewport, centre, radius, colour, false);
}

// Packs 8-bit channels by dropping their low bits, as 5-5-5 on a 15-bit screen and otherwise, also
// without a manager, as 5-6-5. 0xFF8040 becomes 0x7E08 or 0xFC08.
u16 TFShapePainter::MakeColor24(u32 rgb) const
{
    const u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (drawManager && drawManager->GetBitDepth() == 15)
        return static_cast<u16>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
