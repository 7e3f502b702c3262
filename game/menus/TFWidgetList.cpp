/*
 * Runs a scrolling list of text rows with mouse and keyboard. HandleMouse passes each mouse record
 * to the handler of the current phase, and the handlers change the hovered, selected and first
 * visible rows and return events; HandleNavigationKeys and SelectOnFocus change the same selection
 * from the keyboard. Update compares these three rows with those last reported and hands out a
 * dirty record, and Draw paints the rows from the first visible one down. A row number of kNone
 * means no row.
 */
#include "game/menus/TFWidgetList.h"

#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <cmath>

namespace
{

constexpr u32 kListScanReturn = 28;
constexpr u32 kScanUp = 200;
constexpr u32 kScanDown = 208;

// A key counts when it is down and its repeat state lets it through, so a held arrow key moves at
// the repeat's pace and not on each call.
bool Counts(const VXKeyboardState& keys, u32 code)
{
    const u32 repeat = keys.GetRepeatState(code);
    return keys.GetKeyState(code) == VXKEY_DOWN && (repeat == VXKEY_REPEAT_UP || repeat == VXKEY_REPEAT_NOW);
}

} // namespace

bool TFWidgetList::Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id, u32 resource)
{
    VXWidgetListbox::Create(text, area, id, resource);
    // The resource holds the scroll bar's pieces, not a picture of the list: a given area stays.
    if (area.max.x - area.min.x != 0.0f)
    {
        // The area is read back from the renderer, so hit tests and drawing use the same box.
        m_renderer.SetArea(area);
        m_area = m_renderer.GetArea();
    }
    return true;
}

void TFWidgetList::ClearRows()
{
    // A row is one index into three parallel arrays, so they are emptied together and filled
    // together in AddRow. The selected, hovered and first visible rows are left alone here;
    // ResetView resets those.
    m_rowValues.Clear();
    m_rowTexts.Clear();
    m_rowFlags.Clear();
}

void TFWidgetList::AddRow(u32 value, const std::u16string& text, u32 flags)
{
    m_rowValues.Append(value);
    m_rowTexts.Append(text);
    m_rowFlags.Append(flags);
}

void TFWidgetList::ResetView()
{
    m_selectedRow = kNone;
    m_hoveredRow = kNone;
    m_firstVisibleRow = 0;
    // One flag for even and one for odd frames, so the full redraw is reported once for each.
    m_fullRedraw[0] = m_fullRedraw[1] = 1;
}

void TFWidgetList::Draw()
{
    const u16 count = GetRowCount();
    m_renderer.SetScrollRange(m_firstVisibleRow, count);
    m_renderer.Draw(GetState());
    m_renderer.BeginLines();
    for (u16 row = m_firstVisibleRow; row < count; ++row)
    {
        u32 flags = *m_rowFlags.GetAt(row);
        // Selection wins over hover when both are on one row. The value is added, not or-ed, so a
        // row's own flags must not already contain it.
        if (row == m_selectedRow)
            flags += VXROW_SELECTED;
        else if (row == m_hoveredRow)
            flags += VXROW_HOVERED;
        // Ends at the first line the renderer refuses, so a long list costs no more than the rows
        // that are shown.
        if (!m_renderer.DrawLine(*m_rowTexts.GetAt(row), flags))
            break;
    }
}

void TFWidgetList::Invalidate()
{
    // No real first row equals kNone, so the next Update of each parity finds a difference and
    // reports the list.
    m_drawnFirstVisibleRow[0] = m_drawnFirstVisibleRow[1] = kNone;
}

VXWidgetDirtyRecord* TFWidgetList::Update(u32 frame)
{
    // What was drawn is remembered separately for even and odd frames. A change before frame 6 is
    // reported in frame 6 and again in frame 7, and frame 8 is quiet again.
    const u32 parity = frame & 1;
    if (m_firstVisibleRow == m_drawnFirstVisibleRow[parity] && m_hoveredRow == m_drawnHoveredRow[parity] &&
        m_selectedRow == m_drawnSelectedRow[parity] && !m_fullRedraw[parity])
        return nullptr;
    m_dirty.box = m_renderer.GetArea();
    if (m_fullRedraw[parity])
    {
        m_dirty.change = VXCHANGE_ERASE_DRAW;
        m_fullRedraw[parity] = 0;
    }
    else
    {
        m_dirty.change = GetStateChange(GetState());
    }
    m_renderer.SetFrame(frame);
    m_drawnFirstVisibleRow[parity] = m_firstVisibleRow;
    m_drawnHoveredRow[parity] = m_hoveredRow;
    m_drawnSelectedRow[parity] = m_selectedRow;
    m_dirty.widget = this;
    m_dirty.next = nullptr;
    // The record is a member that the next Update fills again, so it must be used before then.
    return &m_dirty;
}

