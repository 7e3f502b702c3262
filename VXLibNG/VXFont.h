#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

class VXDrawable;
class VXFile;
class VXGeoBoundingBox2D;
class VXGeoPoint2D;

// Largest line height and glyph measure, in pixels, that a font file may give. Larger values mark
// a broken file: they would only overflow the sums of text widths and cost memory when drawn.
constexpr i32 VXFONT_MAX_METRIC = 4096;

// A font loaded from a small font file: bitmap glyphs cut from a picture ("VXFONT") or a
// TrueType face by name ("VXTTFT"). Both kinds measure and draw wide text one 16-bit code at a
// time at a pen position, inside a clip box, onto the drawable they are attached to.
class VXFont
{
public:
    VXFont() = default;
    VXFont(const VXFont&) = delete;
    VXFont& operator=(const VXFont&) = delete;

    virtual u32 GetFormatVersion() const = 0;
    virtual void GetKindTag(char tag[6]) const = 0;
    virtual ~VXFont() = default;
    // Width of a character; the space before and after it through the two pointers.
    virtual i32 GetGlyphMetrics(u16 code, i32* before, i32* after) = 0;
    // Draws one character at the pen and advances it. measureOnly lays out without drawing.
    virtual bool DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip, u8 measureOnly) = 0;
    virtual void Attach(VXDrawable* target, u32 flags);
    virtual void Detach();
    virtual u32 GetAscent() = 0;
    virtual u32 GetSpacing() = 0;
    virtual bool Read(VXFile& file);
    virtual bool Write(VXFile& file);

    bool Load(const std::string& path);
    // Writes the font to a file (fixtures and the font tool).
    bool Save(const std::string& path);

    u32 GetHeight() const { return m_height; }
    u32 GetStyle() const { return m_style; }
    u32 GetFileVersion() const { return m_version; }
    bool IsLoaded() const { return m_loaded != 0; }
    const char* GetName() const { return m_name; }
    VXDrawable* GetTarget() const { return m_target; }
    bool IsBitmapFont() const;

    i32 GetCharWidth(u16 code);
    i32 MeasureText(const std::u16string& text, i32* firstBefore, i32* lastAfter);
    i32 GetTextWidth(const std::u16string& text);
    u32 DrawString(const std::u16string& text, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip,
                   u8 measureOnly);
    void ReportMissingGlyph(u16 code);
    // Reports a font file whose numbers are out of bounds (non-fatal); always false.
    bool ReportBrokenFile(const char* what, i64 value) const;

    // What a font file says before it is written.
    void SetName(const std::string& name);
    void SetStyle(u32 style) { m_style = style; }
    void SetHeight(u32 height) { m_height = height; }

protected:
    VXDrawable* m_target = nullptr;
    u8 m_loaded = 0;
    char m_kindTag[6] = {};
    u32 m_version = 0;
    char m_name[36] = {};
    u32 m_style = 0;
    u32 m_height = 0;
};
