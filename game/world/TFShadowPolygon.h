#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXGeoVector3D.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXViewport.h"
#include "game/world/TFConeEdge.h"
#include "game/world/TFConeEvent.h"
#include "game/world/TFConeSurface.h"
#include "game/world/TFConeWall.h"
#include "game/world/TFRecordPool.h"
#include "game/world/TFViewConeParams.h"

#include <memory>
#include <vector>

class TFElement;
class TFFastFindGrid;
class TFMask;
class TFSightObstacle;
class VXDrawManager;

// The view cone of one viewer, computed and drawn once per frame: the part of the map within
// its range and angle, on the ground and on raised floors, less the shadows of sight-blocking
// obstacles, under the map's occluding masks, as a tint over the level's background picture
// that fades from the apex to the rim. It is only a picture: who sees whom is decided by the
// characters' own sight tests through the grid.
//
// TFShadowPolygon.cpp: the cone and its surfaces; TFShadowPolygonShadows.cpp: the shadows of
// walls; TFShadowPolygonMask.cpp: the occlusion mask; TFShadowPolygonRaster.cpp: the column
// rasteriser and the fading; TFShadowPolygonWriters.cpp: the span writers.
//
// Map units throughout; "view units" are map units relative to the view's top-left corner.
class TFShadowPolygon
{
public:
    static constexpr float kIsometric = 0.57357645f; // map y per ground y
    static constexpr u32 kPoolBlock = 500;

    // How a point of a silhouette projects from the eye onto the surface.
    enum Projection : u8
    {
        ProjectNormal = 0,
        ProjectFar = 1,      // more than 10000 beside the apex
        ProjectBehind = 2,   // higher than the eye (lower, for the below-eye variant)
        ProjectEyeLevel = 3, // within half a unit of the eye's height
    };
    // Sides of a surface's neighbourhood, for rays that leave it.
    enum Side : u8
    {
        SideTop = 1,
        SideRight = 2,
        SideBottom = 4,
        SideLeft = 8,
    };
    // (layer, column, first row, last row, intensity where 16777216 is full tint, step per row);
    // columns and rows in view units.
    using SpanWriter = void (TFShadowPolygon::*)(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);

    // Null takes the running grid and draw manager.
    explicit TFShadowPolygon(TFFastFindGrid* grid = nullptr, VXDrawManager* drawManager = nullptr);
    ~TFShadowPolygon();
    TFShadowPolygon(const TFShadowPolygon&) = delete;
    TFShadowPolygon& operator=(const TFShadowPolygon&) = delete;

    // --- Level and screen ---
    // At level load: the stipple option (1 = every second pixel), the screen size; the level's
    // background surface and ambiance come from the running engine, when there is one.
    void InitForLevel(u8 stippleOption, u16 screenWidth, u16 screenHeight);
    // The background picture (map units) and whether the level lies in fog or night.
    void SetLevelSurface(VXSurfaceId background, bool fogOrNight);
    void SetScreenSize(u16 width, u16 height);
    void SelectSpanWriters(u8 stippleOption);
    // Debug ("SPHERE"): the last computed cone's range as a sphere around the eye, drawn as its
    // horizontal slices on the ground (the eye's own slice in another colour) and where it meets
    // the ground, painted into the screen inside the map view; nothing when the screen cannot be
    // locked. Answers the slices painted, the ground's among them.
    u32 DrawRangeOutline();

    // --- The cone ---
    // Computes and draws the cone seen from eye (map x, map y, height) into the target surface.
    // view: the visible map rectangle; a negative corner is fatal. No cone is drawn for a
    // half-angle outside 0..pi or a non-finite eye, direction or view.
    void Compute(const VXGeoBoundingBox2D& view, float zoom, TFElement* viewer, const VXGeoVector3D& eye,
                 const TFViewConeParams& params, VXSurfaceId target);
    // The geometry of the cone (steps of Compute); false: no cone.
    bool SetupCone(const VXGeoBoundingBox2D& view, float zoom, TFElement* viewer, const VXGeoVector3D& eye,
                   const TFViewConeParams& params);
    void Reset();
    void BuildSurfaces();
    // The eye's height above the surface: the ground's, or the signed distance from the floor's top.
    float GetEyeHeight(const TFConeSurface& surface) const;
    float GetSurfaceRadius(const TFConeSurface& surface) const;
    // In fog or night: the radius near light sectors, up to the daylight 400.
    float GetLitRadius(float radius, const TFConeSurface& surface);
    bool IsBoxInCone(const VXGeoBoundingBox2D& box) const;
    // The height of the surface at a ground point: 0 for the ground, the floor's top else.
    float GetSurfaceHeight(const TFConeSurface& surface, float x, float y) const;

