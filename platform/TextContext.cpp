/*
 * Draws single lines of UTF-16 text into 16-bit pixels owned by the caller, using the selected
 * font's glyph masks. TextOut places the cell box, fills the background, walks the code points
 * while moving a pen, then adds the underline. FillRect and the glyph loop both limit their writes
 * to Visible, so pixels outside it stay untouched. The measuring methods need a font but no
 * pixels.
 */
#include "platform/TextContext.h"

#include <algorithm>
#include <cstring>

namespace platform
{

TextContext::TextContext(void* pixels, int width, int height, int pitch, int depth)
    : m_pixels(static_cast<uint8_t*>(pixels)), m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_pitch(pitch), m_depth(depth)
{
}

std::shared_ptr<TrueTypeFont> TextContext::SelectFont(std::shared_ptr<TrueTypeFont> font)
{
    // Moving the old font out first lets the caller hold it and select it again later; a null font
    // is accepted and makes TextOut return false.
    std::shared_ptr<TrueTypeFont> previous = std::move(m_font);
    m_font = std::move(font);
    return previous;
}

void TextContext::SetClipRect(const TextRect& rect)
{
    m_clip = rect;
    m_clipped = true;
}

uint16_t TextContext::PackColor(uint32_t colorRef, int depth)
{
    uint32_t red = colorRef & 0xFF;
    uint32_t green = (colorRef >> 8) & 0xFF;
    uint32_t blue = (colorRef >> 16) & 0xFF;
    // For 0x000080FF (red 255, green 128, blue 0), depth 16 gives 0xF800 | 0x0400 = 0xFC00, and
    // the 5-5-5 branch gives 0x7C00 | 0x0200 = 0x7E00.
    if (depth == 16)
        return static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
    return static_cast<uint16_t>(((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3));
}

TextRect TextContext::Visible() const
{
    TextRect visible{0, 0, m_width, m_height};
    // The clip can only shrink the area, never reach past the pixels. A clip lying wholly outside
    // gives right <= left or bottom <= top, which callers must treat as empty.
    if (m_clipped)
    {
        visible.left = std::max(visible.left, m_clip.left);
        visible.top = std::max(visible.top, m_clip.top);
        visible.right = std::min(visible.right, m_clip.right);
        visible.bottom = std::min(visible.bottom, m_clip.bottom);
    }
    return visible;
}

void TextContext::FillRect(TextRect rect, uint16_t pixel)
{
    TextRect visible = Visible();
    rect.left = std::max(rect.left, visible.left);
    rect.top = std::max(rect.top, visible.top);
    rect.right = std::min(rect.right, visible.right);
    rect.bottom = std::min(rect.bottom, visible.bottom);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        uint16_t* row = reinterpret_cast<uint16_t*>(m_pixels + static_cast<long>(y) * m_pitch);
        // After clipping, right may lie left of left; the max turns that into an empty range
        // instead of a backward one.
        std::fill(row + rect.left, row + std::max(rect.left, rect.right), pixel);
    }
}

bool TextContext::TextOut(int x, int y, const char16_t* text, size_t count)
{
    if (!m_font || !m_pixels)
        return false;
    TrueTypeFont& font = *m_font;
    // With BottomLeft, y = 100, height 16 and ascent 13, top is 84 and the baseline 97.
    int top = m_align == TextAlign::BottomLeft ? y - font.GetHeight() : y;
    int baseline = top + font.GetAscent();
    TextSize extent = font.GetTextExtent(text, count);
    // The background goes down before any glyph, since filling later would erase the ink.
    if (!m_transparent)
        FillRect(TextRect{x, top, x + extent.cx, top + extent.cy}, PackColor(m_bkColor, m_depth));

    uint16_t ink = PackColor(m_textColor, m_depth);
    TextRect visible = Visible();
    int pen = x;
    size_t index = 0;
    while (index < count)
    {
        const TrueTypeGlyph& glyph = font.GetGlyph(TrueTypeFont::NextCodePoint(text, count, index));
        int originX = pen + glyph.left;
        int originY = baseline - glyph.top;
        for (int row = 0; row < glyph.rows; ++row)
        {
            int py = originY + row;
            if (py < visible.top || py >= visible.bottom)
                continue;
            uint16_t* line = reinterpret_cast<uint16_t*>(m_pixels + static_cast<long>(py) * m_pitch);
            const uint8_t* mask = glyph.mask.data() + static_cast<size_t>(row * glyph.width);
            for (int column = 0; column < glyph.width; ++column)
            {
                int px = originX + column;
                // Glyphs are clipped to the visible area and not to the cell box, so overhanging
                // ink is kept.
                if (mask[column] && px >= visible.left && px < visible.right)
                    line[px] = ink;
            }
        }
        pen += glyph.advance;
    }
    if (font.IsUnderline())
    {
        int lineTop = baseline + font.GetUnderlineOffset();
        // The pen now stands after the last advance, so the underline spans the advances of the
        // whole text.
        FillRect(TextRect{x, lineTop, pen, lineTop + font.GetUnderlineThickness()}, ink);
    }
    return true;
}

bool TextContext::GetTextExtent(const char16_t* text, size_t count, TextSize& size) const
{
    if (!m_font)
    {
        size = TextSize{};
        return false;
    }
    size = m_font->GetTextExtent(text, count);
    return true;
}

int TextContext::CalcRectWidth(const char16_t* text, size_t count) const
{
    // A single-line calculation covers the advances and any ink that hangs past them.
    if (!m_font || count == 0)
        return 0;
    int pen = 0;
    int right = 0;
    size_t index = 0;
    while (index < count)
    {
        const TrueTypeGlyph& glyph = m_font->GetGlyph(TrueTypeFont::NextCodePoint(text, count, index));
        right = std::max(right, pen + glyph.left + glyph.width);
        pen += glyph.advance;
    }
    // A glyph with left 1, width 8 and advance 7 ends at 9 while the pen is at 7, so 9 is
    // returned; after a trailing space the pen is usually larger.
    return std::max(pen, right);
}

} // namespace platform
