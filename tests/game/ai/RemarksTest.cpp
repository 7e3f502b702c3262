// Remarks: who may say what, the refusals with their codes, the end of a remark without a voice
// and the on-screen remark log.

#include "AITestKit.h"

#include "game/world/TFDoor.h"
#include "game/world/TFSectorKind.h"

namespace
{

using AIRemarks = AIFixture;

// Gives the newest entry of the history, at index count minus one. The mind must already have an
// entry; with none the index would be -1. The tests read it straight after PlayRemark, before
// another entry can follow.
const TFArtificialIntelligence::HistoryEntry& LastEntry(TFArtificialIntelligence& mind)
{
    return *mind.eventHistory.GetAt(mind.eventHistory.GetCount() - 1);
}

// Each row gets a new NPC, so no remark left playing by an earlier row can turn the expected
// refusal into code 4.
TEST_F(AIRemarks, RefusalsAndClassRulesByCode)
{
    struct Case
    {
        const char* what;
        bool soldier, vip;
        u32 remark;
        i32 refusal;  // -1: spoken
        // Compared only in rows that are spoken: 3 for the VIP remark, 2 for the others. The 0 in
        // the refused rows is a filler.
        u32 speechKind;
    };
    const Case cases[] = {
        {"soldier remark by a soldier", true, false, 20, -1, 2},
        {"civilian remark by a civilian", false, false, 80, -1, 2},
        {"VIP remark by a VIP soldier", true, true, 110, -1, 3},
        {"VIP remark by a plain soldier", true, false, 110, 5, 0},
        {"VIP remark by a plain civilian", false, false, 110, 6, 0},
        {"civilian remark by a soldier", true, false, 80, 7, 0},
        {"civilian remark by a VIP civilian", false, true, 84, 8, 0},
        {"soldier remark by a civilian", false, false, 20, 9, 0},
        {"soldier remark by a VIP soldier", true, true, 20, 10, 0},
    };
    for (const Case& c : cases)
    {
        TFArtificialIntelligence* mind = nullptr;
        if (c.soldier)
        {
            TestSoldier* s = AddSoldier(100, 100);
            s->vip = c.vip;
            mind = s;
        }
        else
        {
            TestCivilian* civilian = Place(std::make_unique<TestCivilian>(), 100, 100);
            civilian->vip = c.vip;
            mind = civilian;
        }
        // The audio double is shared by all rows, so the speeches of the last row must go before
        // exactly one, or none, is expected.
        audio.speeches.clear();
        mind->PlayRemark(c.remark, 0);
        if (c.refusal < 0)
        {
            ASSERT_EQ(audio.speeches.size(), 1u) << c.what;
            EXPECT_EQ(audio.speeches[0].kind, c.speechKind) << c.what;
            EXPECT_EQ(mind->currentRemark, c.remark) << c.what;
        }
        else
        {
            EXPECT_TRUE(audio.speeches.empty()) << c.what;
            // A refusal leaves its trace in the history: the last entry has the kind
            // HistorySpeakImpossible and carries the code as its value.
            EXPECT_EQ(LastEntry(*mind).kind, u32(TFArtificialIntelligence::HistorySpeakImpossible)) << c.what;
            EXPECT_EQ(LastEntry(*mind).value, c.refusal) << c.what;
            EXPECT_EQ(mind->currentRemark, TFArtificialIntelligence::kNoRemark) << c.what;
        }
    }
}

// One chain of steps on two soldiers, each relying on what the step before left playing or
// remembered. It passes through codes 4, 1, 2 and 0 in that order.
TEST_F(AIRemarks, BusyForbiddenAndRememberedRemarksAreRefused)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    soldier->PlayRemark(20, 0);
    soldier->PlayRemark(21, 0);
    EXPECT_EQ(LastEntry(*soldier).value, 4) << "another remark is playing";
    // Flag 0x0002 lets remark 21 replace remark 20, which without it was refused with code 4 on
    // the line before.
    soldier->PlayRemark(21, 0x0002);
    EXPECT_EQ(audio.stops, 1u) << "an interrupting remark stops the one playing";
    EXPECT_EQ(soldier->currentRemark, 21u);

