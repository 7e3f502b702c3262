#pragma once

#include "game/menus/TFFocusManager.h"
#include "game/menus/TFMenuWindow.h"

// A menu window that also takes the keyboard, through its focus manager.
class TFMenuScreen : public TFMenuWindow
{
public:
    // horizontal: Left and Right walk the buttons (false: Up and Down).
    TFMenuScreen(void* owner, TFMenuLayout* layout, bool horizontal, bool saveBackground);
    TFMenuScreen(void* owner, TFMenuLayout* layout, u32 pictureResource, bool horizontal,
                 bool saveBackground);

    // The mouse's chain with the keyboard's events merged in; nothing while inactive or disabled.
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;
    // A full redraw also drops the keyboard focus.
    void InvalidateAll() override;

    TFFocusManager& GetFocusManager() { return m_focus; }

private:
    TFFocusManager m_focus;
};