u16 TFWidgetList::GetRowAt(const VXGeoPoint2D& point)
{
    const u16 count = GetRowCount();
    for (u16 row = 0; row < count; ++row)
    {
        // Rows above the first visible one lie above the area: their line number is negative.
        const u32 flags = *m_rowFlags.GetAt(row);
        const VXGeoBoundingBox2D first = m_renderer.GetLineBox(0, flags);
        const float height = first.max.y - first.min.y;
        const float shift = height * (static_cast<float>(row) - static_cast<float>(m_firstVisibleRow));
        if ((first + VXGeoVector2D(0.0f, shift)).Contains(point))
            return row;
    }
    return kNone;
}

bool TFWidgetList::IsOverScrollBar(const VXGeoPoint2D& point) const
{
    return m_renderer.GetScrollBarBox().Contains(point);
}

bool TFWidgetList::IsOverRows(const VXGeoPoint2D& point) const
{
    // A point on the scroll bar does not count as being on the rows, even when it lies inside the
    // list's area.
    return m_area.ContainsStrictly(point) && !IsOverScrollBar(point);
}

VXWidgetEvent* TFWidgetList::ScrollUp(u32 param)
{
    if (m_firstVisibleRow == 0)
        return nullptr;
    --m_firstVisibleRow;
    m_renderer.SetScrollRange(m_firstVisibleRow, GetRowCount());
    // With a nonzero param, as dragging the thumb passes, the event carries the new first row;
    // with 0 it carries 0.
    return RaiseEvent(TFLIST_EVENT_SCROLLED_UP, param != 0 ? m_firstVisibleRow : 0);
}

VXWidgetEvent* TFWidgetList::ScrollDown(u32 param)
{
    // The last row must be reachable: the list scrolls while a row lies below the visible ones.
    if (static_cast<u32>(m_firstVisibleRow) + m_renderer.GetVisibleLineCount() >= GetRowCount())
        return nullptr;
    ++m_firstVisibleRow;
    m_renderer.SetScrollRange(m_firstVisibleRow, GetRowCount());
    return RaiseEvent(TFLIST_EVENT_SCROLLED_DOWN, param != 0 ? m_firstVisibleRow : 0);
}

VXWidgetEvent* TFWidgetList::SetHover(u16 row)
{
    // A mouse moving within one row raises no further hover events.
    if (row == m_hoveredRow)
        return nullptr;
    m_hoveredRow = row;
    return RaiseEvent(TFLIST_EVENT_HOVER, row);
}

VXWidgetEvent* TFWidgetList::Select(u16 row)
{
    m_selectedRow = row;
    // The select event has a record of its own, so it can be chained behind a hover event from the
    // same call. The next Select overwrites it.
    m_selectEvent = VXWidgetEvent{TFLIST_EVENT_SELECT, static_cast<VXWidget*>(this), row, nullptr};
    return &m_selectEvent;
}

void TFWidgetList::Capture(const VXWidgetMouse* mouse)
{
    if (mouse->manager)
        mouse->manager->SetCapturedWidget(this);
}

void TFWidgetList::EndCapture(const VXWidgetMouse* mouse)
{
    // Lets go only of the list's own capture, so that of another widget is kept.
    if (mouse->manager && mouse->manager->GetCapturedWidget() == this)
        mouse->manager->SetCapturedWidget(nullptr);
}

VXWidgetEvent* TFWidgetList::ScrollByWheel(const VXWidgetMouse* mouse)
{
    // Callers check for a nonzero wheel first, since 0 would scroll down here.
    return mouse->wheel > 0 ? ScrollUp() : ScrollDown();
}

VXWidgetEvent* TFWidgetList::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse)
        return nullptr;
    switch (m_mousePhase)
    {
    case TFLIST_AWAY:
        return HandleAway(mouse);
    case TFLIST_OVER_ROWS:
        return HandleOverRows(mouse);
    case TFLIST_HELD_ON_ROWS:
        return HandleHeldOnRows(mouse);
    case TFLIST_HELD_OFF_ROWS:
        return HandleHeldOffRows(mouse);
    case TFLIST_OVER_SCROLLBAR:
        return HandleOverScrollBar(mouse);
    case TFLIST_DRAGGING_THUMB:
        return HandleDragging(mouse);
    default:
        m_mousePhase = TFLIST_AWAY;
        return nullptr;
    }
}

