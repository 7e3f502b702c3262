#pragma once

#include "VXLibNG/VXWidgetBlend.h"
#include "VXLibNG/VXWidgetPushButton.h"

// A push button whose pictures are blended.
class VXWidgetButtonBlend : public VXWidgetPushButton<VXWidgetBlend>
{
};
