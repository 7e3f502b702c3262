/*
 * Opens a font face through FreeType, works out its pixel metrics once, and renders glyphs on
 * demand into a per-font cache. Create runs Open, which finds the file, derives ascent, descent
 * and underline, and sets the character size; GetGlyph then relies on that size. Measuring text
 * goes through GetGlyph too, so it fills the same cache that drawing uses. The FreeType calls on a
 * face are made under the library's lock.
 */
#include "platform/TrueTypeFont.h"

#include "platform/FontRegistry.h"
#include "platform/TrueTypeLibrary.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace platform
{

namespace
{

// Size a font gets when its creator asks for height 0.
const int kDefaultHeight = 12;
// Largest cell or character height accepted, either sign: far beyond any screen, and small enough
// that a glyph's bitmap stays a few megabytes.
const int kLargestHeight = 4096;

} // namespace

std::shared_ptr<TrueTypeFont> TrueTypeFont::Create(const std::string& face, int height, int weight,
                                                   bool italic, bool underline)
{
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    // The result is dropped on purpose of the interface: a failed Open still yields a non-null
    // font, and callers learn of it from IsValid.
    font->Open(face, height, weight, italic, underline);
    return font;
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::GetStock(StockFont which)
{
    // The lock must be recursive, because Create takes it again inside Open.
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    // The console font is 8 x 12 cells, the dialog font about 13 rows, as the stock ones were.
    static std::shared_ptr<TrueTypeFont> oemFixed;
    static std::shared_ptr<TrueTypeFont> ansiVariable;
    if (which == StockFont::OemFixed)
    {
        if (!oemFixed)
            oemFixed = Create("OEM Fixed", 12, 400, false, false);
        return oemFixed;
    }
    if (!ansiVariable)
        ansiVariable = Create("MS Sans Serif", 13, 400, false, false);
    return ansiVariable;
}

TrueTypeFont::~TrueTypeFont()
{
    if (m_face)
    {
        std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
        FT_Done_Face(m_face);
    }
}

bool TrueTypeFont::Open(const std::string& face, int height, int weight, bool italic, bool underline)
{
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    m_faceName = face;
    m_weight = weight;
    m_italic = italic;
    m_underline = underline;
    bool bold = weight >= 600;
    if (height > kLargestHeight || height < -kLargestHeight)
        return false;

    FT_Library library = TrueTypeLibrary::Get();
    if (!library)
        return false;
    FontFaceFile file = FontRegistry::Find(face, bold, italic);
    if (file.path.empty() || FT_New_Face(library, file.path.c_str(), file.index, &m_face) != 0)
    {
        m_face = nullptr;
        return false;
    }
    m_path = file.path;
    // Bold and slant are synthesized only when the file found lacks them; otherwise the style
    // would be applied twice.
    m_emboldenGlyphs = bold && !file.bold;
    m_slantGlyphs = italic && !file.italic;

    // Cell metrics as the system computed them: from the OS/2 table's Windows ascent and
    // descent when the face has one, else from the horizontal header.
    double unitsAscent = m_face->ascender;
    double unitsDescent = -m_face->descender;
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2)))
    {
        if (os2->usWinAscent + os2->usWinDescent > 0)
        {
            unitsAscent = os2->usWinAscent;
            unitsDescent = os2->usWinDescent;
        }
    }
    double unitsCell = unitsAscent + unitsDescent;
    if (unitsCell <= 0)
        unitsCell = m_face->units_per_EM;
    double em = 0;
    if (height == 0)
        height = kDefaultHeight;
    // Take 2048 units per em, ascent 1854 and descent 434, a cell of 2288. Height 16 gives em
    // 14.32, ascent 13 and descent 3, which add up to exactly 16 because descent is the remainder.
    // Height -16 gives em 16, ascent 14 and descent 3, so the cell is 17 rows.
    if (height > 0)
    {
        em = height * m_face->units_per_EM / unitsCell;
        m_ascent = static_cast<int>(std::lround(height * unitsAscent / unitsCell));
        m_descent = height - m_ascent;
    }
    else
    {
        em = -height;
        m_ascent = static_cast<int>(std::lround(em * unitsAscent / m_face->units_per_EM));
        m_descent = static_cast<int>(std::lround(em * unitsDescent / m_face->units_per_EM));
    }
    // FreeType sizes count 64ths of a point, and at 72 dpi a point is one pixel. The floor of 64
    // keeps the size at one pixel or more.
    FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(em * 64.0));
    if (size < 64)
        size = 64;
    if (FT_Set_Char_Size(m_face, 0, size, 72, 72) != 0)
    {
        FT_Done_Face(m_face);
        m_face = nullptr;
        return false;
    }
    double scale = em / m_face->units_per_EM;
    // The face stores the underline position as negative below the baseline, hence the sign change
    // to rows downward.
    m_underlineOffset = std::max(1, static_cast<int>(std::lround(-m_face->underline_position * scale)));
    m_underlineThickness = std::max(1, static_cast<int>(std::lround(m_face->underline_thickness * scale)));
    // Pulls the underline up into the cell where it can: with descent 3, offset 2 and thickness 2,
    // the offset becomes 1.
    if (m_underlineOffset + m_underlineThickness > m_descent && m_descent > 0)
        m_underlineOffset = std::max(0, m_descent - m_underlineThickness);
    return true;
}

const TrueTypeGlyph& TrueTypeFont::GetGlyph(char32_t code)
{
    auto found = m_glyphs.find(code);
    if (found != m_glyphs.end())
        return found->second;

    // The entry is stored before anything can fail, so a glyph that cannot be loaded stays cached
    // as blank with advance 0 and is not tried again. Map references survive later insertions, so
    // returned glyphs stay valid while the font lives.
    TrueTypeGlyph& glyph = m_glyphs[code];
    if (!m_face)
        return glyph;
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    FT_UInt index = FT_Get_Char_Index(m_face, code);
    if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
        return glyph;
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        if (m_slantGlyphs)
            FT_GlyphSlot_Oblique(slot);
        if (m_emboldenGlyphs)
            FT_GlyphSlot_Embolden(slot);
    }
    // The advance is in 64ths of a pixel and rounds to nearest: 450 gives 7, 480 gives 8. It is
    // read after the styling, which may change it, and before rendering, so a glyph that fails to
    // render still moves the pen.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.mask.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows), 0);
    for (int y = 0; y < glyph.rows; ++y)
    {
        const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x)
        {
            // Mono bitmaps pack eight pixels per byte, leftmost in the high bit: x = 10 tests 0x20
            // in byte 1. Other modes are read as one byte per pixel and cut at half coverage.
            bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0
                                                              : row[x] >= 128;
            glyph.mask[static_cast<size_t>(y * glyph.width + x)] = on ? 1 : 0;
        }
    }
    return glyph;
}

TextSize TrueTypeFont::GetTextExtent(const char16_t* text, size_t count)
{
    TextSize size;
    size.cy = GetHeight();
    size_t index = 0;
    while (index < count)
        size.cx += GetGlyph(NextCodePoint(text, count, index)).advance;
    return size;
}

char32_t TrueTypeFont::NextCodePoint(const char16_t* text, size_t count, size_t& index)
{
    char32_t unit = text[index++];
    if (unit >= 0xD800 && unit < 0xDC00 && index < count && text[index] >= 0xDC00 && text[index] < 0xE000)
    {
        char32_t low = text[index++];
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}

} // namespace platform
