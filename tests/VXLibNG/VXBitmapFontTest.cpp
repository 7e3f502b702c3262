#include "VXLibNG/VXBitmapFont.h"

#include "VXLibNG/VXAnimatedSprite.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTextLayout.h"

#include "TempDir.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

namespace
{

const u16 R = 0xF800, G = 0x07E0, B = 0x001F, W = 0xFFFF;

// A font of height 2 whose strip is 10 x 2: 'A' four columns red, green, blue, white from x 0;
// 'B' two columns at x 5 with one pixel before and two after; the space two columns at x 8.
void BuildFont(VXBitmapFont& font)
{
    font.SetName("TestBitmap");
    font.SetHeight(2);
    font.SetAscent(1);
    font.SetSpacing(1);
    font.SetReserved(0xDEADBEEF);
    font.GetGlyphs()[u'A'] = VXBitmapGlyph{0, 4, 0, 0};
    font.GetGlyphs()[u'B'] = VXBitmapGlyph{5, 2, 1, 2};
    font.GetGlyphs()[u' '] = VXBitmapGlyph{8, 2, 0, 0};
    FillPicture(font.GetColorPicture(), 10, 2, {R, G, B, W, 0, W, W, 0, 0, 0, R, G, B, W, 0, W, W, 0, 0, 0});
    FillPicture(font.GetAlphaPicture(), 10, 2, {W, W, W, W, 0, W, W, 0, 0, 0, W, W, W, W, 0, W, W, 0, 0, 0});
}

std::string SaveFont(const TempDir& dir, const std::string& name = "test.fnt")
{
    VXBitmapFont font;
    BuildFont(font);
    std::string path = dir / name;
    EXPECT_TRUE(font.Save(path));
    return path;
}

u32 Word(const std::string& bytes, size_t offset)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutWord(std::string& bytes, size_t offset, u32 value)
{
    bytes.replace(offset, 4, reinterpret_cast<const char*>(&value), 4);
}

} // namespace

TEST(VXBitmapFont, FileRoundTrip)
{
    TempDir dir;
    std::string bytes = TempDir::Read(SaveFont(dir));
    EXPECT_EQ(bytes.substr(0, 6), "VXFONT");
    EXPECT_EQ(Word(bytes, 6), 512u);
    EXPECT_EQ(Word(bytes, 54), 0xDEADBEEFu);
    EXPECT_EQ(Word(bytes, 62), 3u); // glyph count
    EXPECT_EQ(Word(bytes, 66), 1u); // spacing
    EXPECT_EQ(bytes[70], ' ');      // records in code order

    VXBitmapFont font(dir / "test.fnt");
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_TRUE(font.IsBitmapFont());
    EXPECT_STREQ(font.GetName(), "TestBitmap");
    EXPECT_EQ(font.GetHeight(), 2u);
    EXPECT_EQ(font.GetAscent(), 1u);
    EXPECT_EQ(font.GetSpacing(), 1u);
    EXPECT_EQ(font.GetReserved(), 0xDEADBEEFu);
    EXPECT_EQ(font.GetGlyphCount(), 3u);
    ASSERT_EQ(font.GetGlyphs().size(), 3u);
    const VXBitmapGlyph& b = font.GetGlyphs()[u'B'];
    EXPECT_EQ(b.x, 5);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.before, 1);
    EXPECT_EQ(b.after, 2);
    ASSERT_EQ(font.GetColorPicture().GetWidth(), 10);
    EXPECT_EQ(reinterpret_cast<const u16*>(font.GetColorPicture().GetPixels())[13], W);
    // Widths: before + width + after + spacing per character.
    EXPECT_EQ(font.GetTextWidth(u"AB"), (4 + 1) + (1 + 2 + 2 + 1));
    EXPECT_EQ(font.GetCharWidth(u'B'), 5);
}

