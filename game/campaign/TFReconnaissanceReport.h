#pragma once

#include "game/ai/TFElementHandle.h"
#include "game/world/TFMapLocation.h"
#include "VXLibNG/TFIndexedList.h"
#include "VXLibNG/VXTypes.h"

class VXFile;

// What an NPC has found out and would pass on: a place with its importance (0 nothing, 1 a
// problem, 2 or 4 a body, 3 a missing guard, 5 enemies), the elements it names (bodies), one
// further element (the missing guard) and a found flag. Elements are named by handle, so a
// destroyed one reads as null. Every AI carries one.
class TFReconnaissanceReport
{
    template <class> friend struct TFSavedMembersProbe;

public:
    // Keeps the place when its level is not above the given one (the same level replaces it).
    void RaiseAlertPoint(i32 newLevel, const TFMapLocation& place);
    // Empties the element list; the level 0, the element none.
    void Clear();

    // Saves or loads the record; false after a reported failure.
    bool Serialize(VXFile& file);

    TFMapLocation location{0.0f, 0.0f, nullptr, 0};
    i32 level = 0;
    TFIndexedList<TFElementHandle> elements;
    u8 elementsChanged = 0;
    TFElementHandle element;
    u8 flag = 0;
};
