/*
 * Each draw first shortens countdown, then places the button that far right of slideBox.
 */
#include "game/interface/TFWidgetSlidingButton.h"

void TFWidgetSlidingButton::Draw()
{
    if (countdown != 0)
    {
        // Comparing first keeps the unsigned value from wrapping: countdown 25 with step 10 gives
        // 15, 5, then 0.
        if (countdown > step)
            countdown = static_cast<u16>(countdown - step);
        else
            countdown = step = 0;
    }
    if (slideBox.IsValid() && slideBox.max.x - slideBox.min.x > 0.0f && slideBox.max.y - slideBox.min.y > 0.0f)
    {
        SetArea(slideBox + VXGeoVector2D(static_cast<float>(countdown), 0.0f));
        if (countdown == 0)
            slideBox.Invalidate();
    }
    m_renderer.shift = countdown;
    m_renderer.Draw(GetState());
}

u32 TFWidgetSlidingButton::GetStateChange(u32 state)
{
    if (countdown != 0)
        return VXCHANGE_DRAW;
    return TFWidgetMessageButton::GetStateChange(state);
}