TEST(VXBitmapFont, OlderVersionDuplicatesAndDamagedFiles)
{
    TempDir dir;
    std::string bytes = TempDir::Read(SaveFont(dir));

    // Version 256 has no spacing field: the records follow the count directly.
    std::string old = bytes;
    PutWord(old, 6, 256);
    old.erase(66, 4);
    VXBitmapFont older(dir.Write("old.fnt", old));
    ASSERT_TRUE(older.IsLoaded());
    EXPECT_EQ(older.GetSpacing(), 0u);
    EXPECT_EQ(older.GetGlyphs()[u'B'].x, 5);

    // A second record for 'A': the later wins, and the font writes back as a file that reads.
    std::string twice = bytes;
    std::string record = twice.substr(70 + 18, 18); // the record of 'A'
    PutWord(record, 6, 3);                          // width 3
    twice.insert(70 + 3 * 18, record);
    PutWord(twice, 62, 4);
    VXBitmapFont duplicated(dir.Write("twice.fnt", twice));
    ASSERT_TRUE(duplicated.IsLoaded());
    EXPECT_EQ(duplicated.GetGlyphs()[u'A'].width, 3);
    ASSERT_TRUE(duplicated.Save(dir / "rewritten.fnt"));
    EXPECT_EQ(Word(TempDir::Read(dir / "rewritten.fnt"), 62), 3u);
    VXBitmapFont rewritten(dir / "rewritten.fnt");
    EXPECT_TRUE(rewritten.IsLoaded());
    EXPECT_EQ(rewritten.GetGlyphs()[u'A'].width, 3);

    // Cut inside the records or the pictures, or of another kind: not loaded.
    for (size_t size : {size_t(60), size_t(80), bytes.size() - 3})
    {
        VXBitmapFont cut(dir.Write("cut.fnt", bytes.substr(0, size)));
        EXPECT_FALSE(cut.IsLoaded()) << size;
    }
    std::string other = bytes;
    other.replace(0, 6, "VXTTFT");
    VXBitmapFont wrongKind(dir.Write("other.fnt", other));
    EXPECT_FALSE(wrongKind.IsLoaded());
}

TEST(VXBitmapFont, MetricsOutOfBoundsMarkABrokenFile)
{
    TempDir dir;
    const std::string bytes = TempDir::Read(SaveFont(dir));
    // Records start at 70 (18 bytes: code, x, width, before, after); 'A' is the second.
    const size_t a = 70 + 18;
    struct Case
    {
        const char* what;
        size_t offset;
        u32 value;
    } cases[] = {
        {"height", 50, 0x7FFFFFFF},       {"negative height", 50, 0x80000000},
        {"spacing", 66, 0x7FFFFFFF},      {"ascent", 58, 0x01000000},
        {"glyph width", a + 6, 0x7FFFFFFF}, {"negative width", a + 6, 0xFFFFFFFF},
        {"before", a + 10, 0x80000000},   {"after", a + 14, 0x7FFFFFFF},
        {"glyph position", a + 2, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        std::string broken = bytes;
        PutWord(broken, c.offset, c.value);
        VXBitmapFont font(dir.Write("broken.fnt", broken));
        EXPECT_FALSE(font.IsLoaded()) << c.what;
    }
    // The largest measures a file may give still add up without overflow over a long text.
    std::string wide = bytes;
    PutWord(wide, a + 6, VXFONT_MAX_METRIC);
    PutWord(wide, a + 14, VXFONT_MAX_METRIC);
    VXBitmapFont font(dir.Write("wide.fnt", wide));
    ASSERT_TRUE(font.IsLoaded());
    const std::u16string text(300000, u'A'); // 300,000 x 8,193 pixels: past 2^31
    EXPECT_EQ(font.GetTextWidth(text), std::numeric_limits<i32>::max());
    i32 before = -1, after = -1;
    EXPECT_EQ(font.MeasureText(text, &before, &after), std::numeric_limits<i32>::max());
    EXPECT_EQ(after, VXFONT_MAX_METRIC);

    VXTextLayout layout;
    layout.SetGlyphFlag(1);
    const std::u16string words = text + u" " + text + u" " + text;
    EXPECT_EQ(layout.DrawText(&font, words, VXGeoBoundingBox2D(0, 0, 100, 100), 0, 0, false), 3);
}

TEST(VXBitmapFont, MissingCharactersUseTheSpace)
{
    VXBitmapFont font;
    BuildFont(font);
    i32 before = -1;
    i32 after = -1;
    EXPECT_EQ(font.GetGlyphMetrics(u'Z', &before, &after), 2);
    EXPECT_EQ(font.GetGlyphMetrics(0x4E2D, &before, &after), 2); // reported once per name and code
    font.GetGlyphs().erase(u' ');
    EXPECT_EQ(font.GetGlyphMetrics(u'Z', &before, &after), 0);
    EXPECT_EQ(before, 0);
    VXGeoPoint2D pen(0, 0);
    EXPECT_FALSE(font.DrawGlyph(u'Z', pen, VXGeoBoundingBox2D(0, 0, 100, 100), 1));
    EXPECT_EQ(pen.x, 0.0f);
}

namespace
{

class BitmapFontDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
        manager->Fill(1, nullptr, 0x1111);
        sprite = std::make_unique<VXAnimatedSprite>(0);
        BuildFont(font);
    }
    void TearDown() override
    {
        font.Detach();
        sprite.reset();
        manager.reset();
    }
    u16 Pixel(int x, int y)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(1, view));
        u16 value = view.At(x, y);
        manager->ReleaseViewport(view);
        return value;
    }

    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<VXAnimatedSprite> sprite;
    VXBitmapFont font;
};

} // namespace

