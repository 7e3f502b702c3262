/*
 * Releases a widget's resources when the widget leaves the container, using its own list of what
 * was added; removing null does so for the whole list.
 */
#include "VXLibNG/TFWidgetPanel.h"

#include "VXLibNG/VXWidget.h"

#include <algorithm>

bool TFWidgetPanel::AddWidget(VXWidget* widget)
{
    VXWidgetContainer::AddWidget(widget);
    m_managed.push_back(widget);
    return true;
}

bool TFWidgetPanel::RemoveWidget(VXWidget* widget)
{
    if (!widget)
    {
        for (VXWidget* managed : m_managed)
            managed->ReleaseResources();
        m_managed.clear();
        return VXWidgetContainer::RemoveWidget(nullptr);
    }
    if (!VXWidgetContainer::RemoveWidget(widget))
        return false;
    widget->ReleaseResources();
    // A widget added twice loses both its entries here.
    m_managed.erase(std::remove(m_managed.begin(), m_managed.end(), widget), m_managed.end());
    return true;
}
