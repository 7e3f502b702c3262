#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXWidgetContainer.h"

#include <vector>

class TFElement;
class TFEngine;
class VXDrawManager;
class VXFile;
class VXWidgetManager;
struct VXViewport;

// The running game's minimap window: collapsed, a small button near the top-right corner;
// expanded, the level's mini-map picture with a dot per element of interest, the outline of what
// the camera shows and the elements that civilians reveal one by one. A click on the map moves
// the camera, the map can be dragged (the player profile keeps its place), and it opens and
// closes with a short zoom.
class TFMinimap : public VXWidgetContainer
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kButtonResource = 61;
    static constexpr u32 kMarkerResource = 30;
    static constexpr float kFrameX = 14.0f;
    static constexpr float kFrameY = 24.0f;

    struct Revealed
    {
        u32 element = 0; // handle; an element that is gone reads as none
        u8 shown = 0;
    };

    explicit TFMinimap(VXWidgetManager* manager);
    ~TFMinimap() override;
    static TFMinimap* GetInstance();

    bool Create(const std::u16string& name, const VXGeoBoundingBox2D& area, u32 id) override;
    bool SetArea(const VXGeoBoundingBox2D& box) override;
    bool SetMapPosition(const VXGeoPoint2D& point);
    void Show(bool open, bool atOnce);
    void AddRevealedElement(const TFElement* element);
    void OpenForReveal();
    bool HasTooltip() const override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    void Draw() override;
    bool Serialize(VXFile* archive);

    void SetHotKey(u16 key) { m_hotKey = key; }
    // The marker kind of an element (resource 30's picture), -1 for no dot.
    static i32 MarkerKind(const TFElement* element);
    // A level map point on the minimap, in whole pixels.
    VXGeoPoint2D MapToMinimap(const VXGeoPoint2D& point) const;
    VXGeoBoundingBox2D GetInnerBox() const;

    bool IsExpanded() const { return m_expanded != 0; }
    bool IsAnimating() const { return m_fade != 0.0f; }
    float GetFade() const { return m_fade; }
    const VXGeoBoundingBox2D& GetMapBox() const { return m_mapBox; }
    const VXGeoBoundingBox2D& GetButtonBox() const { return m_buttonBox; }
    const VXGeoBoundingBox2D& GetDrawnBox() const { return m_drawnBox; }
    const std::vector<Revealed>& GetRevealed() const { return m_revealed; }
    u32 GetButtonFrame() const { return m_buttonFrame; }
    // The markers drawn by the last Draw: kind and top-left corner.
    struct Marker
    {
        i32 kind;
        VXGeoPoint2D at;
    };
    const std::vector<Marker>& GetDrawnMarkers() const { return m_drawnMarkers; }

