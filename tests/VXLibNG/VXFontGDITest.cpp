/*
 * Checks GDI fonts in two ways: by writing a font file, editing its bytes and loading the results,
 * and by drawing text and counting the pixels that reach a surface. Font files start from
 * WriteGdiFont, which saves through VXFontGDI itself, so saving and loading are tested against
 * each other. FontGDIDrawTest sets up the surface, and SurfaceDrawable lends the font device
 * contexts on it. A font has to be attached to a drawable before it can draw, and is detached
 * before that drawable goes away.
 */
#include "VXLibNG/VXFontGDI.h"

#include "VXLibNG/VXDeviceContext.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXDrawable.h"
#include "VXLibNG/VXTextLayout.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Draws into one surface of the draw manager through device contexts only.
class SurfaceDrawable : public VXDrawable
{
public:
    SurfaceDrawable(VXDrawManager* manager, VXSurfaceId id) : m_manager(manager), m_id(id) {}
    bool DrawPicture(u32, const VXGeoBoundingBox2D&, const VXGeoBoundingBox2D&) override { return false; }
    VXDeviceContext* GetDeviceContext() override
    {
        // Goes up before the result is known, so a null from Acquire counts as well; zero means as
        // many releases as requests.
        ++contexts;
        return VXDeviceContext::Acquire(m_manager, m_id);
    }
    u32 AddPicture(VXPicture&, VXPicture&, bool) override { return 0; }
    bool ReleaseDeviceContext(VXDeviceContext* context) override
    {
        --contexts;
        return VXDeviceContext::Release(context);
    }
    void RemovePicture(u32) override {}
    int contexts = 0;

private:
    VXDrawManager* m_manager;
    VXSurfaceId m_id;
};

// The file name is fixed, so a second call with the same dir writes to the same path: load the
// font before calling again. A failed save is reported, but the path still comes back.
std::string WriteGdiFont(const TempDir& dir, const std::string& face, u32 height, u32 style, u32 color)
{
    VXFontGDI font;
    font.SetName("Test");
    font.SetFace(face);
    font.SetHeight(height);
    font.SetStyle(style);
    font.SetColor(color);
    std::string path = dir / "test.ttf.fnt";
    EXPECT_TRUE(font.Save(path));
    return path;
}

class FontGDIDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Count compares raw 16-bit pixels: in 5-6-5 format the text colour 0xFFFFFF becomes
        // 0xFFFF, which cannot be mistaken for the 0x1234 background.
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
        manager = std::make_unique<VXDrawManager>(false);
        // A fatal failure here makes gtest skip the test body, so the tests can use the manager
        // without checking it again.
        ASSERT_TRUE(manager->Initialize(200, 100, 1));
        manager->Fill(1, nullptr, 0x1234);
    }
    // The right and bottom bounds are excluded, so (0, 0, 200, 100) visits the whole surface once.
    // Coordinates must lie within the surface.
    int Count(u16 value, int x0, int y0, int x1, int y1)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(1, view));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += view.At(x, y) == value ? 1 : 0;
        manager->ReleaseViewport(view);
        return n;
    }
    std::unique_ptr<VXDrawManager> manager;
};

} // namespace

TEST(VXFontGDI, FileRoundTripAndKindCheck)
{
    TempDir dir;
    std::string path = WriteGdiFont(dir, "Arial", 18, 1, 0x00FF00);
    std::string bytes = TempDir::Read(path);
    // A 6-byte tag, a 4-byte version, a 36-byte name at offset 10, 8 more bytes, then the face in
    // the last 36 from offset 54.
    ASSERT_EQ(bytes.size(), 90u);
    EXPECT_EQ(bytes.substr(0, 6), "VXTTFT");
    // Little-endian 0x00000100, reported as 256 by GetFileVersion below. The explicit length is
    // needed because the literal starts with a NUL.
    EXPECT_EQ(bytes.substr(6, 4), std::string("\x00\x01\x00\x00", 4));
    EXPECT_EQ(bytes.substr(54, 6), std::string("Arial\0", 6));

    VXFontGDI font(path);
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_FALSE(font.IsBitmapFont());
    EXPECT_STREQ(font.GetName(), "Test");
    EXPECT_STREQ(font.GetFace(), "Arial");
    EXPECT_EQ(font.GetHeight(), 18u);
    EXPECT_EQ(font.GetStyle(), 1u);
    EXPECT_EQ(font.GetColor(), 0x00FF00u);
    EXPECT_EQ(font.GetFileVersion(), 256u);
    EXPECT_GT(font.GetAscent(), 9u);
    // Both start at -1 so that the zeros expected below prove that the call wrote them.
    i32 before = -1;
    i32 after = -1;
    EXPECT_GT(font.GetGlyphMetrics(u'W', &before, &after), 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(font.GetSpacing(), 0u);

    // Another kind's tag fails; so does a missing file. A name without its NUL is cut.
    bytes.replace(0, 6, "VXFONT");
    VXFontGDI wrongKind(dir.Write("wrong.fnt", bytes));
    EXPECT_FALSE(wrongKind.IsLoaded());
    VXFontGDI missing(dir / "missing.fnt");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetHeight(), 0u);
    bytes.replace(0, 6, "VXTTFT");
    bytes.replace(10, 36, std::string(36, 'N'));
    VXFontGDI unterminated(dir.Write("long.fnt", bytes));
    EXPECT_TRUE(unterminated.IsLoaded());
    EXPECT_EQ(std::string(unterminated.GetName()), std::string(35, 'N'));
    // A file cut inside the face keeps what it read.
    VXFontGDI cut(dir.Write("cut.fnt", bytes.substr(0, 58)));
    // 58 bytes end four bytes into the face, which starts at offset 54.
    EXPECT_TRUE(cut.IsLoaded());
    // Heights beyond any screen mark a broken file, either sign.
    for (u32 height : {0x80000000U, 0x01000000U, 0xFF000000U})
    {
        // Read as signed numbers, the heights are -2147483648, 16777216 and -16777216.
        VXFontGDI huge(WriteGdiFont(dir, "Arial", height, 0, 0));
        EXPECT_FALSE(huge.IsLoaded()) << height;
        EXPECT_EQ(huge.GetHeight(), 0u);
    }
}

