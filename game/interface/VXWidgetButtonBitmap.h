#pragma once

#include "VXLibNG/VXWidgetButton.h"

// A push button drawn with the bitmap renderer.
class VXWidgetButtonBitmap : public VXWidgetButton
{
};
