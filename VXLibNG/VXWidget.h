#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"
#include "VXLibNG/VXWidgetDirtyRecord.h"
#include "VXLibNG/VXWidgetEvent.h"

#include <string>

struct VXWidgetMouse;

// Mouse phases of push buttons and input fields.
enum VXWidgetPhase : u32
{
    VXPHASE_AWAY = 0,
    VXPHASE_OVER = 1,
    VXPHASE_CLICKED = 2,
    VXPHASE_PRESSED = 3,
};

// A clickable or drawn element of a panel or menu: an area on the screen, a text, a tooltip and a
// hot key. Its window calls it every frame: Update (with a background) or Draw, and HandleMouse.
// A widget never deletes itself; its owner does.
class VXWidget
{
public:
    VXWidget() = default;
    virtual ~VXWidget() = default;
    VXWidget(const VXWidget&) = delete;
    VXWidget& operator=(const VXWidget&) = delete;

    virtual void SetSurface(VXSurfaceId surface) = 0;
    virtual void ReleaseResources() = 0;
    virtual void Draw() = 0;
    // Forgets what was drawn, so that the next Update reports a change.
    virtual void Invalidate() = 0;
    // The widget's own dirty record, or null when it has nothing to report.
    virtual VXWidgetDirtyRecord* Update(u32 frame) = 0;
    // The events raised for this frame's input, chained; null for none.
    virtual VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) = 0;
    virtual void SetArea(const VXGeoBoundingBox2D& box) { m_area = box; }
    // Moves the area's top-left corner to the point, keeping its size.
    virtual bool Move(const VXGeoPoint2D& point);

    bool Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id);

    bool IsEnabled() const { return m_enabled != 0; }
    bool IsCreated() const { return m_created != 0; }
    bool HasHoverEvents() const { return m_hoverEvents != 0; }
    void SetHoverEvents(bool on) { m_hoverEvents = on ? 1 : 0; }
    bool ShowsIdlePicture() const { return m_showIdlePicture != 0; }
    void SetShowIdlePicture(bool on) { m_showIdlePicture = on ? 1 : 0; }
    bool IsTooltipOn() const { return m_tooltipOn != 0; }
    void SetTooltipOn(bool on) { m_tooltipOn = on ? 1 : 0; }
    u16 GetHotKey() const { return m_hotKey; }
    void SetHotKey(u16 scanCode) { m_hotKey = scanCode; }
    u32 GetId() const { return m_id; }
    const std::u16string& GetText() const { return m_text; }
    const std::u16string& GetTooltip() const { return m_tooltip; }
    void SetTooltip(const std::u16string& tooltip) { m_tooltip = tooltip; }
    const VXGeoBoundingBox2D& GetArea() const { return m_area; }
    const VXWidgetEvent& GetEvent() const { return m_event; }
    u32 GetMousePhase() const { return m_mousePhase; }
    void SetMousePhase(u32 phase) { m_mousePhase = phase; }

protected:
    // Refills the widget's own event record and returns it, the start of a one-record chain.
    VXWidgetEvent* RaiseEvent(u32 kind, u32 param = 0);

    u8 m_enabled = 1;
    u8 m_hoverEvents = 1;
    u8 m_showIdlePicture = 1;
    u8 m_created = 0;
    u8 m_tooltipOn = 0;
    u16 m_hotKey = 0; // scan code working the widget like a left click; 0 none
    u32 m_id = 0;
    std::u16string m_text;
    std::u16string m_tooltip;
    VXGeoBoundingBox2D m_area;
    VXWidgetEvent m_event;
    VXWidgetDirtyRecord m_dirty;
    u32 m_mousePhase = VXPHASE_AWAY;
};
