#pragma once

#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <cstring>
#include <string>
#include <vector>

// A fixed-width font for layout tests: every character is `width` wide with `before` and
// `after` around it, the line is 20 high. It records where each glyph went and, like a bitmap
// font, refuses glyphs that start past the clip box's right edge.
class FixedTestFont : public VXFont
{
public:
    struct Glyph
    {
        char16_t code;
        float x;
        float y;
        u8 measureOnly;
    };

    explicit FixedTestFont(i32 width = 10, i32 before = 0, i32 after = 0, u32 spacing = 0)
        : m_width(width), m_before(before), m_after(after), m_spacing(spacing)
    {
        SetHeight(20);
    }

    u32 GetFormatVersion() const override { return 1; }
    void GetKindTag(char tag[6]) const override { std::memcpy(tag, "FIXED!", 6); }
    i32 GetGlyphMetrics(u16, i32* before, i32* after) override
    {
        *before = m_before;
        *after = m_after;
        return m_width;
    }
    bool DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip, u8 measureOnly) override
    {
        if (pen.x >= clip.max.x)
            return false;
        pen.x += static_cast<float>(m_before);
        drawn.push_back({static_cast<char16_t>(code), pen.x, pen.y, measureOnly});
        pen.x += static_cast<float>(m_width + m_after) + static_cast<float>(m_spacing);
        return true;
    }
    u32 GetAscent() override { return 16; }
    u32 GetSpacing() override { return m_spacing; }

    // The characters drawn on the row at y, and the x of the first of them.
    std::u16string Row(float y) const
    {
        std::u16string text;
        for (const Glyph& g : drawn)
            if (g.y == y)
                text.push_back(g.code);
        return text;
    }
    float X(char16_t code, size_t occurrence = 0) const
    {
        for (const Glyph& g : drawn)
            if (g.code == code && occurrence-- == 0)
                return g.x;
        return -1.0f;
    }

    std::vector<Glyph> drawn;

private:
    i32 m_width;
    i32 m_before;
    i32 m_after;
    u32 m_spacing;
};
