#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererShiftingTitbit.h"

// The base of widgets drawn as a shifted picture with a titbit icon over it.
class TFWidgetShiftingTitbit : public VXWidgetRendered<TFUIRendererShiftingTitbit>
{
};