    TestSoldier* other = AddSoldier(300, 100);
    other->ForbidRemark(30, 1);
    other->PlayRemark(30, 0);
    EXPECT_EQ(LastEntry(*other).value, 1);
    // Ends remark 21 by hand. Otherwise remark 5 would meet a remark still playing and never be
    // spoken, and the other soldier would have nothing to be refused for.
    soldier->currentRemark = TFArtificialIntelligence::kNoRemark;
    soldier->PlayRemark(5, 0);
    other->PlayRemark(5, 0);
    EXPECT_EQ(LastEntry(*other).value, 2) << "the same voice said it a moment ago";
    // One tick more than the 200 for which the remark is remembered.
    Tick(201);
    other->PlayRemark(5, 0);
    EXPECT_EQ(other->currentRemark, 5u) << "remembered for 200 ticks only";
    other->blip = 1;
    // Clears remark 5, so that the refusal comes from being hidden (code 0) and not from a remark
    // still playing (code 4).
    other->currentRemark = TFArtificialIntelligence::kNoRemark;
    other->PlayRemark(22, 0);
    EXPECT_EQ(LastEntry(*other).value, 0) << "a hidden NPC says nothing";
}

// A remark is remembered by the ticks of its level's clock: the next level's clock starts again,
// so a remark said late in one level does not silence the same voice early in the next.
TEST_F(AIRemarks, TheNextLevelForgetsTheRemarksOfTheLast)
{
    // The first remark is said at tick 50000 and the second at tick 10 of a new engine. A memory
    // kept across the change would hold a time far ahead of the new clock.
    engine->tick = 50000;
    TestSoldier* first = AddSoldier(100, 100);
    first->PlayRemark(5, 0);
    ASSERT_EQ(first->currentRemark, 5u);
    // The elements are deleted while their engine still stands, and the list is then cleared so
    // that the engine is not torn down holding pointers to deleted elements.
    for (TFElement* element : engine->allElements.items)
        delete element;
    engine->allElements.Clear();
    // Destroys the old engine first. Assigning the new one directly would construct it while the
    // old one still existed.
    engine.reset();
    engine = std::make_unique<TFEngine>(nullptr, nullptr);
    engine->mapSize = VXGeoVector2D(2000.0f, 2000.0f);
    engine->PublishElementServices();
    engine->tick = 10;
    TestSoldier* next = AddSoldier(100, 100);
    next->PlayRemark(5, 0);
    EXPECT_EQ(next->currentRemark, 5u) << "refused with code " << LastEntry(*next).value;
}

// An NPC in a doorway or in a building says nothing, unless the remark is forced; one carried in
// the open still speaks.
TEST_F(AIRemarks, AnNPCInADoorwayOrABuildingKeepsQuiet)
{
    // The sector and the door are locals of the test body, while the soldiers stay in the level
    // until the fixture is torn down.
    TFSector building(TF_SECTOR_BUILDING);
    TFSector* meadow = Ground();
    TFDoor door;
    TestSoldier* bearer = AddSoldier(300, 300);
    struct Case
    {
        const char* what;
        TFSector* sector;
        bool inDoorway, carried;
        u32 flags;
        bool spoken;
    };
    const Case cases[] = {
        {"in the open", meadow, false, false, 0, true},
        {"in a building", &building, false, false, 0, false},
        {"in a doorway", meadow, true, false, 0, false},
        {"in a building, forced", &building, false, false, 0x0001, true},
        {"in a doorway, forced", meadow, true, false, 0x0001, true},
        {"carried in the open", meadow, false, true, 0, true},
    };
    for (const Case& c : cases)
    {
        TestSoldier* soldier = AddSoldier(100, 100);
        TFPositionInterface& p = soldier->GetPlacement();
        p.sector = c.sector;
        p.door = c.inDoorway ? &door : nullptr;
        soldier->carrier = c.carried ? bearer : nullptr;
        // Remark 20 is spoken in several rows with no tick between them, even unforced in the last
        // one. The test thus expects it not to be held back as just said, unlike remark 5 above.
        soldier->PlayRemark(20, c.flags);
        if (c.spoken)
            EXPECT_EQ(soldier->currentRemark, 20u)
                << c.what << ": refused with code " << LastEntry(*soldier).value;
        else
        {
            EXPECT_EQ(LastEntry(*soldier).kind, u32(TFArtificialIntelligence::HistorySpeakImpossible))
                << c.what;
            EXPECT_EQ(LastEntry(*soldier).value, 3) << c.what;
        }
        // Puts the soldier back on lasting ground, since he outlives the local sector and door and
        // must not keep pointers to them.
        p.sector = meadow;
        p.door = nullptr;
        soldier->carrier = nullptr;
    }
}

