#pragma once

#include "VXLibNG/VXTypes.h"

class VXGeoPoint2D;
class VXWidget;
struct VXWidgetEvent;

// A push button that a focus manager steps through with the keyboard.
class VXFocusableButton
{
public:
    virtual ~VXFocusableButton() = default;
    // A click from the keyboard: the click event, null when the button is disabled.
    virtual VXWidgetEvent* Activate() = 0;
    virtual VXWidget* GetWidget() = 0;
    // True while another button has the focus (menu buttons then show no hover look).
    virtual void SetFlag(bool on) = 0;
    virtual bool IsHit(const VXGeoPoint2D& point) = 0;
    // Mouse phase 0.
    virtual bool IsIdle() = 0;
    // Focus gained gives a hover event (kind 0); null otherwise.
    virtual VXWidgetEvent* SetFocus(bool focus) = 0;
    virtual void SetPressedLook(bool pressed) = 0;
};
