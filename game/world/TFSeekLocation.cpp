/*
 * Reads one seek spot in its stored field order, resolving the sector id through the grid and
 * checking the layer against the grid's count.
 */
#include "game/world/TFSeekLocation.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

void TFSeekLocation::Load(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    const float x = in.S16();
    const float y = in.S16();
    point = VXGeoPoint2D(x, y);
    sector = grid.ResolveSectorId(in.U16(), false, false, "seek spot");
    layer = in.U16();
    TFHunkReader::CheckLayer(layer, grid.GetLayerCount(), "seek spot");
    direction = in.U16();
}
