// Scrolls: presence by difficulty, revealing (and the clover that replaces a scroll left out at
// the easiest level), reading without a script, their savegame record, and broken records.

#include "ChildProcess.h"
#include "TempDir.h"
#include "game/elements/ObjectLevel.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/elements/TFElementScroll.h"
#include "game/script/TFEngineNatives.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequenceElementGeneric.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

namespace
{

// Builds a level record for a scroll at 900,900. p0 to p2 are its presence at difficulties 0 to 2,
// so Scroll(1, 0, 0) belongs to the easiest level only. The hit tests below aim at 900,895, five
// units above this point, so moving the scroll means moving them too.
level::LevelScroll Scroll(u8 p0, u8 p1, u8 p2, bool revealed = false)
{
    level::LevelScroll s;
    s.x = 900;
    s.y = 900;
    s.presence[0] = p0;
    s.presence[1] = p1;
    s.presence[2] = p2;
    s.revealed = revealed ? 1 : 0;
    return s;
}

// Builds the record of a bonus already lying on the map; it goes in the first list given to
// ObjectLevel's Load, while scrolls go in the last.
level::LevelBonus LyingBonus(u16 kind, u16 state, u16 x, u16 y)
{
    level::LevelBonus b;
    b.kind = kind;
    b.state = state;
    b.x = x;
    b.y = y;
    return b;
}

// Sets the player's difficulty for one test and puts it back.
class Difficulty
{
public:
    // The initialiser list reads the old level before the body overwrites it. Declare the object
    // before the ObjectLevel, so that loading already sees the new difficulty and the level is
    // gone before the old one returns.
    explicit Difficulty(u32 level) : m_saved(TFPlayerProfileManager::Current().difficulty)
    {
        TFPlayerProfileManager::Current().difficulty = level;
    }
    // Runs even when an ASSERT leaves the test early, so the profile shared by the whole process
    // never carries a changed difficulty into the next test.
    ~Difficulty() { TFPlayerProfileManager::Current().difficulty = m_saved; }

private:
    u32 m_saved;
};

} // namespace

TEST(ScrollLevel, PresenceFollowsTheDifficultyAndTheEasiestLevelRevealsAClover)
{
    // Presence (0, 1, 1) and (1, 0, 0), both hidden: active, and what Reveal gives.
    struct Case
    {
        u32 difficulty;
        // Whether each scroll has inWorld at 1 after loading.
        bool firstActive, secondActive;
        bool firstBecomesClover;
    };
    // At 0 the first scroll has presence 0 and still counts as active, because it must be there to
    // turn into the clover. At 1 and 2 it has presence 1 and is revealed as itself, while the
    // second, with presence 0 there, is inactive.
    for (const Case& c : {Case{0, true, true, true}, Case{1, true, false, false}, Case{2, true, false, false}})
    {
        Difficulty difficulty(c.difficulty);
        ObjectLevel level;
        level.Load({}, {}, true, {Scroll(0, 1, 1), Scroll(1, 0, 0)});
        const std::vector<TFElementScroll*> s = level.Scrolls();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(std::tuple(s[0]->inWorld == 1, s[1]->inWorld == 1), std::tuple(c.firstActive, c.secondActive))
            << c.difficulty;
        // Hidden scrolls are neither drawn nor clicked.
        EXPECT_FALSE(s[0]->HitTest(VXGeoPoint2D(900, 895), s[1], 3));
        // Reveal answers with the element that now lies there: a new bonus, the scroll itself, or
        // null when nothing was revealed.
        TFElement* revealed = s[0]->Reveal();
        ASSERT_NE(revealed, nullptr);
        if (c.firstBecomesClover)
        {
            // The cast gives null if Reveal returned the scroll, so it tells the two outcomes
            // apart.
            auto* clover = dynamic_cast<TFElementBonus*>(revealed);
            ASSERT_NE(clover, nullptr);
            EXPECT_EQ(std::tuple(clover->GetItemIndex(), clover->GetState(), clover->blip), std::tuple(14u, u16(1), u8(0)));
            EXPECT_EQ(clover->GetPlacement().mapPoint, VXGeoPoint2D(900, 900));
            // The scroll is used up by the exchange, so it cannot be revealed or read beside its
            // clover.
            EXPECT_EQ(s[0]->GetStatus(), TFElementScroll::StatusTaken);
            // The level's list holds it: the level updates, saves and frees it with the rest.
            EXPECT_TRUE(level.engine->allElements.Contains(clover));
        }
        else
        {
            EXPECT_EQ(revealed, s[0]);
            EXPECT_EQ(std::tuple(s[0]->GetStatus(), s[0]->minimapCode), std::tuple(1u, u16(1)));
            EXPECT_TRUE(s[0]->HitTest(VXGeoPoint2D(900, 895), s[1], 3));
        }
        // An inactive scroll cannot be revealed and counts no ticks.
        if (!c.secondActive)
        {
            EXPECT_EQ(s[1]->Reveal(), nullptr);
            EXPECT_EQ(s[1]->GetStatus(), TFElementScroll::StatusHidden);
        }
    }
}

