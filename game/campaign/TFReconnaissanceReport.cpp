/*
 * Keeps one alert place, which RaiseAlertPoint replaces only for an equal or higher level, and
 * moves the whole record through a savegame. Serialize handles both directions in one fixed
 * sequence: signature, level, location block, sector, element list, single element, flag. Reading
 * and writing must therefore keep the same order and sizes. The first failure ends the transfer
 * with false, and fields read before it have already been stored.
 */
#include "game/campaign/TFReconnaissanceReport.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"

#include <algorithm>

namespace
{

// An element reference: the creation serial, -1 for none.
bool ReportElement(VXFile& file, TFElementHandle& handle)
{
    // Writing resolves the handle to a pointer first; reading sets the handle only once the
    // transfer has succeeded.
    TFElement* element = handle.Get();
    if (!TFElement::SerializeElementPointer(file, element))
        return false;
    if (file.IsReading())
        handle.Set(element);
    return true;
}

} // namespace

void TFReconnaissanceReport::RaiseAlertPoint(i32 newLevel, const TFMapLocation& place)
{
    // At level 3 a report of level 2 is dropped, while another of level 3 moves the place.
    if (level > newLevel)
        return;
    level = newLevel;
    location = place;
}

void TFReconnaissanceReport::Clear()
{
    elements.Clear();
    elementsChanged = 1;
    // The location and the flag keep their values; from level 0 the next report of 0 or more
    // overwrites the location.
    level = 0;
    element.Clear();
}

bool TFReconnaissanceReport::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFReconnaissanceReport"))
        return false;
    TFSaveFields f(file);
    if (!f.Plain("TFReconnaissanceReport level", level))
        return false;
    // The place as it lies in memory: x, y, a word where the sector pointer was (ignored when
    // read), the layer and two bytes without meaning.
    u8 raw[16] = {};
    std::copy_n(reinterpret_cast<const u8*>(&location.x), 4, raw);
    std::copy_n(reinterpret_cast<const u8*>(&location.y), 4, raw + 4);
    std::copy_n(reinterpret_cast<const u8*>(&location.layer), 2, raw + 12);
    // Moved as plain bytes, the block gets no check of its contents here, so the coordinates and
    // the layer are tested after unpacking.
    if (!f.Bytes("TFReconnaissanceReport location", raw, 16))
        return false;
    if (file.IsReading())
    {
        std::copy_n(raw, 4, reinterpret_cast<u8*>(&location.x));
        std::copy_n(raw + 4, 4, reinterpret_cast<u8*>(&location.y));
        std::copy_n(raw + 12, 2, reinterpret_cast<u8*>(&location.layer));
        // The searchers walk to the place: it lies on the map, on a layer the level has.
        if (!TFSaveFields::CheckMapPoint("TFReconnaissanceReport location", location.x, location.y) ||
            (location.layer != 65535 &&
             !TFSaveFields::CheckLayer("TFReconnaissanceReport location", location.layer)))
            return false;
    }
    TFEngine* engine = TFEngine::GetInstance();
    if (engine)
    {
        if (!engine->grid.SerializeSectorPointer(file, location.sector))
            return false;
    }
    else
    {
        // Without an engine two bytes still take the sector's place, 65535 when written, and what
        // is read from them is dropped.
        u16 none = 65535;
        if (!f.Plain("TFReconnaissanceReport sector", none))
            return false;
        if (file.IsReading())
            location.sector = nullptr;
    }
    u32 count = static_cast<u32>(elements.GetCount());
    // With 4 bytes as the least per entry, 40 bytes left allow a count of at most 10, which bounds
    // the loop below.
    if (!f.Count("TFReconnaissanceReport elements", count, 4))
        return false;
    if (file.IsReading())
    {
        elements.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            TFElementHandle entry;
            if (!ReportElement(file, entry))
                return false;
            elements.Append(entry);
        }
    }
    else
        for (i32 i = 0; i < elements.GetCount(); ++i)
            if (!ReportElement(file, *elements.GetAt(i)))
                return false;
    return ReportElement(file, element) && f.Flag("TFReconnaissanceReport flag", flag);
}
