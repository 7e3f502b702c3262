#pragma once

#include "VXLibNG/VXWidgetBitmap.h"
#include "game/interface/VXClickablePicture.h"

// A picture (copied with its colour key) that reports the mouse.
class VXWidgetPicture : public VXClickablePicture<VXWidgetBitmap>
{
};
