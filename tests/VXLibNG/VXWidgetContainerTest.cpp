/*
 * Checks how a panel window places its child widgets and passes drawing, mouse, update and redraw
 * calls on to them. The children write to one log shared through the fixture, so the order of its
 * entries shows who was reached and when. Events and dirty records come back as linked chains,
 * which are compared by the address of the widget behind each link. The log is cleared before a
 * measured step, because removing a child writes to it too.
 */
#include "VXLibNG/TFWidgetPanel.h"
#include "VXLibNG/VXWidget.h"
#include "VXLibNG/VXWidgetMouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A widget that writes what its window asks of it into a shared log and raises one event
// (kind 0) on every mouse call.
class Probe : public VXWidget
{
public:
    Probe(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    void SetSurface(VXSurfaceId surface) override { this->surface = surface; }
    void ReleaseResources() override { m_log.push_back("release " + m_name); }
    void Draw() override { m_log.push_back("draw " + m_name); }
    void Invalidate() override { m_log.push_back("invalidate " + m_name); }
    VXWidgetDirtyRecord* Update(u32) override
    {
        // The same member record is handed out on every call, and the window links it through its
        // next pointer, so a widget has one place in a chain at most.
        m_dirty.change = VXCHANGE_DRAW;
        m_dirty.widget = this;
        return &m_dirty;
    }
    // The position is ignored: a probe answers wherever the pointer is, so a missing sender means
    // that the window did not ask it.
    VXWidgetEvent* HandleMouse(const VXWidgetMouse*) override { return RaiseEvent(VXEVENT_OVER); }

    VXSurfaceId surface = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Flattens an event chain into its senders, in order; a null chain gives an empty list.
std::vector<void*> Senders(VXWidgetEvent* chain)
{
    std::vector<void*> senders;
    for (; chain; chain = chain->next)
        senders.push_back(chain->sender);
    return senders;
}

class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window is 100 x 50 with its corner at (100, 100). The children's boxes are relative
        // until AddWidget shifts them, so b goes from x 20-30 to x 120-130.
        window.Create(u"w", VXGeoBoundingBox2D(100, 100, 200, 150), 5);
        a.Create(u"", VXGeoBoundingBox2D(0, 0, 10, 10), 1);
        b.Create(u"", VXGeoBoundingBox2D(20, 0, 30, 10), 2);
        c.Create(u"", VXGeoBoundingBox2D(40, 0, 50, 10), 3);
    }

    VXWidgetMouse At(float x, float y)
    {
        VXWidgetMouse mouse;
        mouse.position = VXGeoPoint2D(x, y);
        return mouse;
    }

    // Declared before the probes, which bind a reference to it when they are constructed and are
    // destroyed before it.
    std::vector<std::string> log;
    TFWidgetPanel window;
    Probe a{"a", log}, b{"b", log}, c{"c", log};
};

} // namespace

TEST_F(ContainerTest, ChildrenArePlacedAndAskedInOrder)
{
    for (Probe* p : {&a, &b, &c})
        window.AddWidget(p);
    EXPECT_EQ(b.GetArea().min, VXGeoPoint2D(120, 100)); // relative to the window's corner

    // Inside: the window's own event first, then every child's.
    VXWidgetMouse inside = At(100, 150); // on the border counts as inside
    // Senders are untyped pointers, so each child is cast to its VXWidget base first to compare
    // the same address.
    EXPECT_EQ(Senders(window.HandleMouse(&inside)),
              (std::vector<void*>{&window, static_cast<VXWidget*>(&a), static_cast<VXWidget*>(&b),
                                  static_cast<VXWidget*>(&c)}));
    EXPECT_EQ(window.HandleMouse(&inside)->kind, VXEVENT_WINDOW_OVER);
    // Outside: no window event, but the children are still asked.
    VXWidgetMouse outside = At(10, 10);
    EXPECT_EQ(Senders(window.HandleMouse(&outside)).size(), 3u);

    // Removing from the middle moves the last child into the slot.
    EXPECT_TRUE(window.RemoveWidget(&a));
    // Drops the "release a" entry that the removal wrote.
    log.clear();
    window.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw c", "draw b"}));
    VXWidgetDirtyRecord* records = window.Update(0);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->widget, &c);
    ASSERT_NE(records->next, nullptr);
    EXPECT_EQ(records->next->widget, &b);
    EXPECT_EQ(records->next->next, nullptr);

    // A widget added twice is drawn twice.
    window.AddWidget(&b);
    log.clear();
    window.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw c", "draw b", "draw b"}));
    // Its one dirty record is linked once: the chain ends.
    std::vector<VXWidget*> dirty;
    // The children are now c, b, b. Linking b's record twice would make it point to itself, so the
    // size limit stops the loop and lets the test fail instead of hang.
    for (VXWidgetDirtyRecord* r = window.Update(0); r && dirty.size() < 8; r = r->next)
        dirty.push_back(r->widget);
    EXPECT_EQ(dirty, (std::vector<VXWidget*>{&c, &b}));
}

