/*
 * Runs a window's child widgets in the order of m_children, linking their events and dirty records
 * into chains for the caller. Children listed in m_hidden are left out of mouse, update and
 * drawing, but still move with the window. The chains are built from records that belong to the
 * widgets and the window, so old links have to be cut before a record is used again. Both lists
 * hold bare pointers: a child has to be removed before its owner deletes it.
 */
#include "VXLibNG/VXWidgetContainer.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXWidget.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <algorithm>

VXWidgetContainer::VXWidgetContainer()
{
    // Filled here too, so that the record has its kind and sender even before Create runs.
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.sender = this;
}

bool VXWidgetContainer::Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id)
{
    m_event.kind = VXEVENT_WINDOW_OVER;
    m_event.sender = this;
    m_event.param = 0;
    m_event.next = nullptr;
    m_area = area;
    m_id = id;
    m_text = text;
    m_enabled = 1;
    // Children, surface and the active flag survive a second Create; children hidden before it
    // show again.
    m_hidden.clear();
    return true;
}

void VXWidgetContainer::SetSurface(VXSurfaceId surface)
{
    m_drawManager = VXDrawManager::GetInstance();
    m_surface = surface;
    for (VXWidget* child : m_children)
        child->SetSurface(surface);
}

bool VXWidgetContainer::IsWidgetHidden(VXWidget* widget) const
{
    return std::find(m_hidden.begin(), m_hidden.end(), widget) != m_hidden.end();
}

bool VXWidgetContainer::HasChild(const VXWidget* widget) const
{
    return std::find(m_children.begin(), m_children.end(), widget) != m_children.end();
}

VXWidgetEvent* VXWidgetContainer::HandleMouse(const VXWidgetMouse* mouse)
{
    if (!m_active || !m_enabled)
        return nullptr;
    VXWidgetEvent* chain = nullptr;
    if (m_area.Contains(mouse->position))
    {
        // The record may still link to an earlier frame's events, and VXAppendEvents would follow
        // that link to find the end.
        m_event.next = nullptr;
        chain = &m_event;
    }
    // Children are asked wherever the mouse is: a child may lie outside its window's area.
    for (VXWidget* child : m_children)
        if (!IsWidgetHidden(child))
            chain = VXAppendEvents(chain, child->HandleMouse(mouse));
    return chain;
}

VXWidgetDirtyRecord* VXWidgetContainer::Update(u32 frame)
{
    if (!m_active)
        return nullptr;
    VXWidgetDirtyRecord* first = nullptr;
    VXWidgetDirtyRecord* last = nullptr;
    for (VXWidget* child : m_children)
    {
        if (IsWidgetHidden(child))
            continue;
        VXWidgetDirtyRecord* record = child->Update(frame);
        if (!record)
            continue;
        // A widget added twice raises its one record twice: linked again, it would close the
        // chain into a ring that the manager's render walks for ever.
        bool linked = false;
        for (VXWidgetDirtyRecord* r = first; r && !linked; r = r->next)
            linked = r == record;
        if (linked)
            continue;
        // Cuts a link left from an earlier frame, so that the chain ends at last.
        record->next = nullptr;
        if (last)
            last->next = record;
        else
            first = record;
        last = record;
    }
    return first;
}

void VXWidgetContainer::Draw()
{
    if (!m_active)
        return;
    for (VXWidget* child : m_children)
        if (!IsWidgetHidden(child))
            child->Draw();
}

void VXWidgetContainer::Redraw(const VXGeoBoundingBox2D& box)
{
    if (!m_active)
        return;
    for (VXWidget* child : m_children)
    {
        if (IsWidgetHidden(child))
            continue;
        const VXGeoBoundingBox2D& area = child->GetArea();
        if (area.ContainsBox(box) || area.Intersects(box))
        {
            child->Invalidate();
            child->Draw();
        }
    }
}

void VXWidgetContainer::InvalidateAll()
{
    if (!m_active)
        return;
    for (VXWidget* child : m_children)
        if (!IsWidgetHidden(child))
            child->Invalidate();
}

bool VXWidgetContainer::Move(const VXGeoPoint2D& point)
{
    // Works on a copy: SetArea takes the distance from the old m_area, and with m_area already
    // changed the children would stay behind.
    VXGeoBoundingBox2D box = m_area;
    box += point - m_area.min;
    return SetArea(box);
}

bool VXWidgetContainer::SetArea(const VXGeoBoundingBox2D& box)
{
    // Only the top-left corners count, so resizing the window alone moves no child. From (100,
    // 100) to (120, 90) the delta is (20, -10), and a child at (110, 130) goes to (130, 120).
    const VXGeoVector2D delta = box.min - m_area.min;
    for (VXWidget* child : m_children)
    {
        VXGeoBoundingBox2D moved = child->GetArea();
        moved.min += delta;
        moved.max += delta;
        child->SetArea(moved);
    }
    m_area = box;
    return true;
}

bool VXWidgetContainer::AddWidget(VXWidget* widget)
{
    m_children.push_back(widget);
    // The manager is set only by SetSurface, which also serves the children added before it; a
    // child added later gets the surface here.
    if (m_drawManager)
        widget->SetSurface(m_surface);
    // The widget's corner is read as an offset from the window and becomes a screen position: (10,
    // 20) in a window at (200, 100) gives (210, 120).
    widget->Move(m_area.min + (widget->GetArea().min - VXGeoPoint2D()));
    return true;
}

bool VXWidgetContainer::RemoveWidget(VXWidget* widget)
{
    if (!widget)
    {
        m_children.clear();
        m_hidden.clear();
        return true;
    }
    // Filling the gap with the last child changes the order of drawing and events: removing B from
    // A, B, C, D leaves A, D, C.
    const auto found = std::find(m_children.begin(), m_children.end(), widget);
    if (found == m_children.end())
        return false;
    *found = m_children.back();
    m_children.pop_back();
    // A widget that is no child any more must not stay hidden: added again, it would not show.
    if (!HasChild(widget))
        m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), widget), m_hidden.end());
    return true;
}

bool VXWidgetContainer::HideWidget(VXWidget* widget)
{
    // Refusing a second entry keeps each widget in the list once, which lets ShowWidget erase a
    // single entry.
    if (!HasChild(widget) || IsWidgetHidden(widget))
        return false;
    m_hidden.insert(m_hidden.begin(), widget);
    return true;
}

bool VXWidgetContainer::ShowWidget(VXWidget* widget)
{
    const auto found = std::find(m_hidden.begin(), m_hidden.end(), widget);
    if (found == m_hidden.end())
        return false;
    m_hidden.erase(found);
    return true;
}
