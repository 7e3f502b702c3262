#pragma once

#include "game/elements/TFElement.h"
#include "game/script/TFScriptHandles.h"

// How the AI names an element it remembers (a target, a partner, a list entry, an event's
// party): by its script handle, resolved at every use. An element that has been destroyed
// since reads as null, so remembered elements never dangle; an element only taken out of the
// level's lists still resolves, and the AI tests its active byte where that matters.
class TFElementHandle
{
public:
    TFElementHandle() = default;
    TFElementHandle(const TFElement* element) { Set(element); } // NOLINT: a handle stands for its element

    void Set(const TFElement* element)
    {
        // Always the TFElement address: the element releases its handle under that address.
        handle = element ? TFScriptHandles::Acquire(const_cast<TFElement*>(element), TFHandleKind::Element) : 0;
    }
    TFElement* Get() const
    {
        return handle ? static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element)) : nullptr;
    }
    // The element as one of its classes; null when it is gone or of another class.
    template <typename T> T* As() const { return dynamic_cast<T*>(Get()); }
    void Clear() { handle = 0; }
    bool IsSet() const { return Get() != nullptr; }
    u32 GetWord() const { return handle; }
    static TFElementHandle FromWord(u32 word)
    {
        TFElementHandle h;
        h.handle = word;
        return h;
    }

    // Two handles name the same element; a stale handle equals neither null nor a live one.
    bool operator==(const TFElementHandle& other) const { return handle == other.handle; }
    bool operator!=(const TFElementHandle& other) const { return handle != other.handle; }
    bool operator==(const TFElement* element) const { return Get() == element; }

private:
    u32 handle = 0;
};
