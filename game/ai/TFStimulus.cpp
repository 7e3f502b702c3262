/*
 * Holds an event's id together with a small parameter block that is read and written by byte
 * offset. parameterKind tells which bytes count, and comparison depends on it; the raw setters
 * leave it alone, so whoever uses them must set it. Elements and sectors are stored as handle
 * words and resolved at each read.
 */
#include "game/ai/TFStimulus.h"

#include "game/ai/TFElementHandle.h"
#include "game/world/TFSector.h"

#include <cstring>

namespace
{

// The byte view of the seven words; reads and writes never leave them.
bool InParameter(u32 offset, u32 size)
{
    // With 28 bytes in all, a four-byte value fits at offset 24 at the latest and a two-byte value
    // at 26.
    return offset + size <= TFStimulus::kWords * 4;
}

} // namespace

// Compares only the bytes that the kind uses, so leftovers elsewhere in the block don't matter. A
// kind above 9 equals nothing, not even itself.
bool TFStimulus::operator==(const TFStimulus& other) const
{
    if (eventId != other.eventId || parameterKind != other.parameterKind || parameterKind > 9)
        return false;
    auto samePoint = [&](u32 offset)
    { return GetFloat(offset) == other.GetFloat(offset) && GetFloat(offset + 4) == other.GetFloat(offset + 4); };
    switch (parameterKind)
    {
    case 0:
        return true;
    case 1:
        return samePoint(0) && GetU32(16) == other.GetU32(16);
    case 2:
        return samePoint(0);
    case 3:
    case 5:
        return GetU32(0) == other.GetU32(0);
    case 4:
        return samePoint(0) && GetU16(16) == other.GetU16(16);
    case 6:
        // The order counts: the pair A, B differs from B, A. Handle words are compared, so nothing
        // has to be resolved.
        return GetU32(0) == other.GetU32(0) && GetU32(4) == other.GetU32(4);
    case 7:
        return samePoint(4) && GetU32(0) == other.GetU32(0);
    case 8:
        return samePoint(4);
    default: // kind 9: the u16 at 0
        return GetU16(0) == other.GetU16(0);
    }
}

// The words keep their old content; kind 0 makes the comparison ignore them.
void TFStimulus::ClearParameter()
{
    parameterKind = 0;
    reservedElement = 0;
    reservedFlag = 0;
}

void TFStimulus::SetValue(u32 id, const TFElement* element)
{
    eventId = id;
    SetElement(0, element);
    parameterKind = 3;
}

void TFStimulus::SetPair(u32 id, const TFElement* first, const TFElement* second)
{
    eventId = id;
    SetElement(0, first);
    SetElement(4, second);
    parameterKind = 6;
}

// A read outside the block gives 0, and a write outside it is dropped without notice. The copy by
// memcpy also allows offsets that aren't aligned.
u16 TFStimulus::GetU16(u32 offset) const
{
    u16 value = 0;
    if (InParameter(offset, 2))
        std::memcpy(&value, reinterpret_cast<const u8*>(parameter) + offset, 2);
    return value;
}

void TFStimulus::SetU16(u32 offset, u16 value)
{
    if (InParameter(offset, 2))
        std::memcpy(reinterpret_cast<u8*>(parameter) + offset, &value, 2);
}

u32 TFStimulus::GetU32(u32 offset) const
{
    u32 value = 0;
    if (InParameter(offset, 4))
        std::memcpy(&value, reinterpret_cast<const u8*>(parameter) + offset, 4);
    return value;
}

void TFStimulus::SetU32(u32 offset, u32 value)
{
    if (InParameter(offset, 4))
        std::memcpy(reinterpret_cast<u8*>(parameter) + offset, &value, 4);
}

float TFStimulus::GetFloat(u32 offset) const
{
    float value = 0.0f;
    if (InParameter(offset, 4))
        std::memcpy(&value, reinterpret_cast<const u8*>(parameter) + offset, 4);
    return value;
}

void TFStimulus::SetFloat(u32 offset, float value)
{
    if (InParameter(offset, 4))
        std::memcpy(reinterpret_cast<u8*>(parameter) + offset, &value, 4);
}

// Null for a zero word and for an element destroyed since it was stored. The offset must be one
// where an element was written.
TFElement* TFStimulus::GetElement(u32 offset) const
{
    return TFElementHandle::FromWord(GetU32(offset)).Get();
}

void TFStimulus::SetElement(u32 offset, const TFElement* element)
{
    SetU32(offset, TFElementHandle(element).GetWord());
}

// Takes 16 bytes from the offset, so 12 is the last offset at which a whole location fits. A
// sector that no longer exists reads as null.
TFMapLocation TFStimulus::GetLocation(u32 offset) const
{
    TFMapLocation location;
    location.x = GetFloat(offset);
    location.y = GetFloat(offset + 4);
    location.sector = static_cast<TFSector*>(TFScriptHandles::Resolve(GetU32(offset + 8), TFHandleKind::Sector));
    location.layer = GetU16(offset + 12);
    return location;
}

void TFStimulus::SetLocation(u32 offset, const TFMapLocation& location)
{
    SetFloat(offset, location.x);
    SetFloat(offset + 4, location.y);
    SetU32(offset + 8, location.sector ? TFScriptHandles::Acquire(location.sector, TFHandleKind::Sector) : 0);
    // GetLocation reads back only the first two bytes, which relies on the low byte coming first:
    // layer 3 is stored as 3, 0, 0, 0.
    SetU32(offset + 12, location.layer); // the two bytes after the layer stay 0
}
