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

bool SeekPointTransfer(VXFile& file, void* data, u32 size)
{
    if (file.Serialize(data, size) >= 0)
        return true;
    TFSaveFields(file).Failed("seek point");
    return false;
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
    directions = sets[TFRandom::Next() & 3];
}

bool TFSeekPoint::MoveTo(const TFSeekLocation& record)
{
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
    if (!SeekPointTransfer(file, &x, 4) || !SeekPointTransfer(file, &y, 4) || !SeekPointTransfer(file, &layer, 2))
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
        if (!SeekPointTransfer(file, &none, 2))
            return false;
        if (file.IsReading())
            sector = nullptr;
    }
    if (!SeekPointTransfer(file, &deadline, 4))
        return false;
    u32 count = static_cast<u32>(directions.size());
    if (!SeekPointTransfer(file, &count, 4))
        return false;
    if (file.IsReading())
    {
        // Each direction takes two bytes: a count the file cannot hold is a broken savegame.
        if (count > (file.GetSize() - std::min(file.GetSize(), file.GetPosition())) / 2)
        {
            TFSaveFields::Refuse("seek point", "seek point directions past the end");
            return false;
        }
        directions.clear();
        for (u32 i = 0; i < count; ++i)
        {
            u16 direction = 0;
            if (!SeekPointTransfer(file, &direction, 2))
                return false;
            AddDirection(direction);
        }
    }
    else
        for (u16 direction : directions)
            if (!SeekPointTransfer(file, &direction, 2))
                return false;
    if (!SeekPointTransfer(file, &percent, 1) || !SeekPointTransfer(file, &flag, 1))
        return false;
    return Serialize(file);
}

bool TFSeekPoint::Serialize(VXFile& file)
{
    return SerializeClassSignature(file, "TFSeekPoint") && SeekPointTransfer(file, &deadline, 4) &&
           SeekPointTransfer(file, &percent, 1) && SeekPointTransfer(file, &flag, 1);
}
