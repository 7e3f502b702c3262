#include "VXLibNG/VXWidgetManager.h"
#include "FixedTestFont.h"
#include "VXLibNG/VXCursorSource.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWidgetButton.h"
#include "VXLibNG/VXWidgetContainer.h"
#include "WidgetFixture.h"

#include <algorithm>

namespace
{

std::vector<void*> Senders(VXWidgetEvent* chain)
{
    std::vector<void*> senders;
    for (; chain; chain = chain->next)
        senders.push_back(chain->sender);
    return senders;
}

void* W(VXWidget& widget)
{
    return &widget;
}

// Two windows over the same spot, each with a button at (10, 10)-(30, 20) of the screen.
class ManagerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (VXWidgetContainer* window : {&lower, &upper})
            window->Create(u"", VXGeoBoundingBox2D(0, 0, 100, 100), 0);
        lowerButton.Create(u"", VXGeoBoundingBox2D(10, 10, 10, 10), 1, kButton);
        upperButton.Create(u"", VXGeoBoundingBox2D(10, 10, 10, 10), 2, kButton);
        lower.AddWidget(&lowerButton);
        upper.AddWidget(&upperButton);
        manager.SetSurface(0);
        manager.ProcessMouse(still, keys, true); // creates the cursor
    }

    VXWidgetEvent* Frame(float x, float y)
    {
        manager.SetCursorPosition(VXGeoPoint2D(x, y));
        return manager.ProcessMouse(still, keys, false);
    }

    VXMouseState still;
    u8 keys[256] = {};
    VXWidgetManager manager;
    VXWidgetContainer lower, upper;
    VXWidgetButton lowerButton, upperButton;
};

} // namespace

TEST_F(ManagerTest, EveryActiveWindowIsAskedFromTheBottomUp)
{
    EXPECT_TRUE(manager.AddWindow(&lower));
    EXPECT_TRUE(manager.AddWindow(&upper));
    EXPECT_FALSE(manager.AddWindow(&lower));
    EXPECT_EQ(Senders(Frame(15, 15)), (std::vector<void*>{&lower, W(lowerButton), &upper, W(upperButton)}));

    manager.BringWindowToFront(&lower);
    EXPECT_EQ(Senders(Frame(15, 15)), (std::vector<void*>{&upper, W(upperButton), &lower, W(lowerButton)}));

    manager.SetWindowActive(&upper, false);
    EXPECT_EQ(Senders(Frame(15, 15)), (std::vector<void*>{&lower, W(lowerButton)}));
    EXPECT_EQ(manager.ProcessMouse(still, keys, true), nullptr);

    EXPECT_TRUE(manager.RemoveWindow(&lower));
    EXPECT_FALSE(manager.RemoveWindow(&lower));
    EXPECT_EQ(manager.GetWindows(), (std::vector<VXWidgetContainer*>{&upper}));
}

TEST_F(ManagerTest, CapturesTakeTheMouseAloneAndLeaveWithTheirWindow)
{
    manager.AddWindow(&lower);
    manager.AddWindow(&upper);
    manager.SetWindowActive(&lower, false);
    manager.SetCapturedWidget(&lowerButton); // in a window without the mouse flag
    EXPECT_EQ(Senders(Frame(15, 15)), (std::vector<void*>{W(lowerButton)}));
    manager.SetCapturedWindow(&upper); // a captured window wins over a captured widget
    EXPECT_EQ(Senders(Frame(15, 15)), (std::vector<void*>{&upper, W(upperButton)}));
    manager.SetCapturedWindow(nullptr);
    manager.SetCapturedWidget(nullptr);
    EXPECT_EQ(Senders(Frame(15, 15)), (std::vector<void*>{&upper, W(upperButton)}));

    // A window that leaves takes its captures and its tooltip along.
    upperButton.SetTooltipOn(true);
    Frame(15, 15);
    EXPECT_EQ(manager.GetTooltipOwner(), W(upperButton));
    manager.SetCapturedWidget(&upperButton);
    manager.SetCapturedWindow(&upper);
    EXPECT_TRUE(manager.RemoveWindow(&upper));
    EXPECT_EQ(manager.GetCapturedWidget(), nullptr);
    EXPECT_EQ(manager.GetCapturedWindow(), nullptr);
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);
    manager.SetCapturedWidget(&lowerButton);
    EXPECT_TRUE(manager.RemoveWindow(nullptr));
    EXPECT_EQ(manager.GetCapturedWidget(), nullptr);
}

