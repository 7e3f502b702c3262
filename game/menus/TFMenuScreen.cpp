/*
 * Joins two inputs of a menu: the base window turns the mouse into a chain of widget events, and
 * the focus manager then takes that chain and merges the keyboard's events into it.
 */
#include "game/menus/TFMenuScreen.h"

#include "game/menus/TFMenuLayout.h"

TFMenuScreen::TFMenuScreen(void* owner, TFMenuLayout* layout, bool horizontal, bool saveBackground)
    : TFMenuWindow(owner, layout, saveBackground), m_focus(horizontal)
{
}

TFMenuScreen::TFMenuScreen(void* owner, TFMenuLayout* layout, u32 pictureResource, bool horizontal,
                           bool saveBackground)
    : TFMenuWindow(owner, layout, pictureResource, saveBackground), m_focus(horizontal)
{
}

VXWidgetEvent* TFMenuScreen::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!IsActive() || !IsEnabled())
        return nullptr;
    VXWidgetEvent* chain = TFMenuWindow::HandleMouse(mouse);
    // Without a layout there is no widget manager to hand over, so the focus manager gets null.
    return m_focus.ProcessInput(chain, mouse, GetLayout() ? &GetLayout()->GetWidgetManager() : nullptr);
}

void TFMenuScreen::InvalidateAll()
{
    m_focus.ClearAll();
    TFMenuWindow::InvalidateAll();
}
