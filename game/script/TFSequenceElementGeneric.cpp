/*
 * Holds an action's parameters as values under numeric keys, so one class can serve many action
 * codes. The setters pack numbers, float bits or a pointer into a parameter, and the getters
 * unpack them with a default for a missing key. Nothing records which kind was stored, so setter
 * and getter must agree for each key. Serialize picks the format from the key through SlotOf, so a
 * key must also be used for the kind of value listed there.
 */
#include "game/script/TFSequenceElementGeneric.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/script/TFSequenceReferences.h"

#include <cstring>

namespace
{
// Copies the bits unchanged instead of converting the number: 1.5f becomes 0x3FC00000, and
// BitsFloat turns that back into 1.5f. Using memcpy avoids reading a float through an integer
// pointer, which the language does not allow.
u32 FloatBits(float value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(u32 bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

TFSequenceElementGeneric::TFSequenceElementGeneric(u16 level_, u32 code, TFElement* owner_)
    : TFSequenceElement(level_, code, owner_)
{
    kindTag = ElementKindGeneric;
}

TFSequenceElementGeneric::TFSequenceElementGeneric()
{
    kindTag = ElementKindGeneric;
}

TFSequenceElement* TFSequenceElementGeneric::Clone() const
{
    auto* copy = new TFSequenceElementGeneric(level, actionCode, owner);
    copy->parameters = parameters;
    CopyBaseInto(*copy);
    return copy;
}

// Adds an entry with emplace, which in a standard map leaves a value already under the key as it
// was; UpdateParam is the way to change one.
void TFSequenceElementGeneric::SetWord(u32 key, u32 value)
{
    TFGenericParam param;
    param.words[0] = value;
    parameters.emplace(key, param);
}

// The void pointer forgets its type, and Serialize casts it back by key. Under an element key the
// caller should therefore pass a TFElement*, not a pointer to a derived class.
void TFSequenceElementGeneric::SetPointer(u32 key, void* pointer)
{
    TFGenericParam param;
    param.pointer = pointer;
    parameters.emplace(key, param);
}

void TFSequenceElementGeneric::SetParamFloat(u32 key, float value)
{
    SetWord(key, FloatBits(value));
}

void TFSequenceElementGeneric::SetParamPoint(u32 key, const VXGeoPoint2D& point)
{
    TFGenericParam param;
    param.words[0] = FloatBits(point.x);
    param.words[1] = FloatBits(point.y);
    parameters.emplace(key, param);
}

void TFSequenceElementGeneric::SetParamLocation(u32 key, const VXGeoVector3D& location)
{
    TFGenericParam param;
    param.words[0] = FloatBits(location.x);
    param.words[1] = FloatBits(location.y);
    param.words[2] = FloatBits(location.z);
    parameters.emplace(key, param);
}

// Changes an existing entry's first word and leaves the others; an absent key is ignored, not
// added.
void TFSequenceElementGeneric::UpdateParam(u32 key, u32 value)
{
    auto found = parameters.find(key);
    if (found != parameters.end())
        found->second.words[0] = value;
}

// The index runs from 0 to 2. A missing key gives 0, which the float getters turn into 0.0f, so a
// missing point reads as (0, 0) and cannot be told from a stored one.
u32 TFSequenceElementGeneric::Word(u32 key, u32 index) const
{
    auto found = parameters.find(key);
    return found == parameters.end() ? 0 : found->second.words[index];
}

void* TFSequenceElementGeneric::Pointer(u32 key) const
{
    auto found = parameters.find(key);
    return found == parameters.end() ? nullptr : found->second.pointer;
}

float TFSequenceElementGeneric::GetParamFloat(u32 key) const
{
    return BitsFloat(Word(key));
}

VXGeoPoint2D TFSequenceElementGeneric::GetParamPoint(u32 key) const
{
    return VXGeoPoint2D(BitsFloat(Word(key, 0)), BitsFloat(Word(key, 1)));
}

VXGeoVector3D TFSequenceElementGeneric::GetParamLocation(u32 key) const
{
    return VXGeoVector3D(BitsFloat(Word(key, 0)), BitsFloat(Word(key, 1)), BitsFloat(Word(key, 2)));
}

// Without an entry the key itself is the answer: key 7 gives 7. A stored 0 is still returned as 0.
u32 TFSequenceElementGeneric::GetParamOrKey(u32 key) const
{
    auto found = parameters.find(key);
    return found == parameters.end() ? key : found->second.words[0];
}

// Decides how a value is saved. A pointer needs a key listed here as a reference, since a raw slot
// would write its address, which means nothing after loading. Key 35 is a passage, key 5 is raw,
// and from 43 on the value is not saved at all.
TFSequenceElementGeneric::Slot TFSequenceElementGeneric::SlotOf(u32 key)
{
    switch (key)
    {
    case 6:
    case 28:
    case 33:
    case 40:
    case 41:
    case 42:
        return Slot::Element;
    case 23:
    case 24:
        return Slot::LayerObject;
    case 35:
    case 36:
        return Slot::Passage;
    default:
        return key > 42 ? Slot::KeyOnly : Slot::Raw;
    }
}

bool TFSequenceElementGeneric::Serialize(VXFile& file, bool withLinks)
{
    using R = TFSequenceReferences;
    if (!TFSequenceElement::Serialize(file, withLinks))
        return false;
    TFSaveFields f(file);
    // Each parameter takes at least its four-byte key.
    u32 count = static_cast<u32>(parameters.size());
    if (!f.Count("TFSequenceElementGeneric parameters", count, 4))
        return false;
    // Old entries must go first, or they would remain beside the loaded ones.
    if (file.IsReading())
        parameters.clear();
    auto transferValue = [&](u32 key, TFGenericParam& param) {
        switch (SlotOf(key))
        {
        case Slot::Raw:
            // The three words are saved whole, 12 bytes, even if the setter used just one.
            return f.Bytes("TFSequenceElementGeneric parameters value", param.words, 12);
        case Slot::Element: {
            auto* element = static_cast<TFElement*>(param.pointer);
            const bool ok = R::SerializeElement(file, element, "TFSequenceElementGeneric parameters element");
            // The reference is handled in a local variable and stored back, because reading
            // replaces it with the loaded object.
            param.pointer = element;
            return ok;
        }
        case Slot::LayerObject: {
            auto* line = static_cast<TFLine*>(param.pointer);
            const bool ok = R::SerializeLayerObject(file, line, "TFSequenceElementGeneric parameters line");
            param.pointer = line;
            return ok;
        }
        case Slot::Passage: {
            auto* passage = static_cast<TFPassage*>(param.pointer);
            const bool ok = R::SerializePassage(file, passage, "TFSequenceElementGeneric parameters passage");
            param.pointer = passage;
            return ok;
        }
        case Slot::KeyOnly:
            return true;
        }
        return true;
    };
    if (!file.IsReading())
    {
        for (auto& [key, param] : parameters)
        {
            // The key in the map is const, so a copy is passed to Plain, which takes a variable it
            // can also read into.
            u32 k = key;
            if (!f.Plain("TFSequenceElementGeneric parameters key", k) || !transferValue(k, param))
                return false;
        }
        return true;
    }
    for (u32 i = 0; i < count; ++i)
    {
        u32 key = 0;
        TFGenericParam param;
        // The key has to be read before its value, as it decides the value's format.
        if (!f.Plain("TFSequenceElementGeneric parameters key", key) || !transferValue(key, param))
            return false;
        // Added only after the value has been read, so a failed read leaves no half-filled entry.
        parameters.emplace(key, param);
    }
    return true;
}
