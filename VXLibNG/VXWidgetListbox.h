#pragma once

#include "VXLibNG/VXUIRendererListbox.h"
#include "VXLibNG/VXWidgetRendered.h"

// A widget that draws a scrolling list through its list box renderer; the row keeping and the
// mouse handling belong to the lists built on it.
class VXWidgetListbox : public VXWidgetRendered<VXUIRendererListbox>
{
};
