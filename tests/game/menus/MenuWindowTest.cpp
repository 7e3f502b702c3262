/*
 * Checks how menu windows lay out their widgets, when a menu text asks to be redrawn, and when a
 * screen passes on a click. The layout test runs a table of cases through one window, using bare
 * boxes whose sizes are known, and compares every resulting corner. The other two tests change one
 * widget step by step, so their checks depend on the order of the calls before them.
 */
#include "MenuFixture.h"
#include "game/menus/TFMenuLayout.h"
#include "game/menus/TFMenuScreen.h"
#include "game/menus/TFWidgetMenuText.h"

#include <memory>

namespace
{

// A widget that is only a box.
class Box : public VXWidget
{
public:
    // Every box starts at the origin; only Move or an arranging call gives it another place.
    Box(float width, float height) { VXWidget::Create(u"", VXGeoBoundingBox2D(0, 0, width, height), 0); }
    void SetSurface(VXSurfaceId) override {}
    void ReleaseResources() override {}
    void Draw() override {}
    void Invalidate() override {}
    VXWidgetDirtyRecord* Update(u32) override { return nullptr; }
    VXWidgetEvent* HandleMouse(const VXWidgetMouse*) override { return nullptr; }
};

enum class Arrange
{
    Column,
    ColumnFromTop,
    Row,
    Stack
};

// One row of the layout table. Sizes and corners run in parallel, so both need the same number of
// entries.
struct ArrangeCase
{
    const char* name;
    Arrange op;
    std::vector<VXGeoPoint2D> sizes;
    VXGeoPoint2D firstCorner; // where the first widget starts
    i32 spacing;
    std::vector<VXGeoPoint2D> corners;
    // Compared only for Stack; the other cases leave it 0.
    i32 stackHeight;
};

class MenuWindowTest : public MenuFixture
{
};

} // namespace

TEST_F(MenuWindowTest, ArrangingPlacesRowsAndColumnsInTheWindow)
{
    // The window is 200 by 150. The equal column is 3 * 10 + 2 * 5 = 40 high, so it starts at 110,
    // and at 200 - 40 = 160 across. The row is 90 + 2 * 10 = 110 wide and starts at (200 - 110) /
    // 2 = 45. The stack goes on at 20 + 10 + 3 = 33, then at 33 + 6 + 3 = 42, and ends at 50,
    // which is 30 below its top.
    const std::vector<ArrangeCase> cases = {
        {"equal column on the bottom-right corner",
         Arrange::Column,
         {{40, 10}, {40, 10}, {40, 10}},
         {0, 0},
         5,
         {{160, 110}, {160, 125}, {160, 140}},
         0},
        {"unequal column centred in its width",
         Arrange::Column,
         {{40, 10}, {20, 10}, {30, 20}},
         {0, 0},
         4,
         {{160, 102}, {170, 116}, {165, 130}},
         0},
        {"column from the top-right corner",
         Arrange::ColumnFromTop,
         {{40, 10}, {20, 10}},
         {0, 0},
         4,
         {{160, 0}, {170, 14}},
         0},
        {"row centred on the window's width",
         Arrange::Row,
         {{40, 10}, {20, 10}, {30, 10}},
         {0, 7},
         10,
         {{45, 7}, {95, 7}, {125, 7}},
         0},
        {"stack below the first",
         Arrange::Stack,
         {{40, 10}, {20, 6}, {40, 8}},
         {10, 20},
         3,
         {{10, 20}, {20, 33}, {10, 42}},
         30},
        {"stack of one stays", Arrange::Stack, {{40, 10}}, {10, 20}, 3, {{10, 20}}, 10},
    };
    TFMenuWindow window(nullptr, nullptr, false);
    window.Create(u"", VXGeoBoundingBox2D(0, 0, 200, 150), 0);
    for (const ArrangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Owns the boxes; the plain pointers beside it stay valid as it grows, because each box
        // has its own allocation.
        std::vector<std::unique_ptr<Box>> boxes;
        std::vector<VXWidget*> widgets;
        for (const VXGeoPoint2D& size : c.sizes)
        {
            boxes.push_back(std::make_unique<Box>(size.x, size.y));
            widgets.push_back(boxes.back().get());
        }
        // Only the first box is moved: the row takes its height 7 from it and the stack its
        // corner, while the columns ignore it.
        boxes.front()->Move(c.firstCorner);
        switch (c.op)
        {
        case Arrange::Column:
            window.ArrangeColumn(widgets, c.spacing);
            break;
        case Arrange::ColumnFromTop:
            window.ArrangeColumnFromTop(widgets, c.spacing);
            break;
        case Arrange::Row:
            window.ArrangeRow(widgets, c.spacing);
            break;
        case Arrange::Stack:
            EXPECT_EQ(TFMenuWindow::StackBelowFirst(widgets, c.spacing), c.stackHeight);
            break;
        }
        for (size_t i = 0; i < widgets.size(); ++i)
        {
            EXPECT_EQ(widgets[i]->GetArea().min, c.corners[i]) << i;
            // Arranging may move a box but not resize it. Subtracting a default point makes the
            // size a difference like the one on the left.
            EXPECT_EQ(widgets[i]->GetArea().max - widgets[i]->GetArea().min, c.sizes[i] - VXGeoPoint2D());
        }
    }
    EXPECT_EQ(TFMenuWindow::StackBelowFirst({}, 3), 0);
}

