#pragma once

#include "VXLibNG/VXWidgetContainer.h"

// A window that remembers the widgets added to it and gives their pictures back when they are
// removed. It deletes no widget.
class TFWidgetPanel : public VXWidgetContainer
{
public:
    bool AddWidget(VXWidget* widget) override;
    // Null removes and releases every managed widget.
    bool RemoveWidget(VXWidget* widget) override;

protected:
    std::vector<VXWidget*> m_managed;
};
