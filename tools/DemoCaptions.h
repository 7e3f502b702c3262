#pragma once

// The captions of the intro slide show, laid out by the game's own text layout (VXTextLayout) so
// that they wrap inside the picture, and drawn with the demo art's smooth text.

#include "VXLibNG/VXFont.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTextLayout.h"
#include "platform/TrueTypeFont.h"
#include "tools/DemoArt.h"

#include <cstring>
#include <memory>
#include <string>

namespace demo
{

// One caption per slide of the intro.
inline const char16_t* const kSlideCaptions[] = {
    u"In the valley of Wendmoor, the river mills had fallen silent one by one.",
    u"From the grey keep on the hill, a new steward ruled by sealed decree.",
    u"Far up the pine slopes, Tavish Fenn lit a fire and waited for old friends...",
};

// A font for the text layout that measures with a system face and draws each glyph onto a
// canvas. Measures are taken at three times the size, as Canvas::Text renders, and scaled back.
class CanvasFont : public VXFont
{
public:
    CanvasFont(Canvas* canvas, const std::string& family, int height, int weight, const Colour& colour)
        : m_canvas(canvas), m_family(family), m_pixelHeight(height), m_weight(weight), m_colour(colour),
          m_face(platform::TrueTypeFont::Create(family, height * kScale, weight, false, false))
    {
        if (m_face && m_face->IsValid())
        {
            SetHeight(static_cast<u32>(m_face->GetHeight() / kScale));
            m_ascent = static_cast<u32>(m_face->GetAscent() / kScale);
        }
    }

    u32 GetFormatVersion() const override { return 256; }
    void GetKindTag(char tag[6]) const override { std::memcpy(tag, "VXTTFT", 6); }
    i32 GetGlyphMetrics(u16 code, i32* before, i32* after) override
    {
        if (before)
            *before = 0;
        if (after)
            *after = 0;
        return Advance(code);
    }
    bool DrawGlyph(u16 code, VXGeoPoint2D& pen, const VXGeoBoundingBox2D&, u8 measureOnly) override
    {
        const i32 advance = Advance(code);
        if (!measureOnly && m_canvas && code != u' ')
            m_canvas->Text(m_family, m_pixelHeight, m_weight, std::u16string(1, static_cast<char16_t>(code)),
                                pen.x + advance / 2.0f, pen.y + static_cast<float>(m_ascent), m_colour);
        pen.x += static_cast<float>(advance);
        return true;
    }
    u32 GetAscent() override { return m_ascent; }
    u32 GetSpacing() override { return 0; }

private:
    static constexpr int kScale = 3;

    i32 Advance(u16 code)
    {
        if (!m_face || !m_face->IsValid())
            return 0;
        return (m_face->GetCharWidth(code) + kScale / 2) / kScale;
    }

    Canvas* m_canvas;
    std::string m_family;
    int m_pixelHeight;
    int m_weight;
    Colour m_colour;
    std::shared_ptr<platform::TrueTypeFont> m_face;
    u32 m_ascent = 0;
};

// Wraps and centres a caption inside the box, the block of lines centred vertically. With a null
// canvas it only measures. Returns the layout so that callers can see its lines and remainder.
inline VXTextLayout LayOutCaption(Canvas* canvas, const std::string& family, int height, int weight,
                                  const std::u16string& text, const VXGeoBoundingBox2D& box, const Colour& colour)
{
    CanvasFont font(canvas, family, height, weight, colour);
    VXTextLayout layout;
    layout.SetGlyphFlag(1);
    const u16 lines = layout.DrawText(&font, text, box, VXTEXT_CENTER, 0, false);
    const float used = static_cast<float>(lines) * static_cast<float>(font.GetHeight());
    const float top = box.min.y + std::max(0.0f, (box.max.y - box.min.y - used) / 2.0f);
    layout.SetGlyphFlag(canvas ? 0 : 1);
    layout.DrawText(&font, text, VXGeoBoundingBox2D(box.min.x, top, box.max.x, box.max.y), VXTEXT_CENTER, 0,
                    false);
    return layout;
}

} // namespace demo
