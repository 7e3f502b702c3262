/*
 * Turns pointers to level objects into small numbers on writing and back into pointers on reading,
 * with file.IsReading() choosing the direction. Sectors, passages and lines are looked up in the
 * running TFFastFindGrid, so the grid must be filled before a read. 65535 stands for no reference,
 * and a null pointer or a missing grid leads to it for passages and lines.
 */
#include "game/script/TFSequenceReferences.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElement.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFPassage.h"
#include "game/world/TFSector.h"

bool TFSequenceReferences::Transfer(VXFile& file, void* field, u32 size)
{
    if (file.Serialize(field, size) == VXFILE_OK)
        return true;
    TFSaveFields(file).Failed("sequence field");
    return false;
}

// Meant to be asked before count is used for reading records, so that a damaged count is caught
// early.
bool TFSequenceReferences::CountFits(const VXFile& file, u32 count, u32 minBytes)
{
    if (!file.IsReading())
        return true;
    // A position at or past the end counts as 0 bytes left, as the unsigned subtraction would
    // otherwise wrap to a huge number.
    const u32 left = file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
    // The product is taken in 64 bits: 0x20000000 records of 8 bytes would wrap to 0 in 32 bits
    // and seem to fit.
    return static_cast<u64>(count) * minBytes <= left;
}

bool TFSequenceReferences::SerializeElement(VXFile& file, TFElement*& element, const char* field)
{
    return TFElement::SerializeElementPointer(file, element, field);
}

bool TFSequenceReferences::SerializeSector(VXFile& file, TFSector*& sector, const char* field)
{
    u16 id = sector ? sector->id : 65535;
    if (!TFSaveFields(file).Plain(field, id))
        return false;
    if (!file.IsReading())
        return true;
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    // An id beyond the grid's slots quietly gives null, whereas SerializePassage refuses an index
    // out of range.
    sector = id != 65535 && grid && id < grid->GetSectorSlotCount() ? grid->GetSector(id) : nullptr;
    return true;
}

bool TFSequenceReferences::SerializePassage(VXFile& file, TFPassage*& passage, const char* field)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    u16 index = 65535;
    if (!file.IsReading() && passage && grid)
    {
        const std::vector<TFPassage*>& doors = grid->GetDoors();
        // Indices from 32767 up are not searched, so a door found only there is written as 65535
        // and reads back as null.
        for (size_t i = 0; i < doors.size() && i < 32767; ++i)
            if (doors[i] == passage)
                index = static_cast<u16>(i);
    }
    if (!TFSaveFields(file).Plain(field, index))
        return false;
    if (!file.IsReading())
        return true;
    // The level's doors stay as it made them: an index past them names none.
    if (index != 65535 && grid && index >= grid->GetDoors().size())
        return TFSaveFields::Refuse(field, "a door the level does not have");
    passage = index != 65535 && grid ? grid->GetDoors()[index] : nullptr;
    return true;
}

bool TFSequenceReferences::SerializeLayerObject(VXFile& file, TFLine*& line, const char* field)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    u16 where[2] = {65535, 65535};
    // The outer loop also stops once where[0] is set, because the break leaves only the inner one.
    // The first match wins: a line at place 3 of layer 1 is saved as 1, 3.
    if (!file.IsReading() && line && grid)
        for (u16 layer = 0; layer < grid->GetLayerCount() && where[0] == 65535; ++layer)
            if (const TFGridLayer* lists = grid->GetLayer(layer))
                for (u16 i = 0; i < lists->lines.count; ++i)
                    if (lists->lines.items[i] == line)
                    {
                        where[0] = layer;
                        where[1] = i;
                        break;
                    }
    // The layers' line lists change as obstacles come and go: a line no longer there reads as none.
    TFSaveFields f(file);
    if (!f.Plain(field, where[0]) || !f.Plain(field, where[1]))
        return false;
    if (!file.IsReading())
        return true;
    // Cleared only after both numbers have arrived, so a failed read leaves the caller's pointer
    // as it was.
    line = nullptr;
    if (grid && where[0] < grid->GetLayerCount())
        if (const TFGridLayer* lists = grid->GetLayer(where[0]))
            if (where[1] < lists->lines.count)
                line = lists->lines.items[where[1]];
    return true;
}
