/*
 * Reads a bush record and builds the box around its point.
 */
#include "game/world/TFBushMarker.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

void TFBushMarker::Load(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    const float x = in.S16();
    const float y = in.S16();
    point = VXGeoPoint2D(x, y);
    sector = grid.ResolveSectorId(in.U16(), true, false, "bush");
    value = in.S16();
    // A point at (300, 200) gives x 200 to 400 and y about 142.6 to 257.4.
    box = VXGeoBoundingBox2D(x - 100.0f, y - 57.357643f, x + 100.0f, y + 57.357643f);
}
