#pragma once

#include "game/world/TFSector.h"

class TFPatch;

// A sector of a patch: a walkable sub-area that the patch switches (kinds 0x44 and 0x42), or the
// zone whose outline switches the patch when a PC crosses it (0x184, and 0x84 for a second one).
class TFSectorPatch : public TFSector
{
public:
    explicit TFSectorPatch(u32 k) : TFSector(k) {}

    TFPatch* patch = nullptr;
};
