/*
 * Feeds TFKeyboardInput made-up key states and pointer positions and compares the messages it
 * posts, in order, with short text entries collected by a listener. The translator remembers the
 * previous update, so most tests press keys in one Update and look at what the next one posts. Key
 * s + 100 is bound to slot s throughout, unless a test rebinds it and calls ReloadBindings.
 */
#include <gtest/gtest.h>

#include "FakeGame.h"
#include "game/start/TFKeyboardInput.h"

#include <array>

namespace
{

class KeyboardInput : public MessengerTest
{
protected:
    void SetUp() override
    {
        MessengerTest::SetUp();
        game.keys = std::make_unique<TFKeyConfig>();
        for (u16 slot = 0; slot < 28; ++slot)
            *game.keys->GetKeyPtr(slot) = static_cast<u16>(100 + slot); // slot s on key 100 + s
        // Created after the keys are filled in, because the translator takes over the bindings
        // when it is built.
        translator = std::make_unique<TFKeyboardInput>();
    }
    void TearDown() override
    {
        translator.reset();
        MessengerTest::TearDown();
    }
    static u16 Key(TFKeyBinding slot) { return static_cast<u16>(100 + slot); }
    // One update with exactly these keys down.
    Seq Update(std::initializer_list<u16> down, u8 allowed = 15)
    {
        // All keys start as up, and 0x80 marks one as down. The array has 256 entries, so codes
        // passed in must stay below that.
        std::array<u8, 256> keys{};
        for (u16 k : down)
            keys[k] = 0x80;
        translator->Update(keys.data(), allowed);
        return listener.Take();
    }

