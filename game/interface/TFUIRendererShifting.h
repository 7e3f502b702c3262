#pragma once

#include "VXLibNG/VXUIRendererBlend.h"

// The blended picture of the state, drawn `shift` pixels right of the area (a button sliding in).
class TFUIRendererShifting : public VXUIRendererBlend
{
public:
    bool Draw(u32 state) override;

    u16 shift = 0;
};