TEST_F(ManagerTest, TooltipsShowAfterTheDelayForOneHoveredSender)
{
    manager.AddWindow(&lower);
    manager.SetTooltipDelay(25);
    lowerButton.SetTooltipOn(true);
    lowerButton.SetTooltip(u"tip");
    for (int frame = 1; frame <= 26; ++frame)
    {
        Frame(15, 15);
        ASSERT_FALSE(manager.IsTooltipShown()) << frame;
    }
    Frame(15, 15);
    EXPECT_TRUE(manager.IsTooltipShown()); // the 27th frame
    EXPECT_EQ(manager.GetTooltipText(), u"tip");
    Frame(60, 60); // away: the owner's leave event keeps the shown tooltip for this frame
    EXPECT_TRUE(manager.IsTooltipShown());
    Frame(60, 60);
    EXPECT_FALSE(manager.IsTooltipShown());
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);

    // A disabled button with its tooltip on still times its tooltip.
    lowerButton.SetEnabled(false);
    for (int frame = 1; frame <= 27; ++frame)
        Frame(15, 15);
    EXPECT_TRUE(manager.IsTooltipShown());

    // Two tooltip senders in one chain race: the count restarts every frame.
    lowerButton.SetEnabled(true);
    manager.AddWindow(&upper);
    upperButton.SetTooltipOn(true);
    for (int frame = 1; frame <= 100; ++frame)
        Frame(15, 15);
    EXPECT_FALSE(manager.IsTooltipShown());
    EXPECT_EQ(manager.GetTooltipCounter(), 0u);
    EXPECT_EQ(manager.GetTooltipOwner(), W(upperButton));

    // A window's tooltip counts while the mouse is over it.
    manager.RemoveWindow(&upper);
    lowerButton.SetTooltipOn(false);
    lower.SetTooltipOn(true);
    lower.SetTooltip(u"window");
    for (int frame = 1; frame <= 27; ++frame)
        Frame(50, 50);
    EXPECT_EQ(manager.GetTooltipText(), u"window");
}

namespace
{

// The pointer picture the tooltip is placed by: one frame of 32 x 24 pixels for every cursor,
// the threaded input's cursor source while it lives.
class TooltipPointerPicture : public VXCursorSource
{
public:
    explicit TooltipPointerPicture(VXDrawManager& drawManager) : m_surface(drawManager.CreateSurface(32, 24))
    {
        VXThreadedInput::SetCursorSource(this);
    }
    ~TooltipPointerPicture() override { VXThreadedInput::SetCursorSource(nullptr); }
    u32 GetFrameCount(u16) override { return 1; }
    bool GetFrameSurface(u16, u16, u32& surfaceId) override
    {
        surfaceId = m_surface;
        return true;
    }
    VXGeoVector2D GetHotspot(u16) override { return VXGeoVector2D(1, 1); }
    u8 GetDrawMode(u16) override { return 1; }
    u32 GetFrameDelay(u16) override { return 4; }

private:
    u32 m_surface;
};

} // namespace

