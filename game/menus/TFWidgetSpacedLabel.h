#pragma once

#include "game/menus/TFWidgetSpacedText.h"

// A static text beside a picture (the mission description, dialogue sentences, popup texts): drawn
// once into each screen buffer after every change, never reacting to the mouse.
class TFWidgetSpacedLabel : public TFWidgetSpacedText
{
public:
    void Invalidate() override;
    VXWidgetDirtyRecord* Update(u32 frame) override;
    VXWidgetEvent* HandleMouse(const VXWidgetMouse*) override { return nullptr; }
    u32 GetState() override { return m_enabled ? 1 : 255; }
    void SetText(const std::u16string& text) override;

    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

private:
    u8 m_redraw[2] = {1, 1};
};
