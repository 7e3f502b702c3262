/*
 * Saves and restores pointers to sectors, buildings, doors and lines as positions in the grid's
 * tables. Each method uses one path for both directions: it works out the number when writing,
 * transfers it, and turns it back into a pointer when reading. The tables must therefore be
 * filled, in the same order as when saving, before anything is read. A failed transfer returns
 * false and leaves the caller's pointer as it was.
 */
#include <algorithm>

#include "game/campaign/TFSaveFields.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFLine.h"
#include "game/world/TFSector.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

// References to the grid's objects in savegames: small numbers in place of pointers, 65535 for
// none. Values read back are checked against the tables: a sector or building the level lacks
// is refused; a door or line that names nothing reads as none.

namespace
{
constexpr u16 kNone = 65535;

bool Transfer(VXFile& file, u16& value, const char* field)
{
    return TFSaveFields(file).Plain(field, value);
}
} // namespace

bool TFFastFindGrid::SerializeSectorPointer(VXFile& file, TFSector*& sector)
{
    // Reading never looks at what the slot held.
    u16 id = !file.IsReading() && sector ? sector->id : kNone;
    // A sector is saved under its own id, yet reading uses that number as an index into m_sectors,
    // so each sector's id must equal its position there.
    if (!file.IsReading() && sector && id >= m_sectors.size())
        ReportError(1, __FILE__, __LINE__, "VERBOTEN : Serializing unknown sector.");
    if (!Transfer(file, id, "sector reference"))
        return false;
    if (!file.IsReading())
        return true;
    // Must come before the range check, which would otherwise refuse the mark for no sector.
    if (id == kNone)
    {
        sector = nullptr;
        return true;
    }
    if (id >= m_sectors.size())
        return TFSaveFields::Refuse("sector reference", "a sector the level does not have");
    sector = m_sectors[id];
    return true;
}

bool TFFastFindGrid::SerializeBuildingPointer(VXFile& file, TFSectorBuilding*& building)
{
    u16 index = kNone;
    if (!file.IsReading() && building)
    {
        // A building that is not in the table is written as none.
        const auto found = std::find(m_buildings.begin(), m_buildings.end(), building);
        if (found != m_buildings.end())
            index = static_cast<u16>(found - m_buildings.begin());
    }
    if (!Transfer(file, index, "building reference"))
        return false;
    if (!file.IsReading())
        return true;
    if (index == kNone)
    {
        building = nullptr;
        return true;
    }
    if (index >= m_buildings.size())
        return TFSaveFields::Refuse("building reference", "a building the level does not have");
    building = m_buildings[index];
    return true;
}

bool TFFastFindGrid::SerializeDoorPointer(VXFile& file, TFDoor*& door)
{
    u16 index = kNone;
    // The search stops before 32767 because reading takes the number as signed; a higher position
    // could come back negative.
    if (!file.IsReading() && door)
        for (size_t i = 0; i < m_doors.size() && i < 32767; ++i)
            if (m_doors[i] == door)
            {
                index = static_cast<u16>(i);
                break;
            }
    if (!Transfer(file, index, "door reference"))
        return false;
    if (file.IsReading())
    {
        // As a signed number 65535 is -1, so the mark for none fails the same test as other
        // negative values.
        const i16 value = static_cast<i16>(index);
        TFPassage* passage = value >= 0 && static_cast<size_t>(value) < m_doors.size() ? m_doors[value] : nullptr;
        // m_doors holds passages of several kinds, so the kind is checked before the cast; a
        // passage that is not a door reads as none.
        door = passage && passage->kind == TFPassage::kDoor ? static_cast<TFDoor*>(passage) : nullptr;
    }
    return true;
}

bool TFFastFindGrid::SerializeLayerObjectPointer(VXFile& file, TFLine*& line)
{
    // A line needs two numbers, its layer and its position in that layer's list. Both stay at none
    // if no layer holds it.
    u16 layer = kNone, index = kNone;
    if (!file.IsReading() && line)
        for (u16 l = 0; l < m_layerCount && layer == kNone; ++l)
        {
            // The inner break leaves only this layer's list; the outer loop ends because layer is
            // then set.
            const TFGridList<TFLine>& lines = m_layers[l].lines;
            for (u16 i = 0; i < lines.count; ++i)
                if (lines.items[i] == line)
                {
                    layer = l, index = i;
                    break;
                }
        }
    // Layer first, then index; reading depends on this order.
    if (!Transfer(file, layer, "line reference") || !Transfer(file, index, "line reference"))
        return false;
    if (file.IsReading())
    {
        const i16 l = static_cast<i16>(layer), i = static_cast<i16>(index);
        // Cleared first, so a pair outside the tables, or the -1 that none becomes, yields no line
        // and still counts as a successful read.
        line = nullptr;
        if (l >= 0 && l < m_layerCount && m_layers && i >= 0 && i < m_layers[l].lines.count)
            line = m_layers[l].lines.items[i];
    }
    return true;
}
