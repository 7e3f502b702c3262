#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPassage.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

namespace
{

constexpr u16 kNoObstacle = 65535;
// A repulsive point's record and its layer.
constexpr u32 kRepulsivePointBytes = 49 + 2;
// Savegames before archive version 4 carry a block the grid no longer keeps.
constexpr u32 kFirstVersionWithoutLegacyBlock = 4;

bool GridTransfer(VXFile& file, void* value, u32 size)
{
    if (file.Serialize(value, size) == VXFILE_OK)
        return true;
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
}

bool GridRefuse(const char* reason)
{
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", reason);
    return false;
}

u32 BytesLeft(const VXFile& file)
{
    return file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
}

bool SerializeObstacleIndex(VXFile& file, TFSightObstacle*& obstacle, const std::vector<TFSightObstacle*>& list,
                            u16 written)
{
    u16 value = written;
    if (!GridTransfer(file, &value, 2))
        return false;
    if (file.IsReading())
    {
        const i16 index = static_cast<i16>(value);
        obstacle = index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : nullptr;
    }
    return true;
}

} // namespace

bool TFFastFindGrid::SerializeGroundObstaclePointer(VXFile& file, TFSightObstacle*& obstacle)
{
    u16 index = kNoObstacle;
    if (!file.IsReading() && obstacle)
        for (size_t i = 0; i < m_groundObstacles.size() && i < 32767; ++i)
            if (m_groundObstacles[i] == obstacle)
            {
                index = static_cast<u16>(i);
                break;
            }
    return SerializeObstacleIndex(file, obstacle, m_groundObstacles, index);
}

bool TFFastFindGrid::SerializeSightObstaclePointer(VXFile& file, TFSightObstacle*& obstacle)
{
    static const std::vector<TFSightObstacle*> kNoObstacles;
    u16 value = kNoObstacle;
    if (!file.IsReading() && obstacle && obstacle->id >= 1 && obstacle->id <= 32768)
        value = static_cast<u16>(obstacle->id - 1);
    if (m_layerCount == 0 || !m_layers)
        return SerializeObstacleIndex(file, obstacle, kNoObstacles, value);
    const TFGridList<TFSightObstacle>& list = m_layers[0].sightObstacles;
    const std::vector<TFSightObstacle*> layerZero(list.begin(), list.end());
    return SerializeObstacleIndex(file, obstacle, layerZero, value);
}

bool TFFastFindGrid::Serialize(VXFile& file)
{
    if (file.IsReading() && !PeekClassSignature(file, "TFFastFindGrid", 0))
        return GridRefuse("not the grid's record");
    if (!SerializeClassSignature(file, "TFFastFindGrid"))
        return false;
    for (TFPassage* door : m_doors)
    {
        if (door && !door->Serialize(file))
            return false;
    }
    if (file.IsReading() && file.GetVersion() < kFirstVersionWithoutLegacyBlock)
    {
        u8 flag = 0;
        u16 count = 0;
        if (!GridTransfer(file, &flag, 1) || !GridTransfer(file, &count, 2))
            return false;
        if (count > BytesLeft(file) / 8)
            return GridRefuse("an old block longer than the savegame");
        if (file.Seek(static_cast<i32>(count) * 8, 1) != VXFILE_OK)
            return GridRefuse("an old block longer than the savegame");
    }
    u32 count = static_cast<u32>(m_repulsivePoints.size());
    if (!GridTransfer(file, &count, 4))
        return false;
    if (file.IsReading())
    {
        if (count > BytesLeft(file) / kRepulsivePointBytes)
            return GridRefuse("more repulsive points than the savegame holds");
        // Building the records must not spend ids: the level save restored the counter.
        const u32 nextId = TFObstacleLine::GetIdCounter();
        m_repulsivePoints.assign(count, TFObstacleLine());
        TFObstacleLine::SetIdCounter(nextId);
        m_repulsiveLayers.assign(count, 0);
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (!m_repulsivePoints[i].Serialize(file) || !GridTransfer(file, &m_repulsiveLayers[i], 2))
            return false;
    }
    return true;
}
