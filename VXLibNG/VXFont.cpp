/*
 * Handles what both font kinds share: the file header, text measuring, string drawing and the
 * reporting of missing characters. Load opens a file and runs the virtual Read, in which VXFontGDI
 * calls the base version for the header before it reads its own tail; Save and Write mirror this.
 * Measuring and drawing walk the text one 16-bit code at a time and leave each glyph to
 * GetGlyphMetrics and DrawGlyph of the concrete class. The name from the header also keys the
 * program-wide registry of missing characters, so fonts of the same name share their reports.
 */
#include "VXLibNG/VXFont.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace
{

// Characters already reported missing, by font name, for the whole program.
std::map<std::string, std::set<u16>>& MissingGlyphs()
{
    // Being local to the function, the registry is built at its first use and does not depend on
    // the start-up order of other globals.
    static std::map<std::string, std::set<u16>> registry;
    return registry;
}

} // namespace

void VXFont::Attach(VXDrawable* target, u32)
{
    // Detach is virtual: a font kind that overrides it gets to let go of the old target before the
    // pointer changes.
    if (m_target)
        Detach();
    m_target = target;
}

void VXFont::Detach()
{
    m_target = nullptr;
}

bool VXFont::Read(VXFile& file)
{
    char tag[6];
    if (file.Serialize(m_kindTag, 6) != VXFILE_OK || file.Serialize(&m_version, 4) != VXFILE_OK)
        return false;
    // The expected tag comes from the concrete class, so a "VXFONT" file read into a TrueType font
    // stops here, before name, style and height are touched.
    GetKindTag(tag);
    if (std::memcmp(tag, m_kindTag, 6) != 0)
        return false;
    bool read = file.Serialize(m_name, 36) == VXFILE_OK && file.Serialize(&m_style, 4) == VXFILE_OK &&
                file.Serialize(&m_height, 4) == VXFILE_OK;
    // The name is used as a C string: a file need not end it.
    m_name[sizeof(m_name) - 1] = 0;
    // Tested only after the name got its end, so m_name can be printed even when the read broke
    // off partway.
    if (!read)
        return false;
    // The TrueType kind takes a negative height as the character height.
    const i64 height = static_cast<i32>(m_height);
    // The stored 32 bits are taken as signed: 0xFFFFFFF0 means -16 and passes, while 5000 is
    // refused.
    if (height > VXFONT_MAX_METRIC || height < -VXFONT_MAX_METRIC)
    {
        // Cleared because callers may go on after a failed load: the VXFontGDI constructor still
        // creates its face from m_height.
        m_height = 0;
        return ReportBrokenFile("height", height);
    }
    return true;
}

bool VXFont::ReportBrokenFile(const char* what, i64 value) const
{
    ReportError(0, __FILE__, __LINE__, "The file of the font '%s' is broken: %s %lld is out of bounds", m_name,
                what, static_cast<long long>(value));
    return false;
}

bool VXFont::Write(VXFile& file)
{
    // Tag and version are taken from the class again, so the file states the format written now
    // and not the version that was read earlier.
    GetKindTag(m_kindTag);
    m_version = GetFormatVersion();
    if (file.Serialize(m_kindTag, 6) != VXFILE_OK || file.Serialize(&m_version, 4) != VXFILE_OK)
        return false;
    return file.Serialize(m_name, 36) == VXFILE_OK && file.Serialize(&m_style, 4) == VXFILE_OK &&
           file.Serialize(&m_height, 4) == VXFILE_OK;
}

bool VXFont::Load(const std::string& path)
{
    VXFile file;
    bool result = false;
    if (file.Open(path, VXFILE_READ) == VXFILE_OK)
    {
        result = Read(file);
        static_cast<void>(file.Close()); // read only: nothing to lose
        // The font stays, drawing nothing: the player learns which file to mend.
        if (!result)
            DebugPrintf("The font file '%s' is damaged: it cannot be read as a font", path.c_str());
    }
    // Set on failure too: a font that was loaded once and then fails to load again no longer
    // counts as loaded.
    m_loaded = result ? 1 : 0;
    return result;
}

bool VXFont::Save(const std::string& path)
{
    VXFile file;
    if (file.Open(path, VXFILE_WRITE) != VXFILE_OK)
        return false;
    bool result = Write(file);
    // Close stands first so that it runs even when Write failed; the other order would skip it.
    return file.Close() == VXFILE_OK && result;
}

bool VXFont::IsBitmapFont() const
{
    char tag[6];
    GetKindTag(tag);
    return std::memcmp(tag, "VXFONT", 6) == 0;
}

void VXFont::SetName(const std::string& name)
{
    // The zero fill ends the string and wipes the older name, since Write stores all 36 bytes.
    // Names longer than 35 bytes are cut.
    std::memset(m_name, 0, sizeof(m_name));
    std::memcpy(m_name, name.data(), std::min(name.size(), sizeof(m_name) - 1));
}

i32 VXFont::GetCharWidth(u16 code)
{
    i32 before = 0;
    i32 after = 0;
    i32 width = GetGlyphMetrics(code, &before, &after);
    return before + width + after;
}

namespace
{

// Text widths are summed in 64 bits and given back within the range of the 32-bit result.
i32 ClampWidth(i64 width)
{
    return static_cast<i32>(std::clamp<i64>(width, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

} // namespace

// Gives the width without the space before the first and after the last character, which go out
// through the pointers. Two characters with before 1, width 5, after 2 and spacing 1 give 6 + 2 +
// 6 + 1 = 15, with 1 and 2 handed back; GetTextWidth makes 18 of it. Spacing is added after the
// last character as well.
i32 VXFont::MeasureText(const std::u16string& text, i32* firstBefore, i32* lastAfter)
{
    i64 width = 0;
    i64 spacing = GetSpacing();
    if (firstBefore)
        *firstBefore = 0;
    if (lastAfter)
        *lastAfter = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        i32 before = 0;
        i32 after = 0;
        width += static_cast<i64>(GetGlyphMetrics(text[i], &before, &after)) + spacing;
        if (i == 0)
        {
            if (firstBefore)
                *firstBefore = before;
        }
        else
        {
            width += before;
        }
        if (i + 1 == text.size())
        {
            if (lastAfter)
                *lastAfter = after;
        }
        else
        {
            width += after;
        }
    }
    return ClampWidth(width);
}

i32 VXFont::GetTextWidth(const std::u16string& text)
{
    i32 before = 0;
    i32 after = 0;
    i64 width = MeasureText(text, &before, &after);
    return ClampWidth(width + before + after);
}

u32 VXFont::DrawString(const std::u16string& text, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip,
                       u8 measureOnly)
{
    // The pen is shared by reference, so each glyph starts where the one before left it. Results
    // of DrawGlyph are ignored, and the count returned is that of the text, drawn or not.
    for (char16_t code : text)
        DrawGlyph(code, pen, clip, measureOnly);
    return static_cast<u32>(text.size());
}

void VXFont::ReportMissingGlyph(u16 code)
{
    // The index creates an empty set for a new font name; insert then reports true only for the
    // first sighting of a code, which keeps a text drawn every frame from flooding the log.
    std::set<u16>& reported = MissingGlyphs()[m_name];
    if (reported.insert(code).second)
        ReportError(0, "VXFont", __LINE__, "Warning ! Character 0x%02x is missing in the font '%s'", code,
                    m_name);
}
