/*
 * Reads one jump line and enters it in the list of the zone it names. The zone table must be
 * filled beforehand, and the line must stay at its address because the zone keeps a plain pointer
 * to it.
 */
#include "game/world/TFJumpLine.h"

#include "VXLibNG/ReportError.h"
#include "game/world/TFHunkReader.h"
#include "game/world/TFJumpZone.h"

u32 TFJumpLine::Load(VXFile& file, const std::vector<TFJumpZone*>& zones)
{
    TFHunkReader in(file);
    const float x1 = in.S16(), y1 = in.S16(), h1 = in.S16();
    const float x2 = in.S16(), y2 = in.S16(), h2 = in.S16();
    const u16 zoneIndex = in.U16();
    segment = VXGeoSegment2D(VXGeoPoint2D(x1, y1), VXGeoPoint2D(x2, y2));
    firstHeight = h1;
    secondHeight = h2;
    if (zoneIndex >= zones.size())
        ReportError(1, __FILE__, __LINE__, "Broken level: jump line names zone %u of %u", zoneIndex,
                    static_cast<u32>(zones.size()));
    zone = zones[zoneIndex];
    zone->jumpLines.push_back(this);
    // Seven 16-bit fields make 14 bytes.
    return 14;
}
