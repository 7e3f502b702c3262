/*
 * Drives a button, a small blend widget and bare bitmap renderers on the fixture's headless screen
 * and checks the events, phases, states, change records and sizes that come back. Mouse and
 * keyboard input goes in through HandleMouse, which moves the phase, and the phase shows up again
 * in GetState. Drawing has a fixed order: Update(buffer) says what must change in that buffer,
 * Draw carries it out, and the next Update of the same buffer then answers VXCHANGE_NONE.
 * Googletest builds the fixture afresh for each test, so no widget state passes between them.
 */
#include "VXLibNG/VXWidgetBlend.h"
#include "VXLibNG/VXWidgetButton.h"
#include "VXLibNG/VXMouseCursor.h"
#include "WidgetFixture.h"

#include <string>

namespace
{

// Expected kind of a frame that must return no event. It is tested before the cast to u32, so it
// is never compared with a real kind.
constexpr int kNone = -1;

// One frame of input for a button and the event kind it must raise.
struct Frame
{
    float x, y;
    u16 buttons;
    int key; // hot key: 1 down, 0 up, -1 unchanged
    int kind;
    // Phase expected after the frame, checked even when no event is raised.
    u32 phase;
};

// The frames run in order on one button, so what a frame expects depends on the frames before it.
struct PhaseCase
{
    const char* name;
    bool enabled;
    // Decides whether a disabled button still reports VXEVENT_DISABLED_OVER.
    bool tooltip;
    // When false, going from a click to plain hover raises nothing and leaves the phase at
    // VXPHASE_CLICKED.
    bool hoverEvents;
    u32 resource;
    std::vector<Frame> frames;
};

constexpr u16 kHotKey = 0x1E;
constexpr float kInX = 110, kInY = 55;   // inside the button at (100, 50)-(120, 60)
constexpr float kOutX = 10, kOutY = 10;  // away from it
// Half a pixel inside the corner, because a point exactly on the border misses anyway. 100.5 - 100
// = 0.5 falls in column 0, and adding 1 gives column 1, which is opaque.
constexpr float kKeyX = 100.5f, kKeyY = 50.5f; // its keyed top-left pixel

class ButtonTest : public WidgetFixture
{
};

// Smallest concrete blend widget: it ignores the mouse, and the test sets the state directly
// instead of reaching it through input.
class BlendBox : public VXWidgetBlend
{
public:
    VXWidgetEvent* HandleMouse(const VXWidgetMouse*) override { return nullptr; }
    u32 GetState() override { return state; }
    u32 state = 0;
};

} // namespace

