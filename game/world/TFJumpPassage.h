#pragma once

#include "game/world/TFPassage.h"

class TFJumpLine;

// A jump between the two lines of a pair: end B at the middle of lineB, end A at lineA's.
class TFJumpPassage : public TFPassage
{
public:
    TFJumpPassage(TFJumpLine* lineB, TFJumpLine* lineA);

    // Player characters with ability 22 only; a deep drop needs the jumping movement (first
    // hop) or the default result.
    bool CanPass(u8 direction, const TFPassageUser& user, u8 firstHop, u32 defaultResult, u32 mode) const override;

    TFJumpLine* lineB;
    TFJumpLine* lineA;
};
