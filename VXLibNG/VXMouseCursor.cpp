/*
 * Adds each frame's mouse movement to a position clamped to the bounds and derives click flags
 * from button changes. ProcessMouse is meant to run once a frame: it compares the buttons with the
 * record kept from the last call, and its double-click countdowns are measured in calls, not in
 * time. The flags are rebuilt on each call, so they must be read before the next one.
 */
#include "VXLibNG/VXMouseCursor.h"

#include "VXLibNG/VXDrawManager.h"

VXMouseCursor::VXMouseCursor() = default;

bool VXMouseCursor::SetPositionAndHotspot(const VXGeoPoint2D& position, const VXGeoVector2D& hotspot)
{
    m_position = position;
    m_hotspot = hotspot;
    return true;
}

bool VXMouseCursor::SetSurface(VXSurfaceId surface)
{
    m_surface = surface;
    m_drawManager = VXDrawManager::GetInstance();
    float width = m_drawManager ? m_drawManager->GetSurfaceWidth(0) : 0.0f;
    float height = m_drawManager ? m_drawManager->GetSurfaceHeight(0) : 0.0f;
    m_bounds = VXGeoBoundingBox2D(0.0f, 0.0f, width, height);
    return true;
}

bool VXMouseCursor::ProcessMouse(const VXMouseState& mouse)
{
    m_position.x += mouse.x;
    m_position.y += mouse.y;
    if (m_position.x < m_bounds.min.x)
        m_position.x = m_bounds.min.x;
    // The upper edge is exclusive: with a width of 640, x = 650 becomes 639.
    if (m_position.x >= m_bounds.max.x)
        m_position.x = m_bounds.max.x - 1.0f;
    if (m_position.y < m_bounds.min.y)
        m_position.y = m_bounds.min.y;
    if (m_position.y >= m_bounds.max.y)
        m_position.y = m_bounds.max.y - 1.0f;

    m_flags = 0;
    // Counting down comes before the release test, so a release 14 calls after a click still sees
    // 1 and is a double click, while one 15 calls after sees 0 and is a new click.
    for (u16& countdown : m_countdown)
        if (countdown)
            --countdown;

    const u8 now[3] = {mouse.left, mouse.right, mouse.middle};
    const u8 before[3] = {m_previous.left, m_previous.right, m_previous.middle};
    const u16 click[3] = {VXMOUSE_LEFT_CLICK, VXMOUSE_RIGHT_CLICK, VXMOUSE_MIDDLE_CLICK};
    const u16 doubleClick[3] = {VXMOUSE_LEFT_DOUBLE_CLICK, VXMOUSE_RIGHT_DOUBLE_CLICK,
                                VXMOUSE_MIDDLE_DOUBLE_CLICK};
    for (int b = 0; b < 3; ++b)
    {
        if (now[b] == 0 && before[b] == 1)
        {
            if (m_countdown[b] == 0)
            {
                m_flags |= click[b];
                m_countdown[b] = m_window[b];
            }
            else
            {
                m_flags |= doubleClick[b];
                // Clearing the countdown makes a third quick release start over as a single click.
                m_countdown[b] = 0;
            }
        }
    }
    if (mouse.left == 1)
        m_flags |= VXMOUSE_LEFT_HELD;
    if (mouse.right == 1)
        m_flags |= VXMOUSE_RIGHT_HELD;
    // The middle button reports only the moment of the press, while left and right are flagged on
    // every frame they are down.
    if (mouse.middle == 1 && m_previous.middle == 0)
        m_flags |= VXMOUSE_MIDDLE_PRESSED;
    m_previous = mouse;
    return true;
}

void VXMouseCursor::ResetClicks()
{
    m_flags = 0;
    for (u16& countdown : m_countdown)
        countdown = 0;
    // With the old buttons forgotten, a button let go before the next call gives no click.
    m_previous = VXMouseState();
}
