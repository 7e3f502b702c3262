/*
 * Saves and loads the changing state of the grid through one path, where the file's direction
 * decides whether values go out or come in. Serialize fixes the order of the blocks, and most of
 * them are read into objects the level has already created, so the level must be in place before a
 * load. References to obstacles and sectors travel as 16-bit numbers, with reserved values for
 * none and for the fallback motion area. The remaining methods rebuild which actors stand in which
 * script zones.
 */
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElement.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFObstacleLine.h"
#include "game/world/TFPassage.h"
#include "game/world/TFPatch.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorScript.h"
#include "game/world/TFSightObstacle.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <cmath>
#include <vector>

namespace
{

// Read back as a signed 16-bit number this is -1, which SerializeObstacleIndex turns into a null
// pointer.
constexpr u16 kNoObstacle = 65535;
// Both values are taken from the range of sector ids, so SectorFromSaveId tests for them before it
// looks up a slot.
constexpr u16 kNoSector = 65535, kFallbackSector = 65534;
// A repulsive point's record and its layer.
constexpr u32 kRepulsivePointBytes = 49 + 2;

bool GridRefuse(const char* field, const char* reason)
{
    return TFSaveFields::Refuse(field, reason);
}

// When writing, the value passed in written is stored and obstacle is left alone. When reading,
// written is just a starting value, and obstacle is set from the list.
bool SerializeObstacleIndex(VXFile& file, TFSightObstacle*& obstacle, const std::vector<TFSightObstacle*>& list,
                            u16 written)
{
    // An obstacle the list lacks reads as none.
    u16 value = written;
    if (!TFSaveFields(file).Plain("obstacle reference", value))
        return false;
    if (file.IsReading())
    {
        const i16 index = static_cast<i16>(value);
        obstacle = index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : nullptr;
    }
    return true;
}

} // namespace

// Stores the obstacle's position in m_groundObstacles, found by a linear search. One that is not
// in the list, or stands at 32767 or later, is written as none.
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
    // Ids count from 1 and saved numbers from 0: id 1 is stored as 0 and id 32768 as 32767, the
    // largest that survives the signed reading. Loading takes the number as a position in layer
    // 0's list, so that list must keep its obstacles in id order.
    if (!file.IsReading() && obstacle && obstacle->id >= 1 && obstacle->id <= 32768)
        value = static_cast<u16>(obstacle->id - 1);
    // With no layers the number is still read or written, so that the fields after it stay in
    // step; on reading, the reference becomes null.
    if (m_layerCount == 0 || !m_layers)
        return SerializeObstacleIndex(file, obstacle, kNoObstacles, value);
    const TFGridList<TFSightObstacle>& list = m_layers[0].sightObstacles;
    const std::vector<TFSightObstacle*> layerZero(list.begin(), list.end());
    return SerializeObstacleIndex(file, obstacle, layerZero, value);
}

// The order of the blocks is the format: moving one breaks both directions and existing savegames.
// A false result while reading can come after part of the state has been replaced, so the grid is
// then neither the old nor the saved one.
bool TFFastFindGrid::Serialize(VXFile& file)
{
    if (file.IsReading() && !PeekClassSignature(file, "TFFastFindGrid", 0))
        return GridRefuse("signature", "not the grid's record");
    if (!SerializeClassSignature(file, "TFFastFindGrid"))
        return false;
    // Counts no layers when the array is missing, which keeps the patch loops below from touching
    // it.
    const u16 layers = m_layers ? m_layerCount : 0;
    // The level was read again before the load: its patches go back to how it began, last first,
    // so that each saved state is switched into from the same start as in the game that saved.
    if (file.IsReading())
        for (u16 l = 0; l < layers; ++l)
        {
            const TFGridList<TFPatch>& list = m_layers[l].patches;
            // The test comes before the decrement, so the unsigned counter visits index 0 and
            // still stops: a count of 3 gives 2, 1, 0.
            for (u16 i = list.count; i-- > 0;)
                if (list.items[i])
                    list.items[i]->Reset();
        }
    for (u16 l = 0; l < layers; ++l)
        for (TFPatch* patch : m_layers[l].patches)
            if (patch && !patch->Serialize(file))
                return false;
    for (TFPassage* door : m_doors)
    {
        if (door && !door->Serialize(file))
            return false;
    }
    // Script zones in the order of the script objects: their actor sets and their variables.
    for (TFSectorScript* zone : ScriptZonesInObjectOrder())
        if (!zone->Serialize(file))
            return false;
    // The motion areas a script made emergency boxes, before the sectors below: a building, lift
    // or door floor made one has lost the kind that has it saved there, in the loaded game as in
    // the game that saved.
    if ((!file.IsReading() || file.GetVersion() >= ArchiveEmergencyBoxes) && !SerializeEmergencyBoxes(file))
        return false;
    // Door floors, buildings and lifts by sector id.
    for (TFSector* sector : m_sectors)
        if (sector && (sector->kind & (TF_SECTOR_DOOR | TF_SECTOR_BUILDING | TF_SECTOR_LIFT)) &&
            !sector->Serialize(file))
            return false;
    // Older savegames carry a block the grid no longer keeps.
    if (file.IsReading() && file.GetVersion() < ArchiveWithoutLegacyBlocks)
    {
        TFSaveFields f(file);
        u8 flag = 0;
        u16 count = 0;
        if (!f.Plain("old block", flag) || !f.Count("old block", count, 8))
            return false;
        // The old entries are skipped unread at 8 bytes apiece, so a count of 5 passes over 40
        // bytes.
        if (file.Seek(static_cast<i32>(count) * 8, 1) != VXFILE_OK)
            return GridRefuse("old block", "longer than the savegame");
    }
    u32 count = static_cast<u32>(m_repulsivePoints.size());
    if (!TFSaveFields(file).Count("repulsive point count", count, kRepulsivePointBytes))
        return false;
    if (file.IsReading())
    {
        // Building the records must not spend ids: the level save restored the counter.
        const u32 nextId = TFObstacleLine::GetIdCounter();
        m_repulsivePoints.assign(count, TFObstacleLine());
        TFObstacleLine::SetIdCounter(nextId);
        // Sized together with m_repulsivePoints, because the two arrays share their indices.
        m_repulsiveLayers.assign(count, 0);
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (!m_repulsivePoints[i].Serialize(file) ||
            !TFSaveFields(file).Layer("repulsive point layer", m_repulsiveLayers[i]))
            return false;
    }
    return true;
}

