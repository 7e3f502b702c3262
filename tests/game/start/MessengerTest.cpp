/*
 * Feeds commands, buttons and pointer events to the messenger and checks both the state it keeps
 * and what its listeners hear. An event may be passed on, dropped, replaced by others or joined by
 * follow-ups; the recording listener logs a command as C with its number and a button as B with
 * its number, argument and value. Take returns that log and empties it, so each check sees only
 * the events since the last one. The archive tests at the end save this state to a file and read
 * it back under several format versions.
 */
#include <gtest/gtest.h>

#include "FakeGame.h"
#include "TempDir.h"
#include "VXLibNG/VXFile.h"

namespace
{

TEST_F(MessengerTest, WheelOnlyCountsWithinItsRange)
{
    // Value 1 counts up and 0 counts down, within 0 to 6: eight steps up stop at 6 and eight down
    // stop at 0. The value 2 must not lower the count.
    for (int i = 0; i < 8; ++i)
        Pointer(PtrWheel, 0, 0, 1);
    EXPECT_EQ(M().wheelCount, 6);
    Pointer(PtrWheel, 0, 0, 2);
    EXPECT_EQ(M().wheelCount, 6);
    for (int i = 0; i < 8; ++i)
        Pointer(PtrWheel, 0, 0, 0);
    EXPECT_EQ(M().wheelCount, 0);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(MessengerTest, SuspendKeySavesAndRestoresThePendingAction)
{
    Command(CmdSuspendActionUp);
    EXPECT_EQ(listener.Take(), Seq{}); // no suspend before: dropped, no follow-up

    M().pendingAction = 7;
    // The key's own command is heard first, then a Button 22 that sets the pending action: 0 on
    // the way down, the saved 7 on the way up.
    Command(CmdSuspendActionDown);
    EXPECT_EQ(listener.Take(), (Seq{"C15", "B22(0,0)"}));
    EXPECT_EQ(M().suspendFlag, 1);
    EXPECT_EQ(M().suspendedAction, 7);

    Command(CmdSuspendActionUp);
    EXPECT_EQ(listener.Take(), (Seq{"C18", "B22(0,7)"}));
    EXPECT_EQ(M().suspendFlag, 0);
}

TEST_F(MessengerTest, GroupSlotModeSavesTheActionAndQuickLoadEndsIt)
{
    Button(BtnGroupSlotOff);
    Command(CmdQuickLoad);
    EXPECT_EQ(listener.Take(), (Seq{"C12"})); // the group mode was off: its Button 6 is dropped

    game.selection = {5};
    game.characters[5].slotAction[1] = 9;
    // Switching the mode on saves this 9. It is zeroed by hand further down, so the 9 seen at the
    // end can only come from the saved value.
    M().pendingAction = 9;
    Button(BtnGroupSlotOn, 0, 2);
    EXPECT_EQ(M().groupSlotMode, 1);
    EXPECT_EQ(M().valueWord, 2);
    Button(BtnGroupSlotNext, 0, 0);
    EXPECT_EQ(M().valueWord, 0);
    M().pendingAction = 0;
    listener.Take();
    Command(CmdQuickLoad);
    // Here the follow-ups come before the command: the mode ends and the action is restored before
    // listeners hear the quick load.
    EXPECT_EQ(listener.Take(), (Seq{"B6(0,1)", "B22(0,9)", "C12"}));
    EXPECT_EQ(M().groupSlotMode, 0);
    EXPECT_EQ(M().pendingAction, 9);
}

TEST_F(MessengerTest, UseSlotBecomesPendingActionOnlyForOneSelectedCharacter)
{
    game.characters[3].slotAction[2] = 11;
    game.characters[4].slotAction[2] = 11;
    // Dropped with nobody selected, and again with two selected, although both hold action 11 in
    // that slot.
    Button(BtnUseSlot, 0, 2);
    game.selection = {3, 4};
    Button(BtnUseSlot, 0, 2);
    EXPECT_EQ(listener.Take(), Seq{});

    game.selection = {3};
    game.characters[3].portraitEnabled[2] = false;
    Button(BtnUseSlot, 0, 2);
    EXPECT_EQ(listener.Take(), Seq{});
    game.characters[3].portraitEnabled[2] = true;
    Button(BtnUseSlot, 0, 2);
    // The slot press itself is not passed on; listeners hear Button 22 with the character and the
    // action found in the slot.
    EXPECT_EQ(listener.Take(), (Seq{"B22(3,11)"}));
    EXPECT_EQ(M().pendingAction, 11);
}

TEST_F(MessengerTest, SelectAllBecomesOneSelectAddPerCharacter)
{
    game.pcs = {1, 2};
    // Indexing alone creates the character with its default values; without it the messenger would
    // find no character 1.
    game.characters[1];
    game.characters[2].selectable = false;
    M().groupSavedAction = 4;
    // Argument 0 stands for all player characters. Character 2 is not selectable and gets no
    // event, so a single Button 15 is heard before the closing C33 and B7.
    Button(BtnSelectOnly, 0);
    EXPECT_EQ(listener.Take(), (Seq{"B15(1,0)", "C33", "B7(0,0)"}));
    EXPECT_EQ(M().groupSavedAction, 0);
}

TEST_F(MessengerTest, SelectOnlyWithAddModifierAddsAndReselectsTheSelected)
{
    game.characters[1];
    // With the add modifier held, a select-only button turns into an adding one, here Button 16
    // for the centred form.
    M().addModifier = 1;
    Button(BtnSelectOnlyCentred, 1);
    EXPECT_EQ(listener.Take(), (Seq{"B16(1,0)", "C33", "B7(0,0)"}));

    M().addModifier = 0;
    game.selection = {1};
    M().suspendFlag = 1;
    M().clickSavedAction = 3;
    Button(BtnSelectOnly, 1);
    // Selecting someone already selected sends Button 19 ahead of Button 13 and highlights the
    // character. It also ends a suspended action and forgets the one saved by a click, so neither
    // can come back later.
    EXPECT_EQ(listener.Take(), (Seq{"B19(1,0)", "B13(1,0)", "C33", "B7(0,0)"}));
    EXPECT_EQ(game.characters[1].highlights, 1);
    EXPECT_EQ(M().suspendFlag, 0);
    EXPECT_EQ(M().clickSavedAction, 0);

    Button(BtnSelectOnly, 77); // no such character: dropped
    EXPECT_EQ(listener.Take(), Seq{});
}

TEST_F(MessengerTest, DeselectNeedsASelectedArgument)
{
    // Argument 0 is dropped while nothing is selected, and 3 is dropped because only 2 is
    // selected. A deselection that goes through also clears the pending action.
    Button(BtnDeselect, 0);
    game.selection = {2};
    Button(BtnDeselect, 3);
    EXPECT_EQ(listener.Take(), Seq{});
    M().pendingAction = 5;
    Button(BtnDeselect, 2);
    EXPECT_EQ(listener.Take(), (Seq{"B18(2,0)", "C33", "B7(0,0)"}));
    EXPECT_EQ(M().pendingAction, 0);
}

TEST_F(MessengerTest, PendingActionSkipsDisabledSlots)
{
    game.characters[1].slotAction[0] = 20;
    game.characters[2].slotAction[0] = 20;
    game.characters[2].disabled[0] = true;
    // Not selected: the character takes the action itself.
    Button(BtnSetPendingAction, 1, 20);
    EXPECT_EQ(game.characters[1].selectedAction, 20);
    EXPECT_EQ(M().pendingAction, 0);
    // Disabled for the argument: nothing changes, listeners still hear it.
    game.selection = {2};
    Button(BtnSetPendingAction, 2, 20);
    EXPECT_EQ(M().pendingAction, 0);
    // Argument 0: taken when one selected character has it enabled.
    game.selection = {1, 2};
    Button(BtnSetPendingAction, 0, 20);
    EXPECT_EQ(M().pendingAction, 20);
    // Empties the log of the three requests above, so the next check sees only the last one.
    listener.Take();
    // A selected argument among several becomes the only one first.
    M().pendingAction = 0;
    // Set so that the reselection on the way to the new pending action can be seen to clear it.
    M().suspendFlag = 1;
    Button(BtnSetPendingAction, 1, 20);
    // (The fake selection does not change, so the character still counts as selected.)
    EXPECT_EQ(listener.Take(),
              (Seq{"B18(0,0)", "C33", "B7(0,0)", "B19(1,0)", "B13(1,0)", "C33", "B7(0,0)", "B22(1,20)"}));
    EXPECT_EQ(M().pendingAction, 20);
    EXPECT_EQ(M().suspendFlag, 0);

    // A cancel must name the action that is pending: 19 leaves 20 alone.
    Button(BtnCancelPendingAction, 0, 19);
    EXPECT_EQ(M().pendingAction, 20);
    Button(BtnCancelPendingAction, 0, 20);
    EXPECT_EQ(M().pendingAction, 0);
}

TEST_F(MessengerTest, DisabledSlotOfThePendingActionClearsIt)
{
    game.selection = {1};
    game.characters[1].slotAction[1] = 6;
    M().pendingAction = 6;
    // The event does not disable the slot; the messenger asks the character. While the slot is
    // still enabled the event is only passed on. Once it is disabled and holds the pending action,
    // Button 25 goes out first and the action is cleared.
    Button(BtnActionSlotDisabled, 1, 1);
    EXPECT_EQ(listener.Take(), (Seq{"B26(1,1)"}));
    game.characters[1].disabled[1] = true;
    Button(BtnActionSlotDisabled, 1, 1);
    EXPECT_EQ(listener.Take(), (Seq{"B25(0,0)", "B26(1,1)"}));
    EXPECT_EQ(M().pendingAction, 0);
}

TEST_F(MessengerTest, BlockedPointerDropsMovesAndButtonsButCountsTheWheel)
{
    Command(CmdBlockPointer);
    Pointer(PtrMove, 10, 10);
    Pointer(PtrButtons, 10, 10, 64);
    Pointer(PtrWheel, 0, 0, 1);
    EXPECT_EQ(listener.Take(), (Seq{"C28"}));
    EXPECT_EQ(M().cursorPos, VXGeoPoint2D(0, 0));
    EXPECT_EQ(M().leftDrag, 0);
    EXPECT_EQ(M().wheelCount, 1);
}

TEST_F(MessengerTest, DragRecordsTheTrailUpToItsCap)
{
    // Button value 64 starts a left drag, and 1 ends it further down.
    Pointer(PtrButtons, 0, 0, 64);
    EXPECT_EQ(M().leftDrag, 1);
    // The 352 moves record positions 0 to 351. Only the newest 350 are kept, so the trail runs
    // from 2 to 351 and the cursor stands at 352. The trail and its life list must stay equally
    // long.
    for (int i = 1; i <= 352; ++i)
        Pointer(PtrMove, static_cast<float>(i), 0);
    // Each move records the position before it; the 351st point pushed the first out.
    EXPECT_EQ(M().trail.GetCount(), 350u);
    EXPECT_EQ(M().trailLife.GetCount(), 350);
    EXPECT_EQ(M().trail.GetAt(0).x, 2.0f);
    EXPECT_EQ(M().trail.GetAt(349).x, 351.0f);
    EXPECT_EQ(M().cursorPos.x, 352.0f);

    // No recording while a character's action is pending, with the select key, or outside
    // the engine's selection state.
    M().pendingAction = 1;
    Pointer(PtrMove, 400, 0);
    M().pendingAction = 0;
    game.selectionState = false;
    Pointer(PtrMove, 401, 0);
    EXPECT_EQ(M().trail.GetCount(), 350u);

    // A new drag starts an empty trail.
    Pointer(PtrButtons, 0, 0, 1);
    EXPECT_EQ(M().leftDrag, 0);
    Pointer(PtrButtons, 0, 0, 64);
    EXPECT_EQ(M().trail.GetCount(), 0u);
}

TEST_F(MessengerTest, DoubleClickRestoresTheActionOfTheFirstClick)
{
    game.selection = {1};
    game.characters[1].slotAction[0] = 8;
    M().pendingAction = 8;
    M().groupSlotMode = 1;
    Pointer(PtrMove, 30, 40);
    // Value 1 is a click: it saves the pending action, the group slot mode and the position,
    // because handling the click may use them up before a double click arrives. The two
    // assignments below imitate that.
    Pointer(PtrButtons, 30, 40, 1);
    EXPECT_EQ(M().clickSavedAction, 8);
    EXPECT_EQ(M().clickPos, VXGeoPoint2D(30, 40));
    M().pendingAction = 0;
    M().groupSlotMode = 0;
    Pointer(PtrMove, 31, 41);
    // Value 8 is a double click. It brings back the saved action and mode and moves the cursor to
    // the first click, so the small move to (31, 41) does not count.
    Pointer(PtrButtons, 31, 41, 8);
    EXPECT_EQ(M().pendingAction, 8);
    EXPECT_EQ(M().groupSlotMode, 1);
    EXPECT_EQ(M().cursorPos, VXGeoPoint2D(30, 40));

    // Disabled now: the double click is dropped.
    M().pendingAction = 0;
    game.characters[1].disabled[0] = true;
    listener.Take();
    Pointer(PtrButtons, 31, 41, 8);
    EXPECT_EQ(listener.Take(), Seq{});
    EXPECT_EQ(M().pendingAction, 0);

    // A right click forgets the saved action; a swallowed click saves nothing.
    Pointer(PtrButtons, 31, 41, 2);
    EXPECT_EQ(M().clickSavedAction, 0);
    // The flag works once: the next click clears it and does not save pending action 3.
    M().swallowClick = 1;
    M().pendingAction = 3;
    Pointer(PtrButtons, 31, 41, 1);
    EXPECT_EQ(M().swallowClick, 0);
    EXPECT_EQ(M().clickSavedAction, 0);
}

TEST_F(MessengerTest, TogglesFollowUpsAndReset)
{
    Command(CmdToggleSpriteFlag);
    Command(CmdActorStateChanged);
    Command(CmdMinimize);
    // Three commands give five entries, since the messenger adds follow-ups of its own; the toggle
    // also carries its new value, 1.
    EXPECT_EQ(listener.Take(), (Seq{"C39=1", "C34", "C33", "C40", "C46"}));
    EXPECT_EQ(M().spriteFlag, 1);

    Command(CmdThreadMouseOn);
    EXPECT_EQ(game.wheelFromMotion, 1);
    Command(CmdThreadMouseOff);
    EXPECT_EQ(game.wheelFromMotion, 0);

    M().addModifier = M().selectModifier = M().suspendFlag = M().pickMode = M().leftDrag = 1;
    M().overlayPending = 1;
    M().pendingAction = 4;
    M().groupSlotMode = 1;
    M().slowMotion = M().recording = M().pointerBlocked = 1;
    M().wheelCount = 3;
    M().stillFrames = 9;
    game.cursor = VXGeoPoint2D(12, 34);
    // A reset drops what depends on held keys and buttons and takes the cursor position from the
    // game. Modes, the pending action and the wheel count survive.
    Command(CmdResetInput);
    EXPECT_EQ(M().addModifier + M().selectModifier + M().suspendFlag + M().pickMode + M().leftDrag, 0);
    EXPECT_EQ(M().overlayFlag, 1);
    EXPECT_EQ(M().overlayPending, 0);
    EXPECT_EQ(M().cursorPos, VXGeoPoint2D(12, 34));
    EXPECT_EQ(M().previousPos, VXGeoPoint2D(12, 34));
    EXPECT_EQ(M().stillFrames, 0u);
    EXPECT_EQ(M().pendingAction, 4);
    // The sum of 5 means that all five flags are still 1; spriteFlag was set by the toggle at the
    // start of this test.
    EXPECT_EQ(M().groupSlotMode + M().spriteFlag + M().slowMotion + M().recording + M().pointerBlocked, 5);
    EXPECT_EQ(M().wheelCount, 3);

    // The reset made the previous position equal to the cursor, so both frames count as still. A
    // moved cursor sets the count back to 0 and becomes the new previous position.
    M().EndFrame();
    M().EndFrame();
    EXPECT_EQ(M().stillFrames, 2u);
    M().cursorPos = VXGeoPoint2D(1, 1);
    M().EndFrame();
    EXPECT_EQ(M().stillFrames, 0u);
    EXPECT_EQ(M().previousPos, VXGeoPoint2D(1, 1));
}

TEST_F(MessengerTest, ListenersHearInRegistrationOrder)
{
    RecordingListener second;
    M().AddListener(&second);
    Command(CmdZoomIn);
    M().RemoveListener(&listener);
    Command(CmdZoomOut);
    // Removing the listener a second time must leave the other registration alone.
    M().RemoveListener(&listener); // absent: nothing happens
    EXPECT_EQ(listener.Take(), (Seq{"C5"}));
    EXPECT_EQ(second.Take(), (Seq{"C5", "C6"}));
}

// Moves the messenger's state through a file in a temporary folder, as raw bytes that a test can
// inspect, cut or change between Write and Read.
class MessengerArchive : public MessengerTest
{
protected:
    std::string Write(u32 version)
    {
        VXFile file;
        EXPECT_EQ(file.Open(m_dir / "m.sav", VXFILE_WRITE), VXFILE_OK);
        // Serialize picks the layout by the file's version, so the version must be set before it
        // runs.
        file.SetVersion(version);
        EXPECT_TRUE(M().Serialize(file));
        // Closed before the file is read back, so that the bytes are complete on disk.
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(m_dir / "m.sav");
    }
    bool Read(u32 version, const std::string& bytes)
    {
        m_dir.Write("m.sav", bytes);
        VXFile file;
        EXPECT_EQ(file.Open(m_dir / "m.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        return M().Serialize(file);
    }
    TempDir m_dir;
};

TEST_F(MessengerArchive, SavesItsStateAndReadsItBack)
{
    M().focusMode = 1;
    M().threadMouse = 1;
    M().wheelCount = 5;
    M().pendingAction = 0x1234;
    M().pointerBlocked = 1;
    M().leftDrag = 1;
    std::string bytes = Write(48);
    ASSERT_EQ(bytes.size(), 23u);
    // After the first 16 bytes come the two one-byte modes, the wheel count and the action as two
    // bytes each, low byte first, and the block flag: 16 + 7 = 23. The length is given because the
    // text holds a zero byte.
    EXPECT_EQ(bytes.substr(16), std::string("\x01\x01\x05\x00\x34\x12\x01", 7));
    EXPECT_EQ(M().leftDrag, 0); // saving resets the interactive state too

    // A new instance starts without the old values, so those checked below must come from the
    // archive.
    TFMessenger::DestroyInstance();
    ASSERT_TRUE(Read(48, bytes));
    EXPECT_EQ(M().focusMode, 1);
    EXPECT_EQ(M().threadMouse, 1);
    EXPECT_EQ(M().wheelCount, 5);
    EXPECT_EQ(M().pendingAction, 0x1234);
    EXPECT_EQ(M().pointerBlocked, 1);
}

TEST_F(MessengerArchive, OlderArchivesLackTheBlockByteOrCarryAnExtraOne)
{
    std::string bytes = Write(48);
    // Before version 17 there is no pointer block byte (and, as before 42, a dropped byte).
    M().pointerBlocked = 1;
    ASSERT_TRUE(Read(16, bytes));
    EXPECT_EQ(M().pointerBlocked, 0);
    // Before version 42 one more byte follows, read and dropped.
    VXFile file;
    // Under version 41 the messenger reads the 23 bytes and drops 0x7F. Reading Z next shows that
    // it stopped at the right place, which matters to whatever follows in the archive.
    m_dir.Write("m.sav", bytes + "\x7F" + "Z");
    ASSERT_EQ(file.Open(m_dir / "m.sav", VXFILE_READ), VXFILE_OK);
    file.SetVersion(41);
    ASSERT_TRUE(M().Serialize(file));
    u8 next = 0;
    ASSERT_EQ(file.Serialize(&next, 1), VXFILE_OK);
    EXPECT_EQ(next, 'Z');
    // A short archive fails without being fatal.
    EXPECT_FALSE(Read(48, bytes.substr(0, 19)));
}

TEST_F(MessengerArchive, PointerBlockByteTellsTheListenersOfAChange)
{
    m_dir.Write("b.sav", std::string("\x01\x01\x00", 3));
    VXFile file;
    ASSERT_EQ(file.Open(m_dir / "b.sav", VXFILE_READ), VXFILE_OK);
    ASSERT_TRUE(M().SerializePointerBlock(file));
    ASSERT_TRUE(M().SerializePointerBlock(file));
    ASSERT_TRUE(M().SerializePointerBlock(file));
    // Only a change is reported: 0 to 1 gives C28, the repeated 1 gives nothing, and 1 to 0 gives
    // C29. The fourth call finds no byte left and fails.
    EXPECT_EQ(listener.Take(), (Seq{"C28", "C29"}));
    EXPECT_FALSE(M().SerializePointerBlock(file));
}

TEST_F(MessengerArchive, WrongSignatureIsFatal)
{
    std::string bytes = Write(48);
    // XOR with a nonzero value changes the byte whatever it was. Unlike a short archive, which
    // only returns false, this ends the process, so EXPECT_EXIT runs the read in a child.
    bytes[3] ^= 0x55;
    EXPECT_EXIT(Read(48, bytes), ::testing::ExitedWithCode(255), "");
}

} // namespace