TEST(ScrollLevel, ReadingWithoutAScriptLeavesItOpenAndRevealingAgainDoesNothing)
{
    ObjectLevel level;
    // The revealed flag in the record starts the scroll at StatusRevealed, with no call to Reveal.
    level.Load({}, {}, true, {Scroll(1, 1, 1, true)});
    TFElementScroll* scroll = level.Scrolls().at(0);
    EXPECT_EQ(scroll->GetStatus(), TFElementScroll::StatusRevealed);
    // False here does not mean that nothing happened: the status still moves on to 3, reading, and
    // the scroll stays on the minimap and clickable.
    EXPECT_FALSE(scroll->Open(nullptr));
    EXPECT_EQ(std::tuple(scroll->GetStatus(), scroll->minimapCode), std::tuple(3u, u16(1)));
    EXPECT_TRUE(scroll->HitTest(VXGeoPoint2D(900, 895), scroll, 3));
    // These are the statuses other than hidden, 0. Reveal acts from hidden alone; from the others
    // it returns null and leaves the status as it was.
    for (u32 status : {1u, 2u, 3u})
    {
        scroll->SetStatus(status);
        EXPECT_EQ(scroll->Reveal(), nullptr) << status;
        EXPECT_EQ(scroll->GetStatus(), status);
    }
    // SetStatus also keeps minimapCode in step: 3 gave 1 above, 2 gives 0. A scroll in status 2
    // can no longer be clicked, and Animate returns null for it.
    scroll->SetStatus(2);
    EXPECT_EQ(scroll->minimapCode, 0);
    EXPECT_FALSE(scroll->HitTest(VXGeoPoint2D(900, 895), scroll, 3));
    EXPECT_EQ(scroll->Animate(0, 1.0f, VXGeoBoundingBox2D(0, 0, 2000, 2000), 0), nullptr);
}

TEST(ScrollLevel, TheEnginesScrollActionOpensTheScrollItNames)
{
    ObjectLevel level;
    level.Load({}, {}, true, {Scroll(1, 1, 1, true)});
    TFElementScroll* scroll = level.Scrolls().at(0);
    TFSequenceElementGeneric take(1, 175, nullptr);
    // Parameters 40 and 41 both hold the scroll, so the outcome is the same whichever of them the
    // action reads.
    take.SetParamElement(40, scroll);
    take.SetParamElement(41, scroll);
    level.engine->ExecuteSequenceElement(&take);
    // Without a script the reading stays open.
    EXPECT_EQ(scroll->GetStatus(), TFElementScroll::StatusReading);
    // The sequence element is finished within the one call; it does not wait for the reading to
    // end.
    EXPECT_TRUE(take.IsFinal());
}

TEST(ScrollLevel, SavedStatusReadsBackAndAnUnknownStatusIsRefused)
{
    ObjectLevel level;
    level.Load({}, {}, true, {Scroll(1, 1, 1, true)});
    TFElementScroll* scroll = level.Scrolls().at(0);
    scroll->SetStatus(3);
    // Status 3 and 17 ticks differ from what a new scroll holds, so finding them in the copy shows
    // that they came from the record.
    scroll->hourglassTicks = 17;
    TempDir dir;
    {
        // Close is not called, so the inner block must end the file object before Read fetches the
        // bytes.
        VXFile file;
        ASSERT_EQ(file.Open(dir / "scroll.sav", VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(40);
        ASSERT_TRUE(scroll->Serialize(file));
    }
    std::string bytes = TempDir::Read(dir / "scroll.sav");
    // Returns the result of Serialize unchecked, since one caller expects success and the other a
    // refusal. An ASSERT cannot be used in a lambda that returns a value, hence the EXPECT on
    // opening.
    auto load = [&](const std::string& record, TFElementScroll& into)
    {
        VXFile file;
        EXPECT_EQ(file.Open(dir.Write("in.sav", record), VXFILE_READ), VXFILE_OK);
        file.SetVersion(40);
        return into.Serialize(file);
    };
    TFElementScroll copy;
    ASSERT_TRUE(load(bytes, copy));
    EXPECT_EQ(std::tuple(copy.GetStatus(), copy.hourglassTicks, copy.minimapCode), std::tuple(3u, 17u, u16(1)));
    // The status follows the 16-byte class signature.
    bytes[16] = 4;
    TFElementScroll refused;
    EXPECT_FALSE(load(bytes, refused));
    // The refused value 4, one past the last status, must not reach the element, which keeps its
    // initial status.
    EXPECT_EQ(refused.GetStatus(), TFElementScroll::StatusHidden);
}

// The DISABLED_ prefix keeps this out of normal runs; the test below starts it by name in a child
// process. The scroll is marked as scripted but gets no class name, and Load is expected to end
// the process. If it returned, the child would pass and not exit with 255.
TEST(ScrollLevelChild, DISABLED_EmptyScriptName)
{
    ObjectLevel level;
    level::LevelScroll s = Scroll(1, 1, 1);
    s.scripted = true;
    level.Load({}, {}, true, {s});
}

TEST(ScrollLevelFatal, AScriptedScrollWithoutAClassNameEndsTheProgram)
{
    TempDir folder;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "ScrollLevelChild.DISABLED_EmptyScriptName", &errors), 255);
    EXPECT_NE(errors.find("Script error: a scripted object had no valid script class name."), std::string::npos)
        << errors;
}

