/*
 * Checks how font requests are matched to files, how the fonts measure text and how a text context
 * draws it into 16-bit pixels. Drawing tests give a context a Pixels block and a font, draw a
 * short string, then count pixel values inside and outside the expected cell. No exact glyph
 * shapes are compared, only where ink may lie. The expected names and paths need the DejaVu fonts
 * installed on the machine.
 */
#include "platform/FontRegistry.h"
#include "platform/TextContext.h"
#include "platform/TrueTypeFont.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace platform;

namespace
{

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// A 16-bit pixel block filled with one value, with a pitch wider than its rows.
struct Pixels
{
    int width;
    int height;
    int pitchWords;
    std::vector<uint16_t> words;
    // The three spare words per row expose code that steps by width instead of pitch: its rows
    // would drift sideways.
    Pixels(int w, int h, uint16_t fill) : width(w), height(h), pitchWords(w + 3), words((w + 3) * h, fill) {}
    uint16_t At(int x, int y) const { return words[static_cast<size_t>(y * pitchWords + x)]; }
    TextContext Context(int depth = 16)
    {
        // The context gets a pointer into words and a pitch in bytes, so this block has to outlive
        // it.
        return TextContext(words.data(), width, height, pitchWords * 2, depth);
    }
    // Counts over a half-open area: x1 and y1 are excluded, as in the cells the tests compute.
    int Count(uint16_t value, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == value ? 1 : 0;
        return n;
    }
};

} // namespace

