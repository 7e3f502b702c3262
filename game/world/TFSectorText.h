#pragma once

#include "game/world/TFSector.h"

// A ground material area (kind 0x90); the material is 0 to 8.
class TFSectorText : public TFSector
{
public:
    TFSectorText() : TFSector(TF_SECTOR_MATERIAL | TF_SECTOR_OUTLINED) {}

    u32 material = 0;
};
