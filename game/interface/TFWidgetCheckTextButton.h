#pragma once

#include "game/interface/TFCheckButtonMachine.h"
#include "game/interface/TFWidgetMenuButtonBase.h"

// The two-state button drawn as a menu button (picture and caption); the base of TFWidgetButton.
class TFWidgetCheckTextButton : public TFCheckButtonMachine<TFWidgetMenuButtonBase>
{
};
