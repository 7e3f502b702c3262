#pragma once

#include "game/world/TFLine.h"

// A line the motion tests take (kind 0x2), carrying the id of the sector it belongs to.
class TFMotionLine : public TFLine
{
public:
    TFMotionLine() { kind = TF_LINE_MOTION; }

    u16 sectorId = 65535;
};
