#include "MenuFixture.h"
#include "VXLibNG/VXFocusable.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "VXLibNG/VXWidgetManager.h"
#include "game/menus/TFFocusManager.h"
#include "platform/KeyCodes.h"
#include "platform/ManualClock.h"

#include <memory>

namespace
{

class Field : public VXFocusable
{
public:
    explicit Field(VXWidget* widget) : m_widget(widget) {}
    VXWidget* GetWidget() override { return m_widget; }
    VXWidgetEvent* TakeFocus(bool focus) override
    {
        focused = focus;
        return nullptr;
    }
    bool focused = false;

private:
    VXWidget* m_widget;
};

// Seven buttons in a column at x 50-70, y 20 + 25 i; the frame's keys advance on a virtual clock
// by 40 ms an update, as the menus' loop reads them.
class FocusTest : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        window.Create(u"", VXGeoBoundingBox2D(0, 0, kScreenWidth, kScreenHeight), 0);
        for (int i = 0; i < 7; ++i)
        {
            buttons[i].Create(u"", VXGeoBoundingBox2D(50, 20.0f + 25.0f * i, 50, 20.0f + 25.0f * i), i,
                              kButton);
            window.AddWidget(&buttons[i]);
        }
        keys.Update(buffer);
    }

    void AddAll(bool reachable = true)
    {
        for (KeyButton& b : buttons)
            focus.AddButton(&b, reachable);
    }

    // One update: the key changes, the mouse at a point; returns the screen's chain.
    VXWidgetEvent* Step(int key = -1, bool down = true)
    {
        if (key >= 0)
            buffer[key] = down ? 0x80 : 0;
        clock.Advance(40);
        keys.Update(buffer);
        mouse.keys = &keys;
        mouse.manager = &manager;
        return focus.ProcessInput(window.HandleMouse(&mouse), &mouse, &manager);
    }

    int Focused() const
    {
        for (int i = 0; i < 7; ++i)
            if (focus.GetFocusedButton() == &buttons[i])
                return i;
        return -1;
    }

    static bool HasClick(VXWidgetEvent* chain, const VXWidget* sender)
    {
        for (; chain; chain = chain->next)
            if (chain->kind == VXEVENT_CLICK && chain->sender == sender)
                return true;
        return false;
    }

    platform::ManualClock clock;
    VXKeyboardState keys{500};
    u8 buffer[256] = {};
    VXWidgetMouse mouse = Mouse(5, 5);
    VXWidgetManager manager;
    VXWidgetContainer window;
    KeyButton buttons[7];
    TFFocusManager focus{false};
};

} // namespace

TEST_F(FocusTest, ArrowsWalkTheReachableButtonsAndWrap)
{
    AddAll();
    Step(KeyCode::Down);
    EXPECT_EQ(Focused(), 0); // no focus, mouse outside: the first button
    EXPECT_TRUE(buttons[0].focused);
    Step(KeyCode::Down, false);
    Step();
    EXPECT_EQ(Focused(), 0);
    focus.ClearFocus();
    Step(KeyCode::Up);
    EXPECT_EQ(Focused(), 6); // no focus: the last
    Step(KeyCode::Up, false);
    Step(KeyCode::Down);
    EXPECT_EQ(Focused(), 0); // from the last, wrapped to the first
    EXPECT_FALSE(buttons[6].focused);
    EXPECT_TRUE(buttons[6].flag); // another button has the focus
    Step(KeyCode::Down, false);
    Step(KeyCode::Numpad2); // the keypad arrow acts alike
    EXPECT_EQ(Focused(), 1);
    Step(KeyCode::Numpad2, false);

    // The mouse resting on the third button counts as its focus.
    focus.ClearFocus();
    mouse.position = VXGeoPoint2D(60, 75);
    Step();
    Step(KeyCode::Down);
    EXPECT_EQ(Focused(), 3);
}

TEST_F(FocusTest, UnreachableButtonsAreSkippedButTheirKeysWork)
{
    for (int i = 0; i < 7; ++i)
        focus.AddButton(&buttons[i], i != 1);
    Step(KeyCode::Down);
    Step(KeyCode::Down, false);
    Step(KeyCode::Down);
    EXPECT_EQ(Focused(), 2);

    TFFocusManager none(false);
    for (KeyButton& b : buttons)
        none.AddButton(&b, false);
    none.MapKey(&buttons[4], KeyCode::Escape);
    buffer[KeyCode::Down] = 0;
    Step();
    buffer[KeyCode::Down] = 0x80;
    keys.Update(buffer);
    mouse.keys = &keys;
    none.ProcessInput(nullptr, &mouse, &manager);
    EXPECT_EQ(none.GetFocusedButton(), nullptr);
    buffer[KeyCode::Escape] = 0x80;
    keys.Update(buffer);
    none.ProcessInput(nullptr, &mouse, &manager);
    EXPECT_EQ(none.GetFocusedButton(), &buttons[4]);
}

// The mouse resting on a button the arrows cannot reach lends it no focus: Return clicks
// nothing and the mapped key still works.
TEST_F(FocusTest, WithNoReachableButtonTheButtonUnderTheMouseStaysUnfocused)
{
    AddAll(false);
    focus.MapKey(&buttons[4], KeyCode::Escape);
    mouse.position = VXGeoPoint2D(60, 75);
    Step();
    for (int arrow : {KeyCode::Down, KeyCode::Up})
    {
        Step(arrow);
        EXPECT_EQ(Focused(), -1);
        EXPECT_FALSE(buttons[2].focused);
        Step(arrow, false);
    }
    Step(KeyCode::Return);
    Step(KeyCode::Return, false);
    EXPECT_FALSE(HasClick(Step(), &buttons[2]));
    Step(KeyCode::Escape);
    EXPECT_EQ(Focused(), 4);
    Step(KeyCode::Escape, false);
    EXPECT_TRUE(HasClick(Step(), &buttons[4]));
}

