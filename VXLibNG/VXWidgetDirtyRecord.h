#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXTypes.h"

class VXWidget;

// Change codes of a dirty record.
enum VXWidgetChange : u32
{
    VXCHANGE_NONE = 0,
    VXCHANGE_DRAW = 1,
    VXCHANGE_ERASE = 2,
    VXCHANGE_ERASE_DRAW = 3,
};

// What a widget's Update reports: the screen box concerned and what to do there. Owned by the
// widget and chained by its window through next.
struct VXWidgetDirtyRecord
{
    u32 change = VXCHANGE_NONE;
    VXGeoBoundingBox2D box;
    VXWidget* widget = nullptr;
    VXWidgetDirtyRecord* next = nullptr;
};
