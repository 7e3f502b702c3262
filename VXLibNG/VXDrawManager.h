#pragma once

#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"
#include "platform/DisplayDevice.h"
#include "platform/Surface.h"
#include "platform/Window.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class VXDeviceContext;
class VXGeoBoundingBox2D;
class VXGeoPoint2D;
class VXGeoPolygon2D;
class VXGeoVector2D;

// Owns the game's window, the display device and every drawing surface. Other code names surfaces by
// id only and reaches pixels through locked viewports.
class VXDrawManager
{
public:
    // Creates the window (class "VXDRAW", title "VXDrawManager Window"); no surfaces yet.
    explicit VXDrawManager(bool fullscreen, platform::WindowProcedure procedure = nullptr,
                           void* creationParameter = nullptr);
    ~VXDrawManager();
    VXDrawManager(const VXDrawManager&) = delete;
    VXDrawManager& operator=(const VXDrawManager&) = delete;

    // The one draw manager, null outside its lifetime.
    static VXDrawManager* GetInstance();

    // Flags bit 0: a flip chain in full-screen mode, a video-memory back buffer in a window.
    bool Initialize(u16 width, u16 height, u32 flags);
    // False for the size already set, or when the back buffer could not be made again.
    bool SetResolution(u16 width, u16 height, u16 bitsPerPixel);
    bool RestoreSurfaces();
    bool SetWindowTitle(const char* title);

    platform::Window* GetWindow() const { return m_window.get(); }
    platform::DisplayDevice* GetDisplayDevice() const { return m_device.get(); }
    u16 GetBitDepth() const { return m_bitDepth; }
    u32 GetFormatCode() const { return m_formatCode; }
    bool IsInitialized() const { return m_initialized != 0; }
    bool IsFullscreen() const { return m_fullscreen != 0; }
    // Whether Flip swaps the front and back buffers (a full-screen flip chain); a window's flip
    // copies the back buffer to the screen and keeps it as it was.
    bool FlipSwapsBuffers() const { return m_fullscreen != 0 && (m_flipFlags & 1) != 0; }
    // Pure green of the pixel format: 0x07C0 at 16 bits, 0x03E0 otherwise.
    u16 GetDefaultColorKey() const { return m_bitDepth == 16 ? 0x07C0 : 0x03E0; }

    // Surface table.
    [[nodiscard]] VXSurfaceId CreateSurface(u16 width, u16 height, u32 memory = VXSURFACE_SYSTEMMEMORY,
                                            bool unused = false);
    [[nodiscard]] bool CreateSurfaceWithId(VXSurfaceId id, u16 width, u16 height, u32 memory);
    bool DeleteSurface(VXSurfaceId id);
    bool HasSurface(VXSurfaceId id) const;
    u16 GetSurfaceWidth(VXSurfaceId id) const;
    u16 GetSurfaceHeight(VXSurfaceId id) const;
    void GetSurfaceSize(VXSurfaceId id, VXGeoPoint2D& size) const;
    bool SetColorKey(VXSurfaceId id, u16 key);
    u16 GetColorKey(VXSurfaceId id) const;
    bool IsOnScreen(const VXGeoBoundingBox2D& box) const;
    bool ClipToScreen(VXGeoBoundingBox2D& destination, VXGeoBoundingBox2D& source) const;

    // Direct access: every successful GetViewport is paired with ReleaseViewport or UnlockSurface.
    [[nodiscard]] bool GetViewport(VXSurfaceId id, VXViewport& viewport, u32 flags = 0);
    bool UnlockSurface(VXSurfaceId id);
    bool ReleaseViewport(VXViewport& viewport);
    // One pixel read without locking the surface for writing (a picture's keyed runs stay made);
    // false for a missing surface or a point outside it.
    bool ReadPixel(VXSurfaceId id, i32 x, i32 y, u16& pixel);
    // A device context for text on a surface (id 0 is the back buffer unless flags hold 8); the
    // surface stays locked until ReleaseSurfaceDC, which frees the context. Both report failures.
    bool GetSurfaceDC(VXSurfaceId id, VXDeviceContext*& context, u32 flags = 0);
    bool ReleaseSurfaceDC(VXSurfaceId id, VXDeviceContext* context);

    // Shows the finished frame (the console surface instead while the console is shown).
    bool Flip();
    void SetConsoleSurfaceId(VXSurfaceId id) { m_consoleSurface = id; }
    VXSurfaceId GetConsoleSurfaceId() const { return m_consoleSurface; }
    bool ShowConsole(bool shown)
    {
        m_consoleShown = shown ? 1 : 0;
        return true;
    }
    bool IsConsoleShown() const { return m_consoleShown != 0; }