    // --- Shadows of walls ---
    void CollectWalls();
    void BuildSilhouettes();
    void BuildSilhouettes(TFConeWall& wall) const;
    void DropChainsOutsideCone();
    bool IsChainInCone(const TFSightObstacle& obstacle, const TFSilhouetteChain& chain) const;
    // The shadow edges of every wall on the current surface, h the eye's height above it.
    void AddShadowEdges(float h);
    // The wall's chains clipped at `level` above the current surface: the part above it, or below
    // it for the below-eye variant, as projected outlines.
    void ClipChains(TFConeWall& wall, float level, bool below);
    Projection Project(const VXGeoVector3D& point, float h, bool belowEye, VXGeoPoint2D& out) const;
    VXGeoPoint2D RayExit(const VXGeoPoint2D& start, const VXGeoVector2D& direction, u8& side) const;
    // Joins an exit and an entry (view units) along the top of the surface's screen box.
    void BorderWalk(const VXGeoPoint2D& exit, u8 exitSide, const VXGeoPoint2D& entry, u8 entrySide, u8 cls);
    void AddShadow(TFConeWall& wall, u8 cls, float h, bool belowEye);
    VXGeoPoint2D ToView(const VXGeoPoint2D& p) const;

    // --- Occlusion mask ---
    void BuildOcclusionMask();
    // Fills x1..x2, y1..y2 (buffer coordinates, inclusive) with 255, within the buffer.
    void ClearMaskBox(const VXGeoBoundingBox2D& box);
    void PaintMask(const TFMask& mask, const VXGeoBoundingBox2D& box, u16 dx, u16 dy, u8 layer);
    void PaintMaskHalf(const TFMask& mask, const VXGeoBoundingBox2D& box, u16 dx, u16 dy, u8 layer);

    // --- Rasteriser ---
    void ResetSurfaceRecords();
    bool PrepareSurface(TFConeSurface& surface);
    void BuildEdges(TFConeSurface& surface);
    void AddEdge(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u8 cls);
    void AddOutlineEdge(const VXGeoPoint2D& from, const VXGeoPoint2D& to);
    void AddIntensityEdge(const VXGeoPoint2D& from, i32 fromIntensity, const VXGeoPoint2D& to, i32 toIntensity);
    void InsertEvent(TFConeEvent* event);
    void InsertActiveEdge(TFConeEdge* edge);
    void RemoveActiveEdge(TFConeEdge* edge);
    void DrawSurface(TFConeSurface& surface);
    void DrawSurfaceHalf(TFConeSurface& surface);
    void DrawSurfaceDouble(TFConeSurface& surface);

