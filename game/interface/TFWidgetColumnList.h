#pragma once

#include "game/menus/TFWidgetList.h"

// A row list whose rows are two-column texts "name|right column": the name is drawn on the left
// followed by " : ", the rest on the right. It scrolls, hovers and selects as the row list does.
class TFWidgetColumnList : public TFWidgetList
{
public:
    void Draw() override;
    // Appends a row; returns its index.
    u16 AddRow(const std::u16string& text, const std::u16string& name, u32 flags);
    void ClearRows();
    TFIndexedList<std::u16string>& GetRowNames() { return m_rowNames; }

protected:
    TFIndexedList<std::u16string> m_rowNames;
};