    // Fills and blits. A null box is the whole surface; boxes are truncated to pixels.
    bool Fill(VXSurfaceId id, const VXGeoBoundingBox2D* box, u16 colour, u32 flags = 0);
    bool Blit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox, VXSurfaceId destination,
              const VXGeoBoundingBox2D* destinationBox, u32 flags = 0);
    // The same with pixel rectangles (right and bottom exclusive).
    bool FillRect(VXSurfaceId id, const platform::SurfaceRect* rect, u16 colour, u32 flags = 0);
    bool BlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect, VXSurfaceId destination,
                  const platform::SurfaceRect* destinationRect, u32 flags = 0);
    bool DrawLine(VXSurfaceId id, const VXGeoPoint2D& a, const VXGeoPoint2D& b, u16 colour);
    bool DrawRectangle(VXSurfaceId id, const VXGeoBoundingBox2D& box, u16 colour, u32 flags = 0);
    int MakeColor(u8 red, u8 green, u8 blue) const;

    // Translucent polygon fill: the polygon, in source-surface pixels, is drawn from the source onto the
    // destination blended with a colour 0x00RRGGBB at alpha / 256. Zoom step 2 draws 1:1, 1 at half size,
    // any other step at double size; the offsets are subtracted before scaling.
    bool BuildEdgeTable(const VXGeoPolygon2D& polygon, const VXGeoVector2D& offset);
    bool PaintPolygon(VXSurfaceId source, VXSurfaceId destination, const VXGeoPolygon2D& polygon,
                      u32 zoomStep, i32 xOffset, i32 yOffset, u32 colour, u32 alpha);

    // Software blends (alpha from a channel, one opacity, shadow tint, key-value darkening).
    bool AlphaBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox, VXSurfaceId destination,
                   const VXGeoBoundingBox2D* destinationBox, VXSurfaceId alpha, u32 flags);
    bool TranslucentBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox, VXSurfaceId destination,
                         const VXGeoBoundingBox2D* destinationBox, u16 percent, u32 flags);
    bool ShadowBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox, VXSurfaceId destination,
                    const VXGeoBoundingBox2D* destinationBox, u16 shadowValue, u16 percent, u16 tint,
                    u32 flags);
    bool BlendBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox, VXSurfaceId destination,
                   const VXGeoBoundingBox2D* destinationBox, u16 keyValue, u16 percent, u32 flags);
    // The same with pixel rectangles (null: the whole surface).
    bool AlphaBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect, VXSurfaceId destination,
                       const platform::SurfaceRect* destinationRect, VXSurfaceId alpha, u32 flags);
    bool TranslucentBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                             VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                             u16 percent, u32 flags);
    bool ShadowBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect, VXSurfaceId destination,
                        const platform::SurfaceRect* destinationRect, u16 shadowValue, u16 percent, u16 tint,
                        u32 flags);
    bool BlendBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect, VXSurfaceId destination,
                       const platform::SurfaceRect* destinationRect, u16 keyValue, u16 percent, u32 flags);
    // Lines and outlines in whole pixels and box coordinates.
    bool DrawLineXY(VXSurfaceId id, i32 x0, i32 y0, i32 x1, i32 y1, u16 colour);
    bool DrawRectangleXY(VXSurfaceId id, float minX, float minY, float maxX, float maxY, u16 colour);

private:
    struct SurfaceEntry
    {
        std::shared_ptr<platform::Surface> surface;
        u16 width = 0;
        u16 height = 0;
        u32 colorKey = 0;
        u8 locked = 0;
        std::unique_ptr<std::recursive_mutex> lock = std::make_unique<std::recursive_mutex>();
    };

    SurfaceEntry* Find(VXSurfaceId id);
    const SurfaceEntry* Find(VXSurfaceId id) const;
    static VXSurfaceId MapId(VXSurfaceId id, bool keepFront) { return id == 0 && !keepFront ? 1 : id; }
    void DetectPixelFormat();
    void ReleaseAll();

    struct PolygonEdge
    {
        u8 done = 0;
        i32 topX = 0;
        i32 topRow = 0;
        i32 bottomX = 0;
        i32 bottomRow = 0;
        i32 currentX = 0; // 16.16 fixed point
        i32 slope = 0;    // 16.16 fixed point, x change per row
    };
    void SortActiveEdges();
    void PaintPolygonRow(const VXViewport& source, const VXViewport& destination, i32 row, u32 zoomStep,
                         i32 xOffset, i32 yOffset, u32 colour, u32 weight);

    std::vector<PolygonEdge> m_edges;
    std::vector<u32> m_activeEdges;
    i32 m_firstRow = 0;
    i32 m_lastRow = 0;
    mutable std::recursive_mutex m_tableLock;
    u32 m_nextId = 0;
    std::map<VXSurfaceId, SurfaceEntry> m_surfaces;
    u32 m_formatCode = 0;
    u32 m_surfaceFlags = 0;
    VXSurfaceId m_consoleSurface = VXSURFACE_INVALID;
    u32 m_flipFlags = 0;
    u8 m_fullscreen = 0;
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<platform::DisplayDevice> m_device;
    u16 m_bitDepth = 0xFFFF;
    u16 m_screenWidth = 0;
    u16 m_screenHeight = 0;
    u8 m_consoleShown = 0;
    u8 m_initialized = 0;
};
