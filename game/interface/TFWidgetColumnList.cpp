/*
 * Draws a two-column list and keeps the row names beside the row texts of the base list. AddRow
 * and ClearRows change both lists together, so one index fits both.
 */
#include "game/interface/TFWidgetColumnList.h"

void TFWidgetColumnList::Draw()
{
    const u16 count = GetRowCount();
    m_renderer.SetScrollRange(m_firstVisibleRow, count);
    m_renderer.Draw(GetState());
    m_renderer.BeginLines();
    for (u16 row = m_firstVisibleRow; row < count; ++row)
    {
        u32 flags = *m_rowFlags.GetAt(row);
        if (row == m_selectedRow)
            flags += VXROW_SELECTED;
        else if (row == m_hoveredRow)
            flags += VXROW_HOVERED;
        // Drawing ends at the first line the renderer refuses; later rows are not offered.
        if (!m_renderer.AddTwoColumnLine(*m_rowTexts.GetAt(row), flags))
            break;
    }
}

u16 TFWidgetColumnList::AddRow(const std::u16string& text, const std::u16string& name, u32 flags)
{
    m_rowNames.Append(name);
    TFWidgetList::AddRow(0, text, flags);
    return static_cast<u16>(GetRowCount() - 1);
}

void TFWidgetColumnList::ClearRows()
{
    m_rowNames.Clear();
    TFWidgetList::ClearRows();
}