TEST_F(ButtonTest, MousePhasesFollowTheirBindingOrder)
{
    const u16 held = VXMOUSE_LEFT_HELD, click = VXMOUSE_LEFT_CLICK, right = VXMOUSE_RIGHT_CLICK;
    // The two hover cases belong together. With hover events on, the idle frame moves the phase
    // back to VXPHASE_OVER, so the next click is a plain click; with them off the phase stays
    // VXPHASE_CLICKED and the next click counts as repeated.
    const std::vector<PhaseCase> cases = {
        {"held beats a click of the same frame", true, false, true, kButton,
         {{kInX, kInY, static_cast<u16>(held | click), -1, VXEVENT_OVER, VXPHASE_PRESSED},
          {kInX, kInY, click, -1, VXEVENT_CLICK, VXPHASE_CLICKED}}},
        {"hot key beats the mouse, even away from the button", true, false, true, kButton,
         {{kOutX, kOutY, 0, 1, VXEVENT_OVER, VXPHASE_PRESSED},
          {kInX, kInY, right, 0, VXEVENT_CLICK, VXPHASE_CLICKED},
          {kOutX, kOutY, 0, -1, VXEVENT_LEAVE, VXPHASE_AWAY}}},
        {"one leave event", true, false, true, kButton,
         {{kInX, kInY, 0, -1, VXEVENT_OVER, VXPHASE_OVER},
          {kOutX, kOutY, 0, -1, VXEVENT_LEAVE, VXPHASE_AWAY},
          {kOutX, kOutY, 0, -1, kNone, VXPHASE_AWAY}}},
        {"click then click gives 2 then 7", true, false, true, kButton,
         {{kInX, kInY, click, -1, VXEVENT_CLICK, VXPHASE_CLICKED},
          {kInX, kInY, click, -1, VXEVENT_REPEATED_CLICK, VXPHASE_CLICKED},
          {kInX, kInY, 0, -1, VXEVENT_OVER, VXPHASE_OVER},
          {kInX, kInY, click, -1, VXEVENT_CLICK, VXPHASE_CLICKED}}},
        {"silent hover keeps the repeated click", true, false, false, kButton,
         {{kInX, kInY, click, -1, VXEVENT_CLICK, VXPHASE_CLICKED},
          {kInX, kInY, 0, -1, kNone, VXPHASE_CLICKED},
          {kInX, kInY, click, -1, VXEVENT_REPEATED_CLICK, VXPHASE_CLICKED}}},
        {"right click stays over", true, false, true, kButton,
         {{kInX, kInY, right, -1, VXEVENT_RIGHT_CLICK, VXPHASE_OVER}}},
        {"disabled with tooltip raises 18 only", false, true, true, kButton,
         {{kInX, kInY, click, 1, VXEVENT_DISABLED_OVER, VXPHASE_AWAY},
          {kOutX, kOutY, 0, 0, kNone, VXPHASE_AWAY}}},
        {"disabled without tooltip is silent", false, false, true, kButton,
         {{kInX, kInY, click, -1, kNone, VXPHASE_AWAY}}},
        {"disabled without a disabled picture is silent", false, true, true, kNoDisabled,
         {{kInX, kInY, 0, -1, kNone, VXPHASE_AWAY}}},
        {"keyed pixel is no hit", true, false, true, kButton,
         {{kKeyX, kKeyY, click, -1, kNone, VXPHASE_AWAY},
          {kKeyX + 1, kKeyY, click, -1, VXEVENT_CLICK, VXPHASE_CLICKED}}},
        {"the border is no hit", true, false, true, kButton,
         {{100, 55, click, -1, kNone, VXPHASE_AWAY}, {120, 55, click, -1, kNone, VXPHASE_AWAY}}},
    };
    for (const PhaseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VXWidgetButton button;
        // Minimum and maximum are the same point, so the button takes its size from the picture:
        // 20 x 10 gives (100, 50)-(120, 60).
        ASSERT_TRUE(button.Create(u"b", VXGeoBoundingBox2D(100, 50, 100, 50), 7, c.resource));
        button.SetSurface(0);
        button.SetEnabled(c.enabled);
        button.SetTooltipOn(c.tooltip);
        button.SetHoverEvents(c.hoverEvents);
        button.SetHotKey(kHotKey);
        VXKeyboardState keys(500);
        u8 buffer[256] = {};
        // One update with every key up comes first, so a hot key pressed in frame 0 follows a
        // released state.
        keys.Update(buffer, 0);
        u32 now = 1000;
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            const Frame& f = c.frames[i];
            // The buffer outlives the frame: with key -1 the hot key keeps its last value, so a
            // pressed key stays down until a frame writes 0.
            if (f.key >= 0)
                buffer[kHotKey] = f.key ? 0x80 : 0;
            keys.Update(buffer, now += 40);
            VXWidgetMouse mouse = Mouse(f.x, f.y, f.buttons, &keys);
            VXWidgetEvent* event = button.HandleMouse(&mouse);
            if (f.kind == kNone)
            {
                EXPECT_EQ(event, nullptr) << "frame " << i;
            }
            else
            {
                // An assertion, not an expectation, because the next lines dereference the event.
                // A failure here ends the whole test, including the remaining cases.
                ASSERT_NE(event, nullptr) << "frame " << i;
                EXPECT_EQ(event->kind, static_cast<u32>(f.kind)) << "frame " << i;
                EXPECT_EQ(event->sender, static_cast<VXWidget*>(&button));
                // One frame gives a single event, not a chain, even when key and mouse act
                // together.
                EXPECT_EQ(event->next, nullptr);
            }
            EXPECT_EQ(button.GetMousePhase(), f.phase) << "frame " << i;
        }
    }
}