TEST_F(MenuWindowTest, MenuTextsAreDrawnOnceIntoEachBuffer)
{
    TFWidgetMenuText text;
    text.Create(u"Hello", VXGeoBoundingBox2D(0, 0, 100, 20), 0, 0);
    // Collects four frames in a row. Each call below starts where the last one stopped, so the
    // frame numbers keep rising.
    auto updates = [&](u32 first)
    {
        std::vector<bool> reported;
        for (u32 frame = first; frame < first + 4; ++frame)
            reported.push_back(text.Update(frame) != nullptr);
        return reported;
    };
    // Two reports, one for each buffer, then silence until something changes.
    EXPECT_EQ(updates(0), (std::vector<bool>{true, true, false, false}));
    text.SetText(u"Hello"); // the same text is still redrawn
    EXPECT_EQ(updates(4), (std::vector<bool>{true, true, false, false}));
    text.Invalidate();
    EXPECT_EQ(updates(8), (std::vector<bool>{true, true, false, false}));
    VXWidgetMouse mouse = Mouse(5, 5, VXMOUSE_LEFT_CLICK);
    // The click lies inside the text, yet raises no event and leaves the state at 1.
    EXPECT_EQ(text.HandleMouse(&mouse), nullptr);
    EXPECT_EQ(text.GetState(), 1u);
    text.SetEnabled(false);
    EXPECT_EQ(text.GetState(), 255u);
}

TEST_F(MenuWindowTest, InactiveOrDisabledScreensRaiseNothing)
{
    TFMenuLayout layout(0, kPanel, 0, nullptr);
    TFMenuScreen screen(nullptr, &layout, false, false);
    screen.Create(u"", VXGeoBoundingBox2D(0, 0, 100, 100), 0);
    KeyButton button;
    button.Create(u"", VXGeoBoundingBox2D(10, 10, 10, 10), 1, kButton);
    screen.AddWidget(&button);
    VXWidgetMouse mouse = Mouse(15, 15, VXMOUSE_LEFT_CLICK);
    mouse.manager = &layout.GetWidgetManager();
    // The click must get through once, or the null results below would prove nothing.
    EXPECT_NE(screen.HandleMouse(&mouse), nullptr);
    screen.SetEnabled(false);
    EXPECT_EQ(screen.HandleMouse(&mouse), nullptr);
    // Enabled again before it is made inactive, so that each condition is shown to block the click
    // alone.
    screen.SetEnabled(true);
    screen.SetActive(false);
    EXPECT_EQ(screen.HandleMouse(&mouse), nullptr);
    screen.RemoveWidget(nullptr);
}
