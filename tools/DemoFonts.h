#pragma once

// Bitmap fonts for the demo data: glyphs of a TrueType face cut into one strip, in an ink colour
// with a one-pixel outline of a second colour, so that menu titles read on any background. The
// alpha picture is opaque on ink and outline.

#include "VXLibNG/VXBitmapFont.h"
#include "platform/TrueTypeFont.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demo
{

inline bool MakeOutlinedBitmapFont(VXBitmapFont& bitmap, const std::string& name, const std::string& face,
                                   int height, bool bold, uint16_t ink, uint16_t outline)
{
    auto font = platform::TrueTypeFont::Create(face, height, bold ? 700 : 400, false, false);
    if (!font || !font->IsValid())
        return false;
    std::vector<u16> codes;
    for (u16 code = 0x20; code < 0x7F; ++code)
        codes.push_back(code);
    for (u16 code = 0xA0; code <= 0xFF; ++code)
        codes.push_back(code);

    // Each cell holds the glyph's ink and its outline (one more column on each side), with an
    // empty column between cells so clipped blits never bleed. The pen still advances by the
    // face's advance: the outline hangs into the space around the glyph.
    const int cellHeight = height + 2;
    int x = 0;
    for (u16 code : codes)
    {
        const platform::TrueTypeGlyph& glyph = font->GetGlyph(code);
        int left = std::min(glyph.left, 0) - 1;
        int width = std::max(glyph.advance - left, glyph.left - left + glyph.width + 1);
        VXBitmapGlyph record;
        record.x = x;
        record.width = width;
        record.before = left;
        record.after = glyph.advance - left - width;
        bitmap.GetGlyphs()[code] = record;
        x += width + 1;
    }
    const int stripWidth = std::max(1, x);
    if (stripWidth > 0xFFFF)
        return false;
    const size_t pixels = size_t(stripWidth) * size_t(cellHeight);
    std::vector<uint8_t> inked(pixels, 0);
    for (u16 code : codes)
    {
        const platform::TrueTypeGlyph& glyph = font->GetGlyph(code);
        const VXBitmapGlyph& record = bitmap.GetGlyphs()[code];
        int originX = record.x + glyph.left - record.before, originY = 1 + font->GetAscent() - glyph.top;
        for (int row = 0; row < glyph.rows; ++row)
            for (int column = 0; column < glyph.width; ++column)
            {
                int px = originX + column, py = originY + row;
                if (glyph.mask[size_t(row) * glyph.width + column] && py >= 0 && py < cellHeight &&
                    px >= record.x && px < record.x + record.width)
                    inked[size_t(py) * stripWidth + px] = 1;
            }
    }
    auto color = std::make_unique<u8[]>(pixels * 2);
    auto alpha = std::make_unique<u8[]>(pixels * 2);
    for (int py = 0; py < cellHeight; ++py)
        for (int px = 0; px < stripWidth; ++px)
        {
            size_t i = size_t(py) * stripWidth + px;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !inked[i]; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int nx = px + dx, ny = py + dy;
                    if (nx >= 0 && ny >= 0 && nx < stripWidth && ny < cellHeight &&
                        inked[size_t(ny) * stripWidth + nx])
                        edge = true;
                }
            uint16_t word = inked[i] ? ink : (edge ? outline : 0);
            uint16_t cover = (inked[i] || edge) ? 0xFFFF : 0;
            color[i * 2] = u8(word);
            color[i * 2 + 1] = u8(word >> 8);
            alpha[i * 2] = u8(cover);
            alpha[i * 2 + 1] = u8(cover >> 8);
        }
    bitmap.GetColorPicture().SetPixels(VXPICTURE_16BIT, u16(stripWidth), u16(cellHeight), std::move(color));
    bitmap.GetAlphaPicture().SetPixels(VXPICTURE_16BIT, u16(stripWidth), u16(cellHeight), std::move(alpha));
    bitmap.SetName(name);
    bitmap.SetHeight(u32(cellHeight));
    bitmap.SetStyle(bold ? 1 : 0);
    bitmap.SetAscent(u32(font->GetAscent() + 1));
    bitmap.SetSpacing(0);
    return true;
}

} // namespace demo