VXWidgetEvent* TFWidgetList::HandleAway(const VXWidgetMouse* mouse)
{
    if (IsOverRows(mouse->position))
    {
        m_mousePhase = TFLIST_OVER_ROWS;
        return RaiseEvent(VXEVENT_OVER);
    }
    if (IsOverScrollBar(mouse->position))
    {
        m_mousePhase = TFLIST_OVER_SCROLLBAR;
        return RaiseEvent(VXEVENT_OVER);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetList::HandleOverRows(const VXWidgetMouse* mouse)
{
    const bool held = (mouse->buttons & VXMOUSE_LEFT_HELD) != 0;
    if (IsOverScrollBar(mouse->position))
    {
        // With the button held the phase stays on the rows, so a press that slides onto the scroll
        // bar does not grab the thumb.
        if (!held)
            m_mousePhase = TFLIST_OVER_SCROLLBAR;
        return SetHover(kNone);
    }
    if (!m_area.ContainsStrictly(mouse->position))
    {
        m_mousePhase = TFLIST_AWAY;
        return SetHover(kNone);
    }
    if (mouse->wheel != 0)
        return ScrollByWheel(mouse);
    // A double click raises VXEVENT_CLICK, as Return does in HandleNavigationKeys; a single click
    // raises TFLIST_EVENT_SELECT instead.
    if (mouse->buttons & VXMOUSE_LEFT_DOUBLE_CLICK)
        return RaiseEvent(VXEVENT_CLICK);
    // A right click takes the selection away and reports kNone as the row; with nothing selected
    // it does nothing.
    if (mouse->buttons & VXMOUSE_RIGHT_CLICK)
        return m_selectedRow != kNone ? Select(kNone) : nullptr;
    const u16 row = GetRowAt(mouse->position);
    if (held)
    {
        m_mousePhase = TFLIST_HELD_ON_ROWS;
        // With the capture the list can follow the button outside its area, where
        // HandleHeldOffRows waits for the release.
        Capture(mouse);
    }
    // The hover is taken only at a point other than the stored one, so a mouse resting there does
    // not win back the hover that the arrow keys have cleared.
    if (row != m_hoveredRow && (mouse->position.x != m_lastDragPoint.x || mouse->position.y != m_lastDragPoint.y))
    {
        m_lastDragPoint = mouse->position;
        return SetHover(row);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetList::HandleHeldOnRows(const VXWidgetMouse* mouse)
{
    if (mouse->wheel != 0)
        return ScrollByWheel(mouse);
    // The hover is brought up to date first, because a release below selects the hovered row.
    VXWidgetEvent* hover = SetHover(GetRowAt(mouse->position));
    if (!IsOverRows(mouse->position))
    {
        // The capture is kept here, since the press may still come back to the rows.
        m_mousePhase = TFLIST_HELD_OFF_ROWS;
        return hover;
    }
    if (mouse->buttons & VXMOUSE_LEFT_CLICK)
    {
        EndCapture(mouse);
        m_mousePhase = TFLIST_OVER_ROWS;
        // The hover event goes first, then the selection. A release in the empty space under the
        // last row selects kNone, which clears the selection.
        return VXAppendEvents(hover, Select(m_hoveredRow));
    }
    if (mouse->buttons & VXMOUSE_LEFT_DOUBLE_CLICK)
    {
        EndCapture(mouse);
        m_mousePhase = TFLIST_OVER_ROWS;
        return RaiseEvent(VXEVENT_CLICK);
    }
    return hover;
}

VXWidgetEvent* TFWidgetList::HandleHeldOffRows(const VXWidgetMouse* mouse)
{
    const bool released = (mouse->buttons & VXMOUSE_LEFT_CLICK) != 0;
    if (m_area.ContainsStrictly(mouse->position))
    {
        if (mouse->wheel != 0)
            return ScrollByWheel(mouse);
        if (IsOverRows(mouse->position))
        {
            // Coming back with the press takes it up again, so a release on the rows can still
            // select.
            m_mousePhase = TFLIST_HELD_ON_ROWS;
            return nullptr;
        }
        if (released)
        {
            // Inside the area but not over the rows leaves only the scroll bar. A release here or
            // outside the list ends the press without selecting.
            m_mousePhase = TFLIST_OVER_SCROLLBAR;
            EndCapture(mouse);
        }
        return nullptr;
    }
    if (released)
    {
        m_mousePhase = TFLIST_AWAY;
        EndCapture(mouse);
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetList::HandleOverScrollBar(const VXWidgetMouse* mouse)
{
    if (IsOverScrollBar(mouse->position))
    {
        if (mouse->wheel != 0)
            return ScrollByWheel(mouse);
        const VXGeoBoundingBox2D thumb = m_renderer.GetThumbBox();
        if (mouse->buttons & VXMOUSE_LEFT_CLICK)
        {
            // A click beside the thumb moves the list by one row, not by a page.
            if (mouse->position.y < thumb.min.y)
            {
                m_lastDragPoint = mouse->position;
                return ScrollUp();
            }
            if (mouse->position.y > thumb.max.y)
            {
                m_lastDragPoint = mouse->position;
                return ScrollDown();
            }
            return nullptr;
        }
        if ((mouse->buttons & VXMOUSE_LEFT_HELD) && thumb.Contains(mouse->position))
        {
            // The drag is measured from this point, so it is stored before the phase changes.
            m_lastDragPoint = mouse->position;
            Capture(mouse);
            m_mousePhase = TFLIST_DRAGGING_THUMB;
        }
        return nullptr;
    }
    if (m_area.ContainsStrictly(mouse->position))
    {
        // A held button keeps the scroll bar's phase, so a press begun there does not turn into a
        // press on a row.
        if (!(mouse->buttons & VXMOUSE_LEFT_HELD))
            m_mousePhase = TFLIST_OVER_ROWS;
        return nullptr;
    }
    m_mousePhase = TFLIST_AWAY;
    return nullptr;
}

VXWidgetEvent* TFWidgetList::HandleDragging(const VXWidgetMouse* mouse)
{
    if (mouse->buttons & VXMOUSE_LEFT_HELD)
    {
        const VXGeoVector2D step = mouse->position - m_lastDragPoint;
        const float distance = std::sqrt(step.x * step.x + step.y * step.y);
        // Short moves leave the stored point alone and so add up. With a line step of 16, a move
        // of 10 does nothing, and once the mouse is 18 away the list scrolls one row and measures
        // anew. A single jump of 50 also scrolls just one row.
        if (distance <= static_cast<float>(m_renderer.GetLineStep()))
            return nullptr;
        const bool up = mouse->position.y < m_lastDragPoint.y;
        m_lastDragPoint = mouse->position;
        return up ? ScrollUp(1) : ScrollDown(1);
    }
    // The button is up, so the drag ends, and the next phase follows from where the mouse is now.
    EndCapture(mouse);
    if (IsOverRows(mouse->position))
        m_mousePhase = TFLIST_OVER_ROWS;
    else if (IsOverScrollBar(mouse->position))
        m_mousePhase = TFLIST_OVER_SCROLLBAR;
    else
        m_mousePhase = TFLIST_AWAY;
    return nullptr;
}

VXWidgetEvent* TFWidgetList::HandleNavigationKeys(const VXWidgetMouse* mouse, VXWidgetEvent& record)
{
    const u16 count = GetRowCount();
    if (!mouse->keys || count == 0)
        return nullptr;
    const VXKeyboardState& keys = *mouse->keys;
    const u16 visible = m_renderer.GetVisibleLineCount();
    // Down is tested first and wins when both arrow keys count in the same call.
    const bool down = Counts(keys, kScanDown);
    if (down || Counts(keys, kScanUp))
    {
        u16 row = m_selectedRow;
        if (row == kNone)
            row = StartRow();
        else if (down && row + 1 < count)
        {
            ++row;
            // The view follows by one row when the selection leaves it: with 8 lines from row 0,
            // going from row 7 to 8 makes row 1 the first visible one.
            if (row >= m_firstVisibleRow + visible)
                ++m_firstVisibleRow;
        }
        else if (!down && row > 0)
        {
            --row;
            if (row < m_firstVisibleRow)
                --m_firstVisibleRow;
        }
        m_selectedRow = row;
        // Clears the hover so that only the row chosen by key is marked.
        m_hoveredRow = kNone;
        // The event is written into the caller's record, which must live as long as the chain it
        // joins. It is raised even at either end of the list, where the row stays the same.
        record = VXWidgetEvent{TFLIST_EVENT_SELECT, static_cast<VXWidget*>(this), row, nullptr};
        return &record;
    }
    if (Counts(keys, kListScanReturn))
    {
        record = VXWidgetEvent{VXEVENT_CLICK, static_cast<VXWidget*>(this), 0, nullptr};
        return &record;
    }
    return nullptr;
}

VXWidgetEvent* TFWidgetList::SelectOnFocus(bool focus, VXWidgetEvent& record)
{
    // A selection that already exists survives the focus; only a list with rows and none selected
    // gets its start row.
    if (!focus || GetRowCount() == 0 || m_selectedRow != kNone)
        return nullptr;
    m_selectedRow = StartRow();
    record = VXWidgetEvent{TFLIST_EVENT_SELECT, static_cast<VXWidget*>(this), m_selectedRow, nullptr};
    return &record;
}
