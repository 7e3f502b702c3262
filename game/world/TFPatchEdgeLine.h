#pragma once

#include "game/world/TFLine.h"

class TFPatch;

// An edge of a patch sector (kinds 0x48, plus 0x1 for walkable ones), linked to its patch.
class TFPatchEdgeLine : public TFLine
{
public:
    TFPatchEdgeLine() { kind = TF_LINE_PATCH | TF_LINE_TRACKED; }

    TFPatch* patch = nullptr;
};
