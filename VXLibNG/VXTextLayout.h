#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class VXFont;

// Alignment and mode flags of VXTextLayout::DrawText.
enum VXTextLayoutFlags : u32
{
    VXTEXT_LEFT = 1,
    VXTEXT_CENTER = 2,
    VXTEXT_JUSTIFY = 4,
    VXTEXT_RIGHT = 8,
    VXTEXT_ONELINE = 16, // break only at line feeds; centre the ascent vertically
};

// Wraps wide text into a box with a font: words fill lines, lines are aligned or justified, and
// what does not fit stays in the remainder. With measuring on, nothing is drawn and the bounds,
// line and character counts tell the text's size. The font must be attached to its target.
class VXTextLayout
{
public:
    VXTextLayout();

    void SetGlyphFlag(u8 measureOnly) { m_measureOnly = measureOnly; }
    u16 DrawText(VXFont* font, const std::u16string& text, const VXGeoBoundingBox2D& box, u32 flags,
                 u16 lineReduction, bool allowCharacterBreak);
    bool DrawLine(VXFont* font, const std::u16string& text, const VXGeoPoint2D& point, u32 flags);

    const VXGeoBoundingBox2D& GetBounds() const { return m_bounds; }
    u32 GetCharCount() const { return m_charCount; }
    const std::u16string& GetRemainder() const { return m_remainder; }
    u32 GetMargin() const { return m_margin; }
    void SetMargin(u32 margin) { m_margin = margin; }

private:
    struct Line
    {
        size_t last = 0; // index of the line's last word
        i64 width = 0; // summed in 64 bits: word widths are only bounded one by one
        bool lineFeed = false; // the line ended at a line feed
    };

    Line FillLine(VXFont* font, size_t first, i32 maxWidth, i32 blank) const;
    u16 DrawCharacters(VXFont* font, const std::u16string& text, const VXGeoBoundingBox2D& box, float pitch);

    std::u16string m_remainder;
    u32 m_charCount = 0;
    u8 m_measureOnly = 0;
    u32 m_margin = 2;
    VXGeoBoundingBox2D m_bounds;

    // The text of the current DrawText split into words and the separator after each.
    std::vector<std::u16string> m_words;
    std::u16string m_separators;
};
