// The scrolling row list and the savegame list's keys and focus.

#include "VXLibNG/ListboxFixture.h"
#include "VXLibNG/VXKeyboardState.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/menus/TFWidgetSaveGameList.h"

#include <string>
#include <vector>

namespace
{

constexpr u16 kNoRow = TFWidgetList::kNone;

class WidgetListTest : public ListboxFixture
{
protected:
    // A list over (10, 10) .. (110, 110) with `rows` rows "Row N"; five rows fit.
    void Build(TFWidgetList& list, u16 rows)
    {
        list.Create(u"", VXGeoBoundingBox2D(10, 10, 110, 110), 7, kScrollBar);
        list.SetSurface(VXSURFACE_BACKBUFFER);
        list.GetRenderer().SetFonts(&font, &font, &font, false);
        for (u16 row = 0; row < rows; ++row)
            list.AddRow(100u + row, u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + row % 10)), 0);
        list.ResetView();
        list.Draw(); // builds the scroll bar, so that it can be hit
    }

    VXWidgetMouse At(float x, float y, u16 buttons = 0, i16 wheel = 0, VXKeyboardState* keys = nullptr)
    {
        VXWidgetMouse mouse = Mouse(x, y, buttons, keys);
        mouse.wheel = wheel;
        mouse.manager = &manager;
        return mouse;
    }

    static std::vector<std::pair<u32, u32>> Events(const VXWidgetEvent* chain)
    {
        std::vector<std::pair<u32, u32>> out;
        for (; chain; chain = chain->next)
            out.emplace_back(chain->kind, chain->param);
        return out;
    }

    FixedTestFont font;
    VXWidgetManager manager;
};

using EventList = std::vector<std::pair<u32, u32>>;

} // namespace

TEST_F(WidgetListTest, MousePhasesHoverSelectScrollAndDragTheThumb)
{
    TFWidgetList list;
    Build(list, 10);
    constexpr u16 L = VXMOUSE_LEFT_CLICK, H = VXMOUSE_LEFT_HELD, R = VXMOUSE_RIGHT_CLICK,
                  D = VXMOUSE_LEFT_DOUBLE_CLICK;
    const struct
    {
        float x, y;
        u16 buttons;
        i16 wheel;
        u32 phase;
        EventList events;
        u16 selected, hovered, first;
        bool captured;
    } steps[] = {
        {50, 35, 0, 0, 1, {{0, 0}}, kNoRow, kNoRow, 0, false},                 // enters over the rows
        {50, 35, 0, 0, 1, {{14, 1}}, kNoRow, 1, 0, false},                     // hovers row 1
        {50, 35, 0, 0, 1, {}, kNoRow, 1, 0, false},                            // no move, no event
        {50, 55, H, 0, 2, {{14, 2}}, kNoRow, 2, 0, true},                      // presses on row 2
        {50, 55, L, 0, 1, {{15, 2}}, 2, 2, 0, false},                          // releases: selects it
        {50, 55, 0, -3, 1, {{12, 0}}, 2, 2, 1, false},                         // wheel: one row down
        {50, 55, R, 0, 1, {{15, kNoRow}}, kNoRow, 2, 1, false},                // right click clears
        {50, 55, R, 0, 1, {}, kNoRow, 2, 1, false},                            // and only once
        {50, 55, D, 0, 1, {{2, 0}}, kNoRow, 2, 1, false},                      // double click activates
        {105, 100, 0, 0, 4, {{14, kNoRow}}, kNoRow, kNoRow, 1, false},         // onto the scroll bar
        {105, 105, L, 0, 4, {{12, 0}}, kNoRow, kNoRow, 2, false},              // below the thumb
        {105, 15, L, 0, 4, {{13, 0}}, kNoRow, kNoRow, 1, false},               // above the thumb
        {105, 40, H, 0, 5, {}, kNoRow, kNoRow, 1, true},                       // grabs the thumb
        {105, 50, H, 0, 5, {{12, 2}}, kNoRow, kNoRow, 2, true},                // past one step (9)
        {105, 55, H, 0, 5, {}, kNoRow, kNoRow, 2, true},                       // within a step
        {105, 40, H, 0, 5, {{13, 1}}, kNoRow, kNoRow, 1, true},                // back up
        {150, 150, L, 0, 0, {}, kNoRow, kNoRow, 1, false},                     // released outside
        {105, 60, 0, 1, 4, {{0, 0}}, kNoRow, kNoRow, 1, false},                // enters on the bar
        {105, 60, 0, 1, 4, {{13, 0}}, kNoRow, kNoRow, 0, false},               // wheel on the bar
        {50, 60, 0, 0, 1, {}, kNoRow, kNoRow, 0, false},                       // back to the rows
        {50, 60, H, 0, 2, {{14, 2}}, kNoRow, 2, 0, true},                      // presses on row 2
        {105, 60, H, 0, 3, {{14, kNoRow}}, kNoRow, kNoRow, 0, true},           // drags off the rows
        {300, 60, L, 0, 0, {}, kNoRow, kNoRow, 0, false},                      // releases outside
    };
    int index = 0;
    for (const auto& s : steps)
    {
        const VXWidgetMouse mouse = At(s.x, s.y, s.buttons, s.wheel);
        EXPECT_EQ(Events(list.HandleMouse(&mouse)), s.events) << "step " << index;
        EXPECT_EQ(list.GetMousePhase(), s.phase) << "step " << index;
        EXPECT_EQ(list.GetSelectedRow(), s.selected) << "step " << index;
        EXPECT_EQ(list.GetHoveredRow(), s.hovered) << "step " << index;
        EXPECT_EQ(list.GetFirstVisibleRow(), s.first) << "step " << index;
        EXPECT_EQ(manager.GetCapturedWidget() == &list, s.captured) << "step " << index;
        ++index;
    }
}

