#pragma once

#include "VXLibNG/VXBitmapGlyph.h"
#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXPicture16.h"

#include <map>

// A font whose glyphs are cut from a picture that its file carries, with an alpha picture
// beside it ("VXFONT"). The attached drawable caches both pictures; a glyph is one blit.
class VXBitmapFont : public VXFont
{
public:
    VXBitmapFont() = default;
    explicit VXBitmapFont(const std::string& path);
    ~VXBitmapFont() override = default;

    u32 GetFormatVersion() const override { return 512; }
    void GetKindTag(char tag[6]) const override;
    i32 GetGlyphMetrics(u16 code, i32* before, i32* after) override;
    bool DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip, u8 measureOnly) override;
    // flags bit 0: glyph pixels without alpha become the colour key (a plain keyed blit).
    void Attach(VXDrawable* target, u32 flags) override;
    void Detach() override;
    u32 GetAscent() override { return m_ascent; }
    u32 GetSpacing() override { return m_spacing; }
    bool Read(VXFile& file) override;
    bool Write(VXFile& file) override;

    // The glyph of a code, else the space's (reported once per font name), else null.
    const VXBitmapGlyph* FindGlyph(u16 code);

    // What the font tool fills in before writing.
    void SetAscent(u32 ascent) { m_ascent = ascent; }
    void SetSpacing(u32 spacing) { m_spacing = spacing; }
    void SetReserved(u32 reserved) { m_reserved = reserved; }
    u32 GetReserved() const { return m_reserved; }
    u32 GetGlyphCount() const { return m_glyphCount; }
    std::map<u16, VXBitmapGlyph>& GetGlyphs() { return m_glyphs; }
    VXPicture16& GetColorPicture() { return m_colorPicture; }
    VXPicture16& GetAlphaPicture() { return m_alphaPicture; }
    u32 GetPicturesHandle() const { return m_picturesHandle; }

private:
    u32 m_reserved = 0;
    u32 m_ascent = 0;
    u32 m_glyphCount = 0;
    u32 m_spacing = 0;
    std::map<u16, VXBitmapGlyph> m_glyphs;
    VXPicture16 m_colorPicture;
    VXPicture16 m_alphaPicture;
    u32 m_picturesHandle = 0;
};