    // --- Span writers ---
    void WriteSpan16(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanStippled16(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpan15(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanStippled15(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanDouble16(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanDoubleStippled16(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanDouble15(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanDoubleStippled15(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanHalf16(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    void WriteSpanHalf15(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);
    // The blend of one source pixel with the tint at weight intensity / 16777216.
    static u16 Blend(u16 source, bool format565, u32 intensity, u16 red, u16 green, u16 blue);

    // What the last Compute drew (for tools and tests).
    struct Stats
    {
        u32 surfaces = 0;
        u32 walls = 0;
        u32 fullSpans = 0; // spans handed to a writer with the full tint
        u32 halfSpans = 0; // ... with half the tint
    };

    // The cone colour (0 to 255 each); an NPC writes its own before each Compute.
    u16 tintRed = 255, tintGreen = 255, tintBlue = 255;

    // State of the last Compute, read by tests, tools and the debug drawing.
    const Stats& GetStats() const { return m_stats; }
    // How many times Compute ran (a frame that drew a cone raises it).
    u32 GetComputeCount() const { return m_computeCount; }
    const std::vector<std::unique_ptr<TFConeSurface>>& GetSurfaces() const { return m_surfaces; }
    std::vector<std::unique_ptr<TFConeWall>>& GetWalls() { return m_walls; }
    const std::vector<VXGeoVector2D>& GetFan() const { return m_fan; }
    const VXGeoBoundingBox2D& GetConeBox() const { return m_coneBox; }
    const VXGeoBoundingBox2D& GetVisibleBox() const { return m_visibleBox; }
    const VXGeoBoundingBox2D& GetViewBox() const { return m_viewBox; }
    const VXGeoVector2D& GetLeftEdge() const { return m_left; }
    const VXGeoVector2D& GetRightEdge() const { return m_right; }
    const VXGeoVector3D& GetEye() const { return m_eye; }
    float GetRange() const { return m_range; }
    u16 GetMaxIntensity() const { return m_maxIntensity; }
    const std::vector<u8>& GetMaskBuffer() const { return m_mask; }
    u32 GetMaskWidth() const { return m_maskWidth; }
    i32 GetClassCount(u8 cls) const { return m_counts[cls & 1]; }
    const std::vector<TFConeEdge*>& GetActiveEdges() const { return m_active; }
    const std::vector<TFConeEdge*>& GetEdges() const { return m_edges; }
    size_t GetPendingEventCount() const { return m_events.size() - m_eventHead; }
    TFRecordPool<TFConeEdge>& GetEdgePool() { return *m_edgePool; }
    TFRecordPool<TFConeEvent>& GetEventPool() { return *m_eventPool; }
    // The surface being drawn (PrepareSurface takes it), with its columns and rows (view units).
    void SetCurrentSurface(TFConeSurface* surface) { m_current = surface; }
    void SetSweepBox(i32 firstColumn, i32 lastColumn, i32 firstRow, i32 lastRow);
    const std::vector<TFConeEvent*>& GetEvents() const { return m_events; }
    i32 GetFirstColumn() const { return m_firstColumn; }
    i32 GetLastColumn() const { return m_lastColumn; }
    TFConeEdge* GetUpperIntensityEdge() const { return m_upper; }
    TFConeEdge* GetLowerIntensityEdge() const { return m_lower; }
    // Surfaces the writers draw into (locked by the sweep a column at a time; tests lock them).
    VXViewport& TargetViewport() { return m_target; }
    VXViewport& SourceViewport() { return m_source; }
    void SetSourceOrigin(i32 x, i32 y) { m_sourceX = x, m_sourceY = y; }
    void SetViewOrigin(i32 x, i32 y) { m_viewX = x, m_viewY = y; }

private:
    void AddFloorSurfaces();
    bool LockColumn();
    void ReleaseColumn();
    void Sweep(TFConeSurface& surface, SpanWriter writer, i32 every);
    void RunEvents(i32 column);
    void CountChange(u8 cls, i32 change, i32 x0, i32 x1);
    void AddSplitEdge(const VXGeoPoint2D& from, const VXGeoPoint2D& to, u8 cls, u32 depth);
    TFConeEvent* NewEvent(u32 kind, u32 subtype, u8 cls, TFConeEdge* edge, i32 column);
    bool PrepareGroundCopy();
    template <bool Format565, int Zoom, bool Stippled>
    void WriteSpan(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step);

    TFFastFindGrid* m_grid;
    VXDrawManager* m_draw;

    VXViewport m_target;
    VXSurfaceId m_targetId = VXSURFACE_INVALID;
    VXViewport m_source;
    VXSurfaceId m_background = VXSURFACE_INVALID;
    // The surface the writers read: the background, or a copy with the ground effects drawn in.
    VXSurfaceId m_sourceId = VXSURFACE_INVALID;
    VXOwnedSurface m_groundCopy;
    u16 m_groundCopyWidth = 0, m_groundCopyHeight = 0;
    // Source pixel of view position (x, y): (m_sourceX + x, m_sourceY + y).
    i32 m_sourceX = 0, m_sourceY = 0;
    u16 m_backgroundWidth = 0, m_backgroundHeight = 0;

    std::vector<u8> m_mask;
    u32 m_maskWidth = 0;
    u32 m_maskHeight = 0;
    u8 m_fogOrNight = 0;
    u8 m_heightProportional = 0;
    VXGeoBoundingBox2D m_mapBox;
    VXGeoBoundingBox2D m_viewBox;
    float m_zoom = 1.0f;
    i32 m_viewX = 0, m_viewY = 0;
    VXGeoVector2D m_axis{1.0f, 0.0f};
    float m_range = 0.0f;
    VXGeoVector3D m_eye;
    VXGeoPoint2D m_apex;
    TFElement* m_viewer = nullptr;
    u16 m_maxIntensity = 192;
    VXGeoVector2D m_left, m_right;
    std::vector<VXGeoVector2D> m_fan; // the directions after the apex: left edge, arc, right edge
    VXGeoBoundingBox2D m_coneBox;
    VXGeoBoundingBox2D m_visibleBox;
    TFConeSurface* m_current = nullptr;
    std::vector<std::unique_ptr<TFConeSurface>> m_surfaces;
    std::vector<std::unique_ptr<TFConeWall>> m_walls;
    std::unique_ptr<TFRecordPool<TFConeEdge>> m_edgePool;
    std::unique_ptr<TFRecordPool<TFConeEvent>> m_eventPool;
    std::vector<TFConeEdge*> m_edges;
    std::vector<TFConeEdge*> m_active;
    std::vector<TFConeEvent*> m_events;
    size_t m_eventHead = 0;
    SpanWriter m_writer1 = nullptr;
    SpanWriter m_writer2 = nullptr;
    SpanWriter m_writerHalf = nullptr;

    // Sweep state of the current surface.
    i32 m_firstColumn = 0, m_lastColumn = -1, m_firstRow = 0, m_lastRow = -1;
    float m_h = 0.0f;
    i32 m_counts[2] = {0, 0};
    TFConeEdge* m_upper = nullptr;
    TFConeEdge* m_lower = nullptr;
    bool m_locked = false;
    Stats m_stats;
    u32 m_computeCount = 0;
};
