#pragma once

#include "game/interface/TFWidgetTitbitButton.h"

// A portrait's slot icon: a titbit button that slides in from the right when the slots move up.
// The portrait sets the final area (slideBox), the starting offset (countdown) and the step; each
// draw moves it left by the step until it rests on the slide box, redrawn every frame meanwhile.
class TFWidgetSlidingTitbitButton : public TFWidgetTitbitButton
{
public:
    void Draw() override;
    u32 GetStateChange(u32 state) override;

    u16 countdown = 0;
    u16 step = 0;
    VXGeoBoundingBox2D slideBox; // invalid while at rest
};