TEST_F(ContainerTest, HiddenChildrenMoveWithTheWindowButTakeNoPart)
{
    window.AddWidget(&a);
    window.AddWidget(&b);
    EXPECT_TRUE(window.HideWidget(&a));
    EXPECT_FALSE(window.HideWidget(&a));
    EXPECT_FALSE(window.HideWidget(&c)); // not a child
    window.SetSurface(7);
    EXPECT_EQ(a.surface, 7u);
    // The corner moves by (-100, -100), which takes b from (120, 100) to (20, 0); hidden a is
    // shifted as well.
    EXPECT_TRUE(window.Move(VXGeoPoint2D(0, 0)));
    EXPECT_EQ(a.GetArea().min, VXGeoPoint2D(0, 0));
    EXPECT_EQ(b.GetArea().min, VXGeoPoint2D(20, 0));
    EXPECT_TRUE(window.Move(VXGeoPoint2D(0, 0))); // no move: nothing changes
    EXPECT_EQ(b.GetArea().min, VXGeoPoint2D(20, 0));

    log.clear();
    window.Draw();
    window.InvalidateAll();
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "invalidate b"}));
    // This point lies in a's box, yet a stays silent because it is hidden.
    VXWidgetMouse mouse = At(5, 5);
    EXPECT_EQ(Senders(window.HandleMouse(&mouse)), (std::vector<void*>{&window, static_cast<VXWidget*>(&b)}));

    // A removed child leaves the hidden list too: added again, it shows.
    EXPECT_TRUE(window.RemoveWidget(&a));
    EXPECT_FALSE(window.IsWidgetHidden(&a));
    window.AddWidget(&a);
    log.clear();
    window.Draw();
    // Adding appends, so a now comes after b.
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "draw a"}));
    EXPECT_TRUE(window.HideWidget(&a));
    EXPECT_TRUE(window.ShowWidget(&a));
    EXPECT_FALSE(window.ShowWidget(&a));
}

TEST_F(ContainerTest, DisabledWindowsDrawWithoutEventsAndInactiveOnesDoNothing)
{
    window.AddWidget(&a);
    VXWidgetMouse mouse = At(105, 105);
    window.SetEnabled(false);
    EXPECT_EQ(window.HandleMouse(&mouse), nullptr);
    log.clear();
    window.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a"}));
    EXPECT_NE(window.Update(0), nullptr);
    window.Create(u"w", window.GetArea(), 5); // Create enables again
    EXPECT_NE(window.HandleMouse(&mouse), nullptr);

    window.SetActive(false);
    log.clear();
    window.Draw();
    // The box covers the whole window, so only the inactive state keeps a out of the log.
    window.Redraw(window.GetArea());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window.Update(0), nullptr);
    EXPECT_EQ(window.HandleMouse(&mouse), nullptr);
}

TEST_F(ContainerTest, RedrawTouchesOnlyChildrenThatMeetTheBox)
{
    for (Probe* p : {&a, &b, &c})
        window.AddWidget(p);
    log.clear();
    // In x the box spans 115-125: a ends at 110, b covers 120-130 and c starts at 140. The child
    // is invalidated before it is drawn.
    window.Redraw(VXGeoBoundingBox2D(115, 102, 125, 104)); // meets b only
    EXPECT_EQ(log, (std::vector<std::string>{"invalidate b", "draw b"}));
}

TEST_F(ContainerTest, PanelsReleaseWhatTheyRemove)
{
    window.AddWidget(&a);
    window.AddWidget(&b);
    log.clear();
    EXPECT_FALSE(window.RemoveWidget(&c));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(window.RemoveWidget(&a));
    EXPECT_EQ(log, (std::vector<std::string>{"release a"}));
    log.clear();
    // Null removes whatever is left; a is already gone, so only b is released.
    EXPECT_TRUE(window.RemoveWidget(nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"release b"}));
    EXPECT_TRUE(window.GetChildren().empty());
}
