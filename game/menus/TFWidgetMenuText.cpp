/*
 * Each change arms two flags, and Update clears the one of the frame's parity, so the base reports
 * the text once per buffer.
 */
#include "game/menus/TFWidgetMenuText.h"

void TFWidgetMenuText::Invalidate()
{
    m_redraw[0] = m_redraw[1] = 1;
    m_renderer.Invalidate();
}

VXWidgetDirtyRecord* TFWidgetMenuText::Update(u32 frame)
{
    if (!m_redraw[frame & 1])
        return nullptr;
    m_redraw[frame & 1] = 0;
    return VXWidgetText::Update(frame);
}

void TFWidgetMenuText::SetText(const std::u16string& text)
{
    m_redraw[0] = m_redraw[1] = 1;
    VXWidgetText::SetText(text);
}
