#pragma once

#include "VXLibNG/VXFont.h"
#include "platform/TextContext.h"
#include "platform/TrueTypeFont.h"

#include <memory>

// A font drawn from a TrueType face named in its file ("VXTTFT"), through the device context
// of the attached drawable's surface. It wraps at the clip box's right edge by itself.
class VXFontGDI : public VXFont
{
public:
    // An empty font; Load and CreateFace make it usable.
    VXFontGDI() = default;
    explicit VXFontGDI(const std::string& path);
    ~VXFontGDI() override = default;

    u32 GetFormatVersion() const override { return 256; }
    void GetKindTag(char tag[6]) const override;
    i32 GetGlyphMetrics(u16 code, i32* before, i32* after) override;
    bool DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D& clip, u8 measureOnly) override;
    u32 GetAscent() override;
    u32 GetSpacing() override { return 0; }
    bool Read(VXFile& file) override;
    bool Write(VXFile& file) override;

    // (Re)creates the face from the header's height and style and the face name.
    void CreateFace();
    const char* GetFace() const { return m_face; }
    void SetFace(const std::string& face);
    u32 GetColor() const { return m_color; }
    void SetColor(u32 colorRef) { m_color = colorRef; }

    // The advance of one character in a context with the font selected.
    static i32 CharWidth(const platform::TextContext& context, u16 code);

private:
    char m_face[32] = {};
    u32 m_color = 0;
    std::shared_ptr<platform::TrueTypeFont> m_font;
    platform::TextContext m_measure;
};
