#include "game/interface/TFWidgetSlidingTitbitButton.h"

void TFWidgetSlidingTitbitButton::Draw()
{
    if (countdown != 0)
    {
        if (countdown > step)
            countdown = static_cast<u16>(countdown - step);
        else
            countdown = step = 0;
    }
    if (slideBox.IsValid() && slideBox.max.x - slideBox.min.x > 0.0f && slideBox.max.y - slideBox.min.y > 0.0f)
    {
        // Only the hit area follows the slide; the renderer stays where the icon comes to rest.
        VXWidget::SetArea(slideBox + VXGeoVector2D(static_cast<float>(countdown), 0.0f));
        if (countdown == 0)
            slideBox.Invalidate();
    }
    m_renderer.shift = countdown;
    m_renderer.Draw(GetState());
}

u32 TFWidgetSlidingTitbitButton::GetStateChange(u32 state)
{
    if (countdown != 0)
        return VXCHANGE_DRAW;
    return TFWidgetTitbitButton::GetStateChange(state);
}