TEST_F(FontGDIDrawTest, DrawsThroughTheDrawableAndWrapsAtTheClipEdge)
{
    TempDir dir;
    VXFontGDI font(WriteGdiFont(dir, "Arial", 16, 0, 0xFFFFFF));
    SurfaceDrawable drawable(manager.get(), 1);
    VXGeoPoint2D pen(10, 10);
    VXGeoBoundingBox2D clip(0, 0, 200, 100);
    EXPECT_FALSE(font.DrawGlyph(u'H', pen, clip, 0)); // not attached
    font.Attach(&drawable, 0);

    VXTextLayout layout;
    EXPECT_EQ(layout.DrawText(&font, u"Hello", VXGeoBoundingBox2D(10, 10, 190, 90), VXTEXT_LEFT, 0, false),
              1);
    int width = font.GetTextWidth(u"Hello");
    // The text starts at x 12, two pixels inside the rectangle, and its 16-pixel line runs from y
    // 10 up to 26. The next check compares this band with the whole surface, so text pixels
    // outside it would show.
    EXPECT_GT(Count(0xFFFF, 12, 10, 12 + width, 26), 20);
    EXPECT_EQ(Count(0xFFFF, 0, 0, 200, 100), Count(0xFFFF, 12, 10, 12 + width, 26));
    EXPECT_EQ(drawable.contexts, 0);

    // A glyph that would cross the right edge starts the next line at the clip's left.
    i32 w = font.GetCharWidth(u'M');
    // One pixel too far right: the glyph would end at 100 - w + 1 + w = 101, past the clip's edge
    // at 100.
    pen = VXGeoPoint2D(static_cast<float>(100 - w + 1), 0);
    VXGeoBoundingBox2D narrow(40, 0, 100, 60);
    EXPECT_TRUE(font.DrawGlyph(u'M', pen, narrow, 1));
    EXPECT_EQ(pen.x, 40.0f + w);
    EXPECT_EQ(pen.y, 16.0f);
    // When that next line does not fit, nothing is drawn and the pen stays on it.
    pen = VXGeoPoint2D(99, 40);
    // The next line starts at 40 + 16 = 56 and would end at 72, below the clip's bottom of 60.
    EXPECT_FALSE(font.DrawGlyph(u'M', pen, narrow, 0));
    EXPECT_EQ(pen.x, 40.0f);
    EXPECT_EQ(pen.y, 56.0f);
    // The drawable is declared after the font and so is destroyed first; detaching keeps the font
    // from holding a pointer to it.
    font.Detach();
    EXPECT_EQ(font.GetTarget(), nullptr);
}

TEST_F(FontGDIDrawTest, WideGlyphsAndTargetsWithoutAContext)
{
    // An extent of 256 pixels or more is measured as a calculated rectangle instead.
    platform::TextContext measure;
    measure.SelectFont(platform::TrueTypeFont::Create("Arial", 400, 400, false, false));
    i32 width = VXFontGDI::CharWidth(measure, u'W');
    EXPECT_GE(width, 256);
    EXPECT_EQ(width, measure.CalcRectWidth(u"W", 1));
    EXPECT_EQ(VXFontGDI::CharWidth(platform::TextContext(), u'W'), 0);

    // A drawable whose surface is gone gives no context: the glyph is not drawn.
    EXPECT_EQ(VXDeviceContext::Acquire(manager.get(), 999), nullptr);
    TempDir dir;
    VXFontGDI font(WriteGdiFont(dir, "Arial", 16, 0, 0xFFFFFF));
    SurfaceDrawable gone(manager.get(), 999);
    font.Attach(&gone, 0);
    VXGeoPoint2D pen(0, 0);
    EXPECT_FALSE(font.DrawGlyph(u'W', pen, VXGeoBoundingBox2D(0, 0, 100, 100), 0));
    // Unlike a failed wrap, which leaves the pen on the next line, a missing context leaves it
    // where it was.
    EXPECT_EQ(pen.x, 0.0f);
    font.Detach();
}
