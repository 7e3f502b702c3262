#pragma once

#include "VXLibNG/VXWidgetText.h"

// The static text of the menus (titles, body texts): drawn twice after each change, once into
// each buffer of the flipping screen, then left alone; never reacts to the mouse.
class TFWidgetMenuText : public VXWidgetText
{
public:
    void Invalidate() override;
    VXWidgetDirtyRecord* Update(u32 frame) override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse*) override { return nullptr; }
    // 1 while the widget is enabled, nothing otherwise.
    u32 GetState() override { return m_enabled ? 1 : 255; }
    void SetText(const std::u16string& text) override;

    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

private:
    u8 m_redraw[2] = {1, 1};
};