TEST_F(WidgetListTest, TheWheelReachesTheLastRowAndStopsThere)
{
    TFWidgetList list;
    Build(list, 7);
    VXWidgetMouse mouse = At(50, 50);
    list.HandleMouse(&mouse);
    mouse.wheel = -1;
    EXPECT_NE(list.HandleMouse(&mouse), nullptr);
    EXPECT_NE(list.HandleMouse(&mouse), nullptr);
    EXPECT_EQ(list.GetFirstVisibleRow(), 2); // rows 2 .. 6: the last row shows
    EXPECT_EQ(list.HandleMouse(&mouse), nullptr);
    EXPECT_EQ(list.GetRowAt(VXGeoPoint2D(50, 105)), 6);
    EXPECT_EQ(list.GetRowAt(VXGeoPoint2D(50, 5)), 1); // the row scrolled away above the area
}

TEST_F(WidgetListTest, ShortAndEmptyListsNeitherScrollNorSelect)
{
    for (u16 rows : {0, 3, 5})
    {
        TFWidgetList list;
        Build(list, rows);
        const VXWidgetMouse steps[] = {At(50, 30), At(50, 30, 0, -1), At(50, 30, 0, 1), At(105, 100),
                                       At(105, 105, VXMOUSE_LEFT_CLICK), At(105, 50, VXMOUSE_LEFT_HELD),
                                       At(105, 90, VXMOUSE_LEFT_HELD), At(105, 20, VXMOUSE_LEFT_HELD)};
        for (const VXWidgetMouse& mouse : steps)
            for (const auto& [kind, param] : Events(list.HandleMouse(&mouse)))
                EXPECT_TRUE(kind == 0 || kind == 14) << rows << " rows: event " << kind;
        EXPECT_EQ(list.GetFirstVisibleRow(), 0) << rows;
        EXPECT_EQ(list.GetSelectedRow(), kNoRow) << rows;
        if (rows == 0)
        {
            EXPECT_EQ(list.GetRowAt(VXGeoPoint2D(50, 30)), kNoRow);
        }
    }
}

