#pragma once

#include "VXLibNG/VXWidgetBitmap.h"

// A push button: pictures disabled, idle, hover and pressed in that order, four mouse phases and
// an optional hot key. The phase handlers raise the common events; concrete buttons override
// single handlers.
class VXWidgetButton : public VXWidgetBitmap
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // Disabled 0, idle 1 (255 when the idle picture is off), hover 2, clicked or pressed 3.
    u32 GetState() override;
    // The button keeps its area: only the renderer takes the resource.
    bool SetResource(u32 id) override { return m_renderer.SetResource(id); }

    virtual VXWidgetEvent* OnMouseLeave(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnMouseOver(const VXWidgetMouse* mouse);
    // Kind 2, or 7 when the previous event of this button was a click too.
    virtual VXWidgetEvent* OnClick(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnPress(const VXWidgetMouse* mouse);
    virtual VXWidgetEvent* OnRightClick(const VXWidgetMouse* mouse);
    // Strictly inside the area and on a pixel of the picture that is not the colour key.
    virtual bool IsHit(const VXGeoPoint2D& point);
    virtual u32 GetResource() { return m_renderer.GetResourceId(); }
    virtual bool SetEnabled(bool enabled);
};
