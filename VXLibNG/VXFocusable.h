#pragma once

#include "VXLibNG/VXTypes.h"

class VXFocusOwner;
class VXWidget;
struct VXWidgetEvent;

// A list-like widget or input field that a focus manager can give the keyboard to.
class VXFocusable
{
public:
    virtual ~VXFocusable() = default;
    virtual VXWidget* GetWidget() = 0;
    // Focus given (true) or taken (false); the resulting events, or null.
    virtual VXWidgetEvent* TakeFocus(bool focus) = 0;

    VXFocusOwner* GetFocusOwner() const { return m_focusOwner; }
    void SetFocusOwner(VXFocusOwner* owner) { m_focusOwner = owner; }

protected:
    VXFocusOwner* m_focusOwner = nullptr;
};
