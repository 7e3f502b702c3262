/*
 * Presents a row of cells as one widget with a current index. HandleMouse runs Step, which moves
 * between outside, over and dragging, forwards a filtered copy of the mouse to the cells and
 * reports a change of index as the bar's own event. While dragging, the bar holds the mouse
 * capture and keeps the forwarded position inside its area. Update stores a record for each cell
 * and Draw reads them, so both lists must have the same length.
 */
#include "game/interface/TFWidgetCellBar.h"

#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetManager.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <algorithm>

TFWidgetCellBar::TFWidgetCellBar()
{
    m_sounds.Add(VXEVENT_OVER, 1);
    m_sounds.Add(TFCELLBAR_EVENT_CELL, 1);
    m_sounds.Add(VXEVENT_CLICK, 0);
}

void TFWidgetCellBar::SetCells(std::vector<std::unique_ptr<VXWidget>> cells)
{
    m_cells = std::move(cells);
    // Null records make Draw paint the new cells even before the first Update.
    m_cellRecords.assign(m_cells.size(), nullptr);
}

i32 TFWidgetCellBar::IndexAt(float x) const
{
    if (m_cells.empty())
        return m_index;
    const VXGeoBoundingBox2D& first = m_cells[0]->GetArea();
    const i32 width = static_cast<i32>(first.max.x - first.min.x);
    // A cell without width (its picture is missing) gives no cells to count.
    if (width <= 0)
        return 0;
    // Takes each cell to be as wide as the first: with the bar at 100 and cells 20 wide, x 145
    // gives 45 / 20 = 2. The result is not held to the cell count.
    return static_cast<i32>(x - m_area.min.x) / width;
}

void TFWidgetCellBar::SetSurface(VXSurfaceId surface)
{
    for (auto& cell : m_cells)
        cell->SetSurface(surface);
}

void TFWidgetCellBar::ReleaseResources()
{
    for (auto& cell : m_cells)
        cell->ReleaseResources();
}

void TFWidgetCellBar::Invalidate()
{
    for (auto& cell : m_cells)
        cell->Invalidate();
}

void TFWidgetCellBar::Draw()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (!m_cellRecords[i] || m_cellRecords[i]->change != VXCHANGE_NONE)
            m_cells[i]->Draw();
}

VXWidgetDirtyRecord* TFWidgetCellBar::Update(u32 frame)
{
    bool any = false;
    u32 change = VXCHANGE_DRAW;
    for (size_t i = 0; i < m_cells.size(); ++i)
    {
        // The loop goes on after the first change, because Draw needs a fresh record for each
        // cell.
        m_cellRecords[i] = m_cells[i]->Update(frame);
        if (m_cellRecords[i])
        {
            any = true;
            // The largest change wins, so this relies on the order of the VXCHANGE values.
            change = std::max(change, m_cellRecords[i]->change);
        }
    }
    if (!any)
        return nullptr;
    m_dirty.change = change;
    m_dirty.box = VXGeoBoundingBox2D(0, 0, 0, 0);
    m_dirty.widget = this;
    m_dirty.next = nullptr;
    // Points at a member, so the contents hold only until the next Update.
    return &m_dirty;
}

void TFWidgetCellBar::SetArea(const VXGeoBoundingBox2D& box)
{
    // Only the corner of the box counts: the bar keeps its size, and the cells move by the same
    // shift to keep their places in it.
    const VXGeoVector2D shift = box.min - m_area.min;
    for (auto& cell : m_cells)
        cell->Move(cell->GetArea().min + shift);
    m_area += shift;
}

bool TFWidgetCellBar::Move(const VXGeoPoint2D& point)
{
    SetArea(m_area + (point - m_area.min));
    return true;
}

void TFWidgetCellBar::Forward(const VXWidgetMouse& copy)
{
    // What the cells return is dropped; the bar reports for them.
    for (auto& cell : m_cells)
        cell->HandleMouse(&copy);
}

VXWidgetEvent* TFWidgetCellBar::Step(const VXWidgetMouse* mouse)
{
    VXWidgetMouse copy = *mouse;
    // The cells never see the right button, while the bar's own tests read the unfiltered mouse.
    copy.buttons &= static_cast<u16>(~(VXMOUSE_RIGHT_CLICK | VXMOUSE_RIGHT_HELD));
    const bool held = (mouse->buttons & VXMOUSE_LEFT_HELD) != 0;
    switch (m_mousePhase)
    {
    case kOutside:
        if (!m_area.Contains(mouse->position) || held)
            return nullptr;
        Forward(copy);
        m_mousePhase = kOver;
        m_index = IndexAt(mouse->position.x);
        return RaiseEvent(VXEVENT_OVER);
    case kOver:
    {
        const i32 before = m_index;
        if (m_area.Contains(mouse->position))
        {
            if (held)
            {
                m_mousePhase = kDragging;
                if (mouse->manager)
                    mouse->manager->SetCapturedWidget(this);
            }
        }
        else
            m_mousePhase = kOutside;
        // Forwarded on the way out too, so that the cells learn that the pointer has left.
        Forward(copy);
        m_index = IndexAt(mouse->position.x);
        return m_index != before ? RaiseEvent(TFCELLBAR_EVENT_CELL) : nullptr;
    }
    case kDragging:
    {
        VXWidgetEvent* result = nullptr;
        // The second release of a double click carries only the double-click bit: it ends the
        // drag too, or the bar would keep the mouse and take the next click elsewhere.
        if (mouse->buttons & (VXMOUSE_LEFT_CLICK | VXMOUSE_LEFT_DOUBLE_CLICK))
        {
            m_mousePhase = m_area.Contains(mouse->position) ? kOver : kOutside;
            if (mouse->manager)
            {
                mouse->manager->SetCapturedWidget(nullptr);
                mouse->manager->SetCapturedWindow(nullptr);
            }
            result = RaiseEvent(VXEVENT_CLICK);
        }
        VXGeoPoint2D& p = copy.position;
        if (!m_cells.empty())
        {
            const VXGeoBoundingBox2D& first = m_cells.front()->GetArea();
            const VXGeoBoundingBox2D& last = m_cells.back()->GetArea();
            // A pointer past an end is moved to the middle of the end cell: for an area from 100
            // to 200 with cells 20 wide, x 250 becomes 190 and x 50 becomes 110.
            if (p.x >= m_area.max.x)
                p.x = m_area.max.x - (last.max.x - last.min.x) / 2.0f;
            if (p.x <= m_area.min.x)
                p.x = m_area.min.x + (first.max.x - first.min.x) / 2.0f;
        }
        const float halfHeight = (m_area.max.y - m_area.min.y) / 2.0f;
        if (p.y >= m_area.max.y)
            p.y = m_area.max.y - halfHeight;
        if (p.y <= m_area.min.y)
            p.y = m_area.min.y + halfHeight;
        Forward(copy);
        const i32 before = m_index;
        m_index = IndexAt(p.x);
        if (m_index != before)
            result = RaiseEvent(TFCELLBAR_EVENT_CELL);
        return result;
    }
    default:
        m_mousePhase = kOutside;
        return nullptr;
    }
}

VXWidgetEvent* TFWidgetCellBar::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!mouse)
        return nullptr;
    VXWidgetEvent* event = Step(mouse);
    m_lastSound = m_sounds.Play(event, m_mousePhase, false);
    return event;
}
