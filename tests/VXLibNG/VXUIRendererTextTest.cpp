#include "VXLibNG/VXUIRendererText.h"
#include "FixedTestFont.h"
#include "VXLibNG/VXWidgetText.h"
#include "WidgetFixture.h"

namespace
{

class TextRendererTest : public WidgetFixture
{
};

class Label : public VXWidgetText
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse*) override { return nullptr; }
    u32 GetState() override { return 1; }
};

} // namespace

TEST_F(TextRendererTest, OneLineTextsAlignOnTheAreasCorner)
{
    FixedTestFont font(5); // "ABC" is 15 pixels wide: an odd width
    const struct
    {
        u32 alignment;
        float firstX;
    } cases[] = {{1, 100}, {2, 93}, {8, 85}}; // from the point, ending on it, halved towards zero
    for (const auto& c : cases)
    {
        VXUIRendererText renderer;
        renderer.SetArea(VXGeoBoundingBox2D(100, 50, 100, 50));
        renderer.SetText(u"ABC");
        renderer.SetAlignment(c.alignment);
        renderer.SetFonts(nullptr, &font, nullptr, nullptr);
        font.drawn.clear();
        EXPECT_EQ(renderer.DrawText(&font, false), 1);
        ASSERT_EQ(font.Row(font.drawn.front().y), u"ABC") << c.alignment;
        EXPECT_EQ(font.X(u'A'), c.firstX) << c.alignment;
    }
}

TEST_F(TextRendererTest, WrappedTextsMeasureTheirLinesAndKeepWhatDidNotFit)
{
    FixedTestFont font(10);
    VXUIRendererText renderer;
    renderer.SetArea(VXGeoBoundingBox2D(0, 0, 60, 40)); // two lines of 20
    renderer.SetText(u"AAAA BBBB CCCC");
    EXPECT_EQ(renderer.GetTextHeight(), 0u); // no default font yet
    renderer.SetFonts(nullptr, &font, nullptr, nullptr);
    EXPECT_EQ(renderer.GetTextHeight(), 40u);
    EXPECT_EQ(renderer.GetRemainingText(), u"CCCC");
    EXPECT_TRUE(
        std::all_of(font.drawn.begin(), font.drawn.end(), [](const auto& g) { return g.measureOnly; }));
}

TEST_F(TextRendererTest, TextsWithAFontAreDrawnWhileTheyChange)
{
    FixedTestFont font(10), pressed(10);
    Label label;
    label.Create(u"Hi", VXGeoBoundingBox2D(10, 10, 10, 10), 1, 0);
    label.SetSurface(0);
    EXPECT_EQ(label.Update(0)->change, VXCHANGE_NONE); // no font: nothing to show
    label.GetRenderer().SetFonts(nullptr, &font, nullptr, &pressed);
    EXPECT_EQ(label.GetRenderer().PictureForState(1), 2u);
    EXPECT_EQ(label.GetRenderer().PictureForState(0), 0u); // state 0 has no font of its own
    EXPECT_EQ(label.GetRenderer().PictureForState(7), 8u);
    label.Draw();
    EXPECT_EQ(font.Row(font.drawn.front().y), u"Hi");
    // Without a picture the text records nothing drawn, so it keeps asking to be drawn.
    EXPECT_EQ(label.Update(0)->change, VXCHANGE_DRAW);
    label.GetRenderer().SetAlwaysRedraw(true);
    EXPECT_EQ(label.Update(0)->change, VXCHANGE_ERASE_DRAW);
}