TEST_F(ManagerTest, TooltipsStayOnTheScreen)
{
    FixedTestFont font; // 10 pixels a character, 20 a line
    manager.SetTooltipFonts(&font, nullptr);
    TooltipPointerPicture pointer(*drawManager);
    VXThreadedInput threaded;
    threaded.AttachDisplay(0);
    VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, false);
    ASSERT_EQ(VXThreadedInput::GetCursorFrameSize(), VXGeoVector2D(32, 24));
    manager.AddWindow(&lower);
    manager.SetTooltipDelay(0);
    lower.SetArea(VXGeoBoundingBox2D(0, 0, kScreenWidth, kScreenHeight));
    lower.SetTooltipOn(true);

    struct Case
    {
        const char* name;
        std::u16string text;
        float x, y;
    };
    const Case cases[] = {
        {"room on the right", u"ABCDE", 50, 100},
        {"flipped to the left of the pointer", u"ABCDEFGHIJ", 300, 100},
        {"wrapped from the anchor to the right edge", u"AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH", 60, 100},
        {"wrapped and raised off the bottom", u"AAAA BBBB CCCC DDDD EEEE FFFF GGGG HHHH", 60, 239},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lower.SetTooltip(c.text);
        Frame(c.x, c.y);
        Frame(c.x, c.y);
        ASSERT_TRUE(manager.IsTooltipShown());
        font.drawn.clear();
        manager.Render(0);
        std::vector<FixedTestFont::Glyph> glyphs;
        std::copy_if(font.drawn.begin(), font.drawn.end(), std::back_inserter(glyphs),
                     [](const FixedTestFont::Glyph& g) { return !g.measureOnly; });
        ASSERT_FALSE(glyphs.empty());
        float left = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const auto& g : glyphs)
        {
            left = std::min(left, g.x);
            right = std::max(right, g.x + 10);
            bottom = std::max(bottom, g.y + 20);
        }
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, static_cast<float>(kScreenWidth));
        EXPECT_LE(bottom, static_cast<float>(kScreenHeight));
        // One line above the pointer picture's lower edge, beside it: right of the picture, or
        // the box's own width left of the pointer's position when the right has no room. The
        // text stands the text layout's margin (2) inside its box.
        if (c.x == 50)
        {
            EXPECT_EQ(left, 50.0f + 32.0f + 2.0f);
            EXPECT_EQ(glyphs.front().y, 100.0f + 24.0f - 20.0f);
            EXPECT_EQ(glyphs.front().y, glyphs.back().y);
        }
        else if (c.x == 300)
        {
            EXPECT_EQ(left, 300.0f - (100.0f + 2.0f * 2.0f + 1.0f) + 2.0f); // ten letters, margins, extra pixel
            EXPECT_EQ(glyphs.front().y, 100.0f + 24.0f - 20.0f);
        }
        else
        {
            EXPECT_GE(left, c.x + 32.0f); // the wrapped box starts at its anchor, right of the picture
            EXPECT_NE(glyphs.front().y, glyphs.back().y); // on more than one line
        }
    }
    manager.SetTooltipFonts(nullptr, nullptr);
}

TEST_F(ManagerTest, WithABackgroundOnlyChangedBoxesAreDrawnInBothBuffers)
{
    constexpr u16 kBackground = 0x0841, kMarker = 0xF81F;
    const VXSurfaceId background = drawManager->CreateSurface(kScreenWidth, kScreenHeight);
    drawManager->Fill(background, nullptr, kBackground);
    manager.SetBackgroundSurface(background);
    manager.AddWindow(&lower);
    u32 frame = 0;
    manager.RedrawAll(&frame);
    EXPECT_EQ(frame, 2u);
    // Both buffers hold the background and the idle button; a marker goes into each.
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        EXPECT_EQ(Pixel(15, 15), kButtonColour + 1);
        EXPECT_EQ(Pixel(200, 200), kBackground);
        drawManager->Fill(0, nullptr, kMarker);
        drawManager->Fill(0, &lowerButton.GetArea(), 0); // the button's box is ours to redraw
        drawManager->Flip();
    }

    auto render = [&]
    {
        manager.Render(frame++);
        drawManager->Flip();
    };
    render();
    render();
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        EXPECT_EQ(Pixel(200, 200), kMarker); // untouched outside the changed boxes
        EXPECT_EQ(Pixel(15, 15), 0);         // nothing changed: not drawn again
        drawManager->Flip();
    }

    Frame(15, 15); // hover
    render();
    render();
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        EXPECT_EQ(Pixel(15, 15), kButtonColour + 2);
        EXPECT_EQ(Pixel(10, 10), 0); // keyed pixel: not restored, not drawn
        EXPECT_EQ(Pixel(200, 200), kMarker);
        drawManager->Flip();
    }

    lowerButton.SetShowIdlePicture(false);
    Frame(60, 60); // away with no idle picture: the box is erased from the background
    render();
    render();
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        EXPECT_EQ(Pixel(10, 10), kBackground);
        EXPECT_EQ(Pixel(200, 200), kMarker);
        drawManager->Flip();
    }
    drawManager->DeleteSurface(background);
}

