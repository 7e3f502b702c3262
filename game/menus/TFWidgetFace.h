#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererPortrait.h"

// The base of pictures that cross-fade when their picture index changes.
class TFWidgetFace : public VXWidgetRendered<TFUIRendererPortrait>
{
};
