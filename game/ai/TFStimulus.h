#pragma once

#include "game/world/TFMapLocation.h"
#include "VXLibNG/VXTypes.h"

class TFElement;

// One AI event: an event id, the kind of its parameter and the parameter's seven words. The
// parameter's layout depends on the kind (byte offsets within the words):
//   0 nothing; 1 location at 0, u32 noise kind at 16, u16 at 20 and 22; 2 location at 0;
//   3 element at 0; 4 location at 0, u16 at 16, element at 20; 5 element at 0;
//   6 elements at 0 and 4; 7 element at 0, location at 4; 8 u16 at 0, location at 4, u16 at 20,
//   element at 24; 9 u16 at 0.
// A location takes four words (f32 x, f32 y, sector, u16 layer). Element and sector slots hold
// script handles, never addresses, so a record kept in a list names nothing once that element
// is destroyed: its accessors then give null. A plain value, copied freely.
class TFStimulus
{
public:
    static constexpr u32 kWords = 7;

    TFStimulus() = default;
    // Word 0 and the kind 0, the given id.
    explicit TFStimulus(u32 id) : eventId(id) {}

    // Same id and kind (at most 9), and the fields the kind compares: locations by x and y
    // exactly, the noise kind, elements, the u16 of kinds 4 and 9.
    bool operator==(const TFStimulus& other) const;
    bool operator!=(const TFStimulus& other) const { return !(*this == other); }

    // Kind 0, no reserved element, no reserved flag (the words stay).
    void ClearParameter();
    // Kind 3: the id and an element (the other party) at word 0.
    void SetValue(u32 id, const TFElement* element);
    // Kind 6: the id and two elements at words 0 and 1.
    void SetPair(u32 id, const TFElement* first, const TFElement* second);

    // Raw access by byte offset within the parameter.
    u16 GetU16(u32 offset) const;
    void SetU16(u32 offset, u16 value);
    u32 GetU32(u32 offset) const;
    void SetU32(u32 offset, u32 value);
    float GetFloat(u32 offset) const;
    void SetFloat(u32 offset, float value);
    TFElement* GetElement(u32 offset) const;
    void SetElement(u32 offset, const TFElement* element);
    TFMapLocation GetLocation(u32 offset) const;
    void SetLocation(u32 offset, const TFMapLocation& location);

    u32 parameter[kWords] = {};
    u32 parameterKind = 0;
    u32 eventId = 0;
    // Kept for the saved form; null (0) in every record the game builds.
    u32 reservedElement = 0;
    // Marks a relayed copy of an alarm; 0 in every record the game builds.
    u8 reservedFlag = 0;
};
