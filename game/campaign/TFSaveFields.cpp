/*
 * A typed transfer runs in steps: Describe tells the file what comes next, Raw moves the bytes,
 * and on reading a check accepts the value or ends in Refuse. The bytes land in the caller's
 * variable before the check, so a value must not be used after a false return. Map, layer and
 * sector bounds come from the running engine's grid, and those checks pass what they have no
 * bounds for. The static checks apply the same rules to values that were read some other way.
 */
#include "game/campaign/TFSaveFields.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
const TFFastFindGrid* LevelGrid()
{
    // Null when no engine runs; callers take that as "bounds unknown", not as a failure.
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
    // The comparison comes first because the sizes are subtracted unsigned: a position at or past
    // the end gives 0 instead of wrapping to a huge count.
    return m_file.GetSize() > m_file.GetPosition() ? m_file.GetSize() - m_file.GetPosition() : 0;
}

bool TFSaveFields::Refuse(const char* field, const char* reason)
{
    // The lead marks a record's own failure for the save guard, which keeps the first one.
    ReportError(0, "TFSaveFields", __LINE__, "Serialize failed reason is %s: %s", field, reason);
    // The constant false lets a check end in "|| Refuse(...)", so the report is made only when the
    // tests before it have failed.
    return false;
}

bool TFSaveFields::Failed(const char* field) const
{
    return Refuse(field, m_file.GetLastErrorText().c_str());
}

void TFSaveFields::Describe(const char* field, Kind kind, double low, double high, u32 unit) const
{
    VXFile::FieldNote note;
    note.name = field;
    note.kind = kind;
    note.low = low;
    note.high = high;
    note.unit = unit;
    // The note applies to the next field, so no other transfer on this file may come between
    // Describe and its Raw.
    m_file.DescribeNextField(note);
}

bool TFSaveFields::Raw(const char* field, void* bytes, u32 count)
{
    return m_file.Serialize(bytes, count) == VXFILE_OK || Failed(field);
}

bool TFSaveFields::Bytes(const char* field, void* bytes, u32 count)
{
    Describe(field, kBytes);
    return Raw(field, bytes, count);
}

bool TFSaveFields::Flag(const char* field, u8& value)
{
    Describe(field, kFlag, 0.0, 1.0);
    if (!Raw(field, &value, sizeof value))
        return false;
    return !IsReading() || value <= 1 || Refuse(field, "a flag neither 0 nor 1");
}

bool TFSaveFields::CheckCount(const char* field, u64 count, u32 entryBytes, u64 limit, u32 bytesLeft)
{
    if (count > limit)
        return Refuse(field, "a count above its limit");
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 10
    // bytes left and 4-byte entries 10 / 4 = 2, so a count of 3 is refused. An entry size of 0
    // skips this test and leaves only the limit.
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
    Describe(field, kCoordinate);
    if (!Raw(field, &value, sizeof value))
        return false;
    return !IsReading() || CheckFinite(field, value);
}

bool TFSaveFields::Real(const char* field, float& value, float low, float high)
{
    Describe(field, kReal, low, high);
    if (!Raw(field, &value, sizeof value))
        return false;
    // NaN and infinity are caught first so that they are reported as not finite rather than as out
    // of range.
    if (IsReading() && !CheckFinite(field, value))
        return false;
    return !IsReading() || (value >= low && value <= high) || Refuse(field, "out of its range");
}

bool TFSaveFields::CheckMapPoint(const char* field, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return Refuse(field, "not a finite point");
    const TFFastFindGrid* grid = LevelGrid();
    // A missing or empty grid has no usable box, so finiteness is all that can be tested.
    if (!grid || grid->GetWidth() == 0 || grid->GetHeight() == 0)
        return true;
    const VXGeoBoundingBox2D& box = grid->GetMapBox();
    // The margin itself still counts as on the map: with a left edge at 0, x = -1024 passes and x
    // = -1025 is refused.
    if (x < box.min.x - kMapMargin || x > box.max.x + kMapMargin || y < box.min.y - kMapMargin ||
        y > box.max.y + kMapMargin)
        return Refuse(field, "a point off the map");
    return true;
}