// An unknown or empty family ends at DejaVu Sans, and the two console faces at DejaVu Sans Mono.
// Bold and italic are kept through the fallback.
TEST(FontRegistry, UnshippedFacesFallBackToFreeFaces)
{
    struct Case
    {
        const char* family;
        bool bold;
        bool italic;
        const char* file;
    } cases[] = {
        {"Arial", false, false, "DejaVuSans.ttf"},
        {"Arial", true, false, "DejaVuSans-Bold.ttf"},
        {"Courrier New", false, true, "DejaVuSansMono-Oblique.ttf"},
        {"Lucida Sans Console", false, false, "DejaVuSansMono.ttf"},
        {"No Such Face", false, false, "DejaVuSans.ttf"},
        {"", true, true, "DejaVuSans-BoldOblique.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileName(FontRegistry::Find(c.family, c.bold, c.italic).path), c.file) << c.family;
}

TEST(FontRegistry, AddedFilesAreFoundByFamilyUntilRemoved)
{
    TempDir dir;
    std::string copy = dir / "GAMEFACE.TTF";
    std::filesystem::copy_file(kDejaVu + "/DejaVuSerif.ttf", copy);
    std::string junk = dir.Write("junk.ttf", "not a font");

    EXPECT_FALSE(FontRegistry::AddFontFile(junk));
    ASSERT_TRUE(FontRegistry::AddFontFile(copy));
    // The copy has to win over an installed font of the same family, whatever the case of the
    // letters.
    EXPECT_EQ(FontRegistry::Find("dejavu serif", false, false).path, copy);
    // A bold request takes the closest registered style rather than another family.
    EXPECT_EQ(FontRegistry::Find("DejaVu Serif", true, false).path, copy);
    EXPECT_TRUE(FontRegistry::RemoveFontFile(copy));
    EXPECT_FALSE(FontRegistry::RemoveFontFile(copy));
    // After removal the family may still be found elsewhere, so only the path of the copy is ruled
    // out.
    EXPECT_NE(FontRegistry::Find("DejaVu Serif", false, false).path, copy);
}

TEST(TrueTypeFont, CellHeightAndWidths)
{
    // A positive height is the height of the whole cell, so 20 comes back from GetHeight and as
    // the extent's cy. Among the refused heights, the lowest int has no positive counterpart, so
    // negating it would overflow.
    auto font = TrueTypeFont::Create("Courrier New", 20, 400, false, false);
    ASSERT_TRUE(font->IsValid());
    // Heights beyond any screen are refused rather than rendered at gigabytes a glyph.
    for (int height : {std::numeric_limits<int>::min(), 0x01000000, -0x01000000})
        EXPECT_FALSE(TrueTypeFont::Create("Courrier New", height, 400, false, false)->IsValid()) << height;
    EXPECT_EQ(font->GetHeight(), 20);
    EXPECT_GT(font->GetAscent(), font->GetDescent());
    // Fixed pitch: every character advances alike, and a string by their sum.
    int w = font->GetCharWidth(U'i');
    EXPECT_GT(w, 0);
    EXPECT_EQ(font->GetCharWidth(U'W'), w);
    TextSize size = font->GetTextExtent(u"abc", 3);
    EXPECT_EQ(size.cx, 3 * w);
    EXPECT_EQ(size.cy, 20);

    auto bold = TrueTypeFont::Create("Arial", 20, 700, false, false);
    auto plain = TrueTypeFont::Create("Arial", 20, 400, false, false);
    EXPECT_EQ(FileName(bold->GetFilePath()), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(FileName(plain->GetFilePath()), "DejaVuSans.ttf");

    auto stock = TrueTypeFont::GetStock(StockFont::OemFixed);
    EXPECT_EQ(stock->GetHeight(), 12);
    // Compares the pointers: asking again gives the same font object, not an equal one.
    EXPECT_EQ(stock, TrueTypeFont::GetStock(StockFont::OemFixed));
}

TEST(TextContext, DrawsInkInsideTheCellAndClip)
{
    Pixels pixels(64, 40, 0x1234);
    TextContext dc = pixels.Context();
    dc.SelectFont(TrueTypeFont::Create("Arial", 20, 700, false, false));
    dc.SetTextColor(0x0000FF); // red as 0x00BBGGRR
    dc.SetBkTransparent(true);
    ASSERT_TRUE(dc.TextOut(5, 4, u"H", 1));
    int width = dc.GetFont()->GetCharWidth(U'H');
    EXPECT_GT(pixels.Count(0xF800, 5, 4, 5 + width, 24), 10);
    // Equal counts over the whole block and over the cell mean that no ink fell outside the cell.
    EXPECT_EQ(pixels.Count(0xF800, 0, 0, 64, 40), pixels.Count(0xF800, 5, 4, 5 + width, 24));
    // Ink and untouched ground add up to all 2560 pixels, so there are no blended shades at the
    // edges.
    EXPECT_EQ(pixels.Count(0x1234, 0, 0, 64, 40) + pixels.Count(0xF800, 0, 0, 64, 40), 64 * 40);

    // Bottom-left alignment puts the same ink one cell higher; a clip keeps it out entirely.
    Pixels second(64, 40, 0);
    TextContext dc2 = second.Context(15);
    dc2.SelectFont(dc.GetFont());
    dc2.SetTextColor(0xFFFFFF);
    dc2.SetBkTransparent(true);
    dc2.SetTextAlign(TextAlign::BottomLeft);
    // With bottom alignment y names the cell's lower edge: 24 is the earlier top, 4, plus the
    // height, 20. Depth 15 packs white differently, so the loop compares where ink is, not its
    // value.
    dc2.TextOut(5, 24, u"H", 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(second.At(x, y) != 0, pixels.At(x, y) == 0xF800) << x << "," << y;
    Pixels clipped(64, 40, 0);
    TextContext dc3 = clipped.Context();
    dc3.SelectFont(dc.GetFont());
    dc3.SetTextColor(0xFFFFFF);
    // The clip starts at column 30, to the right of the letter drawn from column 5.
    dc3.SetClipRect(TextRect{30, 0, 64, 40});
    dc3.TextOut(5, 4, u"H", 1);
    EXPECT_EQ(clipped.Count(0, 0, 0, 64, 40), 64 * 40);
}

TEST(TextContext, OpaqueBackgroundAndUnderlineCoverTheCell)
{
    Pixels pixels(80, 30, 0x1111);
    TextContext dc = pixels.Context();
    dc.SelectFont(TrueTypeFont::Create("Arial", 16, 400, false, true));
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkColor(0x000000);
    int width = dc.GetFont()->GetTextExtent(u"ab", 2).cx;
    dc.TextOut(2, 3, u"ab", 2);
    // The cell is background or ink; around it nothing changed.
    EXPECT_EQ(pixels.Count(0x1111, 2, 3, 2 + width, 19), 0);
    // The cell is the measured width by 16 rows, 3 to 18; exactly that many pixels may differ from
    // the ground.
    EXPECT_EQ(pixels.Count(0x1111, 0, 0, 80, 30), 80 * 30 - width * 16);
    int underline = 3 + dc.GetFont()->GetAscent() + dc.GetFont()->GetUnderlineOffset();
    // One full row of ink across the cell, including the gaps between the letters.
    EXPECT_EQ(pixels.Count(0xFFFF, 2, underline, 2 + width, underline + 1), width);

    // Input is 0x00BBGGRR: green fills six bits at depth 16 and five at depth 15, and 0xFF0000 is
    // blue, the lowest five bits.
    EXPECT_EQ(TextContext::PackColor(0x00FF00, 16), 0x07E0);
    EXPECT_EQ(TextContext::PackColor(0x00FF00, 15), 0x03E0);
    EXPECT_EQ(TextContext::PackColor(0xFF0000, 15), 0x001F);
}

// Measuring needs a font but no pixels; drawing needs both, so TextOut still fails after
// SelectFont.
TEST(TextContext, MeasuresWithoutPixels)
{
    TextContext memory;
    TextSize size;
    EXPECT_FALSE(memory.TextOut(0, 0, u"x", 1));
    EXPECT_FALSE(memory.GetTextExtent(u"x", 1, size));
    memory.SelectFont(TrueTypeFont::Create("Arial", 12, 400, false, false));
    EXPECT_TRUE(memory.GetTextExtent(u"xy", 2, size));
    EXPECT_EQ(size.cy, 12);
    EXPECT_GE(memory.CalcRectWidth(u"xy", 2), size.cx);
    EXPECT_FALSE(memory.TextOut(0, 0, u"x", 1));
}

// Faces asked for by their own family name need no AddFontFile first, and the style picks the
// file.
TEST(FontRegistry, InstalledFreeFacesAreFoundByFamily)
{
    EXPECT_EQ(FileName(FontRegistry::Find("DejaVu Serif", false, false).path), "DejaVuSerif.ttf");
    EXPECT_EQ(FileName(FontRegistry::Find("dejavu serif", true, true).path), "DejaVuSerif-BoldItalic.ttf");
    EXPECT_EQ(FileName(FontRegistry::Find("DejaVu Sans", false, false).path), "DejaVuSans.ttf");
}
