#pragma once

#include "game/interface/TFWidgetMessageButton.h"

// A message button that slides in from the right: the code that shows it sets the final area
// (slideBox), the starting offset (countdown) and the step; every draw moves it left by the step
// until it rests on the slide box. It is redrawn every frame while it slides.
class TFWidgetSlidingButton : public TFWidgetMessageButton
{
public:
    void Draw() override;
    u32 GetStateChange(u32 state) override;

    u16 countdown = 0;
    u16 step = 0;
    VXGeoBoundingBox2D slideBox; // invalid while at rest
};
