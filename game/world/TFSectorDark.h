#pragma once

#include "VXLibNG/VXGeoVector3D.h"
#include "game/world/TFSector.h"

class TFFastFindGrid;

// A dark place (kind 0x4000) with its light centre, lifted onto the floor under it.
class TFSectorDark : public TFSector
{
public:
    TFSectorDark() : TFSector(TF_SECTOR_DARK) {}

    // Centre = vertex average, lifted onto the top of the sight sector under it (+ 0.1) on the
    // sector's layer; radius = mean vertex distance from the centre.
    void ComputeCentre(TFFastFindGrid& grid);

    float radius = 0.0f;
    VXGeoPoint2D centre;
    VXGeoVector3D centre3D;
};
