/*
 * Measures and draws single characters with a TrueType face, and stores the face name and colour
 * behind the common font header. CreateFace builds the font object from height, style and face
 * name and selects it into m_measure, a context of the font's own, so measuring needs no target.
 * DrawGlyph borrows the target's device context for one character and gives it back as it found
 * its font. Read and the setters of height, style and face change fields only, so CreateFace must
 * follow them.
 */
#include "VXLibNG/VXFontGDI.h"

#include "VXLibNG/VXDeviceContext.h"
#include "VXLibNG/VXDrawable.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VXFontGDI::VXFontGDI(const std::string& path)
{
    // The result is not looked at: after a failed load the face is made from whatever the fields
    // hold, and IsLoaded tells the difference.
    Load(path);
    CreateFace();
}

void VXFontGDI::GetKindTag(char tag[6]) const
{
    // Six bytes without an ending zero: compare tags with memcmp, not as strings.
    std::memcpy(tag, "VXTTFT", 6);
}

void VXFontGDI::SetFace(const std::string& face)
{
    std::memset(m_face, 0, sizeof(m_face));
    std::memcpy(m_face, face.data(), std::min(face.size(), sizeof(m_face) - 1));
}

void VXFontGDI::CreateFace()
{
    // Style bit 0 chooses 700 over 400 and bit 1 sets the flag after it, so style 3 does both. The
    // cast brings back a negative height from the unsigned field.
    m_font = platform::TrueTypeFont::Create(m_face, static_cast<int>(m_height), (m_style & 1) ? 700 : 400,
                                            (m_style & 2) != 0, false);
    m_measure.SelectFont(m_font);
}

bool VXFontGDI::Read(VXFile& file)
{
    if (!VXFont::Read(file))
        return false;
    // The tail's result is not consulted: a file cut short keeps what was read.
    static_cast<void>(file.Serialize(m_face, sizeof(m_face)));
    static_cast<void>(file.Serialize(&m_color, 4));
    m_face[sizeof(m_face) - 1] = 0;
    return true;
}

bool VXFontGDI::Write(VXFile& file)
{
    if (!VXFont::Write(file))
        return false;
    return file.Serialize(m_face, sizeof(m_face)) == VXFILE_OK && file.Serialize(&m_color, 4) == VXFILE_OK;
}

u32 VXFontGDI::GetAscent()
{
    return static_cast<u32>(m_measure.GetAscent());
}

i32 VXFontGDI::CharWidth(const platform::TextContext& context, u16 code)
{
    char16_t text = code;
    platform::TextSize size;
    if (!context.GetTextExtent(&text, 1, size))
        return 0;
    // A width of 256 or more is measured a second time, and that figure counts. A failed
    // measurement gives 0, which leaves the pen in place.
    if (size.cx < 256)
        return size.cx;
    return context.CalcRectWidth(&text, 1);
}

i32 VXFontGDI::GetGlyphMetrics(u16 code, i32* before, i32* after)
{
    // The whole advance lies in the width, and spacing is 0 too, so MeasureText and GetTextWidth
    // agree for this kind.
    if (before)
        *before = 0;
    if (after)
        *after = 0;
    return CharWidth(m_measure, code);
}

bool VXFontGDI::DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip, u8 measureOnly)
{
    if (!m_target)
        return false;
    VXDeviceContext* context = m_target->GetDeviceContext();
    if (!context)
        return false;
    platform::TextContext& dc = context->Text();
    // From here to the end there is no early return: the former font, the clip and the borrowed
    // context must all be given back.
    std::shared_ptr<platform::TrueTypeFont> previous = dc.SelectFont(m_font);
    dc.SetBkTransparent(true);
    dc.SetClipRect(platform::TextRect{static_cast<int>(clip.min.x), static_cast<int>(clip.min.y),
                                      static_cast<int>(clip.max.x), static_cast<int>(clip.max.y)});
    dc.SetTextColor(m_color);

    bool result = false;
    i32 width = CharWidth(dc, code);
    bool fits = true;
    // With a clip from 0 to 100, a pen at 95 and a width of 8, 103 is past the edge: the pen goes
    // to x 0, one height lower. The new line must fit in full, or nothing is drawn and false is
    // returned with the pen left there.
    if (pen.x + width > clip.max.x)
    {
        pen.y += static_cast<float>(m_height);
        pen.x = clip.min.x;
        VXGeoPoint2D below(pen.x, pen.y + static_cast<float>(m_height));
        fits = clip.Contains(pen) && clip.Contains(below);
    }
    if (fits)
    {
        char16_t text = code;
        result = measureOnly ? true : dc.TextOut(static_cast<int>(pen.x), static_cast<int>(pen.y), &text, 1);
        pen.x += static_cast<float>(CharWidth(dc, code));
    }
    dc.SelectFont(previous);
    dc.ClearClip();
    m_target->ReleaseDeviceContext(context);
    return result;
}
