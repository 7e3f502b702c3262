#pragma once

#include "VXLibNG/VXWidgetBitmap.h"
#include "VXLibNG/VXWidgetPushButton.h"

// A push button drawn with the bitmap renderer: pictures disabled, idle, hover and pressed in that
// order, four mouse phases and an optional hot key.
class VXWidgetButton : public VXWidgetPushButton<VXWidgetBitmap>
{
};
