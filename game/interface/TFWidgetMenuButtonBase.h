#pragma once

#include "VXLibNG/VXWidgetRendered.h"
#include "game/interface/TFUIRendererMenuButton.h"

// The base of the menu buttons: drawn by the menu-button renderer (picture and caption).
class TFWidgetMenuButtonBase : public VXWidgetRendered<TFUIRendererMenuButton>
{
};