TEST_F(ButtonTest, StatesPickThePicturesAndChangesAreReportedOncePerBuffer)
{
    VXWidgetButton button;
    button.Create(u"", VXGeoBoundingBox2D(100, 50, 100, 50), 1, kButton);
    button.SetSurface(0);
    EXPECT_EQ(button.GetArea().max, VXGeoPoint2D(120, 60)); // sized from the pictures
    EXPECT_EQ(button.GetState(), 1u);

    // The argument is the buffer number. Draw takes none, so each Draw here directly follows the
    // Update whose change it must carry out.
    VXWidgetDirtyRecord* record = button.Update(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->change, VXCHANGE_DRAW);
    EXPECT_EQ(record->widget, &button);
    EXPECT_EQ(record->box.max, VXGeoPoint2D(120, 60));
    button.Draw();
    // 0x1001 is the idle picture of state 1. Column 101 is read because column 100 holds the
    // colour key in the top row.
    EXPECT_EQ(Pixel(101, 50), kButtonColour + 1);
    EXPECT_EQ(Pixel(100, 50), 0); // keyed pixel not copied
    EXPECT_EQ(button.Update(0)->change, VXCHANGE_NONE);
    EXPECT_EQ(button.Update(1)->change, VXCHANGE_DRAW); // the other buffer has not seen it yet
    button.Draw();
    EXPECT_EQ(button.Update(1)->change, VXCHANGE_NONE);

    VXWidgetMouse over = Mouse(kInX, kInY);
    button.HandleMouse(&over);
    EXPECT_EQ(button.GetState(), 2u);
    EXPECT_EQ(button.Update(0)->change, VXCHANGE_DRAW);
    button.Draw();
    EXPECT_EQ(Pixel(110, 55), kButtonColour + 2);

    // Without its idle picture a button at rest shows nothing: erase once, then nothing.
    VXWidgetMouse away = Mouse(kOutX, kOutY);
    button.HandleMouse(&away);
    button.SetShowIdlePicture(false);
    EXPECT_EQ(button.GetState(), 255u);
    // Buffer 0 still holds the hover picture, since no Update ran between leaving the button and
    // hiding the idle picture. That leftover is what must be erased.
    EXPECT_EQ(button.Update(0)->change, VXCHANGE_ERASE);
    button.Draw();
    EXPECT_EQ(button.Update(0)->change, VXCHANGE_NONE);
    // A state coming back after nothing was drawn is drawn, not erased first.
    button.SetShowIdlePicture(true);
    EXPECT_EQ(button.Update(0)->change, VXCHANGE_DRAW);

    button.SetEnabled(false);
    EXPECT_EQ(button.GetState(), 0u);
}

TEST_F(ButtonTest, BlendedPicturesAreErasedOnEveryChange)
{
    BlendBox box;
    box.Create(u"", VXGeoBoundingBox2D(10, 10, 10, 10), 2, kPanel);
    box.SetSurface(0);
    // A button's first picture is reported as VXCHANGE_DRAW, but a blend asks for the erase as
    // well, even the first time.
    EXPECT_EQ(box.Update(0)->change, VXCHANGE_ERASE_DRAW); // nothing blended yet
    box.Draw();
    EXPECT_EQ(box.Update(0)->change, VXCHANGE_NONE);
    box.Invalidate();
    EXPECT_EQ(box.Update(0)->change, VXCHANGE_ERASE_DRAW); // forgotten although unchanged
    box.Draw();
    box.state = 255;
    // State 255 has no picture, so only the erase half remains.
    EXPECT_EQ(box.Update(0)->change, VXCHANGE_ERASE);
    box.Draw();
    EXPECT_EQ(box.Update(0)->change, VXCHANGE_NONE);
}