bool TFSaveFields::MapPoint(const char* field, float& x, float& y)
{
    double bounds[4];
    // The bounds stay NaN, meaning unknown, when writing or when no level grid is there to fill
    // them.
    std::fill(bounds, bounds + 4, std::numeric_limits<double>::quiet_NaN());
    const TFFastFindGrid* grid = IsReading() ? LevelGrid() : nullptr;
    if (grid && grid->GetWidth() != 0 && grid->GetHeight() != 0)
    {
        const VXGeoBoundingBox2D& box = grid->GetMapBox();
        bounds[0] = box.min.x - kMapMargin;
        bounds[1] = box.max.x + kMapMargin;
        bounds[2] = box.min.y - kMapMargin;
        bounds[3] = box.max.y + kMapMargin;
    }
    Describe(field, kMapX, bounds[0], bounds[1]);
    if (!Raw(field, &x, sizeof x))
        return false;
    Describe(field, kMapY, bounds[2], bounds[3]);
    if (!Raw(field, &y, sizeof y))
        return false;
    // The point is judged only after both halves are read, since x and y are described and moved
    // as two separate fields.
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
    const TFFastFindGrid* grid = IsReading() ? LevelGrid() : nullptr;
    if (grid && grid->GetLayer(0))
        Describe(field, kLayer, 0.0, grid->GetLayerCount());
    else
        Describe(field, kLayer);
    if (!Raw(field, &layer, sizeof layer))
        return false;
    return !IsReading() || CheckLayer(field, layer);
}

bool TFSaveFields::Sector(const char* field, u16& saveId)
{
    const TFFastFindGrid* grid = LevelGrid();
    if (grid && IsReading())
        Describe(field, kSector, 0.0, static_cast<double>(grid->GetSectorSlotCount()) - 1.0);
    else
        Describe(field, kSector);
    if (!Raw(field, &saveId, sizeof saveId))
        return false;
    // The lookup only proves that the id resolves; the sector it finds is dropped, and the caller
    // keeps just the id.
    TFSector* sector = nullptr;
    return !IsReading() || !grid || grid->SectorFromSaveId(saveId, sector) ||
           Refuse(field, "a sector the level does not have");
}

bool TFSaveFields::Serial(const char* field, u32& serial, bool noneAllowed, u32 kindMask, u32 kind,
                          TFElement** found)
{
    // An element list set for reference lookups takes precedence; the engine's own list serves
    // only when there is none.
    const std::vector<TFElement*>* list = TFElement::ReferenceList();
    if (!list && TFEngine::GetInstance())
        list = &TFEngine::GetInstance()->allElements.items;
    // The two bounds carry the kind mask and kind here. With none allowed and a list at hand the
    // unit is 1 + 2 = 3.
    Describe(field, kSerial, kindMask, kind, (noneAllowed ? 1u : 0u) + (list ? 2u : 0u));
    if (!Raw(field, &serial, sizeof serial))
        return false;
    if (!IsReading())
        return true;
    // Cleared before the checks, so a refused serial or "none" cannot leave an old pointer with
    // the caller. Writing does not touch it.
    if (found)
        *found = nullptr;
    if (serial == 0xFFFFFFFFu)
        return noneAllowed || Refuse(field, "names no element");
    // Without a list the serial is accepted unresolved: the result is true while *found is null,
    // so callers need to test the pointer too.
    if (!list)
        return true;
    TFElement* element = TFElement::FindElementBySerial(serial, *list);
    if (!element)
        return Refuse(field, "a serial no element of the level carries");
    // Only the masked bits count: mask 0x0F with kind 0x02 accepts a kind word of 0x12. Mask 0
    // with kind 0 compares 0 with 0 and accepts every element.
    if ((element->kind & kindMask) != kind)
        return Refuse(field, "an element of another kind");
    if (found)
        *found = element;
    return true;
}

bool TFSaveFields::UniqueId(const char* field, u32& id, std::unordered_set<u32>& seen)
{
    Describe(field, kUniqueId);
    if (!Raw(field, &id, sizeof id))
        return false;
    // The insert both records the id and tells whether it was new. It is skipped when writing, so
    // the set then stays unchanged.
    return !IsReading() || seen.insert(id).second || Refuse(field, "an id given twice");
}
