/*
 * Lays out one text in two boxes, a narrowed one beside the reserved corner and a full-width one
 * below it. What the first layout leaves over feeds the second, and what that leaves becomes the
 * overflow. With both spacing sizes at zero the base class draws the text instead.
 */
#include "game/interface/TFUIRendererSpacedText.h"

#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXTextLayout.h"

#include <algorithm>
#include <cmath>

void TFUIRendererSpacedText::SetSpacing(i32 width, i32 height)
{
    m_insetWidth = static_cast<float>(width);
    m_insetHeight = static_cast<float>(height);
}

u32 TFUIRendererSpacedText::LinesBesideInset(u32 fontHeight) const
{
    const i32 step = static_cast<i32>(fontHeight) - static_cast<i32>(GetLineStepReduction());
    if (step <= 0)
        return 0;
    // Rounded up, so a line that only partly meets the corner is narrowed too: a corner 50 high
    // with a step of 12 gives 5 lines.
    return static_cast<u32>(std::ceil(m_insetHeight / static_cast<float>(step)));
}

bool TFUIRendererSpacedText::Draw(u32 state)
{
    if (m_insetWidth == 0.0f && m_insetHeight == 0.0f)
        return VXUIRendererText::Draw(state);
    m_currentState = state;
    if (state == 255)
    {
        m_lastDrawn[m_frame & 1] = 0;
        return false;
    }
    VXFont* font = GetFont(state);
    if (!font)
    {
        m_lastDrawn[m_frame & 1] = 0;
        return true;
    }
    const float width = m_area.max.x - m_area.min.x;
    if (width <= 0.0f)
        return false;
    const float gap = static_cast<float>(GetLineStepReduction());
    const float step = static_cast<float>(font->GetHeight()) - gap;
    const float beside = static_cast<float>(LinesBesideInset(font->GetHeight())) * step;
    // The gap is added back because the last line needs its full font height: with height 14 and
    // gap 2, five lines take 4 * 12 + 14 = 62, which is 60 + 2.
    const VXGeoBoundingBox2D first(m_area.min.x, m_area.min.y, m_area.max.x - std::min(m_insetWidth, width),
                                   m_area.min.y + beside + gap);
    VXTextLayout layout;
    m_linesDrawn += layout.DrawText(font, GetText(), first, GetAlignment(), GetLineStepReduction(), false);
    m_charactersDrawn = layout.GetCharCount();
    const std::u16string rest = layout.GetRemainder();
    const VXGeoBoundingBox2D second(m_area.min.x, m_area.min.y + beside, m_area.max.x, m_area.max.y);
    VXTextLayout below;
    m_linesDrawn += below.DrawText(font, rest, second, GetAlignment(), GetLineStepReduction(), false);
    m_charactersDrawn += below.GetCharCount();
    m_overflow = below.GetRemainder();
    return true;
}