// The history's lines time a speech from the "Speak" that began it: a remark refused while it
// goes on began nothing.
TEST_F(AIRemarks, ASpeechIsTimedFromTheRemarkThatWasSaid)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    // With a state change in the history every entry is drawn, the first "Speak" too.
    soldier->AppendEventHistory(TFArtificialIntelligence::HistoryStateChange, 11);
    // The state change, the speech and the refusal fall on different ticks. The speech begins
    // after 3 ticks and ends 7 later, on the tick of the refusal, so timing it from the refused
    // remark would give 0 frames instead of 7.
    Tick(3);
    soldier->PlayRemark(20, 0);
    Tick(7);
    soldier->PlayRemark(21, 0);
    ASSERT_EQ(LastEntry(*soldier).kind, u32(TFArtificialIntelligence::HistorySpeakImpossible));
    // The callback takes the speech's index, not the remark's number, hence the conversion.
    soldier->OnSpeechFinished(static_cast<u16>(soldier->GetSpeechIndex(20)));
    ASSERT_EQ(LastEntry(*soldier).kind, u32(TFArtificialIntelligence::HistorySpeakFinished));
    std::string texts;
    for (const TFArtificialIntelligence::DebugLine& line : soldier->GetEventHistoryLines(640))
        texts += line.text + "\n";
    EXPECT_NE(texts.find("Speak impossible! Code #4\nSpeak finished after 7 frames\n"), std::string::npos) << texts;

    // A refused remark with no speech going on leaves nothing to time.
    using AI = TFArtificialIntelligence;
    // The clock carries the start of the speech from one line to the next, so the three calls must
    // come in the history's order. Counting from the refused attempt would give 45 - 40 = 5
    // frames; the text must show question marks instead.
    AI::SpeechClock speech;
    AI::GetHistoryLineText({AI::HistorySpeak, 22, 40}, speech);
    AI::GetHistoryLineText({AI::HistorySpeakImpossible, 1, 40}, speech);
    EXPECT_EQ(AI::GetHistoryLineText({AI::HistorySpeakFinished, 0, 45}, speech), "Speak finished after ??? frames");
}

TEST_F(AIRemarks, WithoutAVoiceARemarkEndsAtOnce)
{
    TestCivilian* civilian = Place(std::make_unique<TestCivilian>(), 100, 100);
    civilian->voice = 0;
    civilian->PlayRemark(80, 0x0100);
    EXPECT_EQ(civilian->currentRemark, TFArtificialIntelligence::kNoRemark);
    // The end of the speech is the last entry but one, because the completion asked for with flag
    // 0x0100 is entered after it. The second remark asks for none, so there the end is the last
    // entry.
    EXPECT_EQ(civilian->eventHistory.GetAt(civilian->eventHistory.GetCount() - 2)->kind,
              u32(TFArtificialIntelligence::HistorySpeakFinished));
    EXPECT_EQ(civilian->handled, (std::vector<u32>{EventMyTalk1})) << "the asker gets its completion";
    civilian->PlayRemark(84, 0);
    EXPECT_EQ(LastEntry(*civilian).kind, u32(TFArtificialIntelligence::HistorySpeakFinished))
        << "and the NPC may speak again";
}

TEST_F(AIRemarks, TheRemarkLogGrowsOnlyWhileShown)
{
    TestSoldier* soldier = AddSoldier(100, 100);
    // Remark 20 must be over before 23 is tried, or 23 would be refused and never reach the log.
    audio.endAtOnce = true;
    soldier->PlayRemark(20, 0);
    EXPECT_TRUE(TFArtificialIntelligence::Global().remarkLog.empty());
    TFArtificialIntelligence::Global().showRemarkLog = 1;
    soldier->PlayRemark(23, 0);
    // Only remark 23 is expected: what was said while the log was hidden is not added later.
    const auto lines = TFArtificialIntelligence::TakeRemarkLogLines(640);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(TFArtificialIntelligence::GetRemarkText(23)), std::string::npos);
}

} // namespace
