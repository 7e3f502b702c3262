/*
 * Reads one archery point from the level file, tying it to a grid sector, and keeps its shooting
 * flag in savegames.
 */
#include "game/world/TFArcheryPath.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

void TFArcheryPath::Load(VXFile& file, TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    const float x = in.F32();
    const float y = in.F32();
    point = VXGeoPoint2D(x, y);
    sector = grid.ResolveSectorId(in.U16(), false, false, "archery path");
    layer = in.U16();
    TFHunkReader::CheckLayer(layer, grid.GetLayerCount(), "archery path");
    shooting = in.U8();
    // 13 bytes are read above; skipping 15 completes the 28, so the next record starts in place.
    in.Skip(15);
}

bool TFArcheryPath::Serialize(VXFile& file)
{
    return TFSaveFields(file).Plain("TFArcheryPath shooting", shooting);
}