TEST_F(ButtonTest, ResourcesSizeTheArea)
{
    VXUIRendererBitmap renderer;
    // The area is 40 x 30. A picture of the same width leaves it alone, while the 48 wide one
    // replaces both sides: 5 + 48 = 53 and 5 + 12 = 17.
    renderer.SetArea(VXGeoBoundingBox2D(5, 5, 45, 35));
    EXPECT_TRUE(renderer.SetResource(kPanel)); // 40 wide as the picture: the height stays
    EXPECT_EQ(renderer.GetArea().max, VXGeoPoint2D(45, 35));
    EXPECT_TRUE(renderer.SetResource(kWideButton)); // 48 x 12
    EXPECT_EQ(renderer.GetArea().max, VXGeoPoint2D(53, 17));
    EXPECT_FALSE(renderer.SetResource(999)); // unknown: reported, area kept, id stored
    EXPECT_EQ(renderer.GetResourceId(), 999u);
    EXPECT_EQ(renderer.GetArea().max, VXGeoPoint2D(53, 17));

    VXUIRendererBitmap unset;
    EXPECT_FALSE(unset.SetResource(kButton)); // no area yet: only stored
    unset.Move(VXGeoPoint2D(30, 40));         // the move takes the picture size
    EXPECT_TRUE(unset.GetArea().IsValid());
    // 30 + 20 = 50 and 40 + 10 = 50, from the picture stored before there was an area.
    EXPECT_EQ(unset.GetArea().max, VXGeoPoint2D(50, 50));

    VXWidgetButton positive;
    positive.Create(u"", VXGeoBoundingBox2D(0, 0, 40, 40), 3, kButton);
    EXPECT_EQ(positive.GetArea().max, VXGeoPoint2D(40, 40)); // a given width stays
    positive.SetResource(kWideButton);
    EXPECT_EQ(positive.GetArea().max, VXGeoPoint2D(40, 40)); // buttons keep their area
    EXPECT_EQ(positive.GetResource(), static_cast<u32>(kWideButton));

    // Held by its base class, so the delete at the end needs a virtual destructor there.
    VXWidgetBlend* blend = new BlendBox;
    blend->Create(u"", VXGeoBoundingBox2D(0, 0, 10, 10), 4, 0);
    EXPECT_EQ(blend->GetRenderer().GetResourceId(), VXUIRenderer::kNoResource); // 0 is none
    EXPECT_TRUE(blend->SetResource(kPanel));
    EXPECT_EQ(blend->GetArea().max, VXGeoPoint2D(40, 8)); // other widgets take the new size
    delete blend;
}

TEST_F(ButtonTest, HitTestsReadOnlyInsideThePicture)
{
    // The widget's box is larger than its 20 x 10 picture: the rest of the box is no hit.
    VXWidgetButton button;
    button.Create(u"", VXGeoBoundingBox2D(0, 0, 40, 40), 3, kButton);
    EXPECT_TRUE(button.IsHit(VXGeoPoint2D(5, 5)));
    EXPECT_FALSE(button.IsHit(VXGeoPoint2D(30, 30)));
    // Column 5 exists in the picture but row 25 does not, so the height needs its own check
    // besides the width.
    EXPECT_FALSE(button.IsHit(VXGeoPoint2D(5, 25)));

    // A missing picture of the current state falls back to the next ones.
    VXUIRendererBitmap renderer;
    renderer.SetArea(VXGeoBoundingBox2D(0, 0, 0, 0));
    renderer.SetResource(kNoDisabled);
    // State 0 is the one picture kNoDisabled lacks (mask 0xE has bit 0 clear), so the hits below
    // must come from a later state's picture.
    EXPECT_EQ(renderer.GetCurrentState(), 0u);
    EXPECT_TRUE(renderer.IsOpaqueAt(VXGeoVector2D(5, 5)));
    // Coordinates are cut, not rounded: 0.9 becomes pixel 0, the keyed one, whereas rounding would
    // give the opaque pixel (1, 1).
    EXPECT_FALSE(renderer.IsOpaqueAt(VXGeoVector2D(0.9f, 0.9f))); // the keyed pixel
    EXPECT_FALSE(renderer.IsOpaqueAt(VXGeoVector2D(-1, 5)));

    VXUIRendererBitmap none;
    EXPECT_FALSE(none.IsOpaqueAt(VXGeoVector2D(1, 1)));
}
