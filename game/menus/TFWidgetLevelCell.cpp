/*
 * Follows the mouse over one cell through the phases away, over and pressed, and picks the cell's
 * picture from the phase and its on flag. A release inside a pressed cell lights it and clears the
 * rest of its ring before the click event is raised, so the receiver already finds the new state.
 */
#include "game/menus/TFWidgetLevelCell.h"

#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetMouse.h"

VXWidgetEvent* TFWidgetLevelCell::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse || !IsEnabled())
        return nullptr;
    const bool inside = m_area.ContainsStrictly(mouse->position);
    const bool held = (mouse->buttons & VXMOUSE_LEFT_HELD) != 0;
    switch (m_mousePhase)
    {
    case VXPHASE_AWAY:
        if (!inside)
            return nullptr;
        // Entering with the button held counts as pressed at once, so a press dragged in from a
        // neighbour and released here lights this cell.
        m_mousePhase = held ? VXPHASE_PRESSED : VXPHASE_OVER;
        return RaiseEvent(VXEVENT_OVER);
    case VXPHASE_OVER:
        if (!inside)
            m_mousePhase = VXPHASE_AWAY;
        else if (held)
            m_mousePhase = VXPHASE_PRESSED;
        return nullptr;
    case VXPHASE_PRESSED:
        if (!inside)
        {
            m_mousePhase = VXPHASE_AWAY;
            return nullptr;
        }
        // A double click's second release carries only its own bit.
        if (!(mouse->buttons & (VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK)))
            return nullptr;
        m_mousePhase = VXPHASE_OVER;
        m_on = 1;
        // The links must end in null or lead back to this cell, or the walk would not stop.
        for (TFWidgetLevelCell* cell = m_next; cell && cell != this; cell = cell->m_next)
            cell->m_on = 0;
        return RaiseEvent(VXEVENT_CLICK);
    default:
        m_mousePhase = VXPHASE_AWAY;
        return nullptr;
    }
}

u32 TFWidgetLevelCell::GetState()
{
    if (!IsEnabled())
        return 0;
    switch (m_mousePhase)
    {
    case VXPHASE_OVER:
        return m_on ? 5 : 2;
    case VXPHASE_PRESSED:
        return m_on ? 6 : 3;
    default:
        return m_on ? 4 : (ShowsIdlePicture() ? 1 : 255);
    }
}