private:
    VXGeoVector2D ButtonSize() const;
    bool IsOpaqueAt(const VXGeoPoint2D& point) const;
    void DragStep(const VXGeoPoint2D& point);
    void Click(const VXGeoPoint2D& point);
    void StartClosing();
    void DrawContents();
    // What every dot of one draw shares: the inner box, the level's size, the screen and the
    // window's area that a dot's corner must lie in.
    struct DotFrame
    {
        VXGeoBoundingBox2D inner;
        float innerWidth = 0.0f;
        float innerHeight = 0.0f;
        VXGeoVector2D mapSize;
        bool mapped = false;
        VXGeoBoundingBox2D screen;
        VXGeoBoundingBox2D area;
    };
    DotFrame MakeDotFrame() const;
    void DrawMarker(const DotFrame& frame, const VXGeoPoint2D& mapPoint, i32 kind, const VXViewport* target);
    // Where a dot's marker picture goes: false when the dot is not drawn.
    bool MarkerCorner(const DotFrame& frame, const VXGeoPoint2D& mapPoint, i32 kind, VXGeoPoint2D& corner) const;
    // A dot that lies whole on the screen and the target at whole pixels, with its pixels cached.
    bool IsWholeDot(const DotFrame& frame, const VXGeoPoint2D& corner, i32 kind, const VXViewport& target) const;
    void BlitMap();
    void CacheMarkerPixels(u32 kind);
    static u64 DotKey(u32 rank, float depth);
    void OrderDots();
    void RevealStep();
    void CentreMapBox();
    void ReleaseCapture();

    VXWidgetManager* m_manager;
    VXSurfaceId m_mapSurface = 0;
    u16 m_hotKey = 0;
    VXDrawManager* m_drawManager = nullptr;
    u8 m_dragging = 0;
    u8 m_dragged = 0;
    u8 m_pressArmed = 0;
    VXGeoPoint2D m_dragStartPoint;
    VXGeoPoint2D m_dragStartCorner;
    VXGeoVector2D m_mapSize;
    std::vector<Revealed> m_revealed;
    u32 m_revealCountdown = 0;
    u8 m_openedForReveal = 0;
    u8 m_positionSaved = 0;
    VXGeoBoundingBox2D m_mapBox;
    VXGeoBoundingBox2D m_savedMapBox;
    VXGeoBoundingBox2D m_buttonBox;
    VXGeoBoundingBox2D m_drawnBox;
    u8 m_expanded = 0;
    u8 m_expanding = 0;
    u8 m_hovered = 0;
    float m_fade = 0.0f;
    u32 m_buttonFrame = 0;
    std::vector<Marker> m_drawnMarkers;
    // The marker pictures of one draw, looked up once for all the dots (0: none).
    static constexpr u32 kMarkerKinds = 21;
    VXSurfaceId m_markerPictures[kMarkerKinds] = {};
    VXGeoPoint2D m_markerSizes[kMarkerKinds];
    // Each marker picture's pixels, copied once per picture so that the dots need no blit each.
    struct MarkerPixels
    {
        VXSurfaceId surface = 0;
        VXGeoPoint2D size; // the picture's, as the draw manager tells it
        i32 width = 0;
        i32 height = 0;
        u16 key = 0;
        std::vector<u16> pixels;
        struct Run
        {
            u16 y, x, length;
        };
        std::vector<Run> runs;
        // A marker at most kLanes wide: each row's pixels with a mask of its opaque ones, so that
        // a row is laid down in one masked step (empty for wider markers).
        static constexpr i32 kLanes = 8;
        struct Lanes
        {
            u16 pixels[kLanes];
            u16 mask[kLanes];
        };
        std::vector<Lanes> rows;
    };
    MarkerPixels m_markerPixels[kMarkerKinds];
    // Lays a narrow marker's rows down from `out` on, a row every `pitch` bytes.
    static void DrawMarkerRows(const MarkerPixels& pixels, u16* out, i32 pitch);
    // One draw's dots: the minimap order's key, the marker kind and the element's map point.
    struct Dot
    {
        u64 key; // rank, then depth
        i32 kind;
        VXGeoPoint2D at;
    };
    std::vector<Dot> m_dots;
    std::vector<Dot> m_dotScratch;
    // The map picture with the dots laid over it, kept from frame to frame: once the dots stood
    // still for a frame it is copied in place of the map and the dots, and the few dots that move
    // later are painted anew in the boxes they leave and enter. `covered` marks the dot pixels,
    // which the camera's outline may not draw over.
    struct Layer
    {
        bool valid = false;
        i32 left = 0, top = 0, width = 0, height = 0;
        u16 key = 0; // the map's colour key: screen pixels show through
        std::vector<u16> base; // the map alone
        std::vector<u16> pixels;
        std::vector<u16> covered;
        // Each row's spans of pixels that are not keyed: copied whole, the rest left alone.
        struct Span
        {
            i32 x, length;
        };
        std::vector<std::vector<Span>> spans;
        // The dots in drawing order: map point and kind as gathered, where the marker lies.
        struct Placed
        {
            VXGeoPoint2D at;
            i32 kind;
            VXGeoPoint2D corner;
            bool drawn;
        };
        std::vector<Placed> dots;
        std::vector<Marker> drawn;
    };
    // What the picture of the dots depends on besides the dots themselves.
    struct LayerSource
    {
        VXSurfaceId map = 0;
        u16 mapKey = 0;
        i32 targetWidth = 0, targetHeight = 0;
        DotFrame frame;
        VXSurfaceId markers[kMarkerKinds] = {};
        bool operator==(const LayerSource& other) const;
    };
    struct Box
    {
        i32 x0, y0, x1, y1;
    };
    bool BuildLayer(const LayerSource& source, const VXViewport& map, const VXViewport& target);
    bool UpdateLayer(const VXViewport& target);
    // Paints the layer's box from the map and the dots over it; false when a dot cannot be laid.
    bool PaintLayer(const Box& box);
    void DrawLayer(const VXViewport& target) const;
    void DrawLayerOver(const VXViewport& target, const VXGeoBoundingBox2D& outline) const;
    Layer m_layer;
    LayerSource m_layerSource;
    std::vector<Dot> m_lastDots;
    LayerSource m_lastSource;
};
