#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererCycling.h"

// The base of widgets drawn by the frame-cycling renderer.
class TFWidgetCycling : public VXWidgetRendered<TFUIRendererCycling>
{
};
