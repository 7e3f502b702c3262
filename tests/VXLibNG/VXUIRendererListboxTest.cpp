/*
 * Checks a list box renderer through its public calls: visible row count, scroll thumb, font
 * choice, row boxes and the pixels it draws. Most tests let Prepare set up a renderer with three
 * fonts, then go one of two ways. SetScrollRange fixes the thumb's size and place, and Draw paints
 * the bar, which also gives the bar its box. BeginLines starts at the top row, and each line drawn
 * after it moves one row down until the list is full. The expected numbers belong together: five
 * rows of 20 in an area from (10, 10) to (110, 110).
 */
#include "VXLibNG/VXUIRendererListbox.h"
#include "ListboxFixture.h"

namespace
{

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ListboxRendererTest : public ListboxFixture
{
};

} // namespace

TEST_F(ListboxRendererTest, ScrollRangeSetsTheThumbAndTheLineStep)
{
    FixedTestFont font;
    // With five visible rows, size is 5 / count but at most 1, position is first / count, and step
    // is the 98 pixels of thumb travel divided by count and cut to a whole number. For first 2 of
    // 10: 5 / 10 = 0.5, 2 / 10 = 0.2, 98 / 10 = 9. A count of 0 takes the full values instead of
    // dividing.
    const struct
    {
        u16 first, count;
        float size, position;
        u32 step;
    } cases[] = {
        {0, 0, 1.0f, 0.0f, 98},   // empty: a full thumb and a step of the whole track
        {0, 3, 1.0f, 0.0f, 32},   // rows all fit
        {1, 5, 1.0f, 0.2f, 19},   // exactly full
        {2, 10, 0.5f, 0.2f, 9},   // twice the rows that fit
        {9, 10, 0.5f, 0.9f, 9},
    };
    for (const auto& c : cases)
    {
        VXUIRendererListbox renderer;
        Prepare(renderer, &font, &font, &font);
        EXPECT_TRUE(renderer.SetScrollRange(c.first, c.count));
        EXPECT_EQ(renderer.GetVisibleLineCount(), 5);
        EXPECT_FLOAT_EQ(renderer.GetThumbSize(), c.size) << c.count;
        EXPECT_FLOAT_EQ(renderer.GetThumbPosition(), c.position) << c.count;
        EXPECT_EQ(renderer.GetLineStep(), c.step) << c.count;
        // The thumb's travel starts at y = 11, one pixel inside the area's top, and is 98 long, so
        // it ends one pixel inside the bottom at 109.
        const VXGeoBoundingBox2D thumb = renderer.GetThumbBox();
        EXPECT_FLOAT_EQ(thumb.min.y, 11.0f + 98.0f * c.position) << c.count;
        EXPECT_FLOAT_EQ(thumb.max.y, 11.0f + 98.0f * (c.position + c.size)) << c.count;
    }
}

TEST_F(ListboxRendererTest, VisibleRowsNeedAFontWithAHeight)
{
    FixedTestFont flat;
    flat.SetHeight(0);
    VXUIRendererListbox renderer;
    renderer.SetArea(VXGeoBoundingBox2D(0, 0, 50, 50));
    // An area alone is not enough: without fonts there is no row height, and the count is 0.
    EXPECT_EQ(renderer.GetVisibleLineCount(), 0);
    renderer.SetFonts(&flat, &flat, &flat, false);
    EXPECT_EQ(renderer.GetVisibleLineCount(), 0);
    EXPECT_TRUE(renderer.SetScrollRange(0, 4)); // no division by a height of 0
    EXPECT_FLOAT_EQ(renderer.GetThumbSize(), 0.0f);
}

TEST_F(ListboxRendererTest, FontSetsMustShareTheirHeights)
{
    FixedTestFont a, b, tall;
    tall.SetHeight(24);
    VXUIRendererListbox renderer;
    EXPECT_TRUE(renderer.SetFonts(&a, &b, &a, false));
    // The refused set still replaces the old one, so the next call with the other flag is compared
    // with the tall font and fails too. Only replacing the set that holds it, two calls on, makes
    // both sets agree again.
    EXPECT_FALSE(renderer.SetFonts(&a, &tall, &a, false));
    EXPECT_EQ(renderer.GetLineFont(0x20), &tall); // kept although refused
    EXPECT_FALSE(renderer.SetFonts(&a, &b, &b, true)); // against the focused font of 24
    EXPECT_TRUE(renderer.SetFonts(&b, &a, &a, false));
    EXPECT_TRUE(renderer.SetFonts(&a, &b, &b, true));
    EXPECT_EQ(renderer.GetLineFont(0x2010), &b);
}

