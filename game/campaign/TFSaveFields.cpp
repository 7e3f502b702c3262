#include "game/campaign/TFSaveFields.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"

#include <cmath>

namespace
{
const TFFastFindGrid* LevelGrid()
{
    const TFEngine* engine = TFEngine::GetInstance();
    return engine ? &engine->grid : nullptr;
}
} // namespace

bool TFSaveFields::IsReading() const
{
    return m_file.IsReading();
}

u32 TFSaveFields::BytesLeft() const
{
    return m_file.GetSize() > m_file.GetPosition() ? m_file.GetSize() - m_file.GetPosition() : 0;
}

bool TFSaveFields::Refuse(const char* field, const char* reason)
{
    // The lead marks a record's own failure for the save guard, which keeps the first one.
    ReportError(0, "TFSaveFields", __LINE__, "Serialize failed reason is %s: %s", field, reason);
    return false;
}

bool TFSaveFields::Failed(const char* field) const
{
    return Refuse(field, m_file.GetLastErrorText().c_str());
}

bool TFSaveFields::Bytes(const char* field, void* bytes, u32 count)
{
    return m_file.Serialize(bytes, count) == VXFILE_OK || Failed(field);
}

bool TFSaveFields::Flag(const char* field, u8& value)
{
    if (!Plain(field, value))
        return false;
    return !IsReading() || value <= 1 || Refuse(field, "a flag neither 0 nor 1");
}

bool TFSaveFields::CheckCount(const char* field, u64 count, u32 entryBytes, u64 limit, u32 bytesLeft)
{
    if (count > limit)
        return Refuse(field, "a count above its limit");
    if (entryBytes != 0 && count > bytesLeft / entryBytes)
        return Refuse(field, "a count larger than the savegame holds");
    return true;
}

bool TFSaveFields::CheckFinite(const char* field, float value)
{
    return std::isfinite(value) || Refuse(field, "not a finite number");
}

bool TFSaveFields::Coordinate(const char* field, float& value)
{
    if (!Plain(field, value))
        return false;
    return !IsReading() || CheckFinite(field, value);
}

bool TFSaveFields::Real(const char* field, float& value, float low, float high)
{
    if (!Coordinate(field, value))
        return false;
    return !IsReading() || (value >= low && value <= high) || Refuse(field, "out of its range");
}

bool TFSaveFields::CheckMapPoint(const char* field, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return Refuse(field, "not a finite point");
    const TFFastFindGrid* grid = LevelGrid();
    if (!grid || grid->GetWidth() == 0 || grid->GetHeight() == 0)
        return true;
    const VXGeoBoundingBox2D& box = grid->GetMapBox();
    if (x < box.min.x - kMapMargin || x > box.max.x + kMapMargin || y < box.min.y - kMapMargin ||
        y > box.max.y + kMapMargin)
        return Refuse(field, "a point off the map");
    return true;
}

bool TFSaveFields::MapPoint(const char* field, float& x, float& y)
{
    if (!Plain(field, x) || !Plain(field, y))
        return false;
    return !IsReading() || CheckMapPoint(field, x, y);
}

bool TFSaveFields::MapPoint(const char* field, VXGeoPoint2D& point)
{
    return MapPoint(field, point.x, point.y);
}

bool TFSaveFields::CheckLayer(const char* field, u16 layer)
{
    const TFFastFindGrid* grid = LevelGrid();
    // The grid keeps its layers 0 to the count, both included.
    if (!grid || !grid->GetLayer(0) || grid->GetLayer(layer))
        return true;
    return Refuse(field, "a layer the level does not have");
}

bool TFSaveFields::Layer(const char* field, u16& layer)
{
    if (!Plain(field, layer))
        return false;
    return !IsReading() || CheckLayer(field, layer);
}

bool TFSaveFields::Sector(const char* field, u16& saveId)
{
    if (!Plain(field, saveId))
        return false;
    const TFFastFindGrid* grid = LevelGrid();
    TFSector* sector = nullptr;
    return !IsReading() || !grid || grid->SectorFromSaveId(saveId, sector) ||
           Refuse(field, "a sector the level does not have");
}

bool TFSaveFields::Serial(const char* field, u32& serial, bool noneAllowed, u32 kindMask, u32 kind,
                          TFElement** found)
{
    if (!Plain(field, serial))
        return false;
    if (!IsReading())
        return true;
    if (found)
        *found = nullptr;
    if (serial == 0xFFFFFFFFu)
        return noneAllowed || Refuse(field, "names no element");
    const std::vector<TFElement*>* list = TFElement::ReferenceList();
    if (!list && TFEngine::GetInstance())
        list = &TFEngine::GetInstance()->allElements.items;
    if (!list)
        return true;
    TFElement* element = TFElement::FindElementBySerial(serial, *list);
    if (!element)
        return Refuse(field, "a serial no element of the level carries");
    if ((element->kind & kindMask) != kind)
        return Refuse(field, "an element of another kind");
    if (found)
        *found = element;
    return true;
}

bool TFSaveFields::UniqueId(const char* field, u32& id, std::unordered_set<u32>& seen)
{
    if (!Plain(field, id))
        return false;
    return !IsReading() || seen.insert(id).second || Refuse(field, "an id given twice");
}
