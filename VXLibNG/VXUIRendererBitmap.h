#pragma once

#include "VXLibNG/VXUIRenderer.h"

// Copies the state's picture into the area with its colour key.
class VXUIRendererBitmap : public VXUIRenderer
{
public:
    bool Draw(u32 state) override;
};
