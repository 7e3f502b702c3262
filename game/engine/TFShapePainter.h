#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoSegment2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

#include <vector>

class VXDrawManager;
class VXGeoPolygon2D;

// Draws plain shapes given in map units onto the surface the level is drawn on: each shape is
// clipped to the clip box (the painter's own box, in map units), moved to the box's top-left
// corner and scaled by the zoom, so that callers work in map coordinates only. One painter for
// the program's life; the frame render hands it the frame's surface, box and zoom.
class TFShapePainter : public VXGeoBoundingBox2D
{
public:
    explicit TFShapePainter(VXDrawManager* drawManager);
    ~TFShapePainter();
    TFShapePainter(const TFShapePainter&) = delete;
    TFShapePainter& operator=(const TFShapePainter&) = delete;

    // The painter while one lives, else null.
    static TFShapePainter* GetInstance();
    // Makes the program's painter unless one lives; it stays until the program ends.
    static TFShapePainter& Acquire(VXDrawManager* drawManager);

    // The frame's surface, clip box (map units) and zoom; the background is the picture that
    // translucent fills blend over (the level's map surface, in map units).
    void SetTarget(VXSurfaceId target, const VXGeoBoundingBox2D& box, float scale,
                   VXSurfaceId backgroundSurface = VXSURFACE_INVALID);

    // The part of a segment inside the clip box as a one-pixel line.
    void DrawSegment(const VXGeoSegment2D& segment, u16 colour) const;
    // The same step for a caller's own surface, clip box and zoom (the map objects' debug
    // drawing): nothing when the segment misses the box.
    static void PaintSegment(VXDrawManager& draw, VXSurfaceId target, const VXGeoBoundingBox2D& clip,
                             float scale, const VXGeoSegment2D& segment, u16 colour);
    // The open polyline through the points; fewer than two draw nothing.
    void DrawPolyline(const std::vector<VXGeoPoint2D>& points, u16 colour) const;
    // The part of the box inside the clip box, filled.
    void DrawBox(const VXGeoBoundingBox2D& box, u16 colour) const;
    // Filled squares of half size `halfSize` every `spacing` units along the segment. `phase` is
    // how far the first dot lies from `from`; it comes back as where the next segment of a chain
    // puts its first dot. Returns the dots drawn.
    u32 DrawDottedLine(const VXGeoPoint2D& from, const VXGeoPoint2D& to, float& phase, float spacing,
                       float halfSize, u32 colour) const;
    // The polygon filled translucently over the map picture: colour 0xRRGGBB, alpha 0 to 256.
    void FillPolygon(const VXGeoPolygon2D& polygon, u32 colour, u32 alpha) const;
    // The outline of a circle lying on the ground (an ellipse flattened by the map's angle), and of
    // a round circle, written into a surface the caller has locked; pixels outside it are skipped.
    void PaintGroundCircle(const VXViewport& viewport, const VXGeoPoint2D& centre, u16 radius,
                           u16 colour) const;
    void PaintCircle(const VXViewport& viewport, const VXGeoPoint2D& centre, u16 radius, u16 colour) const;
    // The screen pixel of 0x00RRGGBB in the draw manager's format (5-6-5 unless it runs at 15 bits).
    u16 MakeColor24(u32 rgb) const;

    // Screen pixels per map unit, the target surface and the draw manager (borrowed).
    float zoom = 1.0f;
    VXSurfaceId surface = VXSURFACE_SCREEN;
    VXDrawManager* drawManager = nullptr;
    VXSurfaceId background = VXSURFACE_INVALID;

private:
    VXGeoPoint2D ToScreen(const VXGeoPoint2D& p) const;
    void PaintEllipse(const VXViewport& viewport, const VXGeoPoint2D& centre, u16 radius, u16 colour,
                      bool flat) const;
};
