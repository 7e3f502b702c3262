#pragma once

#include "platform/TrueTypeFont.h"

#include <cstdint>
#include <memory>

namespace platform
{

// A rectangle in pixels, right and bottom exclusive.
struct TextRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where a text's reference point lies on its cell box.
enum class TextAlign
{
    LeftTop,    // the point is the cell's top-left corner
    BottomLeft, // the point is the cell's bottom-left corner
};

// The text drawing state over a block of 16-bit pixels: what a device context was to the old
// text calls. It draws into memory it does not own (a locked surface); without pixels it only
// measures, as a memory context of the screen did.
class TextContext
{
public:
    TextContext() = default;
    // depth 16 packs colours 5-6-5, anything else 5-5-5. pitch is in bytes.
    TextContext(void* pixels, int width, int height, int pitch, int depth);

    // Selects a font and returns the one selected before.
    std::shared_ptr<TrueTypeFont> SelectFont(std::shared_ptr<TrueTypeFont> font);
    const std::shared_ptr<TrueTypeFont>& GetFont() const { return m_font; }

    void SetTextColor(uint32_t colorRef) { m_textColor = colorRef; }
    void SetBkColor(uint32_t colorRef) { m_bkColor = colorRef; }
    void SetBkTransparent(bool transparent) { m_transparent = transparent; }
    void SetTextAlign(TextAlign align) { m_align = align; }
    // Limits drawing to a rectangle (within the pixels); ClearClip draws anywhere on them.
    void SetClipRect(const TextRect& rect);
    void ClearClip() { m_clipped = false; }

    // Draws the text with its reference point at (x, y). False without a font or pixels.
    bool TextOut(int x, int y, const char16_t* text, size_t count);
    // The text's cell box with the selected font. False without a font.
    bool GetTextExtent(const char16_t* text, size_t count, TextSize& size) const;
    // Width of the rectangle a single-line layout calculation gives the text.
    int CalcRectWidth(const char16_t* text, size_t count) const;
    // Ascent of the selected font (0 without one).
    int GetAscent() const { return m_font ? m_font->GetAscent() : 0; }

    int GetDepth() const { return m_depth; }
    bool HasPixels() const { return m_pixels != nullptr; }

    // A COLORREF (0x00BBGGRR) packed as a pixel of the given depth.
    static uint16_t PackColor(uint32_t colorRef, int depth);

private:
    void FillRect(TextRect rect, uint16_t pixel);
    TextRect Visible() const;

    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    int m_depth = 16;
    std::shared_ptr<TrueTypeFont> m_font;
    uint32_t m_textColor = 0;
    uint32_t m_bkColor = 0xFFFFFF;
    bool m_transparent = false;
    TextAlign m_align = TextAlign::LeftTop;
    bool m_clipped = false;
    TextRect m_clip;
};

} // namespace platform
