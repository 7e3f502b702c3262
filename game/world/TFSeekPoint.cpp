/*
 * Maintains a spot for searchers to visit: its place, its look directions and a deadline in engine
 * ticks. Points are built from level records, and MoveTo lets a nearby record add its direction
 * instead of needing a point of its own. GetPercent and AddTime both measure the deadline against
 * the current tick, which reads as 0 without an engine. SerializeAllData stores the whole point
 * and ends with the short record of Serialize, whose values are read last and therefore win.
 */
#include "game/world/TFSeekPoint.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFSeekLocation.h"

#include <algorithm>
#include <cmath>

namespace
{

u32 SeekPointNow()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? engine->GetTick() : 0;
}

} // namespace

TFSeekPoint::TFSeekPoint(const TFSeekLocation& record)
    : x(record.point.x), y(record.point.y), sector(record.sector), layer(record.layer)
{
    directions.push_back(record.direction);
}

TFSeekPoint::TFSeekPoint(const TFSeekLocation& record, RandomDirections)
    : x(record.point.x), y(record.point.y), sector(record.sector), layer(record.layer)
{
    static const std::vector<u16> sets[4] = {{0, 3, 7, 11}, {2, 5, 10, 14}, {2, 7, 13}, {4, 10, 15}};
    // The mask keeps the index within 0 to 3: a draw of 6 gives 2, the set {2, 7, 13}.
    directions = sets[TFRandom::Next() & 3];
}

bool TFSeekPoint::MoveTo(const TFSeekLocation& record)
{
    // Each axis is judged alone, so an offset of (10, 10) merges while (11, 0) does not.
    if (std::max(std::fabs(record.point.x - x), std::fabs(record.point.y - y)) > 10.0f)
        return false;
    AddDirection(record.direction);
    return true;
}

void TFSeekPoint::AddDirection(u16 direction)
{
    if (std::find(directions.begin(), directions.end(), direction) == directions.end())
        directions.push_back(direction);
}

u8 TFSeekPoint::GetPercent()
{
    // Signed 64-bit maths makes a passed deadline negative instead of wrapping to a huge
    // remainder. The division truncates: 2550 ticks left give 100 - 25 = 75, and fewer than 100
    // already give 100.
    const i64 left = static_cast<i64>(deadline) - static_cast<i64>(SeekPointNow());
    if (left <= 0)
        percent = 100;
    else if (left >= 10000)
        percent = 0;
    else
        percent = static_cast<u8>(100 - left / 100);
    return percent;
}

void TFSeekPoint::AddTime(u8 n)
{
    const u32 now = SeekPointNow();
    // An expired deadline restarts from now, and the wide sum cannot wrap before the cap applies.
    // At tick 5000 with n = 20, a deadline of 3000 becomes 7000, while 14000 would reach 16000 and
    // is held at 15000.
    const u64 moved = static_cast<u64>(std::max(deadline, now)) + static_cast<u64>(n) * 100u;
    deadline = static_cast<u32>(std::min<u64>(moved, static_cast<u64>(now) + 10000u));
}

TFMapLocation TFSeekPoint::GetLocation() const
{
    TFMapLocation location;
    location.x = x;
    location.y = y;
    location.sector = sector;
    location.layer = layer;
    return location;
}

bool TFSeekPoint::SerializeAllData(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFSeekPoint::SerializeAllData"))
        return false;
    // The searchers walk to the point: it lies on the map, on a layer the level has (65535: none).
    TFSaveFields f(file);
    // The layer is checked only on reading, where 65535 passes as no layer.
    if (!f.MapPoint("TFSeekPoint point", x, y) || !f.Plain("TFSeekPoint layer", layer) ||
        (file.IsReading() && layer != 65535 && !TFSaveFields::CheckLayer("TFSeekPoint layer", layer)))
        return false;
    TFEngine* engine = TFEngine::GetInstance();
    if (engine)
    {
        if (!engine->grid.SerializeSectorPointer(file, sector))
            return false;
    }
    else
    {
        // Without a level no sector can be named.
        u16 none = 65535;
        if (!f.Plain("TFSeekPoint sector", none))
            return false;
        if (file.IsReading())
            sector = nullptr;
    }
    if (!f.Plain("TFSeekPoint deadline", deadline))
        return false;
    u32 count = static_cast<u32>(directions.size());
    if (!f.Count("TFSeekPoint directions", count, 2))
        return false;
    if (file.IsReading())
    {
        directions.clear();
        for (u32 i = 0; i < count; ++i)
        {
            u16 direction = 0;
            if (!f.Plain("TFSeekPoint directions", direction))
                return false;
            // Going through AddDirection keeps each direction once even if the file repeats one.
            AddDirection(direction);
        }
    }
    else
        for (u16 direction : directions)
            if (!f.Plain("TFSeekPoint directions", direction))
                return false;
    if (!f.Plain("TFSeekPoint percent", percent) || !f.Flag("TFSeekPoint flag", flag))
        return false;
    return Serialize(file);
}

bool TFSeekPoint::Serialize(VXFile& file)
{
    // Position, layer, sector and directions are left out, so reading this record alone needs a
    // point that already has them.
    TFSaveFields f(file);
    return SerializeClassSignature(file, "TFSeekPoint") && f.Plain("TFSeekPoint deadline", deadline) &&
           f.Plain("TFSeekPoint percent", percent) && f.Flag("TFSeekPoint flag", flag);
}
