#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"

class VXDrawManager;

// Click flags of one frame.
enum VXMouseButtonFlags : u16
{
    VXMOUSE_LEFT_CLICK = 0x0001,
    VXMOUSE_RIGHT_CLICK = 0x0002,
    VXMOUSE_MIDDLE_CLICK = 0x0004,
    VXMOUSE_LEFT_DOUBLE_CLICK = 0x0008,
    VXMOUSE_RIGHT_DOUBLE_CLICK = 0x0010,
    VXMOUSE_MIDDLE_DOUBLE_CLICK = 0x0020,
    VXMOUSE_LEFT_HELD = 0x0040,
    VXMOUSE_RIGHT_HELD = 0x0080,
    VXMOUSE_MIDDLE_PRESSED = 0x0100, // pressed in this frame
    VXMOUSE_LEFT_ANY = 0x0049,
    VXMOUSE_RIGHT_ANY = 0x0092,
};

// Turns each frame's mouse record into a position kept on the screen and a word of click flags;
// a release within 15 frames of a click's release is a double click.
class VXMouseCursor
{
public:
    static constexpr u16 kDoubleClickFrames = 15;

    VXMouseCursor();
    virtual ~VXMouseCursor() = default;

    bool SetPositionAndHotspot(const VXGeoPoint2D& position, const VXGeoVector2D& hotspot);
    // Bounds become the screen: (0, 0) to the back buffer's size.
    bool SetSurface(VXSurfaceId surface);
    bool ProcessMouse(const VXMouseState& mouse);
    void ResetClicks();

    u16 GetButtonFlags() const { return m_flags; }
    const VXGeoPoint2D& GetPosition() const { return m_position; }
    const VXGeoVector2D& GetHotspot() const { return m_hotspot; }
    // Written directly by the widget manager, without clamping.
    void SetPosition(const VXGeoPoint2D& position) { m_position = position; }
    void SetHotspot(const VXGeoVector2D& hotspot) { m_hotspot = hotspot; }
    void SetBounds(const VXGeoBoundingBox2D& bounds) { m_bounds = bounds; }
    const VXGeoBoundingBox2D& GetBounds() const { return m_bounds; }

private:
    VXGeoPoint2D m_position;
    VXGeoVector2D m_hotspot;
    VXGeoBoundingBox2D m_bounds;
    u16 m_flags = 0;
    VXDrawManager* m_drawManager = nullptr;
    VXSurfaceId m_surface = 0;
    VXMouseState m_previous;
    u16 m_countdown[3] = {0, 0, 0};
    u16 m_window[3] = {kDoubleClickFrames, kDoubleClickFrames, kDoubleClickFrames};
};
