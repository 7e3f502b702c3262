#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

class VXKeyboardState;
class VXWidgetManager;

// The frame's input as every widget sees it, built once a frame by the widget manager.
struct VXWidgetMouse
{
    VXGeoPoint2D position;             // cursor position in screen pixels
    i16 wheel = 0;                     // wheel movement of the frame
    u16 buttons = 0;                   // VXMouseButtonFlags
    VXKeyboardState* keys = nullptr;   // the manager's key state; null outside a manager
    VXWidgetManager* manager = nullptr; // sets and clears the mouse captures
};
