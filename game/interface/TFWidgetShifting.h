#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererShifting.h"

// The base of widgets drawn by the shifting renderer.
class TFWidgetShifting : public VXWidgetRendered<TFUIRendererShifting>
{
};
