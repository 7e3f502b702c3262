#pragma once

#include "VXLibNG/VXWidgetPushButton.h"
#include "game/interface/TFWidgetShifting.h"

class TFMessage;

// A push button that posts messenger messages: one when the pointer is over it, one on a click,
// one while pressed, one on a right click (null posts nothing). The messages belong to the code
// that creates the button; each is dispatched before the button's event is returned.
class TFWidgetMessageButton : public VXWidgetPushButton<TFWidgetShifting>
{
public:
    VXWidgetEvent* OnMouseOver(const VXWidgetMouse* mouse) override;
    // Kind 3 for a double click (or the hot key released twice), else kind 2.
    VXWidgetEvent* OnClick(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnPress(const VXWidgetMouse* mouse) override;
    VXWidgetEvent* OnRightClick(const VXWidgetMouse* mouse) override;

    TFMessage* overMessage = nullptr;
    TFMessage* clickMessage = nullptr;
    TFMessage* pressMessage = nullptr;
    TFMessage* rightClickMessage = nullptr;
};
