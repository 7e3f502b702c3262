#pragma once

#include "VXLibNG/VXUIRendererBitmap.h"

// A gauge: of the area's width, the part value / maximum from the left shows the main resource's
// picture and the rest the second resource's, both at the area's size.
class TFUIRendererCustom : public VXUIRendererBitmap
{
public:
    bool Draw(u32 state) override;

    float value = 100.0f;
    float maximum = 100.0f;
    u32 secondResource = kNoResource;
};
