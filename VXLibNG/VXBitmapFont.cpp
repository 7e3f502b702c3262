/*
 * Loads and saves a font made of glyph records plus a colour and an alpha picture, and draws
 * glyphs by cutting them from those pictures. Read and Write pass the same fields to Serialize in
 * the same order, so a change to one has to be made in the other. Attach hands the pictures to a
 * drawable and stores the handle that DrawGlyph uses; measuring works without a drawable.
 */
#include "VXLibNG/VXBitmapFont.h"

#include "VXLibNG/VXDrawable.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <cstring>

VXBitmapFont::VXBitmapFont(const std::string& path)
{
    Load(path);
}

void VXBitmapFont::GetKindTag(char tag[6]) const
{
    // Six characters without a terminating zero, so the tag is not a C string.
    std::memcpy(tag, "VXFONT", 6);
}

bool VXBitmapFont::Read(VXFile& file)
{
    if (!VXFont::Read(file))
        return false;
    if (file.Serialize(&m_reserved, 4) != VXFILE_OK || file.Serialize(&m_ascent, 4) != VXFILE_OK ||
        file.Serialize(&m_glyphCount, 4) != VXFILE_OK)
        return false;
    m_spacing = 0;
    // Spacing is read for version 512 alone; with other versions it stays 0.
    if (m_version == 512 && file.Serialize(&m_spacing, 4) != VXFILE_OK)
        return false;
    // The comparison is unsigned, so a stored -1 reads as 4294967295 and is refused as well.
    if (m_spacing > static_cast<u32>(VXFONT_MAX_METRIC))
        return ReportBrokenFile("spacing", m_spacing);
    if (m_ascent > static_cast<u32>(VXFONT_MAX_METRIC))
        return ReportBrokenFile("ascent", m_ascent);
    m_glyphs.clear();
    for (u32 i = 0; i < m_glyphCount; ++i)
    {
        u16 code = 0;
        VXBitmapGlyph glyph;
        if (file.Serialize(&code, 2) != VXFILE_OK || file.Serialize(&glyph.x, 4) != VXFILE_OK ||
            file.Serialize(&glyph.width, 4) != VXFILE_OK || file.Serialize(&glyph.before, 4) != VXFILE_OK ||
            file.Serialize(&glyph.after, 4) != VXFILE_OK)
            return false;
        if (glyph.width < 0 || glyph.width > VXFONT_MAX_METRIC)
            return ReportBrokenFile("glyph width", glyph.width);
        if (glyph.before < -VXFONT_MAX_METRIC || glyph.before > VXFONT_MAX_METRIC)
            return ReportBrokenFile("space before a glyph", glyph.before);
        if (glyph.after < -VXFONT_MAX_METRIC || glyph.after > VXFONT_MAX_METRIC)
            return ReportBrokenFile("space after a glyph", glyph.after);
        // The glyph strip is a picture: no wider than its 16-bit width allows.
        if (glyph.x < 0 || glyph.x > 0xFFFF)
            return ReportBrokenFile("glyph position", glyph.x);
        // A code that occurs twice keeps its last record, so the map can be smaller than
        // m_glyphCount until Write recounts.
        m_glyphs[code] = glyph;
    }
    return m_colorPicture.Read(&file) && m_alphaPicture.Read(&file);
}

bool VXBitmapFont::Write(VXFile& file)
{
    if (!VXFont::Write(file))
        return false;
    // The count is the records that follow: duplicates read earlier are one record now.
    m_glyphCount = static_cast<u32>(m_glyphs.size());
    if (file.Serialize(&m_reserved, 4) != VXFILE_OK || file.Serialize(&m_ascent, 4) != VXFILE_OK ||
        file.Serialize(&m_glyphCount, 4) != VXFILE_OK || file.Serialize(&m_spacing, 4) != VXFILE_OK)
        return false;
    for (auto& [code, glyph] : m_glyphs)
    {
        u16 value = code;
        if (file.Serialize(&value, 2) != VXFILE_OK || file.Serialize(&glyph.x, 4) != VXFILE_OK ||
            file.Serialize(&glyph.width, 4) != VXFILE_OK || file.Serialize(&glyph.before, 4) != VXFILE_OK ||
            file.Serialize(&glyph.after, 4) != VXFILE_OK)
            return false;
    }
    return m_colorPicture.Write(&file) && m_alphaPicture.Write(&file);
}

