#pragma once

#include "VXLibNG/VXWidgetBlend.h"
#include "game/interface/VXClickablePicture.h"

// A blended picture that reports the mouse.
class VXWidgetPictureBlend : public VXClickablePicture<VXWidgetBlend>
{
};
