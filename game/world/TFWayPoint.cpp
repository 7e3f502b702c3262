/*
 * Reads one waypoint from a level, resolving its sector through the grid and sorting its trailing
 * bytes into raw data or a script class name, and passes its script state through savegames.
 */
#include "game/world/TFWayPoint.h"

#include "VXLibNG/VXSerialize.h"
#include "game/script/TFWaypointScript.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHunkReader.h"

u32 TFWayPoint::Load(VXFile& file, const TFFastFindGrid& grid)
{
    TFHunkReader in(file);
    x = in.S16();
    y = in.S16();
    sector = grid.ResolveSectorId(in.U16(), false, false, "a waypoint");
    layer = in.U16();
    TFHunkReader::CheckLayer(layer, grid.GetLayerCount(), "waypoint layer");
    hasScript = in.U8();
    const u16 length = in.U16();
    in.CheckCount(length, 1, "waypoint data bytes");
    std::vector<u8> bytes(length);
    for (u8& b : bytes)
        b = in.U8();
    // Both are emptied first, so loading again never leaves the other kind of data behind.
    data.clear();
    scriptClass.clear();
    // The class binds when the level's script machine runs waypoint scripts.
    if (hasScript)
        scriptClass.assign(bytes.begin(), bytes.end());
    else
        data = std::move(bytes);
    // The fixed part is four 16-bit fields, a flag byte and a 16-bit length: 11 bytes, so 5 data
    // bytes make 16.
    return kRecordSize + length;
}

bool TFWayPoint::Serialize(VXFile& file)
{
    // The variables of its script, when one is bound.
    return SerializeClassSignature(file, "TFWayPoint") && TFWaypointScript::SerializeFor(this, file);
}