    std::unique_ptr<TFKeyboardInput> translator;
};

TEST_F(KeyboardInput, GlobalPointerFollowsTheTranslator)
{
    EXPECT_EQ(g_keyboardInput, translator.get());
    EXPECT_EQ(translator->GetBindings()[KeyQuickLoad], 127);
    translator.reset();
    EXPECT_EQ(g_keyboardInput, nullptr);
}

TEST_F(KeyboardInput, EdgesOfBoundKeys)
{
    // Held keys post every update; release keys post once when they go up.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Update({Key(KeyScrollLeft), Key(KeyZoomIn)}), (Seq{"C4"}));
    // Zoom in was down for three updates without posting; its single C5 comes now, while scroll
    // left (C4) just stops.
    EXPECT_EQ(Update({}), (Seq{"C5"}));
    // Down and up between two updates: nothing at all.
    EXPECT_EQ(Update({}), Seq{});
    // Modifiers post on press and on release.
    EXPECT_EQ(Update({Key(KeyAddModifier), Key(KeySelectModifier)}), (Seq{"C13", "C14"}));
    EXPECT_EQ(Update({Key(KeySelectModifier)}), (Seq{"C16"}));
    EXPECT_EQ(Update({}), (Seq{"C17"}));
    EXPECT_EQ(M().addModifier + M().selectModifier, 0);
}

TEST_F(KeyboardInput, ReleaseOrderAndButtons)
{
    // A single character, 9, stands both in the party bar and among the PCs, so the member and
    // slot keys have somebody to act on.
    game.characters[9];
    game.partyBar = {9};
    game.pcs = {9};
    Update({Key(KeyZoomIn), Key(KeyZoomOut), Key(KeyUseSlot2), Key(KeySelectMember1), Key(KeySelectMember2),
            Key(KeySelectAll), Key(KeyDeselectAll), Key(KeyLaunchSlotAction), Key(KeyToggleSpriteFlag)});
    // The key state carries no order, so this sequence is the translator's own: zoom out (C6)
    // comes before zoom in (C5) although it was listed after it above.
    EXPECT_EQ(Update({}), (Seq{"C39=1", "B1(0,0)", "B15(9,0)", "C33", "B7(0,0)", "C6", "C5", "B14(9,0)",
                               "C33", "B7(0,0)"}));
}

TEST_F(KeyboardInput, KeyBoundToTwoSlotsPostsBoth)
{
    *game.keys->GetKeyPtr(KeyZoomOut) = Key(KeyZoomIn);
    translator->ReloadBindings();
    Update({Key(KeyZoomIn)});
    EXPECT_EQ(Update({}), (Seq{"C6", "C5"}));
}

TEST_F(KeyboardInput, AllowedMaskAndFixedKeys)
{
    const u16 escape = 1;
    const u16 sysRq = 183;
    const u16 scrollLock = 70;
    Update({escape, Key(KeyQuickSave), Key(KeyQuickLoad), sysRq, scrollLock});
    // All five keys go up in this update, but mask 8 lets only one of them post. The mask of the
    // update that sees the release is what counts, since the press was made with 15.
    EXPECT_EQ(Update({}, 8), (Seq{"C35"})); // slow motion is off until the debug keys are on

    translator->EnableDebugKeys();
    Update({escape, Key(KeyQuickSave), Key(KeyQuickLoad), sysRq, scrollLock});
    EXPECT_EQ(Update({}, 15), (Seq{"C21", "C35", "C38", "C12", "C11"}));
    EXPECT_EQ(M().slowMotion, 1);
}

TEST_F(KeyboardInput, TaskSwitchCombinationsPostWhileHeld)
{
    const u16 tab = 15, leftAlt = 56, escape = 1, leftControl = 29, rightControl = 157;
    EXPECT_EQ(Update({tab, leftAlt}), (Seq{"C40", "C46"}));
    EXPECT_EQ(Update({tab, leftAlt}), (Seq{"C40", "C46"}));
    // Escape pairs with each control key separately, so holding both posts the two commands twice,
    // and mask 8 does not hold them back.
    EXPECT_EQ(Update({escape, leftControl, rightControl}, 8), (Seq{"C40", "C46", "C40", "C46"}));
}

TEST_F(KeyboardInput, BlockedPointerSilencesTheGameKeys)
{
    M().pointerBlocked = 1;
    EXPECT_EQ(Update({Key(KeyScrollLeft), 87}), Seq{});
    EXPECT_EQ(Update({}), (Seq{"C36"})); // the console key still works
}

TEST_F(KeyboardInput, ClearForgetsKeysSeenDown)
{
    Update({Key(KeySuspendAction), Key(KeyZoomIn)});
    translator->Clear();
    EXPECT_EQ(Update({Key(KeySuspendAction)}), (Seq{"C15", "B22(0,0)"}));
    translator->Clear();
    // Suspend was down before Clear and is up now, yet no release is posted.
    EXPECT_EQ(Update({}), Seq{});
}

TEST_F(KeyboardInput, KeyCodesBeyondTheKeyStateAreNeverDown)
{
    *game.keys->GetKeyPtr(KeyScrollLeft) = 300;
    *game.keys->GetKeyPtr(KeyZoomIn) = 65535;
    // Both codes lie outside the 256-entry key state, so looking them up there would read past its
    // end.
    translator->ReloadBindings();
    EXPECT_EQ(Update({}), Seq{});
}

TEST_F(KeyboardInput, ScreenEdgesScrollAndTheWheelZooms)
{
    auto scroll = [&](float x, float y, int wheel)
    {
        translator->ScrollAndZoom(VXGeoPoint2D(x, y), wheel);
        return listener.Take();
    };
    // A corner touches two edges and scrolls both ways. The far edges are at 799 and 599, and a
    // pointer beyond them, as at 900, still scrolls.
    EXPECT_EQ(scroll(0, 0, 0), (Seq{"C4", "C2"}));
    EXPECT_EQ(scroll(799, 599, 0), (Seq{"C3", "C1"}));
    EXPECT_EQ(scroll(900, 300, 1), (Seq{"C3", "C5"}));
    // The wheel's direction decides, not its distance: -2 posts a single C6.
    EXPECT_EQ(scroll(400, 300, -2), (Seq{"C6"}));
    EXPECT_EQ(scroll(0.5f, 300, 0), Seq{});

    // The blocker's borders belong to it, so y = 0 to 100 is silent and y = 101 scrolls again. At
    // the corner it suppresses the upward scroll as well as the one to the left.
    translator->AddScrollBlocker(VXGeoPoint2D(0, 0), VXGeoPoint2D(0, 100));
    EXPECT_EQ(scroll(0, 0, 0), Seq{});
    EXPECT_EQ(scroll(0, 50, 0), Seq{});
    EXPECT_EQ(scroll(0, 101, 0), (Seq{"C4"}));
    translator->ClearScrollBlockers();
    EXPECT_EQ(scroll(0, 50, 0), (Seq{"C4"}));

    M().pointerBlocked = 1;
    EXPECT_EQ(scroll(0, 0, 1), Seq{});
}

} // namespace
