#pragma once

#include "VXLibNG/TFIndexedList.h"

struct TFPathNode;

// The nodes of one group of a motion area: those the door states allow now, and the others.
struct TFPathNodeGroup
{
    TFIndexedList<TFPathNode*> active;
    TFIndexedList<TFPathNode*> inactive;
};
