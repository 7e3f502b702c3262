#pragma once

#include "VXLibNG/VXWidgetBitmap.h"
#include "game/interface/TFCheckButtonMachine.h"

// A two-state button drawn with the bitmap renderer.
class TFWidgetCheckButton : public TFCheckButtonMachine<VXWidgetBitmap>
{
};
