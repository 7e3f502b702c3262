#include "VXLibNG/VXTextLayout.h"

#include "FixedTestFont.h"

#include <gtest/gtest.h>

namespace
{

// Lines of a layout as the rows of text drawn, top to bottom (20-pixel pitch from y = 0).
std::vector<std::u16string> Rows(const FixedTestFont& font, int count)
{
    std::vector<std::u16string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(font.Row(static_cast<float>(i * 20)));
    return rows;
}

VXGeoBoundingBox2D Box(float width, float height = 400.0f)
{
    return VXGeoBoundingBox2D(0.0f, 0.0f, width, height);
}

} // namespace

TEST(VXFontMeasure, WidthsAddBeforeAfterAndSpacing)
{
    FixedTestFont font(5, 1, 2, 3);
    i32 before = -1;
    i32 after = -1;
    EXPECT_EQ(font.GetCharWidth(u'x'), 8);
    EXPECT_EQ(font.GetTextWidth(u"ab"), 2 * (1 + 5 + 2 + 3));
    EXPECT_EQ(font.MeasureText(u"ab", &before, &after), 2 * (1 + 5 + 2 + 3) - 1 - 2);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(font.MeasureText(u"", &before, &after), 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(font.IsBitmapFont());
}

TEST(VXTextLayout, WrapsWordsIntoLines)
{
    struct Case
    {
        const char16_t* text;
        float width;
        std::vector<std::u16string> rows;
    } cases[] = {
        // Everything fits on one line; two blanks give two gaps.
        {u"ab cd", 200, {u"abcd", u""}},
        // A forced break at a line feed; CR LF is a blank width and an empty word before it.
        {u"ab\ncd", 200, {u"ab", u"cd", u""}},
        {u"ab\r\ncd", 200, {u"ab", u"cd", u""}},
        // Short words do not end a line alone: the word before a short next one moves down too.
        {u"aa bb cc dd", 80, {u"aa", u"bb", u"ccdd", u""}},
        // A short last word that does not fit takes the previous word with it.
        {u"aaaaaa bbbbbb cccccc dd", 204, {u"aaaaaabbbbbb", u"ccccccdd", u""}},
        // A word wider than the box is a line of its own, cut by the font at the box's edge.
        {u"abcdefghijklmnop qrstuvw", 104, {u"abcdefghijk", u"qrstuvw", u""}},
    };
    for (const Case& c : cases)
    {
        FixedTestFont font;
        VXTextLayout layout;
        u16 lines = layout.DrawText(&font, c.text, Box(c.width), VXTEXT_LEFT, 0, false);
        EXPECT_EQ(lines, c.rows.size() - 1)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(Rows(font, static_cast<int>(c.rows.size())), c.rows);
        EXPECT_TRUE(layout.GetRemainder().empty());
    }

    FixedTestFont font;
    VXTextLayout layout;
    layout.DrawText(&font, u"ab  cd", Box(200), VXTEXT_LEFT, 0, false);
    EXPECT_EQ(font.X(u'a'), 2.0f);
    EXPECT_EQ(font.X(u'c'), 2.0f + 20 + 10 + 10);
}

TEST(VXTextLayout, EmptyTextAndBounds)
{
    FixedTestFont font;
    VXTextLayout layout;
    EXPECT_EQ(layout.DrawText(&font, u"", VXGeoBoundingBox2D(10, 5, 100, 100), VXTEXT_LEFT, 0, false), 1);
    EXPECT_TRUE(font.drawn.empty());

    // One line: bounds from the box's corner to the pen plus the margin, one pitch high.
    layout.SetGlyphFlag(1);
    EXPECT_EQ(layout.DrawText(&font, u"ab cd", VXGeoBoundingBox2D(10, 5, 300, 100), VXTEXT_LEFT, 4, false),
              1);
    const VXGeoBoundingBox2D& bounds = layout.GetBounds();
    EXPECT_EQ(bounds.min.x, 10.0f);
    EXPECT_EQ(bounds.min.y, 5.0f);
    EXPECT_EQ(bounds.max.x, 12.0f + 50 + 2);
    EXPECT_EQ(bounds.max.y, 5.0f + 16);
    EXPECT_EQ(layout.GetCharCount(), 4u);
    EXPECT_EQ(font.drawn.back().measureOnly, 1);

    // No inner margin for a box narrower than twice the margin.
    FixedTestFont narrow;
    VXTextLayout second;
    second.DrawText(&narrow, u"a", VXGeoBoundingBox2D(7, 0, 10, 100), VXTEXT_LEFT, 0, false);
    EXPECT_EQ(narrow.X(u'a'), 7.0f);
}

TEST(VXTextLayout, KeepsWhatDoesNotFitInTheRemainder)
{
    FixedTestFont font;
    VXTextLayout layout;
    // The box holds one line (less than two heights minus the reduction); the rest stays as written.
    u16 lines = layout.DrawText(&font, u"aaaa bbbb\tcccc", Box(60, 30), VXTEXT_LEFT, 0, false);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(font.Row(0), u"aaaa");
    EXPECT_EQ(layout.GetRemainder(), u"bbbb\tcccc");
    EXPECT_EQ(layout.GetCharCount(), 4u);

    // The first line is drawn whatever the box's height.
    FixedTestFont flat;
    EXPECT_EQ(layout.DrawText(&flat, u"aaaa bbbb", Box(60, 5), VXTEXT_LEFT, 0, false), 1);
    EXPECT_EQ(flat.Row(0), u"aaaa");
    EXPECT_EQ(layout.GetRemainder(), u"bbbb");
}

TEST(VXTextLayout, AlignsAndJustifiesLines)
{
    // Three words of 60 on a 210-wide inner line (box 214): 10 pixels to share.
    const char16_t* text = u"aaaaaa bbbbbb cccccc dddddd";
    struct Case
    {
        u32 flags;
        float a;
        float b;
        float c;
        float d;
    } cases[] = {
        {VXTEXT_LEFT, 2, 72, 142, 2},
        // The share is per word (10 / 3 = 3, one left over), the last word flush right; the
        // text's last line is not justified.
        {VXTEXT_JUSTIFY, 2, 76, 152, 2},
        {VXTEXT_CENTER | VXTEXT_JUSTIFY | VXTEXT_RIGHT, 7, 77, 147, 77},
        {VXTEXT_RIGHT | VXTEXT_JUSTIFY, 12, 82, 152, 152},
    };
    for (const Case& c : cases)
    {
        FixedTestFont font;
        VXTextLayout layout;
        EXPECT_EQ(layout.DrawText(&font, text, Box(214), c.flags, 0, false), 2);
        EXPECT_EQ(font.X(u'a'), c.a) << c.flags;
        EXPECT_EQ(font.X(u'b'), c.b) << c.flags;
        EXPECT_EQ(font.X(u'c'), c.c) << c.flags;
        EXPECT_EQ(font.X(u'd'), c.d) << c.flags;
    }

    // A line ended by a line feed is not justified.
    FixedTestFont font;
    VXTextLayout layout;
    layout.DrawText(&font, u"aaaaaa bbbbbb\ncccccc", Box(214), VXTEXT_JUSTIFY, 0, false);
    EXPECT_EQ(font.X(u'b'), 72.0f);
}

TEST(VXTextLayout, DrawLineAndOneLineMode)
{
    FixedTestFont font;
    VXTextLayout layout;
    EXPECT_TRUE(layout.DrawLine(&font, u"abcd", VXGeoPoint2D(100, 50), VXTEXT_CENTER));
    EXPECT_EQ(font.X(u'a'), 80.0f);
    EXPECT_EQ(font.drawn.front().y, 50.0f);

    FixedTestFont right;
    layout.DrawLine(&right, u"abcd", VXGeoPoint2D(100, 0), VXTEXT_RIGHT);
    EXPECT_EQ(right.X(u'a'), 58.0f); // box 56..100, inner from 58

    // One-line mode breaks only at line feeds and centres the ascent in the box.
    FixedTestFont oneLine;
    u16 lines = layout.DrawText(&oneLine, u"aaaaaa bbbbbb cccccc", VXGeoBoundingBox2D(0, 0, 300, 40),
                                VXTEXT_ONELINE, 0, false);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(oneLine.Row(12), u"aaaaaabbbbbbcccccc");
}

TEST(VXTextLayout, CharacterBreakForWordsWiderThanTheBox)
{
    FixedTestFont font;
    VXTextLayout layout;
    u16 lines = layout.DrawText(&font, u"abcdefgh", VXGeoBoundingBox2D(0, 0, 35, 100), VXTEXT_LEFT, 0, true);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(font.Row(0), u"abcd");
    EXPECT_EQ(layout.GetRemainder(), u"efgh");
    EXPECT_EQ(layout.GetCharCount(), 0u);

    // A reduction as large as the font still counts lines.
    FixedTestFont flat;
    EXPECT_EQ(layout.DrawText(&flat, u"abcdefgh", VXGeoBoundingBox2D(0, 0, 35, 100), VXTEXT_LEFT, 20, true),
              1);
}