// The clover revealed at the easiest level is in the savegame: a load brings it back where it lay.
TEST(ScrollLevel, TheRevealedCloverIsSavedAndLoadedWithTheLevel)
{
    // The clover appears at difficulty 0 only; at the other levels Reveal would return the scroll
    // and the list of bonuses would stay empty.
    Difficulty difficulty(0);
    ObjectLevel level;
    level.Load({}, {}, true, {Scroll(0, 1, 1)});
    ASSERT_NE(level.Scrolls().at(0)->Reveal(), nullptr);
    ASSERT_EQ(level.Bonuses().size(), 1u);
    TempDir dir;
    const std::string path = dir / "level.sav";
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(level.engine->SerializeLevel(file));
    }
    VXFile file;
    ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    file.SetVersion(TFSaveGame::kArchiveVersion);
    // The load goes into the level that already holds the clover, so the count of one below also
    // shows that the old clover does not remain beside the loaded one.
    ASSERT_TRUE(level.engine->SerializeLevel(file));
    const std::vector<TFElementBonus*> bonuses = level.Bonuses();
    ASSERT_EQ(bonuses.size(), 1u);
    EXPECT_EQ(std::tuple(bonuses[0]->GetItemIndex(), bonuses[0]->GetPlacement().mapPoint),
              std::tuple(14u, VXGeoPoint2D(900, 900)));
    EXPECT_EQ(level.Scrolls().at(0)->GetStatus(), TFElementScroll::StatusTaken);
}

// The scripts' view: a scroll's status read and set (0 to 3 only), and a bonus's taken flag.
TEST(ScrollLevel, ScriptsReadAndSetTheStatusAndAskWhetherABonusWasTaken)
{
    ObjectLevel level;
    level.Load({LyingBonus(level::BonusClover, 1, 640, 930)}, {}, true, {Scroll(1, 1, 1)});
    TFEngineNatives::Bind();
    // Calls a native as a script would. The words are taken by value so that they can be padded
    // with zeros to full capacity, and base points into that local copy for the length of the
    // call. top is in bytes, four for each argument: an arity of 2 gives 8.
    auto call = [](u32 id, std::vector<u32> words)
    {
        VMNativeArgs args;
        words.resize(VMNativeArgs::kCapacityWords);
        args.base = words.data();
        args.top = 4 * TFNativeTable::Entries()[id].arity;
        return TFNativeTable::Entries()[id].function(&args);
    };
    // The ids index the native table directly, so they must move with its entries.
    constexpr u32 kGetStatus = 193, kSetStatus = 194, kPickedUp = 235;
    TFElementScroll* scroll = level.Scrolls().at(0);
    TFElementBonus* clover = level.Bonuses().at(0);
    // Natives take handles in place of pointers, so both elements need one before the calls.
    const u32 s = TFScriptHandles::Acquire(scroll, TFHandleKind::Element);
    const u32 c = TFScriptHandles::Acquire(clover, TFHandleKind::Element);
    EXPECT_EQ(call(kGetStatus, {s}), 0u);
    call(kSetStatus, {s, 3});
    EXPECT_EQ(std::tuple(scroll->GetStatus(), scroll->minimapCode), std::tuple(3u, u16(1)));
    call(kSetStatus, {s, 4});
    EXPECT_EQ(call(kGetStatus, {s}), 3u) << "an unknown status changes nothing";
    call(kSetStatus, {c, 1});
    // 0 is also the status of a hidden scroll, so a script cannot tell the two cases apart by this
    // answer.
    EXPECT_EQ(call(kGetStatus, {c}), 0u) << "a clover is no scroll";
    EXPECT_EQ(call(kPickedUp, {c}), 0u);
    clover->taken = 1;
    EXPECT_EQ(call(kPickedUp, {c}), 1u);
    // Handle 0 names no element and reads as not taken.
    EXPECT_EQ(call(kPickedUp, {0}), 0u);
}