TEST_F(ManagerTest, ATooltipIsErasedFromItsBufferTwoFramesLater)
{
    constexpr u16 kBackground = 0x0841, kMarker = 0xF81F;
    const VXSurfaceId background = drawManager->CreateSurface(kScreenWidth, kScreenHeight);
    drawManager->Fill(background, nullptr, kBackground);
    manager.SetBackgroundSurface(background);
    FixedTestFont font;
    manager.SetTooltipFonts(&font, nullptr);
    manager.SetTooltipDelay(0);
    manager.AddWindow(&lower);
    lower.SetTooltipOn(true);
    lower.SetTooltip(u"ABC");
    Frame(50, 60);
    Frame(50, 60);
    ASSERT_TRUE(manager.IsTooltipShown());

    manager.Render(0); // manager frame 1: the tooltip's box is remembered for this buffer
    ASSERT_TRUE(manager.IsDirty(1));
    const VXGeoBoundingBox2D box = manager.GetDirtyBox(1);
    EXPECT_TRUE(box.Contains(VXGeoPoint2D(51, 41)));
    // The font draws no pixels: mark the box as the tooltip would have covered it.
    drawManager->Fill(0, &box, kMarker);
    drawManager->Flip();
    manager.Render(1);
    drawManager->Flip();

    Frame(500, 500); // away from the window: the tooltip goes
    Frame(500, 500);
    ASSERT_FALSE(manager.IsTooltipShown());
    manager.Render(2); // the first buffer again: its tooltip box comes back from the background
    EXPECT_FALSE(manager.IsDirty(1));
    EXPECT_EQ(Pixel(static_cast<i32>(box.min.x) + 1, static_cast<i32>(box.min.y) + 1), kBackground);
    manager.SetTooltipFonts(nullptr, nullptr);
    drawManager->DeleteSurface(background);
}

namespace
{

// Holds the mouse as an editing field does and lets it go at a press off itself.
class HoldingWidget : public VXWidgetButton
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse* mouse) override
    {
        if (mouse->manager->GetCapturedWidget() == this && (mouse->buttons & VXMOUSE_LEFT_HELD) &&
            !IsHit(mouse->position))
        {
            mouse->manager->SetCapturedWidget(nullptr);
            return RaiseEvent(VXEVENT_EDIT_END);
        }
        return nullptr;
    }
};

} // namespace

// A press on a button while another widget holds the mouse ends the hold and presses the button:
// the release that follows is the button's click.
TEST_F(ManagerTest, APressThatEndsAHoldGoesOnToTheWidgetUnderThePointer)
{
    HoldingWidget holder;
    holder.Create(u"", VXGeoBoundingBox2D(50, 50, 50, 50), 3, kButton);
    lower.AddWidget(&holder);
    manager.AddWindow(&lower);
    manager.SetCapturedWidget(&holder);
    auto frame = [&](float x, float y, bool left)
    {
        manager.SetCursorPosition(VXGeoPoint2D(x, y));
        VXMouseState mouse;
        mouse.left = left ? 1 : 0;
        return manager.ProcessMouse(mouse, keys, false);
    };
    EXPECT_EQ(frame(15, 15, false), nullptr); // held: the button does not see the pointer come
    VXWidgetEvent* press = frame(15, 15, true);
    EXPECT_EQ(manager.GetCapturedWidget(), nullptr);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->sender, W(holder));
    EXPECT_EQ(press->kind, VXEVENT_EDIT_END);
    const std::vector<void*> pressed = Senders(press);
    EXPECT_NE(std::find(pressed.begin(), pressed.end(), W(lowerButton)), pressed.end()); // the button is pressed
    bool clicked = false;
    for (VXWidgetEvent* event = frame(15, 15, false); event; event = event->next)
        clicked = clicked || (event->sender == W(lowerButton) && event->kind == VXEVENT_CLICK);
    EXPECT_TRUE(clicked);
}