TEST_F(WidgetListTest, EachFrameParityRedrawsOnlyWhatChangedSinceItsLastUpdate)
{
    TFWidgetList list;
    Build(list, 10);
    const VXWidgetDirtyRecord* first = list.Update(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->change, VXCHANGE_ERASE_DRAW);
    EXPECT_EQ(first->box.max, VXGeoPoint2D(110, 110));
    EXPECT_EQ(list.Update(2), nullptr);
    ASSERT_NE(list.Update(1), nullptr); // the other buffer still waits for its full redraw
    EXPECT_EQ(list.Update(3), nullptr);
    list.SetHoveredRow(4);
    EXPECT_NE(list.Update(4), nullptr);
    EXPECT_EQ(list.Update(6), nullptr);
    EXPECT_NE(list.Update(5), nullptr);
    list.Invalidate();
    EXPECT_NE(list.Update(6), nullptr);
    EXPECT_NE(list.Update(7), nullptr);
}

TEST_F(WidgetListTest, SaveGameListKeysMoveTheSelectionAndKeepItVisible)
{
    TFWidgetSaveGameList list;
    Build(list, 7);
    VXKeyboardState keys(500);
    u32 now = 1000;
    u8 buffer[256] = {};
    // Presses one key (after a release of every key) and returns the list's events.
    auto press = [&](u32 code) {
        std::fill(std::begin(buffer), std::end(buffer), 0);
        keys.Update(buffer, now += 100);
        buffer[code] = 0x80;
        keys.Update(buffer, now += 100);
        const VXWidgetMouse mouse = At(300, 300, 0, 0, &keys);
        return Events(list.HandleMouse(&mouse));
    };
    EXPECT_EQ(press(208), EventList{}); // no focus yet
    EXPECT_EQ(Events(list.TakeFocus(true)), (EventList{{15, 0}}));
    EXPECT_EQ(list.GetSelectedRow(), 0); // the first visible row, as nothing was hovered
    EXPECT_EQ(list.GetLastSound(), static_cast<i32>(20 << 16 | 1));
    const struct
    {
        u32 code;
        EventList events;
        u16 selected, first;
    } steps[] = {
        {208, {{15, 1}}, 1, 0}, {208, {{15, 2}}, 2, 0}, {208, {{15, 3}}, 3, 0}, {208, {{15, 4}}, 4, 0},
        {208, {{15, 5}}, 5, 1}, // below the fifth visible row: the list follows
        {208, {{15, 6}}, 6, 2}, {208, {{15, 6}}, 6, 2}, // the last row stays, still reported
        {200, {{15, 5}}, 5, 2}, {200, {{15, 4}}, 4, 2}, {200, {{15, 3}}, 3, 2}, {200, {{15, 2}}, 2, 2},
        {200, {{15, 1}}, 1, 1}, {200, {{15, 0}}, 0, 0}, {200, {{15, 0}}, 0, 0},
        {28, {{2, 0}}, 0, 0},
    };
    int index = 0;
    for (const auto& s : steps)
    {
        EXPECT_EQ(press(s.code), s.events) << "step " << index;
        EXPECT_EQ(list.GetSelectedRow(), s.selected) << "step " << index;
        EXPECT_EQ(list.GetFirstVisibleRow(), s.first) << "step " << index;
        ++index;
    }
    // A held key counts again only on its repeat ticks.
    const VXWidgetMouse held = At(300, 300, 0, 0, &keys);
    keys.Update(buffer, now += 10);
    EXPECT_EQ(list.HandleMouse(&held), nullptr);
    list.SetKeysEnabled(false);
    EXPECT_EQ(press(208), EventList{});
}

TEST_F(WidgetListTest, SaveGameListFocusSelectsTheHoveredRowOnlyWithoutASelection)
{
    TFWidgetSaveGameList empty;
    Build(empty, 0);
    EXPECT_EQ(empty.TakeFocus(true), nullptr);
    EXPECT_EQ(empty.GetSelectedRow(), kNoRow);

    TFWidgetSaveGameList list;
    Build(list, 7);
    list.SetHoveredRow(3);
    EXPECT_EQ(Events(list.TakeFocus(true)), (EventList{{15, 3}}));
    EXPECT_TRUE(list.HasFocus());
    EXPECT_EQ(list.TakeFocus(true), nullptr);
    EXPECT_EQ(list.TakeFocus(false), nullptr);
    EXPECT_FALSE(list.HasFocus());
    EXPECT_EQ(list.GetSelectedRow(), 3);
}