// The pointer leads into m_glyphs and goes stale when Read clears the map. It is null when the
// font has neither the glyph nor a space (0x20), which callers have to handle.
const VXBitmapGlyph* VXBitmapFont::FindGlyph(u16 code)
{
    auto found = m_glyphs.find(code);
    if (found != m_glyphs.end())
        return &found->second;
    ReportMissingGlyph(code);
    found = m_glyphs.find(0x20);
    return found != m_glyphs.end() ? &found->second : nullptr;
}

i32 VXBitmapFont::GetGlyphMetrics(u16 code, i32* before, i32* after)
{
    const VXBitmapGlyph* glyph = FindGlyph(code);
    if (before)
        *before = glyph ? glyph->before : 0;
    if (after)
        *after = glyph ? glyph->after : 0;
    return glyph ? glyph->width : 0;
}

void VXBitmapFont::Attach(VXDrawable* target, u32 flags)
{
    VXFont::Attach(target, flags);
    if (m_target)
        m_picturesHandle = m_target->AddPicture(m_colorPicture, m_alphaPicture, (flags & 1) != 0);
}

void VXBitmapFont::Detach()
{
    // The picture is removed while m_target is still at hand, so the base Detach comes last.
    if (m_target)
        m_target->RemovePicture(m_picturesHandle);
    m_picturesHandle = 0;
    VXFont::Detach();
}

// Moves the pen and blits the part of the glyph inside the clip box. With spacing 1 and a glyph of
// before 1, width 12 and after 2, a pen at 50 draws at 51 and ends at 66. When nothing is left
// inside the clip, the result is false and the pen has moved by the space before the glyph alone;
// measuring is subject to the same clip.
bool VXBitmapFont::DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip, u8 measureOnly)
{
    const VXBitmapGlyph* glyph = FindGlyph(code);
    if (!glyph)
        return false;
    pen.x += static_cast<float>(glyph->before);

    // The glyph's cell, cut to the clip box and to the strip (a glyph record reaching past the
    // picture is data from a file, not a reason to read beyond it).
    float stripWidth = static_cast<float>(m_colorPicture.GetWidth());
    float cellWidth = static_cast<float>(glyph->width);
    // A glyph at 100 with width 12 in a strip 108 wide gets a cell of 8, while the pen still
    // advances by the full 12.
    if (glyph->x < 0 || static_cast<float>(glyph->x) >= stripWidth)
        cellWidth = 0;
    else if (static_cast<float>(glyph->x) + cellWidth > stripWidth)
        cellWidth = stripWidth - static_cast<float>(glyph->x);
    float cellHeight = static_cast<float>(m_height);
    if (cellHeight > static_cast<float>(m_colorPicture.GetHeight()))
        cellHeight = static_cast<float>(m_colorPicture.GetHeight());
    VXGeoBoundingBox2D cell(pen.x, pen.y, pen.x + cellWidth, pen.y + cellHeight);
    VXGeoBoundingBox2D destination = clip.GetIntersection(cell);
    bool drawable = destination.IsValid() && destination.min.x <= destination.max.x &&
                    destination.min.y <= destination.max.y;
    if (!drawable)
        return false;

    // The source starts as far into the glyph as the clip cut off its cell.
    float sourceX = static_cast<float>(glyph->x) + (destination.min.x - cell.min.x);
    float sourceY = destination.min.y - cell.min.y;
    // With the glyph at 100, its cell at 51 and a clip box starting at 54, the source starts at
    // column 103.
    VXGeoBoundingBox2D source(sourceX, sourceY, sourceX + (destination.max.x - destination.min.x),
                              sourceY + (destination.max.y - destination.min.y));
    bool result = true;
    if (!measureOnly)
        result = m_target ? m_target->DrawPicture(m_picturesHandle, source, destination) : false;
    pen.x += static_cast<float>(GetSpacing()) + static_cast<float>(glyph->after) +
             static_cast<float>(glyph->width);
    return result;
}