TEST_F(BitmapFontDrawTest, GlyphsAreBlittedFromTheStrip)
{
    // Keyed from the alpha (exact colours), then blended through the alpha picture (the
    // blend's own rounding aside, ink shows where the alpha is and nowhere else).
    for (u32 flags : {1u, 0u})
    {
        manager->Fill(1, nullptr, 0x1111);
        font.Attach(sprite.get(), flags);
        EXPECT_EQ(sprite->GetPictureCount(), 1u);
        VXGeoPoint2D pen(10, 5);
        VXGeoBoundingBox2D clip(0, 0, 64, 48);
        EXPECT_EQ(font.DrawString(u"AB", pen, clip, 0), 2u);
        EXPECT_EQ(pen.x, 10.0f + 5 + 6);
        struct Expected
        {
            int x;
            int y;
            u16 value;
        } pixels[] = {{10, 5, R}, {13, 6, W}, {14, 5, 0x1111}, {15, 5, 0x1111},
                      {16, 5, W}, {17, 6, W}, {18, 5, 0x1111}};
        for (const Expected& e : pixels)
        {
            if (flags == 1 || e.value == 0x1111)
                EXPECT_EQ(Pixel(e.x, e.y), e.value) << e.x << "," << e.y << " flags " << flags;
            else
                EXPECT_NE(Pixel(e.x, e.y), 0x1111) << e.x << "," << e.y << " flags " << flags;
        }
        font.Detach();
        EXPECT_EQ(sprite->GetPictureCount(), 0u);
    }

    // Measuring draws nothing but advances alike.
    font.Attach(sprite.get(), 1);
    manager->Fill(1, nullptr, 0x1111);
    VXGeoPoint2D pen(10, 5);
    font.DrawString(u"AB", pen, VXGeoBoundingBox2D(0, 0, 64, 48), 1);
    EXPECT_EQ(pen.x, 21.0f);
    EXPECT_EQ(Pixel(10, 5), 0x1111);
}

TEST_F(BitmapFontDrawTest, ClippedGlyphsShowTheirClippedPart)
{
    font.Attach(sprite.get(), 1);
    // The clip cuts the first two columns of 'A': the screen shows its blue and white ones.
    VXGeoPoint2D pen(10, 5);
    EXPECT_TRUE(font.DrawGlyph(u'A', pen, VXGeoBoundingBox2D(12, 0, 64, 48), 0));
    EXPECT_EQ(Pixel(10, 5), 0x1111);
    EXPECT_EQ(Pixel(11, 5), 0x1111);
    EXPECT_EQ(Pixel(12, 5), B);
    EXPECT_EQ(Pixel(13, 5), W);
    EXPECT_EQ(pen.x, 15.0f);
    // Cut at the top: the second row lands on the clip's first row.
    pen = VXGeoPoint2D(20, 9);
    EXPECT_TRUE(font.DrawGlyph(u'A', pen, VXGeoBoundingBox2D(0, 10, 64, 48), 0));
    EXPECT_EQ(Pixel(20, 10), R);
    EXPECT_EQ(Pixel(23, 10), W);
    EXPECT_EQ(Pixel(20, 9), 0x1111);
    // A record reaching past the strip draws only what the strip holds.
    font.Detach();
    font.GetGlyphs()[u'Q'] = VXBitmapGlyph{8, 50, 0, 0};
    font.Attach(sprite.get(), 1);
    manager->Fill(1, nullptr, 0x1111);
    pen = VXGeoPoint2D(40, 40);
    EXPECT_TRUE(font.DrawGlyph(u'Q', pen, VXGeoBoundingBox2D(0, 0, 64, 48), 0));
    EXPECT_EQ(Pixel(42, 40), 0x1111);
    EXPECT_EQ(pen.x, 40.0f + 50 + 1);
    // Wholly outside: nothing drawn, the pen moves by the glyph's before only.
    pen = VXGeoPoint2D(30, 30);
    EXPECT_FALSE(font.DrawGlyph(u'B', pen, VXGeoBoundingBox2D(0, 0, 20, 20), 0));
    EXPECT_EQ(pen.x, 31.0f);
}