// Stores a sector index and a value for each motion area whose kind is exactly the emergency box
// kind. On loading, the areas named are switched again through ForceEmergencyBox.
bool TFFastFindGrid::SerializeEmergencyBoxes(VXFile& file)
{
    constexpr u32 kBoxBytes = 2 + 4;
    std::vector<u16> boxes;
    if (!file.IsReading())
        for (size_t i = 0; i < m_sectors.size() && i < 0xFFFF; ++i)
            if (m_sectors[i] && m_sectors[i]->kind == TF_SECTOR_EMERGENCY_BOX &&
                dynamic_cast<TFSectorMotionArea*>(m_sectors[i]))
                boxes.push_back(static_cast<u16>(i));
    TFSaveFields f(file);
    u32 count = static_cast<u32>(boxes.size());
    if (!f.Count("emergency box count", count, kBoxBytes))
        return false;
    // When reading, this makes room for the announced number of indices, which the loop then fills
    // through its reference.
    boxes.resize(count);
    for (u16& index : boxes)
    {
        // The static_cast holds because the loop above listed just those sectors that passed the
        // dynamic_cast.
        auto* area = file.IsReading() ? nullptr : static_cast<TFSectorMotionArea*>(m_sectors[index]);
        float value = area ? area->emergencyValue : 0.0f;
        if (!f.Plain("emergency box", index) || !f.Coordinate("emergency box value", value))
            return false;
        if (!file.IsReading())
            continue;
        // An index from the file proves nothing about the level, so its range and the sector's
        // type are both checked before use.
        area = index < m_sectors.size() ? dynamic_cast<TFSectorMotionArea*>(m_sectors[index]) : nullptr;
        if (!area || !std::isfinite(value))
            return GridRefuse("emergency box", "no motion area of the level");
        area->ForceEmergencyBox(value);
    }
    return true;
}

// The records carry no zone id, so saving and loading must meet the zones in the same order, that
// of m_scriptObjects. A zone belongs to an object when its script member is that very object;
// objects without a zone are left out.
std::vector<TFSectorScript*> TFFastFindGrid::ScriptZonesInObjectOrder() const
{
    std::vector<TFSectorScript*> zones;
    for (const TFScriptObject* object : m_scriptObjects)
    {
        if (!object || object->handleKind != 2)
            continue;
        for (TFSector* sector : m_sectors)
        {
            auto* zone = sector && (sector->kind & TF_SECTOR_SCRIPT) ? dynamic_cast<TFSectorScript*>(sector) : nullptr;
            if (zone && &zone->script == object)
            {
                zones.push_back(zone);
                break;
            }
        }
    }
    return zones;
}

void TFFastFindGrid::ClearScriptSectorActors()
{
    for (TFSectorScript* zone : ScriptZonesInObjectOrder())
        zone->actors.Clear();
}

// Sorts the actors into the script zones that contain them. There is no break after a match, so an
// actor standing where zones overlap is placed in each of them.
void TFFastFindGrid::PlaceActorsInScriptSectors(const std::vector<TFElement*>& actors)
{
    for (TFElement* actor : actors)
    {
        // Actors without a sprite or with a map point off the map are in no zone.
        if (!actor || !actor->GetSprite() || !m_mapBox.Contains(actor->GetPlacement().mapPoint))
            continue;
        for (TFSector* sector : m_sectors)
        {
            auto* zone = sector && (sector->kind & TF_SECTOR_SCRIPT) ? dynamic_cast<TFSectorScript*>(sector) : nullptr;
            if (zone && zone->Contains(actor))
                zone->Place(actor);
        }
    }
}

u16 TFFastFindGrid::SectorSaveId(const TFSector* sector) const
{
    if (!sector)
        return kNoSector;
    if (sector == GetFallbackMotionArea())
        return kFallbackSector;
    // The id counts just when the grid holds this very sector in that slot; otherwise it would
    // load as a different sector, so none is stored.
    return sector->id < GetSectorSlotCount() && GetSector(sector->id) == sector ? sector->id : kNoSector;
}

// Reverses SectorSaveId. The none value is a valid answer and gives a null sector with true, while
// an id past the slots or of an empty slot gives false and leaves sector as it was.
bool TFFastFindGrid::SectorFromSaveId(u16 id, TFSector*& sector) const
{
    TFSector* found = nullptr;
    if (id == kFallbackSector)
        found = GetFallbackMotionArea();
    else if (id != kNoSector)
    {
        found = id < GetSectorSlotCount() ? GetSector(id) : nullptr;
        if (!found)
            return false;
    }
    sector = found;
    return true;
}
