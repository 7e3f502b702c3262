#pragma once

#include "VXLibNG/VXUIRendererText.h"
#include "VXLibNG/VXWidgetRendered.h"

// A widget drawn as text in a font per state.
class VXWidgetText : public VXWidgetRendered<VXUIRendererText>
{
};
