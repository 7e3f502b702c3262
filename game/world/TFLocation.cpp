/*
 * Loads a script location; the base class must read its coordinates first, because the sector id
 * and layer follow them in the record.
 */
#include "game/world/TFLocation.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

void TFLocation::Load(VXFile& file, TFFastFindGrid& grid)
{
    TFMapPoint::Load(file);
    TFHunkReader in(file);
    sector = grid.ResolveSectorId(in.U16(), true, false, "location");
    layer = in.U16();
    TFHunkReader::CheckLayer(layer, grid.GetLayerCount(), "location");
}
