#pragma once

#include "VXLibNG/VXWidgetSoundTable.h"
#include "game/interface/VXWidgetButtonBlend.h"

// A blended push button that plays the menu sounds of group 2: the pointer arriving over it
// (entry 1) and a click (entry 0).
class TFWidgetSoundButton : public VXWidgetButtonBlend
{
public:
    static constexpr u32 kSoundGroup = 2;

    TFWidgetSoundButton();
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override;

    VXWidgetSoundTable& GetSounds() { return m_sounds; }

private:
    VXWidgetSoundTable m_sounds{kSoundGroup};
};
