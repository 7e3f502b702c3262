/*
 * Finds entries by comparing pointers from the front, so both calls take time in proportion to the
 * list's length.
 */
#include "game/engine/TFElementKindList.h"

#include <algorithm>

bool TFElementKindList::Remove(TFElement* element)
{
    auto at = std::find(items.begin(), items.end(), element);
    if (at == items.end())
        return false;
    items.erase(at);
    changed = 1;
    return true;
}

bool TFElementKindList::Contains(const TFElement* element) const
{
    return std::find(items.begin(), items.end(), element) != items.end();
}
