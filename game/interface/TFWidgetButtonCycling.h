#pragma once

#include "VXLibNG/VXWidgetPushButton.h"
#include "game/interface/TFWidgetCycling.h"

// A push button whose states can alternate between two pictures (a blinking button).
class TFWidgetButtonCycling : public VXWidgetPushButton<TFWidgetCycling>
{
};
