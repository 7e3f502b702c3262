#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class TFElement;

// One of the engine's element lists: element pointers in insertion order and a flag that every
// insertion or removal sets (readers that cache something of the list clear it). Removal takes
// out the first equal entry and closes the gap. The list owns nothing.
class TFElementKindList
{
public:
    void Append(TFElement* element)
    {
        items.push_back(element);
        changed = 1;
    }
    // False when the element was not in the list (the list is then left as it was).
    bool Remove(TFElement* element);
    bool Contains(const TFElement* element) const;
    void Clear()
    {
        items.clear();
        changed = 1;
    }
    u32 Size() const { return static_cast<u32>(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    TFElement* operator[](u32 i) const { return items[i]; }
    std::vector<TFElement*>::const_iterator begin() const { return items.begin(); }
    std::vector<TFElement*>::const_iterator end() const { return items.end(); }

    std::vector<TFElement*> items;
    u8 changed = 1;
};