TEST_F(ListboxRendererTest, LineBoxesStopAtTheTrackAndIndentedRowsStartFurtherRight)
{
    FixedTestFont font;
    VXUIRendererListbox renderer;
    Prepare(renderer, &font, &font, &font);
    EXPECT_FLOAT_EQ(renderer.GetScrollBarBox().max.x, 0.0f); // no track before the first draw
    renderer.SetScrollRange(0, 10);
    renderer.Draw(1);
    const VXGeoBoundingBox2D bar = renderer.GetScrollBarBox();
    EXPECT_EQ(bar.min, VXGeoPoint2D(102, 10));
    EXPECT_EQ(bar.max, VXGeoPoint2D(110, 110));
    // Row 2 starts at 10 + 2 * 20 = 50. Its right edge is the bar's left edge, 102, so text boxes
    // never run under the track; indenting moves only the left edge, by 20.
    const VXGeoBoundingBox2D row = renderer.GetLineBox(2, 0);
    EXPECT_EQ(row.min, VXGeoPoint2D(10, 50));
    EXPECT_EQ(row.max, VXGeoPoint2D(102, 70));
    const VXGeoBoundingBox2D indented = renderer.GetLineBox(2, VXROW_INDENTED);
    EXPECT_EQ(indented.min, VXGeoPoint2D(30, 50));
    EXPECT_EQ(indented.max, VXGeoPoint2D(102, 70));
    // Half the rows fit, so the thumb covers 98 * 0.5 = 49 pixels, from 11 to 60, inset by one
    // pixel on either side of the bar.
    const VXGeoBoundingBox2D thumb = renderer.GetThumbBox();
    EXPECT_EQ(thumb.min, VXGeoPoint2D(103, 11));
    EXPECT_EQ(thumb.max, VXGeoPoint2D(109, 60));
}

TEST_F(ListboxRendererTest, LinesTakeTheirLookFontAndReportWhenTheListIsFull)
{
    FixedTestFont normal, focused, selected, alternate;
    VXUIRendererListbox renderer;
    Prepare(renderer, &normal, &focused, &selected);
    renderer.SetFonts(&alternate, &alternate, &alternate, true);
    renderer.BeginLines();
    // Either of 0x10 and 0x20 picks the second font of the set, and 0x2000 switches to the set
    // given with true. With both 0x10 and 0x20 no glyph is drawn, yet the row is still used up and
    // counted.
    const struct
    {
        u32 flags;
        FixedTestFont* font;
    } rows[] = {{0x00, &normal}, {0x10, &focused}, {0x20, &focused}, {0x30, nullptr}, {0x2000, &alternate}};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        // Emptied before each row, so the count of 3, one glyph for each letter of "Row", belongs
        // to this row alone.
        for (FixedTestFont* f : {&normal, &focused, &selected, &alternate})
            f->drawn.clear();
        const bool more = renderer.DrawLine(u"Row", rows[i].flags);
        EXPECT_EQ(more, i + 1 < std::size(rows)) << i; // false once the fifth and last row is drawn
        EXPECT_EQ(renderer.GetCurrentRow(), i + 1);
        for (FixedTestFont* f : {&normal, &focused, &selected, &alternate})
            EXPECT_EQ(f->drawn.size(), f == rows[i].font ? 3u : 0u) << i;
    }
}

