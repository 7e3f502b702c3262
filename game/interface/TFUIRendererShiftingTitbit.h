#pragma once

#include "game/interface/TFUIRendererShifting.h"

// The shifted picture with a small icon of the titbit resource (16) over its top-left part, once
// or twice side by side.
class TFUIRendererShiftingTitbit : public TFUIRendererShifting
{
public:
    static constexpr u32 kTitbitIcons = 16;

    bool Draw(u32 state) override;

    u32 titbit = kNoResource; // picture index in the titbit resource; -1 none
    u8 showTitbit = 1;
    u8 doubleTitbit = 0;
};
