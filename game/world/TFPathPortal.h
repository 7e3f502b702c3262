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
};
