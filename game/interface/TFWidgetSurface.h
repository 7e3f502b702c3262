#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererSurface.h"

// The base of widgets that can show a whole draw-manager surface.
class TFWidgetSurface : public VXWidgetRendered<TFUIRendererSurface>
{
};
