#pragma once

#include "VXLibNG/VXGeoArrayPolygon2D.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "game/world/TFSectorKind.h"

class VXFile;
class VXDrawManager;
class TFFastFindGrid;

// A polygon on one map layer that gives an area of the level a meaning (kind bits). Ids come
// from one level-wide counter, reset when a level's grid is built; the id is the sector's slot
// in the grid's sectors by id and the form in which sector pointers are saved.
class TFSector
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSector();
    explicit TFSector(u32 kind);
    // A script handle that names the sector (an AI event's location) goes stale with it.
    virtual ~TFSector();
    TFSector(const TFSector&) = delete;
    TFSector& operator=(const TFSector&) = delete;

    // Reads the polygon record (u8, u16 n, n x {s16 x, s16 y}, u8); with clamp, x is kept in
    // 0 .. grid width x 64 and y in 0 .. grid height x 64. Returns the bytes read.
    virtual u32 LoadPolygon(VXFile& file, bool clamp);
    // Debug painting of what the sector holds; nothing in the base.
    virtual void PaintDetails(u32, i32, u32, u32, u32) {}
    // The run-time state; the base saves nothing.
    virtual bool Serialize(VXFile&) { return true; }
    // Lifts and buildings read their own record after the polygon; the base reads nothing.
    virtual u32 LoadDetails(VXFile&, TFFastFindGrid&) { return 0; }

    // Fills the polygon translucently through the shape painter (colour 0xRRGGBB, level the alpha
    // of 256); nothing for an inactive sector or one of fewer than 3 vertices.
    void Paint(u32 colour, i32 level, u32 flags) const;
    // Every edge (last vertex to first included) clipped to the view (whose top-left corner is
    // the view origin), scaled by the zoom and drawn on the draw manager's surface 0.
    void DrawOutline(VXDrawManager& draw, u16 colour, const VXGeoBoundingBox2D& view, float zoom, u32 flags) const;

    // Box and polygon both contain the point.
    bool Contains(const VXGeoPoint2D& p) const { return box.Contains(p) && polygon.IsPointInside(p); }
    bool HasKind(u32 bits) const { return (kind & bits) == bits; }
    void AddVertex(const VXGeoPoint2D& p);

    static void ResetIdCounter() { s_made = 0; }
    // The id no sector of a level may take: sectors made after 65535 others all get it, so that
    // ids never wrap onto live ones (the grid refuses to keep such a sector).
    static constexpr u16 kOverflowId = 65535;

    VXGeoArrayPolygon2D polygon;
    u32 kind = 0;
    u8 active = 1;
    i16 layer = -1;
    u16 id = 0;
    VXGeoBoundingBox2D box;
    // Door-state bits of a motion area or obstacle sub-sector, read with it from 'STAT'.
    u32 doorMask = 0;
    // Grid query stamp: a collection adds the sector only when this differs from its stamp.
    mutable u32 queryStamp = 0;

private:
    static u16 NextId();
    // Sectors made since the counter was reset.
    static u32 s_made;
};
