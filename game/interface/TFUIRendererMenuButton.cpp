/*
 * Draws the button's picture through the base class and then its caption over it, in a font chosen
 * by state.
 */
#include "game/interface/TFUIRendererMenuButton.h"

#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXTextLayout.h"
#include "game/menus/TFMenuLayout.h"

void TFUIRendererMenuButton::SetStyle(TFMenuLayout* layout)
{
    if (!layout)
        return;
    m_enabledFont = layout->GetFont("MenuButtonEnabled");
    m_disabledFont = layout->GetFont("MenuButtonDisabled");
}

bool TFUIRendererMenuButton::Draw(u32 state)
{
    m_lastCaptionFont = nullptr;
    if (!VXUIRendererBlend::Draw(state))
        return false;
    // State 0 is the disabled look; all others share the enabled font. Without a font the button
    // is drawn with no caption.
    VXFont* font = state != 0 ? m_enabledFont : m_disabledFont;
    if (!font)
        return true;
    // One line high, centred in the area.
    const float height = static_cast<float>(font->GetHeight());
    // An area 40 high with a font 20 high starts the band 10 below the top.
    const float top = m_area.min.y + (m_area.max.y - m_area.min.y - height) * 0.5f;
    const VXGeoBoundingBox2D band(m_area.min.x, top, m_area.max.x, top + height);
    VXTextLayout layout;
    layout.DrawText(font, m_text, band, VXTEXT_CENTER, 0, true);
    m_lastCaptionFont = font;
    return true;
}