TEST_F(FocusTest, HeldArrowsRepeatAfter400AndEvery50Milliseconds)
{
    AddAll();
    std::vector<int> focusByUpdate;
    Step(KeyCode::Down);
    focusByUpdate.push_back(Focused());
    for (int update = 1; update <= 14; ++update)
    {
        Step();
        focusByUpdate.push_back(Focused());
    }
    // Updates every 40 ms: the press, the first repeat at 440 ms, the next at 520 ms.
    EXPECT_EQ(focusByUpdate, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2}));
}

TEST_F(FocusTest, ReturnClicksTheFocusedButtonOneUpdateAfterItsRelease)
{
    AddAll();
    Step(KeyCode::Down);
    Step(KeyCode::Down, false);
    Step(KeyCode::Return);
    EXPECT_TRUE(buttons[0].pressedLook);
    for (int update = 0; update < 20; ++update)
        EXPECT_FALSE(HasClick(Step(), &buttons[0]));
    EXPECT_EQ(buttons[0].pressCount, 1); // held: pressed once
    EXPECT_FALSE(HasClick(Step(KeyCode::Return, false), &buttons[0]));
    EXPECT_TRUE(HasClick(Step(), &buttons[0]));
    EXPECT_EQ(Focused(), -1);
    EXPECT_FALSE(buttons[0].pressedLook);
}

TEST_F(FocusTest, MappedKeysPressTheirButtonUnlessTheFocusMoves)
{
    AddAll();
    focus.MapKey(&buttons[1], KeyCode::Escape);
    focus.MapKey(&buttons[5], KeyCode::Escape); // a later mapping replaces the button
    Step(KeyCode::Escape);
    EXPECT_EQ(Focused(), 5);
    EXPECT_TRUE(buttons[5].pressedLook);
    EXPECT_FALSE(HasClick(Step(), &buttons[5]));
    EXPECT_FALSE(HasClick(Step(KeyCode::Escape, false), &buttons[5]));
    EXPECT_TRUE(HasClick(Step(), &buttons[5]));
    EXPECT_EQ(Focused(), -1);

    // The mouse moving onto a widget in between cancels the click.
    Step(KeyCode::Escape);
    mouse.position = VXGeoPoint2D(60, 75);
    Step();
    EXPECT_EQ(Focused(), -1);
    Step(KeyCode::Escape, false);
    EXPECT_FALSE(HasClick(Step(), &buttons[5]));

    // A mapped key does nothing while the arrows have given the focus.
    Step(KeyCode::Down);
    const int arrowFocus = Focused();
    Step(KeyCode::Escape);
    EXPECT_EQ(Focused(), arrowFocus);
    EXPECT_FALSE(buttons[5].pressedLook);
}

TEST_F(FocusTest, TheMouseTakesTheFocusOnlyOnAWidgetThatIsNotPassedThrough)
{
    AddAll();
    focus.AddPassThrough(&buttons[3]);
    Step(KeyCode::Down);
    Step(KeyCode::Down, false);
    mouse.position = VXGeoPoint2D(200, 200); // no widget there: the window's event only
    Step();
    EXPECT_EQ(Focused(), 0);
    mouse.position = VXGeoPoint2D(60, 100); // the pass-through button
    Step();
    EXPECT_EQ(Focused(), 0);
    mouse.position = VXGeoPoint2D(60, 125);
    Step();
    EXPECT_EQ(Focused(), -1);

    // While a widget holds the mouse, the events pass unchanged.
    manager.SetCapturedWidget(&buttons[0]);
    Step(KeyCode::Down, false);
    Step(KeyCode::Down);
    EXPECT_EQ(Focused(), -1);
    manager.SetCapturedWidget(nullptr);
}

TEST_F(FocusTest, SwitchedOffKeysDoNothing)
{
    AddAll();
    focus.MapKey(&buttons[2], KeyCode::Escape);
    focus.EnableKeys(false);
    Step(KeyCode::Down);
    Step(KeyCode::Return);
    EXPECT_EQ(Focused(), -1);
    focus.EnableKeyMap(false);
    Step(KeyCode::Escape);
    Step(KeyCode::Escape, false);
    EXPECT_FALSE(HasClick(Step(), &buttons[2]));
    EXPECT_EQ(Focused(), -1);
}

TEST_F(FocusTest, TheOtherArrowsWalkTheFocusableGroup)
{
    AddAll();
    Field first(&buttons[0]), second(&buttons[1]);
    focus.AddFocusable(&first);
    focus.AddFocusable(&second);
    EXPECT_EQ(first.GetFocusOwner(), &focus);
    Step(KeyCode::Right); // none focused: nothing
    EXPECT_EQ(focus.GetFocusedFocusable(), nullptr);
    Step(KeyCode::Right, false);
    Step(KeyCode::Left); // none focused: the last
    EXPECT_EQ(focus.GetFocusedFocusable(), &second);
    Step(KeyCode::Left, false);
    Step(KeyCode::Left);
    EXPECT_EQ(focus.GetFocusedFocusable(), &first);
    EXPECT_FALSE(second.focused);
    Step(KeyCode::Left, false);
    Step(KeyCode::Down); // buttons wait while a focusable has the keys
    EXPECT_EQ(Focused(), -1);
    Step(KeyCode::Down, false);
    Step(KeyCode::Right);
    Step(KeyCode::Right, false);
    Step(KeyCode::Right); // past the last: none
    EXPECT_EQ(focus.GetFocusedFocusable(), nullptr);
    EXPECT_FALSE(second.focused);
}