TEST_F(ListboxRendererTest, TwoColumnLinesSplitAtTheFirstBar)
{
    FixedTestFont font(5);
    VXUIRendererListbox renderer;
    Prepare(renderer, &font, &font, &font);
    const struct
    {
        const char16_t* text;
        const char16_t* left;
        const char16_t* right;
    } cases[] = {
        {u"Leap|Gap", u"Leap:", u"Gap"},
        {u"Leap|", u"Leap:", u""},
        {u"Leap", u"Leap:", u""},
        {u"Leap|A|B", u"Leap:", u"A|B"},
    };
    for (const auto& c : cases)
    {
        font.drawn.clear();
        renderer.BeginLines();
        renderer.AddTwoColumnLine(c.text, 0);
        // Glyphs are sorted by place: the right column starts at 70 percent of the width, x = 10 +
        // 70 = 80. Only the first bar splits, so a later one is drawn as text.
        std::u16string left, right;
        for (const auto& g : font.drawn)
            (g.x < 10.0f + 0.7f * 100.0f ? left : right).push_back(g.code);
        // Blanks draw no glyph: " : " shows as a colon one blank after the name.
        EXPECT_EQ(left, c.left);
        // Two steps of 5: one for the "p" itself, one for the blank before the colon.
        EXPECT_FLOAT_EQ(font.X(u':') - font.X(u'p'), 10.0f);
        EXPECT_EQ(right, c.right);
    }
    // Starts again at the top row, so four lines leave room and the fifth reports the list full.
    renderer.BeginLines();
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(renderer.AddTwoColumnLine(u"A|B", 0x10));
    EXPECT_FALSE(renderer.AddTwoColumnLine(u"A|B", 0x10));
}

TEST_F(ListboxRendererTest, TheScrollBarIsAssembledOnceAndItsThumbFollowsTheRange)
{
    FixedTestFont font;
    VXUIRendererListbox renderer;
    Prepare(renderer, &font, &font, &font);
    drawManager->Fill(VXSURFACE_BACKBUFFER, nullptr, 0);
    renderer.SetScrollRange(0, 10);
    renderer.Draw(1);
    const VXSurfaceId track = renderer.GetTrackSurface();
    EXPECT_EQ(Pixel(102, 12, VXSURFACE_BACKBUFFER), kTrackEnd);    // track top, left of the thumb
    EXPECT_EQ(Pixel(102, 50, VXSURFACE_BACKBUFFER), kTrackMiddle); // middle repeats
    EXPECT_EQ(Pixel(102, 108, VXSURFACE_BACKBUFFER), kTrackEnd);   // bottom
    // The thumb blends over the track; below it the track shows unchanged.
    EXPECT_NE(Pixel(105, 30, VXSURFACE_BACKBUFFER), kTrackMiddle);
    // The thumb ends at y = 60 here. With first row 5 of 10 it runs from 60 to 109, so this same
    // pixel is covered after the second draw.
    EXPECT_EQ(Pixel(105, 80, VXSURFACE_BACKBUFFER), kTrackMiddle);
    renderer.SetScrollRange(5, 10);
    renderer.Draw(1);
    // The same surface id after a new range: only the thumb moves, and the assembled track is used
    // again.
    EXPECT_EQ(renderer.GetTrackSurface(), track);
    EXPECT_NE(Pixel(105, 80, VXSURFACE_BACKBUFFER), kTrackMiddle);
}

TEST_F(ListboxRendererTest, AListThatShowsAllItsRowsDrawsItsTrackUnderAThumbFillingIt)
{
    FixedTestFont font;
    VXUIRendererListbox renderer;
    Prepare(renderer, &font, &font, &font);
    for (u16 rows : {u16(0), u16(3), u16(5)}) // none, fewer than fit, exactly the five that fit
    {
        // Cleared for each count, so pixels left by the round before cannot satisfy the checks.
        // Column 102 lies left of the thumb, which starts at 103, and so shows the bare track even
        // under a full thumb; column 105 lies inside it.
        drawManager->Fill(VXSURFACE_BACKBUFFER, nullptr, 0);
        renderer.SetScrollRange(0, rows);
        renderer.Draw(1);
        EXPECT_EQ(Pixel(102, 12, VXSURFACE_BACKBUFFER), kTrackEnd) << rows << " rows";
        EXPECT_EQ(Pixel(102, 50, VXSURFACE_BACKBUFFER), kTrackMiddle) << rows << " rows";
        EXPECT_EQ(Pixel(102, 108, VXSURFACE_BACKBUFFER), kTrackEnd) << rows << " rows";
        // The thumb runs the whole track: nowhere does the bare track show beside it.
        for (int y : {30, 50, 80, 100})
            EXPECT_NE(Pixel(105, y, VXSURFACE_BACKBUFFER), kTrackMiddle) << rows << " rows, y " << y;
    }
}
