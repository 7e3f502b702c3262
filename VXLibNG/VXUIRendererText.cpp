/*
 * Draws a widget's text over its optional background picture, with a font picked by state. Draw
 * and GetTextHeight share DrawText, which lays the text out either for drawing or only for
 * counting lines. Both paths replace the stored remaining text when the area has a width.
 */
#include "VXLibNG/VXUIRendererText.h"

#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXTextLayout.h"

bool VXUIRendererText::SetFonts(VXFont* state0, VXFont* state1, VXFont* state2, VXFont* state3)
{
    // State 1 goes to slot 0, the default slot, and state 0 to slot 1; GetFont undoes this swap,
    // so the two must change together.
    m_fonts[0] = state1;
    m_fonts[1] = state0;
    m_fonts[2] = state2;
    m_fonts[3] = state3;
    return true;
}

VXFont* VXUIRendererText::GetFont(u32 state) const
{
    switch (state)
    {
    case 0:
        return m_fonts[1];
    case 2:
        return m_fonts[2];
    case 3:
        return m_fonts[3];
    default:
        return m_fonts[0];
    }
}

VXSurfaceId VXUIRendererText::PictureForState(u32 state)
{
    if (m_alwaysRedraw)
        return kForgotten;
    return state > 3 || GetFont(state) ? state + 1 : 0;
}

bool VXUIRendererText::Draw(u32 state)
{
    if (m_resourceId != 0)
        VXUIRendererBlend::Draw(state);
    m_currentState = state;
    if (state == 255)
    {
        // Nothing was drawn for this frame's slot, so its record is cleared.
        m_lastDrawn[m_frame & 1] = 0;
        return false;
    }
    VXFont* font = GetFont(state);
    if (!font)
    {
        m_lastDrawn[m_frame & 1] = 0;
        return true;
    }
    DrawText(font, false);
    return true;
}

u16 VXUIRendererText::DrawText(VXFont* font, bool measureOnly)
{
    VXTextLayout layout;
    layout.SetGlyphFlag(measureOnly ? 1 : 0);
    if (m_area.max.x - m_area.min.x > 0.0f)
    {
        const u16 lines = layout.DrawText(font, m_text, m_area, m_alignment, m_lineStepReduction, false);
        m_remainingText = layout.GetRemainder();
        return lines;
    }
    // A text at a point has no box to keep off: its left end (alignment 1), its middle (2) or
    // its right end (8) lies on the point itself.
    layout.SetMargin(0);
    layout.DrawLine(font, m_text, m_area.min, m_alignment);
    return 1;
}

u32 VXUIRendererText::GetTextHeight()
{
    VXFont* font = GetFont(1);
    if (!font)
        return 0;
    // Three lines in a font 12 high give 36; line step reduction is not subtracted.
    return DrawText(font, true) * font->GetHeight();
}
