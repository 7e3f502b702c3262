#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererCustom.h"

// A widget drawn as a two-picture gauge; value and maximum start at 100.
class TFWidgetCustom : public VXWidgetRendered<TFUIRendererCustom>
{
};
