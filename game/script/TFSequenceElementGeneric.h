#pragma once

#include "game/script/TFSequenceElement.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector3D.h"

#include <map>

class TFLine;
class TFPassage;

// One parameter of a generic element: three 32-bit words, and for the keys that name an
// element, a layer object or a passage the pointer itself (a 64-bit pointer does not fit a word).
struct TFGenericParam
{
    u32 words[3] = {0, 0, 0};
    void* pointer = nullptr;
};

// An element with an open set of numbered parameters; their meaning belongs to the action code.
// Setting a key that is already set changes nothing; the updaters change an existing key only.
class TFSequenceElementGeneric : public TFSequenceElement
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFSequenceElementGeneric(u16 level, u32 actionCode, TFElement* owner);
    TFSequenceElementGeneric();

    // The element as a generic one, or null when it is another kind or null.
    static const TFSequenceElementGeneric* Of(const TFSequenceElement* element)
    {
        return element && element->kindTag == ElementKindGeneric ? static_cast<const TFSequenceElementGeneric*>(element)
                                                                 : nullptr;
    }
    static TFSequenceElementGeneric* Of(TFSequenceElement* element)
    {
        return const_cast<TFSequenceElementGeneric*>(Of(static_cast<const TFSequenceElement*>(element)));
    }

    TFSequenceElement* Clone() const override;
    bool Serialize(VXFile& file, bool withLinks) override;

    void SetParamBool(u32 key, bool value) { SetWord(key, value ? 1u : 0u); }
    void SetParamByte(u32 key, u8 value) { SetWord(key, value); }
    void SetParamShort(u32 key, u16 value) { SetWord(key, value); }
    void SetParam(u32 key, u32 value) { SetWord(key, value); }
    void SetParamFloat(u32 key, float value);
    void SetParamPoint(u32 key, const VXGeoPoint2D& point);
    void SetParamLocation(u32 key, const VXGeoVector3D& location);
    // Keys 6, 28, 33, 40, 41, 42.
    void SetParamElement(u32 key, TFElement* element) { SetPointer(key, element); }
    // Keys 23, 24 (door leaves).
    void SetParamLayerObject(u32 key, TFLine* line) { SetPointer(key, line); }
    // Keys 35, 36.
    void SetParamPassage(u32 key, TFPassage* passage) { SetPointer(key, passage); }
    void UpdateParam(u32 key, u32 value);
    void UpdateParamShort(u32 key, u16 value) { UpdateParam(key, value); }

    // A key never set reads as zero.
    u8 GetParamByte(u32 key) const { return static_cast<u8>(Word(key)); }
    u32 GetParam(u32 key) const { return Word(key); }
    float GetParamFloat(u32 key) const;
    VXGeoPoint2D GetParamPoint(u32 key) const;
    VXGeoVector3D GetParamLocation(u32 key) const;
    // The value, or the key itself when it was never set.
    u32 GetParamOrKey(u32 key) const;
    TFElement* GetParamElement(u32 key) const { return static_cast<TFElement*>(Pointer(key)); }
    TFLine* GetParamLayerObject(u32 key) const { return static_cast<TFLine*>(Pointer(key)); }
    TFPassage* GetParamPassage(u32 key) const { return static_cast<TFPassage*>(Pointer(key)); }
    bool HasParam(u32 key) const { return parameters.count(key) != 0; }
    const std::map<u32, TFGenericParam>& GetParams() const { return parameters; }

    // How a key's value is saved.
    enum class Slot
    {
        Raw,
        Element,
        LayerObject,
        Passage,
        KeyOnly,
    };
    static Slot SlotOf(u32 key);

private:
    void SetWord(u32 key, u32 value);
    void SetPointer(u32 key, void* pointer);
    u32 Word(u32 key, u32 index = 0) const;
    void* Pointer(u32 key) const;

    std::map<u32, TFGenericParam> parameters;
};
