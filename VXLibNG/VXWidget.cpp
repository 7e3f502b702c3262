/*
 * Gives widgets their common behaviour: placing and moving the area, taking text and id, and
 * refilling the one event record.
 */
#include "VXLibNG/VXWidget.h"

bool VXWidget::Move(const VXGeoPoint2D& point)
{
    // Measured before min changes, which would lose it.
    const VXGeoVector2D size = m_area.max - m_area.min;
    m_area.min = point;
    m_area.max = point + size;
    return true;
}

bool VXWidget::Create(const std::u16string& text, const VXGeoBoundingBox2D& area, u32 id)
{
    m_text = text;
    m_area = area;
    m_id = id;
    m_created = 1;
    return true;
}

VXWidgetEvent* VXWidget::RaiseEvent(u32 kind, u32 param)
{
    m_event.kind = kind;
    m_event.sender = this;
    m_event.param = param;
    m_event.next = nullptr;
    return &m_event;
}
