// The input field: typing and editing keys, how editing starts and ends, the maximum, a text wider
// than the field, and fields linked as the slots of a list.

#include "FixedTestFont.h"
#include "WidgetFixture.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXWidgetInputField.h"
#include "VXLibNG/VXWidgetManager.h"
#include "platform/KeyCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The field's six pictures (disabled, idle, over, editing, pressed, caret), 420 x 30 with an
// opaque body, the caret 2 x 12.
class InputFieldTest : public WidgetFixture
{
protected:
    static constexpr u32 kRepeatStart = 1000;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        std::vector<VXPicture16*> pictures;
        for (u16 state = 0; state < 5; ++state)
            pictures.push_back(Keyed(420, 30, static_cast<u16>(0x3000 + state)));
        pictures.push_back(Keyed(2, 12, 0x7777));
        ResourceFileWriter writer;
        writer.AddMasked(VXRESOURCE_TOGL, VXWidgetInputField::kResource, 0, 0x3F, pictures);
        ASSERT_TRUE(writer.Save(dir / "field.res"));
        ASSERT_TRUE(resources->AddFile(dir / "field.res"));
        field.Create(VXGeoPoint2D(20, 40), &font);
        field.SetSurface(0);
        std::memset(buffer, 0, sizeof buffer);
        keys.Update(buffer, now);
    }

    // One frame: the keys as they stand, the mouse at a point with flags.
    VXWidgetEvent* Frame(float x = 0, float y = 0, u16 buttons = 0)
    {
        keys.Update(buffer, now += 20);
        VXWidgetMouse mouse = Mouse(x, y, buttons, &keys);
        mouse.manager = &manager;
        return field.HandleMouse(&mouse);
    }
    VXWidgetEvent* Press(u8 code)
    {
        buffer[code] = 0x80;
        return Frame();
    }
    // Up, and the frame after, in which a released key counts.
    std::vector<u32> Release(u8 code)
    {
        buffer[code] = 0;
        std::vector<u32> kinds = Kinds(Frame());
        for (u32 kind : Kinds(Frame()))
            kinds.push_back(kind);
        return kinds;
    }
    void Type(u8 code)
    {
        Press(code);
        Release(code);
    }
    static std::vector<u32> Kinds(const VXWidgetEvent* event)
    {
        std::vector<u32> kinds;
        for (; event; event = event->next)
            kinds.push_back(event->kind);
        return kinds;
    }
    std::string Text() const
    {
        const std::u16string text = const_cast<VXWidgetInputField&>(field).GetTextModel().GetText();
        return std::string(text.begin(), text.end());
    }

    FixedTestFont font{10};
    VXWidgetInputField field;
    VXWidgetManager manager;
    VXKeyboardState keys{500};
    u8 buffer[256];
    u32 now = 0;
};

TEST_F(InputFieldTest, AClickStartsEditingAndTheKeysEdit)
{
    // Over, pressed, released on the field: editing starts with the capture and the undo copy.
    EXPECT_EQ(Kinds(Frame(30, 50)), std::vector<u32>{VXEVENT_OVER});
    EXPECT_EQ(Kinds(Frame(30, 50, VXMOUSE_LEFT_HELD)), std::vector<u32>{});
    EXPECT_EQ(manager.GetCapturedWidget(), &field);
    EXPECT_EQ(Kinds(Frame(30, 50, VXMOUSE_LEFT_CLICK)), std::vector<u32>{VXEVENT_EDIT_START});
    EXPECT_TRUE(field.IsEditing());
    EXPECT_EQ(field.GetState(), 3u);

    struct Step
    {
        u8 key;
        const char* text;
        i32 caret; // the character left of the caret
    };
    const Step steps[] = {
        {0x20, "d", 0},        {0x18, "do", 1},       {0x30, "dob", 2},      {KeyCode::Left, "dob", 1},
        {0x14, "dotb", 2},     {KeyCode::Home, "dotb", -1}, {KeyCode::Back, "dotb", -1}, // nothing left of it
        {KeyCode::Delete, "otb", -1}, {KeyCode::End, "otb", 2},    {KeyCode::Right, "otb", 2},
        {KeyCode::Back, "ot", 1},     {KeyCode::Delete, "ot", 1}, // nothing right of it
        {KeyCode::Up, "ot", 1},       {KeyCode::Tab, "ot", 1},
    };
    for (const Step& step : steps)
    {
        Type(step.key);
        EXPECT_EQ(Text(), step.text) << "after key " << int(step.key);
        EXPECT_EQ(field.GetTextModel().GetCaretIndex(), step.caret) << "after key " << int(step.key);
    }
    // Shift types capitals.
    buffer[KeyCode::LShift] = 0x80;
    Frame();
    Type(0x1E);
    buffer[KeyCode::LShift] = 0;
    Frame();
    EXPECT_EQ(Text(), "otA");

    // Escape gives back the text from before editing (empty) and ends it.
    Press(KeyCode::Escape);
    EXPECT_EQ(Release(KeyCode::Escape), std::vector<u32>{VXEVENT_EDIT_END});
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(manager.GetCapturedWidget(), nullptr);
}

