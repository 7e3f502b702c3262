#pragma once

#include "VXLibNG/VXUIRendererBlend.h"
#include "VXLibNG/VXWidgetRendered.h"

// A widget drawn by blending its state's picture.
class VXWidgetBlend : public VXWidgetRendered<VXUIRendererBlend>
{
};
