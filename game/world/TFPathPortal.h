#pragma once

#include "VXLibNG/TFIndexedList.h"
#include "game/world/TFPortalClassRecord.h"

struct TFPathNode;

// A directed edge of the sector graph between two obstacle corners of one motion area.
struct TFPathPortal
{
    TFPathNode* destination = nullptr;
    TFPathNode* source = nullptr;
    float cost = 0.0f;
    u32 doorMask = 0; // door-state bits the portal needs (0: always open)
    // Indexed by movement class; null: the class cannot use the portal.
    TFIndexedList<TFPortalClassRecord*> classRecords;
    // Bit c: class c has a record (the search's quick look; classes from 32 on ask the list).
    u32 classMask = 0;

    bool IsUsableBy(u16 movementClass) const
    {
        if (movementClass < 32)
            return (classMask >> movementClass) & 1u;
        auto& records = const_cast<TFIndexedList<TFPortalClassRecord*>&>(classRecords);
        return movementClass < records.GetCount() && *records.GetAt(movementClass) != nullptr;
    }
};