// Caps Lock is the system's, not the key buffer's: it types capitals, and Shift then small letters.
TEST_F(InputFieldTest, CapsLockAsTheSystemHoldsItTypesCapitals)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Frame(30, 50);
    Frame(30, 50, VXMOUSE_LEFT_HELD);
    Frame(30, 50, VXMOUSE_LEFT_CLICK);
    ASSERT_TRUE(field.IsEditing());
    SDL_SetModState(KMOD_CAPS);
    Type(0x1E);
    buffer[KeyCode::LShift] = 0x80;
    Frame();
    Type(0x30);
    buffer[KeyCode::LShift] = 0;
    Frame();
    SDL_SetModState(KMOD_NONE);
    Type(0x2E);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(Text(), "Abc");
}

TEST_F(InputFieldTest, ReturnEndsEditingOnlyWithAText)
{
    field.StartEditing(&manager);
    Press(KeyCode::Return);
    EXPECT_EQ(Release(KeyCode::Return), std::vector<u32>{}); // empty: still editing
    EXPECT_TRUE(field.IsEditing());
    Type(0x1F);
    Type(0x17);
    Type(0x31);
    Press(KeyCode::Return);
    EXPECT_EQ(Release(KeyCode::Return), (std::vector<u32>{VXEVENT_EDIT_END, VXEVENT_CLICK}));
    EXPECT_EQ(Text(), "sin");
    EXPECT_EQ(field.GetText(), u"sin");

    // Pressing the left button off the field ends editing too, keeping the text, before the
    // frame's keys count.
    field.StartEditing(&manager);
    buffer[0x12] = 0x80;
    EXPECT_EQ(Kinds(Frame(5, 5, VXMOUSE_LEFT_HELD)), std::vector<u32>{VXEVENT_EDIT_END});
    EXPECT_EQ(Text(), "sin");
}

TEST_F(InputFieldTest, AHeldKeyRepeatsAfterADelay)
{
    field.StartEditing(&manager);
    buffer[0x1E] = 0x80;
    Frame(); // the press types one
    u32 typedAt[3] = {};
    size_t seen = 1;
    typedAt[0] = now;
    while (now < 600 && seen < 3)
    {
        Frame();
        if (field.GetTextModel().GetLength() > seen)
            typedAt[seen++] = now;
    }
    ASSERT_EQ(seen, 3u);
    EXPECT_GT(typedAt[1] - typedAt[0], 400u);
    EXPECT_LE(typedAt[2] - typedAt[1], 60u);
}

TEST_F(InputFieldTest, TheMaximumCountsTheStartEntry)
{
    field.GetTextModel().SetMaximum(4);
    field.StartEditing(&manager);
    for (int i = 0; i < 5; ++i)
        Type(0x1E);
    EXPECT_EQ(Text(), "aaa");
}

TEST_F(InputFieldTest, AWideTextSlidesToKeepTheCaretInTheBox)
{
    // 45 characters of 10 pixels in a box of 393: the caret at the end stands at the right edge.
    field.SetText(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs");
    field.StartEditing(&manager);
    field.Draw();
    ASSERT_FALSE(font.drawn.empty());
    EXPECT_EQ(font.drawn.front().code, u'g'); // the first 6 are cut off
    EXPECT_EQ(font.drawn.back().code, u's');
    font.drawn.clear();
    Type(KeyCode::Home);
    field.Draw();
    ASSERT_FALSE(font.drawn.empty());
    EXPECT_EQ(font.drawn.front().code, u'a');
    // The text box starts 10 in from the field's corner; a drawn line keeps the layout's margin of 2.
    EXPECT_EQ(font.drawn.front().x, 32.0f);
}

TEST_F(InputFieldTest, SlotsOfARingAreSelectedByAClickAndEditedOnRequest)
{
    VXWidgetInputField second;
    second.Create(VXGeoPoint2D(20, 80), &font);
    field.SetNextInGroup(&second);
    second.SetNextInGroup(&field);
    second.Select();
    // A click on the first selects it and takes the selection from the second.
    Frame(30, 50);
    Frame(30, 50, VXMOUSE_LEFT_HELD);
    EXPECT_EQ(Kinds(Frame(30, 50, VXMOUSE_LEFT_CLICK)), std::vector<u32>{});
    EXPECT_EQ(field.GetMousePhase(), VXWidgetInputField::kSelected);
    EXPECT_EQ(field.GetState(), 3u);
    EXPECT_EQ(second.GetMousePhase(), VXWidgetInputField::kIdle);
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(manager.GetCapturedWidget(), nullptr);
    // The owner starts editing; an edit of the second takes the first out of editing.
    field.StartEditing(&manager);
    EXPECT_TRUE(field.IsEditing());
    EXPECT_EQ(field.GetTextModel().GetMode(), 1);
    second.Select();
    EXPECT_EQ(field.GetMousePhase(), VXWidgetInputField::kIdle);
    EXPECT_EQ(field.GetTextModel().GetMode(), 0);
    // The info text stands right-aligned in the box.
    font.drawn.clear();
    second.SetSurface(0);
    second.SetText(u"ab");
    second.SetInfoText(u"Hard / 40 %");
    second.Draw();
    EXPECT_EQ(font.X(u'a'), 32.0f);
    EXPECT_EQ(font.X(u'%'), 20.0f + 403.0f - 10.0f - 2.0f);
}

} // namespace