TEST_F(BitmapFontDrawTest, LayoutDrawsWrappedLinesWithTheBitmapFont)
{
    font.Attach(sprite.get(), 1);
    VXTextLayout layout;
    // Words 'AB' (11 wide with spacing) do not both fit in 20 pixels: two lines, 2 rows apart.
    EXPECT_EQ(layout.DrawText(&font, u"AB AB", VXGeoBoundingBox2D(0, 0, 24, 40), VXTEXT_LEFT, 0, false), 2);
    EXPECT_EQ(Pixel(2, 0), R);
    EXPECT_EQ(Pixel(2, 2), R);
    EXPECT_EQ(layout.GetCharCount(), 4u);
}

TEST(VXBitmapFont, ToolWritesAFontFromATrueTypeFace)
{
    std::string tool = std::string(TF_BINARY_DIR) + "/make_bitmap_font";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "the font tool is not built";
    TempDir dir;
    std::string path = dir / "tooltips.fnt";
    ASSERT_EQ(std::system((tool + " " + path + " Arial 16 Tooltips 1 FF0000 1 > /dev/null").c_str()), 0);
    VXBitmapFont font(path);
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_STREQ(font.GetName(), "Tooltips");
    EXPECT_EQ(font.GetHeight(), 16u);
    EXPECT_EQ(font.GetStyle(), 1u);
    EXPECT_EQ(font.GetSpacing(), 1u);
    EXPECT_EQ(font.GetGlyphs().size(), 95u + 96u);
    EXPECT_GT(font.GetAscent(), 8u);
    EXPECT_EQ(font.GetColorPicture().GetHeight(), 16);
    // Every glyph's ink lies in its own columns, in the chosen colour, with alpha where ink is.
    const VXBitmapGlyph& a = font.GetGlyphs()[u'A'];
    const u16* color = reinterpret_cast<const u16*>(font.GetColorPicture().GetPixels());
    const u16* alpha = reinterpret_cast<const u16*>(font.GetAlphaPicture().GetPixels());
    int width = font.GetColorPicture().GetWidth();
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
        {
            u16 c = color[y * width + x];
            EXPECT_TRUE(c == 0 || c == 0xF800);
            EXPECT_EQ(alpha[y * width + x] != 0, c != 0);
            ink += c != 0 ? 1 : 0;
        }
    EXPECT_GT(ink, 10);
}

// A damaged font file still gives a font that draws nothing, and says which file it was; a good
// file and a missing one (the file layer reports that) say nothing here.
TEST(VXBitmapFont, ADamagedFileIsReportedByName)
{
    TempDir dir;
    const std::string bytes = TempDir::Read(SaveFont(dir));
    std::string wide = bytes;
    PutWord(wide, 70 + 18 + 6, 0x7FFFFFFF);
    const struct
    {
        const char* what;
        std::string bytes;
        bool reported;
    } cases[] = {
        {"good", bytes, false},
        {"random bytes", std::string(3000, '\x5a'), true},
        {"cut", bytes.substr(0, 80), true},
        {"a glyph out of bounds", wide, true},
    };
    for (const auto& c : cases)
    {
        const std::string path = dir.Write("menubutton.fnt", c.bytes);
        testing::internal::CaptureStderr();
        VXBitmapFont font(path);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(font.IsLoaded(), !c.reported) << c.what;
        const std::string line = "The font file '" + path + "' is damaged";
        EXPECT_EQ(said.find(line) != std::string::npos, c.reported) << c.what << ": " << said;
    }
    testing::internal::CaptureStderr();
    VXBitmapFont missing(dir / "missing.fnt");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
}
