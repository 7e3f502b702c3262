#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"
#include "VXLibNG/VXWidgetDirtyRecord.h"
#include "VXLibNG/VXWidgetEvent.h"

#include <string>
#include <vector>

class VXDrawManager;
class VXWidget;
struct VXWidgetMouse;

// A window of the interface: a rectangle holding child widgets, which it gives the surface, the
// per-frame update, the drawing and the mouse, in child order. Raises its own event (kind 11)
// while the mouse is over it. Children are added relative to the window's top-left corner and
// never owned. An inactive window does nothing; a disabled one draws but takes no mouse.
class VXWidgetContainer
{
public:
    VXWidgetContainer();
    virtual ~VXWidgetContainer() = default;
    VXWidgetContainer(const VXWidgetContainer&) = delete;
    VXWidgetContainer& operator=(const VXWidgetContainer&) = delete;

    virtual bool Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id);
    virtual void SetSurface(VXSurfaceId surface);
    virtual VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse);
    virtual VXWidgetDirtyRecord* Update(u32 frame);
    virtual void Draw();
    // Invalidates and draws every child that meets the box.
    virtual void Redraw(const VXGeoBoundingBox2D& box);
    virtual void InvalidateAll();
    virtual const VXGeoBoundingBox2D& GetArea() const { return m_area; }
    virtual bool Move(const VXGeoPoint2D& point);
    // Moves every child (hidden ones too) with the window.
    virtual bool SetArea(const VXGeoBoundingBox2D& box);
    virtual bool AddWidget(VXWidget* widget);
    // Null removes every child. The last child takes the removed one's place.
    virtual bool RemoveWidget(VXWidget* widget);
    virtual bool HideWidget(VXWidget* widget);
    virtual bool ShowWidget(VXWidget* widget);
    virtual bool IsWidgetHidden(VXWidget* widget) const;
    virtual bool IsActive() const { return m_active != 0; }
    virtual void SetActive(bool active) { m_active = active ? 1 : 0; }
    virtual bool HasTooltip() const { return m_tooltipOn != 0; }

    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    void SetTooltipOn(bool on) { m_tooltipOn = on ? 1 : 0; }
    const std::u16string& GetTooltip() const { return m_tooltip; }
    void SetTooltip(const std::u16string& tooltip) { m_tooltip = tooltip; }
    const std::u16string& GetText() const { return m_text; }
    u32 GetId() const { return m_id; }
    VXSurfaceId GetSurface() const { return m_surface; }
    bool HasChild(const VXWidget* widget) const;
    const std::vector<VXWidget*>& GetChildren() const { return m_children; }

protected:
    std::vector<VXWidget*> m_children;
    std::u16string m_text;
    u32 m_id = 0;
    std::vector<VXWidget*> m_hidden;
    u8 m_active = 1;
    u8 m_enabled = 1;
    u8 m_tooltipOn = 0;
    std::u16string m_tooltip;
    VXGeoBoundingBox2D m_area;
    VXDrawManager* m_drawManager = nullptr;
    VXSurfaceId m_surface = 0;
    VXWidgetEvent m_event;
};
