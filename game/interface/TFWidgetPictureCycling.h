#pragma once

#include "game/interface/TFWidgetCycling.h"
#include "game/interface/VXClickablePicture.h"

// A clickable picture drawn by the cycling renderer: a cycle set for state 0 makes it blink or
// alternate while enabled; disabled it shows nothing.
class TFWidgetPictureCycling : public VXClickablePicture<TFWidgetCycling>
{
};
