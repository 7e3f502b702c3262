#pragma once

#include "VXLibNG/VXUIRendererBitmap.h"
#include "VXLibNG/VXWidgetRendered.h"

// A widget drawn by copying its state's picture with the colour key.
class VXWidgetBitmap : public VXWidgetRendered<VXUIRendererBitmap>
{
};
