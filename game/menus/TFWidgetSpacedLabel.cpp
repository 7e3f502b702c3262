/*
 * Reports the text once per frame parity after a change. It fills its own dirty record, which the
 * next reporting Update overwrites, so a result must be used before then.
 */
#include "game/menus/TFWidgetSpacedLabel.h"

void TFWidgetSpacedLabel::Invalidate()
{
    m_redraw[0] = m_redraw[1] = 1;
    m_renderer.Invalidate();
}

VXWidgetDirtyRecord* TFWidgetSpacedLabel::Update(u32 frame)
{
    if (!m_redraw[frame & 1])
        return nullptr;
    m_redraw[frame & 1] = 0;
    m_renderer.SetFrame(frame);
    m_dirty.box = m_renderer.GetArea();
    m_dirty.change = GetStateChange(GetState());
    m_dirty.widget = this;
    m_dirty.next = nullptr;
    return &m_dirty;
}

void TFWidgetSpacedLabel::SetText(const std::u16string& text)
{
    m_redraw[0] = m_redraw[1] = 1;
    TFWidgetSpacedText::SetText(text);
}
