// The natives by topic on the running demo level, as a script calls them: one table per topic of
// the edge cases that matter, each report text checked where it is made.

#include "DemoGameSuite.h"
#include "VXLibNG/WinToolbox.h"
#include "VirtualMachine/VMReport.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFMission.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCStatus.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFElementMobile.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFNativeTable.h"
#include "game/characters/TFGangMember.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFGame.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFLocation.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorDoor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The observer hook takes a plain function and so cannot carry the fixture with it. This pointer
// leads the function to the running test's list. OnLevel sets it just before the body and clears
// it right after.
std::vector<std::string>* g_topicReports = nullptr;

// Runs for each report made while OnLevel's body holds the observer. The first argument is ignored
// and the text alone is kept. With no list set, the message is dropped.
void CollectTopicReport(u8, const std::string& message)
{
    if (g_topicReports)
        g_topicReports->push_back(message);
}

// Natives take their arguments as 32-bit words, so a float must travel as its bit pattern. A cast
// would convert the value instead, turning 1.5f into 1. With memcpy the bits stay as they are and
// no aliasing rule is broken: 1.0f becomes 0x3F800000.
u32 FloatWord(float value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The word 0xFFFFFFFF, which is how a native's -1 looks once it is returned as u32. The tables
// also pass it as an argument, to stand for a negative index or id.
constexpr u32 kMinus1 = static_cast<u32>(-1);

// Fixture for calling natives directly through the native table, without running script code. A
// test hands its body to OnLevel; inside it, H turns objects into handles, Call runs one native,
// and Report tells what that call complained about.
class NativeTopics : public DemoGameSuite
{
protected:
    // Handles of the level's locations made here outlive the level: the table starts clean again.
    void TearDown() override
    {
        // The run goes first and the handle table is emptied after it, so no handle into the ended
        // level is left for the next test.
        m_run.reset();
        TFScriptHandles::ReleaseAll();
    }

    // Runs the body once on the demo mission's third frame, reports collected.
    void OnLevel(const std::function<void(TFEngine&)>& body)
    {
        // The body runs inside a frame hook, so a whole body sees one frozen moment of the level:
        // nothing moves between two of its calls unless a native moves it. Everything is captured
        // by reference, which holds because Run returns before these locals go.
        StartRun();
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        bool ran = false;
        game->frameHook = [&](TFGame& g)
        {
            // Once the body has run, the next frame asks the game to leave, which is what ends Run
            // below.
            if (ran)
            {
                g.requestCode = GameRequestLeave;
                return;
            }
            if (g.GetActiveFrameCount() < 3)
                return;
            // Set before the assertions: a failing ASSERT returns from this hook alone, and with
            // the flag already set the next frame still leaves the level instead of trying again.
            ran = true;
            TFEngine& engine = *g.GetEngine();
            m_hero = dynamic_cast<TFElementActorPC*>(engine.pcs[0]);
            m_sentry = dynamic_cast<TFElementActorNPC*>(engine.npcs[0]);
            ASSERT_NE(m_hero, nullptr);
            ASSERT_NE(m_sentry, nullptr);
            // The observer is swapped for the length of the body and put back after it. An ASSERT
            // that fails in the body returns from the body only, so the two restoring lines still
            // run.
            VMReport::Observer previous = VMReport::SetObserver(&CollectTopicReport);
            g_topicReports = &m_reports;
            body(engine);
            g_topicReports = nullptr;
            VMReport::SetObserver(previous);
        };
        game->Run();
        // If the game ended before the third frame, the body would never have run and its checks
        // would pass by absence. This makes such a run fail.
        EXPECT_TRUE(ran);
    }

    // Runs one native by its index in the table, as the virtual machine would hand it its
    // arguments, and returns its result word. Reports of the previous call are cleared first, so
    // Report afterwards speaks of this call alone; should a call report more than once, Report
    // gives the last text.
    u32 Call(u32 id, std::vector<u32> words)
    {
        m_reports.clear();
        const u32 arity = TFNativeTable::Entries()[id].arity;
        // The list is a copy, stretched to full capacity with zeros, so arguments left out by a
        // test arrive as 0. The resize may move the storage, so the base pointer has to be taken
        // after it.
        words.resize(VMNativeArgs::kCapacityWords);
        VMNativeArgs args;
        args.base = words.data();
        // The top is counted in bytes, four to a word: an arity of 3 gives 12. The native must
        // consume all its arguments, which the check for 0 after the call confirms for each native
        // a test touches.
        args.top = 4 * arity;
        const u32 result = TFNativeTable::Entries()[id].function(&args);
        EXPECT_EQ(args.top, 0u) << id;
        return result;
    }

    // The one report of the last call, or "" when it made none.
    std::string Report() const { return m_reports.empty() ? "" : m_reports.back(); }

    // Gives the handle a script would hold for the object. The kind matters: natives resolve a
    // handle under the kind they expect, so locations and doors have to be registered under their
    // own kinds.
    static u32 H(void* object, TFHandleKind kind = TFHandleKind::Element) { return TFScriptHandles::Acquire(object, kind); }

    // Both actors are found by OnLevel just before the body runs. They belong to the level and are
    // not to be used once the run has ended.
    TFElementActorPC* m_hero = nullptr;
    TFElementActorNPC* m_sentry = nullptr;
    std::vector<std::string> m_reports;
};

// One row of a table: the native's index, its argument words, and the result and report it must
// give. Trailing words may be left out, since Call fills them with zeros.
struct Case
{
    u32 id;
    std::vector<u32> words;
    u32 result;
    const char* report; // "" for none
};

// Runs a table of calls whose words are filled in by the level.
void RunTable(NativeTopics& suite, const std::vector<Case>& table, const std::function<u32(const Case&)>& call,
              const std::function<std::string()>& report)
{
    // Rows run in order on the same live level, so a row may rely on what an earlier one changed.
    // Checks are EXPECTs and a failed row does not stop the rest. The caller passes lambdas for
    // the call and the report because both fixture methods are protected and out of reach for a
    // free function.
    for (const Case& c : table)
    {
        EXPECT_EQ(call(c), c.result) << "native " << c.id << " words " << c.words.size();
        // Read straight after the call, since the next row's Call clears the list. The comparison
        // is on the exact text, and "" demands that the native stayed silent.
        EXPECT_EQ(report(), c.report) << "native " << c.id;
    }
    (void)suite;
}

// Covers reading and setting postures, the property natives with their refusals, and the current
// action. The sentry's fields are written directly to bring about states the level does not offer
// by itself.
TEST_F(NativeTopics, ActorPosturesAndProperties)
{
    OnLevel(
        [&](TFEngine&)
        {
            const u32 hero = H(m_hero), sentry = H(m_sentry);
            // Posture codes by the human's posture, knocked-out byte and health.
            struct PostureCase
            {
                u32 posture;
                u8 knockedOut;
                i16 health;
                u32 code;
            } postures[] = {{1, 0, 100, 0},  {3, 1, 100, 17}, {3, 0, 100, 2}, {7, 0, 0, 15}, {7, 0, 1, 6},
                            {12, 0, 0, 15},  {8, 0, 100, 16}, {2, 0, 100, 666}};
            // The loop below writes into the live sentry, so his posture and health are kept here
            // and put back after it; the later rows need him standing as the level left him.
            const u32 posture = m_sentry->posture;
            const i16 health = m_sentry->health;
            // The code depends on more than the posture. Posture 3 reads 17 when knocked out and 2
            // otherwise; posture 7 reads 15 at health 0 but 6 at health 1; posture 12 at health 0
            // also reads 15. Posture 2 answers 666.
            for (const PostureCase& p : postures)
            {
                m_sentry->posture = p.posture;
                m_sentry->knockedOut = p.knockedOut;
                m_sentry->health = p.health;
                EXPECT_EQ(Call(91, {sentry}), p.code) << "posture " << p.posture << " health " << p.health;
            }
            m_sentry->posture = posture;
            m_sentry->knockedOut = 0;
            m_sentry->health = health;

            m_sentry->money = 50;
            // Kept so that the check after the table can measure the gain of 50 rather than rely
            // on the campaign's starting amount.
            const i32 ransom = TFCampaign::GetInstance()->GetValue(1);
            // The row reading the sentry's 50 stands before the rows that empty his purse. Several
            // natives refuse in steps with a text for each step: 117 on the hero rejects property
            // 13 as unknown, but property 12 with value 3 for its bad name ID, and the same
            // property with 2 succeeds and returns 1.
            RunTable(*this,
                     {
                         {91, {0}, kMinus1, "Script Error: Trying to get the posture of an invalid actor."},
                         {92, {sentry, 3}, 0, "Script Error: Illegal ID 3 for setting posture"},
                         {92, {sentry, 4}, 0, "Script Error: Actually you cannot set posture 4"},
                         {118, {sentry, 1}, 50, ""},
                         {118, {hero, 1}, kMinus1, "Script Error: Trying to get the property 'money' of a non-NPC."},
                         {118, {sentry, 7}, kMinus1, "Script Error: Trying to get the property 'ales' of a non-PC."},
                         {118, {hero, 12}, kMinus1, "Script Error: Trying to get invalid property."},
                         {117, {hero, 13, 0}, 0, "Script Error: Trying to set invalid property."},
                         {117, {hero, 12, 3}, 0, "Script Error: Trying to set the property 'name' with invalid name ID."},
                         {117, {sentry, 12, 1}, 0, "Script Error: Trying to set the property 'name' of a non-PC."},
                         {117, {hero, 12, 2}, 1, ""},
                         {229, {sentry}, 0, ""},
                         {259, {0}, kMinus1, "SO NICHT ! Script Error: Trying to get the action state of an invalid actor."},
                         {89, {hero}, 0, ""},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });
            EXPECT_EQ(m_hero->GetPCStatus()->GetName(), ::GetText(252)) << "the name takes interface text 252";
            EXPECT_EQ(m_sentry->money, 0u);
            EXPECT_EQ(TFCampaign::GetInstance()->GetValue(1), ransom + 50) << "the money goes to the ransom";

            // GetAction: the current element's action code, whatever it is; 283 without one.
            TFSequenceElement* const running = m_sentry->currentElement;
            // A stack element stands in as the sentry's current one, so it must be taken out again
            // before it goes out of scope. Codes 20 and 0 both come back as they are, which shows
            // that 0 is not mistaken for having no element; a null element gives 283.
            TFSequenceElement walk(1, 20, m_sentry);
            m_sentry->currentElement = &walk;
            EXPECT_EQ(Call(101, {sentry}), 20u);
            walk.actionCode = 0;
            EXPECT_EQ(Call(101, {sentry}), 0u);
            m_sentry->currentElement = nullptr;
            EXPECT_EQ(Call(101, {sentry}), 283u);
            EXPECT_EQ(Report(), "");
            m_sentry->currentElement = running;

            // Tied by script: tied, out of the fight, and reported so by GetPosture's neighbours.
            Call(92, {sentry, 7});
            // The script's code and the stored posture are different numbers: native 92 was given
            // 7 and the field holds 18. Natives 89 and 90 then both answer 1 for the sentry.
            EXPECT_EQ(m_sentry->posture, 18u);
            EXPECT_EQ(Call(89, {sentry}), 1u);
            EXPECT_EQ(Call(90, {sentry}), 1u);
        });
}

// Switching and turning elements by their kinds, booleans by their low byte, the places, scrolls,
// bonuses and the home camp's numbers as their rows give them.
TEST_F(NativeTopics, ElementSwitchesPlacesScrollsAndCampNumbers)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            const u32 sentry = H(m_sentry);
            // A boolean is the word's low byte: 256 leaves the sentry visible.
            Call(180, {sentry, 256});
            // 256 is 0x100, whose low byte is 0. A native that tested the whole word would have
            // hidden him.
            EXPECT_EQ(m_sentry->scriptInvisible, 0);
            Call(180, {sentry, 1});
            EXPECT_EQ(Call(181, {sentry}), 1u);
            Call(180, {sentry, 0});

            // The cart goes with its riders: deactivated, its carried effects go too; turned, they turn.
            ASSERT_GT(engine.mobiles.Size(), 0u);
            // Both the list of mobiles and the cart's carried effects are checked to be non-empty
            // before their first entry is used, because the checks below index entry 0 of each
            // directly.
            auto* cart = dynamic_cast<TFElementMobile*>(engine.mobiles[0]);
            ASSERT_NE(cart, nullptr);
            ASSERT_FALSE(cart->carriedEffects.empty());
            const u32 cartHandle = H(cart);
            EXPECT_EQ(Call(113, {cartHandle}), 1u);
            EXPECT_EQ(cart->inWorld, 0);
            EXPECT_EQ(cart->carriedEffects[0]->inWorld, 0);
            EXPECT_EQ(Call(114, {cartHandle}), 1u);
            EXPECT_EQ(cart->carriedEffects[0]->inWorld, 1);
            // Directions wrap at 16: the 21 passed in arrives at the carried effect as 21 - 16 =
            // 5.
            EXPECT_EQ(Call(94, {cartHandle, 21}), 1u);
            EXPECT_EQ(cart->carriedEffects[0]->GetPlacement().direction, 5u);

            // A scripted target turned by script keeps its direction-set byte.
            TFElementTarget* butt = nullptr;
            TFElement* bonus = nullptr;
            // Picks the first element of each sort. The target is matched by the low four bits of
            // its kind, while the bonus must equal ElementObject exactly, so objects with further
            // kind bits are passed over. It must also be registered with the script.
            for (TFElement* e : engine.allElements)
            {
                if (!butt && (e->kind & 15) == ElementTarget)
                    butt = dynamic_cast<TFElementTarget*>(e);
                if (!bonus && e->kind == ElementObject && TFScript::IsRegisteredElement(e))
                    bonus = e;
            }
            ASSERT_NE(butt, nullptr);
            ASSERT_NE(bonus, nullptr);
            // 0x13 is 19, which wraps to direction 3 just as the cart's 21 became 5.
            EXPECT_EQ(Call(94, {H(butt), 0x13}), 1u);
            EXPECT_EQ(butt->GetPlacement().direction, 3u);
            EXPECT_EQ(butt->directionSet, 1);

            // Laid out by script (17), the sentry is a body the others learn of.
            m_sentry->announceBody = 0;
            // The byte was cleared just before, so the 1 checked next can come only from this
            // call.
            Call(92, {sentry, 17});
            EXPECT_EQ(m_sentry->announceBody, 1);

            // The place is the placement's own: point, layer and sector.
            const auto* at = static_cast<TFLocation*>(
                TFScriptHandles::Resolve(Call(95, {H(m_hero)}), TFHandleKind::Location));
            // Native 95 returns a handle to a location, which has to be resolved under the
            // Location kind before its fields can be read. The hero cannot have walked on
            // meanwhile, since the body stays within one frame.
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at->point, m_hero->GetPlacement().mapPoint);
            EXPECT_EQ(at->layer, m_hero->GetPlacement().layer);
            EXPECT_EQ(at->sector, m_hero->GetPlacement().sector);

            ASSERT_FALSE(TFElementScroll::LevelScrolls().empty());
            TFElementScroll* scroll = TFElementScroll::LevelScrolls()[0];
            // Read before the table, so that the successful 193 row can show the scroll kept its
            // status although the earlier 194 rows tried to change it with a bad value or a wrong
            // element.
            const u32 status = scroll->GetStatus();
            const u32 scrollHandle = H(scroll);
            // Marks the bonus as picked up so that its 235 row answers 1; the byte is cleared
            // again after the table.
            static_cast<TFElementObject*>(bonus)->taken = 1;
            RunTable(*this,
                     {
                         {95, {0}, 0, "ACHTUNG : Script error (\"GetActorLocation\") : invalid actor !"},
                         {193, {0}, 0, "Script error in GetScrollStatus: trying to access a null-element."},
                         {193, {sentry}, 0,
                          "Script error in GetScrollStatus: trying to access an elemnt that is not a scroll."},
                         {194, {0, 1}, 0, "Script error in SetScrollStatus: trying to access a null-element."},
                         {194, {scrollHandle, 4}, 0, "Script Error in SetScrollStatus: '4' is not a valid scroll status."},
                         {194, {sentry, 1}, 0,
                          "Script error in SetScrollStatus: trying to access an element that is not a scroll."},
                         {193, {scrollHandle}, status, ""},
                         {235, {0}, 0, "Script Error: in IsBonusItemPickedUp the supplied item is invalid."},
                         {235, {sentry}, 0, "Script Error: in IsBonusItemPickedUp the supplied item is invalid."},
                         {235, {scrollHandle}, 0,
                          "Script error: in IsBonusItemPickedUp the supplied item is not a bonus item."},
                         {235, {H(bonus)}, 1, ""},
                         {174, {}, 0,
                          "Script error: Trying to call a method of the HQ from a non HQ mission. You are fired !"},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });
            static_cast<TFElementObject*>(bonus)->taken = 0;

            // At the home camp the chosen mission's start slots are its number, 5 without one; a
            // team is complete only with the actions its start slots need.
            TFCampaign& campaign = *TFCampaign::GetInstance();
            TFMission* current = campaign.GetCurrentMission();
            ASSERT_NE(current, nullptr);
            TFMissionProfile& here = *current->profile;
            // The reference points at the campaign's own profile, so the edits below change the
            // live campaign. This copy is written back at the end, as is the one taken of the
            // chosen mission's profile.
            const TFMissionProfile keptHere = here;
            // Location 8 makes the current mission count as the home camp. Native 174, which
            // refused with a report in the table above, now answers. With no mission chosen, as
            // the next line demands, the answer is 5.
            here.location = 8;
            ASSERT_EQ(campaign.GetChosenMission(), nullptr);
            EXPECT_EQ(Call(174, {}), 5u);
            // The list of accessible missions has to be brought up to date before a mission can be
            // taken from its front, and it must hold at least one.
            campaign.UpdateAccessibleMissions();
            ASSERT_FALSE(campaign.GetAccessibleMissions().empty());
            campaign.ChooseMission(campaign.GetAccessibleMissions().front());
            TFMission* chosen = campaign.GetChosenMission();
            ASSERT_NE(chosen, nullptr);
            TFMissionProfile& next = *chosen->profile;
            const TFMissionProfile keptNext = next;
            next.pcSlotCount = 4;
            EXPECT_EQ(Call(174, {}), 4u);
            // With no required characters and no needed actions, any team is complete and 170
            // answers 1. Adding the one action 99, which nobody in the team has, turns the same
            // call to 0.
            next.requiredCharacters.clear();
            next.neededActions.clear();
            EXPECT_EQ(Call(170, {}), 1u);
            next.neededActions = {99};
            EXPECT_EQ(Call(170, {}), 0u) << "nobody in the team has the start slot's action";
            here = keptHere;
            next = keptNext;
            // The choice is withdrawn along with the profile edits, so the campaign again has no
            // chosen mission, as asserted at the start.
            campaign.ClearChosenMission();
        });
}

// Covers the NPC custom values, sight, freezing and the order in which natives check their
// arguments. Where two arguments are wrong at once, the report tells which check came first.
TEST_F(NativeTopics, AICustomValuesAndChecksInOrder)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            const u32 hero = H(m_hero), sentry = H(m_sentry);
            // Zero serves as "not found yet", which works because natives treat handle 0 as no
            // object. The loop stops at the first object known to the script; it is needed as an
            // element that is not human.
            u32 blazon = 0;
            for (u32 i = 0; i < engine.allElements.Size() && !blazon; ++i)
                if ((engine.allElements[i]->kind & 3) == ElementObject && TFScript::IsRegisteredElement(engine.allElements[i]))
                    blazon = H(engine.allElements[i]);
            ASSERT_NE(blazon, 0u);
            // Value 77 is written to slot 9 and read back, and slot 10 is out of range. The row
            // {0, 10} has a bad actor and a bad slot and reports the slot, so the slot is checked
            // first. Likewise 233 with a wrong NPC and a null scroll reports the NPC.
            RunTable(*this,
                     {
                         {198, {sentry, 9, 77}, 0, ""},
                         {197, {sentry, 9}, 77, ""},
                         {197, {0, 10}, kMinus1, "Script error: trying to access an invalid NPC custom value."},
                         {197, {0, 0}, kMinus1,
                          "Script error: trying to access a NPC custom value on an object that is not a valid actor."},
                         {197, {hero, 0}, kMinus1,
                          "Script error: trying to access a NPC custom value on an object that is not a valid NPC."},
                         {104, {sentry, 0}, 0, "Script Error: Trying to test if a NPC sees an invalid actor element."},
                         {104, {hero, sentry}, 0, "Script Error: Trying to test if a non-NPC element sees another actor."},
                         {176, {hero, 3}, 0, "Script Error: Trying to set company number of a non-soldier."},
                         {233, {sentry, hero}, 0, "Script Error: Trying to attach invalid scroll to NPC"},
                         {233, {hero, 0}, 0, "Script Error: Trying to attach a scroll to invalid NPC"},
                         {225, {250}, 0, ""},
                         {138, {0, 1}, 0, "Script Error: Trying to freeze invalid actor element."},
                         {138, {blazon, 1}, 0, "Script Error: Trying to freeze a non-human. (Fried chicken not allowed)"},
                         {138, {hero, 1}, 0, ""},
                         {138, {sentry, 256}, 0, ""},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });
            // Native 138 writes a different byte for each sort of actor: frozen on the PC,
            // freezeFlag on the NPC. Code that wants to know whether an actor is frozen has to
            // look at the byte of its own sort.
            EXPECT_EQ(m_hero->frozen, 1);
            EXPECT_EQ(m_sentry->freezeFlag, 0) << "a Bool of 256 is false";
            Call(138, {sentry, 1});
            EXPECT_EQ(m_sentry->freezeFlag, 1);
            EXPECT_EQ(m_hero->freezeFlag, 0) << "a PC keeps its own freeze byte";
            EXPECT_EQ(m_sentry->reservedWords[9], 77u);
            EXPECT_EQ(TFEngine::GetInstance()->sightRange, 250u);
        });
}

// Covers the script's custom campaign values and the winning and taking back of a blazon, with the
// campaign's blazon total measured before and after.
TEST_F(NativeTopics, CampaignValuesBlazonsAndRelics)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            TFElementObject* blazon = nullptr;
            for (u32 i = 0; i < engine.allElements.Size() && !blazon; ++i)
                if ((engine.allElements[i]->kind & 3) == ElementObject && engine.allElements[i]->inWorld)
                    blazon = dynamic_cast<TFElementObject*>(engine.allElements[i]);
            ASSERT_NE(blazon, nullptr);
            // The state is what the blazon is worth here. Winning it must raise campaign value 3
            // by 2.
            blazon->state = 2;
            const u32 handle = H(blazon);
            TFCampaign& campaign = *TFCampaign::GetInstance();
            const i32 blazons = campaign.GetValue(3);
            // The blazon rows form one story. 179 comes first, with nothing won; 223 then reads 0,
            // 178 wins the blazon and 223 reads 1. The second 178 is refused with a report and
            // adds nothing. For custom values, 19 is still valid, while 20 and the negative index
            // are refused.
            RunTable(*this,
                     {
                         {196, {19, 5}, 0, ""},
                         {195, {19}, 5, ""},
                         {195, {20}, 0, "Script error: trying to access an invalid campaign value."},
                         {196, {kMinus1, 1}, 0, "Script error: trying to access an invalid campaign custom value."},
                         {215, {7}, 0, ""},
                         {179, {handle}, 0, ""},
                         {223, {handle}, 0, ""},
                         {178, {handle}, 0, ""},
                         {223, {handle}, 1, ""},
                         {178, {handle}, 0, "Script Error: in WinBlazon, the blazon was already won !"},
                         {178, {0}, 0, "Script Error: the supplied parameters is not a blazon in WinBlazon !"},
                         {223, {0}, 0, "Script Error : in LoseBlazon the blazon pointer was null!"},
                         {237, {123}, 0, ""},
                         {236, {}, 123, ""},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });
            EXPECT_EQ(campaign.GetValue(26), 5) << "custom value 19 is campaign value 26";
            EXPECT_EQ(campaign.GetValue(3), blazons + 2) << "the blazon counts once, by its value";
            Call(179, {handle});
            EXPECT_EQ(campaign.GetValue(3), blazons);
            // Taking the win back lowers the total by the same 2 and also leaves the blazon
            // standing in the world, so it could be won anew.
            EXPECT_EQ(blazon->inWorld, 1);
        });
}

// Recruits by script: a character counted from 1, or 0 for one drawn at random. A PC already in
// the gang is not added to it again, and one whose member left the gang joins no team.
TEST_F(NativeTopics, RecruitsTheGangAndTheNextTeam)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            TFCampaign& campaign = *TFCampaign::GetInstance();
            ASSERT_TRUE(campaign.GetCandidatePool().empty());
            const size_t gang = campaign.GetGang().size();
            // Character 0 asks for a random draw and 2 for a fixed one. Each call must add exactly
            // one member, so the gang is one larger after the first and two larger after the
            // second.
            for (u32 character : {0u, 2u})
            {
                SCOPED_TRACE(character);
                Call(241, {character, 3, 1});
                // An ASSERT, because the lines below take the last member for the new recruit. Had
                // none been added, they would examine somebody else.
                ASSERT_EQ(campaign.GetGang().size(), gang + (character == 0 ? 1 : 2));
                const TFGangMember& recruit = *campaign.GetGang().back();
                EXPECT_FALSE(recruit.profile->hero);
                // The call's second and third arguments are the recruit's levels: 3 becomes level
                // 0 and 1 becomes level 1.
                EXPECT_EQ(recruit.GetLevel(0), 3u);
                EXPECT_EQ(recruit.GetLevel(1), 1u);
            }
            // The script's number is not an index into the full character list: character 2 is
            // found there at entry 3.
            EXPECT_EQ(campaign.GetGang().back()->profile, campaign.GetProfiles().GetCharacters()[3]);

            // The last recruit's PC, as a script's AddToGang meets it.
            TFGangMember* member = campaign.GetGang().back();
            // An actor is built on the recruit's gang member just for these calls; it is not among
            // the level's own PCs.
            TFElementActorPC pc(member);
            TFElementActorPC* peasant = &pc;
            const u32 handle = H(peasant);
            const size_t now = campaign.GetGang().size();
            Call(232, {handle});
            EXPECT_EQ(Report(),
                      "OULALA ! Script error ! Are you trying to add a PC a second time to Tavish's gang ?");
            EXPECT_EQ(campaign.GetGang().size(), now);

            // The member is taken off the next team and moved to the candidate pool, so the
            // actor's handle still works while its member is no longer in the gang. Native 165
            // must then leave the team as it is.
            campaign.RemoveFromNextMissionTeam(member);
            campaign.MoveToCandidatePool(member);
            // Cleared beforehand, so that a 1 afterwards would show that the refused call had
            // still asked for an outline.
            peasant->outlineRequested = 0;
            Call(165, {handle});
            EXPECT_FALSE(campaign.IsInNextMissionTeam(member));
            EXPECT_EQ(peasant->outlineRequested, 0);
        });
}

// Covers what a script may ask of a PC, how it finds and selects one, and the user lock.
TEST_F(NativeTopics, PCActionsSelectionAndTypes)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            const u32 hero = H(m_hero), sentry = H(m_sentry);
            // The expected answers are taken from the hero himself, so the rows hold whichever
            // actions he has. An action counts whether he has it as an action or as a skill; the
            // conditional applies to the whole "or".
            const u32 has22 = m_hero->HasAction(22) || m_hero->HasSkill(22) ? 1 : 0;
            const u32 has23 = m_hero->HasAction(23) || m_hero->HasSkill(23) ? 1 : 0;
            const u32 has1 = m_hero->HasAction(1) || m_hero->HasSkill(1) ? 1 : 0;
            // Script action IDs are not the engine's numbers: 0 asks for action 1 and 21 for
            // action 22, while 23 asks for 23, and 22 itself is refused. The 112 row reports its
            // unsupported code yet still returns 1. In the 201 rows, the record count is the first
            // index past the end, and the hero's own slot gives back the very handle H returned.
            RunTable(*this,
                     {
                         {209, {hero, 22}, 0, "Script Error: Trying to call HasPCAction with bad action ID."},
                         {209, {hero, 30}, 0, "Script Error: Trying to call HasPCAction with bad action ID."},
                         {209, {hero, 21}, has22, ""},
                         {209, {hero, 23}, has23, ""},
                         {209, {hero, 0}, has1, ""},
                         {209, {sentry, 0}, 0, "Script Error: Trying to call HasPCAction for non-PC."},
                         {210, {22}, 0, "Script Error: Trying to call HasAnyPCAction with bad action ID."},
                         {112, {5}, 1,
                          "Script Error: For the method Select, currently only codes 31 (select all) and 0 (select none) "
                          "are supported."},
                         {256, {hero}, 0, ""},
                         {256, {sentry}, kMinus1, "Script Error: Trying to get the PC type of a non-PC!"},
                         {201, {engine.startRecordCount}, 0, "Script Error : Trying to access non existing beam-me !"},
                         {201, {m_hero->startSlot}, hero, ""},
                         {115, {hero, 6, 1}, 0,
                          "Script Error: Trying to set the availability of an action that doesn't exist"},
                         {115, {sentry, 0, 1}, 0,
                          "Script Error: Trying to set the availability of an actor who is not a playable one"},
                         {250, {99}, 0, "Script Error: The index of GetSelectedPC is out of range."},
                         {245, {}, 1, ""},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });

            // A PC is found by its gang member or its character; an absent one is none.
            EXPECT_EQ(engine.FindPCByProfile(m_hero->GetGangMember()), m_hero);
            EXPECT_EQ(engine.FindPCByCharacter(m_hero->GetProfile()), m_hero);
            // Shares the hero's character but is another gang member. The search by member must
            // compare the member itself and find nobody, though a search by that character finds
            // the hero.
            TFGangMember stranger(m_hero->GetProfile(), false);
            EXPECT_EQ(engine.FindPCByProfile(&stranger), nullptr);
            EXPECT_EQ(engine.FindPCByCharacter(nullptr), nullptr);

            // Selecting by script goes through the messenger as the player's own selection does.
            Call(112, {0});
            // Selecting none first gives a known start. After the hero alone is selected, index 0
            // of the selection has to be his handle.
            EXPECT_EQ(Call(249, {}), 0u);
            Call(257, {hero, 1});
            EXPECT_EQ(Call(248, {hero}), 1u);
            EXPECT_EQ(Call(250, {0}), hero);

            // The user lock: setting it twice dispatches once, and the lock reads back.
            Call(107, {1});
            EXPECT_EQ(Call(106, {}), 1u);
            // The lock is a flag and not a count: after being set twice, a single 0 releases it.
            Call(107, {1});
            EXPECT_EQ(Call(106, {}), 1u);
            Call(107, {0});
            EXPECT_EQ(Call(106, {}), 0u);
        });
}

// Covers the gates' flags and activation, the camera's zoom and targets, and the arithmetic on
// points.
TEST_F(NativeTopics, GatesCameraAndPoints)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            TFDoor* gate = nullptr;
            // Looks for a passage that is a door and has a door sector, since the checks on native
            // 191 read that sector's active byte.
            for (TFPassage* passage : engine.grid.GetDoors())
                if ((gate = dynamic_cast<TFDoor*>(passage)) && gate->doorSector)
                    break;
            ASSERT_NE(gate, nullptr);
            const u32 door = Call(4, {0});
            EXPECT_EQ(Call(11, {door}), 0u);
            // The number of doors is the first index past the last one, so this is the smallest
            // that must be refused.
            EXPECT_EQ(Call(4, {static_cast<u32>(engine.grid.GetDoors().size())}), 0u);
            EXPECT_EQ(Report(), "Script Error: Trying to acces an invalid gate ID.");
            // H takes a void pointer, which forgets the type. The gate is therefore turned into a
            // TFPassage pointer first, the type the grid's door list holds.
            const u32 handle = H(static_cast<TFPassage*>(gate), TFHandleKind::Door);
            // Flag numbers 1-4 against the gate's fields, set through their rows and read back.
            struct FlagCase
            {
                u32 get, set;
                // A pointer to member lets one loop check four different fields of the same gate,
                // each beside the natives that read and write it.
                u8 TFDoor::*field;
            } flags[] = {{182, 186, &TFDoor::pcLocked},
                         {185, 189, &TFDoor::closedToSoldiers},
                         {184, 188, &TFDoor::closedToCivilians},
                         {183, 187, &TFDoor::pcMayUnlock}};
            for (const FlagCase& f : flags)
            {
                // Cleared on each pass so that a refresh asked for by the previous flag is not
                // taken for this one's. With native 186, setting 1 leaves refresh at 0 and
                // clearing raises it to 1; with 187 it stays 0 throughout.
                gate->refresh = 0;
                Call(f.set, {handle, 1});
                EXPECT_EQ(gate->*f.field, 1) << f.set;
                EXPECT_EQ(Call(f.get, {handle}), 1u) << f.get;
                EXPECT_EQ(gate->refresh, 0) << "setting a flag asks no refresh";
                Call(f.set, {handle, 256});
                EXPECT_EQ(gate->*f.field, 0) << "a Bool of 256 is false";
                // Clearing flags 1-3 asks the door to refresh; flag 4 does not.
                EXPECT_EQ(gate->refresh, f.set == 187 ? 0 : 1) << f.set;
            }
            Call(190, {handle, 7, 8});
            EXPECT_EQ(gate->pcBarred, 1);
            // 191 takes any non-zero word as true.
            Call(191, {0, handle});
            // Native 191 takes the value first and the door second. The sector is switched off
            // first, so the 256 that follows has a visible effect: the same word that is false for
            // the flag natives is true here.
            EXPECT_EQ(gate->doorSector->active, 0);
            Call(191, {256, handle});
            EXPECT_EQ(gate->doorSector->active, 1);
            Call(191, {1, 0});
            EXPECT_EQ(Report(), "Door for activation not found !");

            // The camera's zoom takes three values only; a point steers the move.
            const float zoomBefore = engine.cameraTargetZoom;
            // NaN compares false with every number, so a check written as "too small or too large"
            // would let it through; it must be refused like 1.5. Native 20 is given an element's
            // handle where it wants a location, and treats it as a null target.
            RunTable(*this,
                     {
                         {21, {FloatWord(1.5f)}, 0, "Script Error: Wanted zoom level is incorrect"},
                         {21, {FloatWord(NAN)}, 0, "Script Error: Wanted zoom level is incorrect"},
                         {21, {FloatWord(INFINITY)}, 0, "Script Error: Wanted zoom level is incorrect"},
                         {18, {0}, 0, "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !"},
                         {20, {H(m_hero)}, 0, "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !"},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });
            // None of the refused zooms may have touched the camera's target. The accepted 2.0
            // right after shows that the native does write it.
            EXPECT_EQ(engine.cameraTargetZoom, zoomBefore);
            EXPECT_EQ(Call(21, {FloatWord(2.0f)}), 1u);
            EXPECT_EQ(engine.cameraTargetZoom, 2.0f);

            // Two points on the same layer and a third that equals the second except for its
            // layer. With that pair, only the layer can be the reason for a refusal.
            TFLocation a, b, c;
            a.point = VXGeoPoint2D(100, 100);
            b.point = VXGeoPoint2D(200, 300);
            c.point = b.point;
            c.layer = 1;
            const u32 ha = H(&a, TFHandleKind::Location), hb = H(&b, TFHandleKind::Location),
                      hc = H(&c, TFHandleKind::Location);
            // Halfway between (100, 100) and (200, 300) is (150, 200). The result is a handle to a
            // location, or 0 when no point can be given.
            const u32 half = Call(213, {ha, hb, FloatWord(0.5f)});
            const auto* middle = static_cast<TFLocation*>(TFScriptHandles::Resolve(half, TFHandleKind::Location));
            ASSERT_NE(middle, nullptr);
            EXPECT_EQ(middle->point, VXGeoPoint2D(150, 200));
            // The word 0 is also the bit pattern of 0.0f, so no conversion is needed. Factor 0
            // gives the first point.
            const u32 start = Call(213, {ha, hb, 0});
            EXPECT_EQ(static_cast<TFLocation*>(TFScriptHandles::Resolve(start, TFHandleKind::Location))->point, a.point);
            EXPECT_EQ(Call(213, {ha, hc, FloatWord(0.5f)}), 0u);
            EXPECT_EQ(Report(), "Script Error: 1st and 2nd arguments of ComputeLocationBetween must have same sector / layer");
            EXPECT_EQ(Call(213, {ha, hb, FloatWord(NAN)}), 0u) << "no point at a factor that is no number";
            // The distance is cut to a whole number: the square root of 100² + 200² is about
            // 223.6, and 223 comes back, not 224.
            EXPECT_EQ(Call(160, {ha, hb}), 223u);
            // These locations live on the stack, so their handles are given up before the objects
            // go; otherwise the table would keep pointers to dead objects.
            TFScriptHandles::Release(&a);
            TFScriptHandles::Release(&b);
            TFScriptHandles::Release(&c);
        });
}

// Covers recording a camera sequence. The same natives are called before and after a recording is
// opened, as their refusals differ.
TEST_F(NativeTopics, RecordedCameraMovesAndTheirFailures)
{
    OnLevel(
        [&](TFEngine&)
        {
            const u32 hero = H(m_hero);
            TFLocation mark;
            mark.point = VXGeoPoint2D(640, 480);
            const u32 point = H(&mark, TFHandleKind::Location);
            constexpr char kNoRecording[] =
                "Script Error: to declare a fire at sequence you must initialize the sequence at first";
            // Row 30 opens the recording. Before it, 33 and 35 refuse even good arguments; after
            // it, they refuse bad ones without closing the recording. 34 with a proper point is
            // then recorded at level 1, so 32 moves on and returns 2, and 31 ends the recording.
            RunTable(*this,
                     {
                         {33, {point}, 0, kNoRecording},
                         {35, {FloatWord(1.0f)}, 0, kNoRecording},
                         {30, {}, 1, ""},
                         {33, {0}, 0, "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !"},
                         {34, {hero}, 0, "Script Error: Wrong kind of location for this operation"},
                         {35, {FloatWord(1.5f)}, 0, "Script Error: Wanted zoom level is incorrect in RecordSetZoom."},
                         {39, {0}, 0, "Script Error: You tried to create a move sequence with an illegal actor"},
                         {52, {point}, 0, "Script Error: Wrong parameters for lock AI method"},
                         {37, {0, 1, 1}, 0,
                          "Script Error: You tried to create a action available sequence with an illegal actor"},
                         {34, {point}, 1, ""},
                         {32, {}, 2, ""},
                         {40, {}, 1, ""},
                         {31, {}, 1, ""},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });
            TFScriptHandles::Release(&mark);
        });
}

// The recorded actors: every failure of the rows once, then a recording of walks, speech, actions, a
// seek with its message and the sentry entering and leaving the map, read back from the sequence
// Thanx launches.
TEST_F(NativeTopics, RecordedActorsTheirLevelsAndFailures)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            const u32 hero = H(m_hero), sentry = H(m_sentry);
            // The mark lies 40 units beside the hero in his own sector and layer, so that walking
            // to it does not involve a door.
            TFLocation mark;
            mark.point = VXGeoPoint2D(m_hero->GetPlacement().mapPoint.x + 40.0f, m_hero->GetPlacement().mapPoint.y);
            mark.sector = m_hero->GetPlacement().sector;
            mark.layer = m_hero->GetPlacement().layer;
            const u32 point = H(&mark, TFHandleKind::Location);
            constexpr char kNoSequence[] = "Script Error: To create a sequence you must initialize the sequence at first";
            constexpr char kNoAnim[] =
                "Script Error: to declare a play anim sequence you must initialize the sequence at first";
            constexpr char kIllegalStyle[] = "Script Error: You tried to create a move sequence with an illegal style";
            // Before row 30, a null actor is reported ahead of the lacking sequence. None of the
            // refused rows adds to the recording. In the recording proper, the second 32 still
            // gives 2, since nothing was recorded at level 2 yet. Speech, action and seek then
            // share level 2. Native 46 returns 0 although its walk is recorded, so the next 32
            // gives 4. Speech ID 119 is the highest allowed.
            RunTable(*this,
                     {
                         {45, {hero, point, 0}, 0, kNoSequence},
                         {45, {0, point, 0}, 0, "Script error in RecordMove: invalid actor."},
                         {49, {hero, 1}, 0, kNoAnim},
                         {59, {hero, 0, 0}, 0, kNoAnim},
                         {69, {sentry, 1}, 0,
                          "Script Error: to declare a speak sequence you must initialize the sequence at first"},
                         {62, {hero, 1, 0}, 0,
                          "Script Error: to declare a speak PC sequence you must initialize the sequence at first"},
                         {226, {1}, 0,
                          "Script error in RecordFreezeAll: trying to record in a sequence without having started one."},
                         // The walks over the map's edge and the seek name themselves in the shared report.
                         {46, {hero, point, 0, 0}, 0,
                          "Script error in RecordEnterGame: trying to record in a sequence without having started one."},
                         {47, {hero, point, 0, 0}, 0,
                          "Script error in RecordLeaveGame: trying to record in a sequence without having started one."},
                         {57, {hero, sentry, 1, FloatWord(10)}, 0,
                          "Script error in RecordSeekActor: trying to record in a sequence without having started one."},
                         {30, {}, 1, ""},
                         {45, {hero, 0, 0}, 0, "Script Error: You tried to create a move sequence with a location that was NULL"},
                         {45, {hero, hero, 0}, 0,
                          "Script Error: You tried to create a move sequence with an illegal location type"},
                         {45, {point, point, 0}, 0, "Script Error: You tried to create a move sequence with an illegal actor"},
                         {45, {hero, point, 4}, 0, kIllegalStyle},
                         {212, {hero, 0, 0, 5}, 0,
                          "Script Error: You tried to create a move-near sequence with a location that was NULL"},
                         {212, {hero, hero, 0, 5}, 0,
                          "Script Error: You tried to create a move-near sequence with an illegal location type"},
                         {212, {0, point, 0, 5}, 0,
                          "Script Error: You tried to create a move-near sequence with an illegal actor"},
                         {46, {hero, point, 0, 2}, 0, kIllegalStyle},
                         {47, {hero, hero, 0, 0}, 0,
                          "Script Error: You tried to create a move sequence with an illegal location type"},
                         {48, {0, point}, 0, "ACHTUNG : Script error (\"RecordTurnTo\") : invalid actor !"},
                         {48, {hero, 0}, 0, "ACHTUNG : Script error in \"RecordTurnTo\" : invalid location !"},
                         {49, {0, 1}, 0, "Script error in RecordPlayAnim: trying yto use an invalid actor."},
                         {49, {point, 1}, 0, "Script Error: trying to do a play anim on a non actor thing."},
                         {50, {0, 1}, 0, "Script error in RecordPlayAnimLoop: trying yto use an invalid actor."},
                         {51, {point, 3}, 0, "Script Error: trying to do a play anim on neither an actor nor a target."},
                         {59, {point, 0, 0}, 0, "Script Error: Trying to record action for an invalid actor."},
                         {59, {hero, 21, 0}, 0, "Script Error: illegal ID for RecordAction"},
                         {59, {hero, 4, kMinus1}, 0,
                          "Script Error: Trying to record shoot action with illegal argument (must be antagonists actor "
                          "index)."},
                         {59, {hero, 5, 99999}, 0,
                          "Script Error: Trying to begin swordfight with illegal argument (must be antagonists actor "
                          "index)."},
                         {59, {hero, 12, 99999}, 0,
                          "Script Error: Trying to make sword trust with illegal argument (must be antagonists actor "
                          "index)."},
                         {59, {hero, 17, 0}, 0, "Script Error: Trying to make a non-soldier look sidewards."},
                         {60, {point, 1, 2}, 0,
                          "Script Error: You tried to create a replace-anim sequence with an illegal actor"},
                         {61, {point, 1}, 0,
                          "Script Error: You tried to create a restore-anim sequence with an illegal actor"},
                         {62, {sentry, 1, 0}, 0, "Script Error: trying to do a record speak PC on a non-PC."},
                         {63, {sentry, hero, 0}, 0, "Script Error: In RecordTakeCorpse, the taker is not a valid actor"},
                         {65, {sentry}, 0, "Script Error: In RecordLeaveCorpse, the taker is not a valid actor"},
                         {69, {point, 1}, 0, "Script Error: trying to do a record speak on a non-human."},
                         {69, {sentry, 120}, 0, "Script Error: ID for speak is 120, must be < 120."},
                         {70, {hero, sentry, 1, FloatWord(10), point, 5}, 0,
                          "Script Error: Wrong parameters for RecordSeekActorMessage method"},
                         {71, {hero, sentry, 1, FloatWord(10), point, 1000, 0, 0}, 0,
                          "Script Error: Wrong parameters for RecordSeekActorMessageWithArguments method"},
                         {71, {hero, sentry, 1, FloatWord(10), 0, 999, 0, 0}, 0,
                          "Script Error: ID for custom event is 999, must be >= 1000."},
                         // A mobile index past the level's list records nothing.
                         {67, {engine.mobiles.Size()}, 0, ""},
                         // The recording proper.
                         {45, {hero, point, 2}, 1, ""},
                         {32, {}, 2, ""},
                         {32, {}, 2, ""},
                         {69, {sentry, 119}, 1, ""},
                         {59, {hero, 1, static_cast<u32>(-3)}, 1, ""},
                         {70, {hero, sentry, 1, FloatWord(40), 0, 7}, 1, ""},
                         {226, {1}, 0, ""},
                         {32, {}, 3, ""},
                         {46, {sentry, point, kMinus1, 0}, 0, ""},
                         {32, {}, 4, ""},
                         {47, {sentry, point, 4, 1}, 1, ""},
                         {31, {}, 1, ""},
                     },
                     [&](const Case& c) { return Call(c.id, c.words); }, [&] { return Report(); });

            // The sequence launched by the last row is the newest, and so the last of the running
            // ones.
            const TFSequence* recorded = engine.sequenceManager.GetRunningSequences().back();
            ASSERT_NE(recorded, nullptr);
            // Elements are sorted by the low eight bits of their action code, which keeps the
            // index within the array. Codes above 255 share a slot with a smaller one: 283 would
            // land in 27.
            std::vector<const TFSequenceElement*> byCode[256];
            for (const TFSequenceElement* e : recorded->elements)
                byCode[e->actionCode & 255].push_back(e);
            // The walk: the hero's legs at level 1 with the close priority.
            const TFSequenceElement* first = recorded->elements.front();
            EXPECT_EQ(first->owner, m_hero);
            EXPECT_EQ(first->level, 1);
            EXPECT_EQ(first->priority, 6u);
            ASSERT_EQ(byCode[146].size(), 1u);
            // The static_cast is not checked at run time; it relies on the action code, and on the
            // ASSERT above that exactly one such element exists.
            const auto* speech = static_cast<const TFSequenceElementGeneric*>(byCode[146][0]);
            EXPECT_EQ(speech->owner, m_sentry);
            EXPECT_EQ(speech->level, 2);
            EXPECT_EQ(speech->GetParam(15), 119u);
            EXPECT_EQ(speech->GetParam(16), 12u);
            ASSERT_EQ(byCode[26].size(), 1u);
            // The negative argument of the recorded action has to come through unchanged, as the
            // same 32-bit word.
            EXPECT_EQ(static_cast<const TFSequenceElementGeneric*>(byCode[26][0])->GetParam(0), static_cast<u32>(-3));
            ASSERT_EQ(byCode[21].size(), 1u);
            const auto* seek = static_cast<const TFSequenceElementMovement*>(byCode[21][0]);
            EXPECT_EQ(seek->walkStyle, 10u) << "style 1 runs to deliver a message";
            EXPECT_EQ(seek->approachElement, m_sentry);
            // The message to deliver is not part of the outer sequence. It waits in a sequence of
            // its own, held by the seek, with a single element of code 15.
            ASSERT_NE(seek->heldSequence, nullptr);
            ASSERT_EQ(seek->heldSequence->elements.size(), 1u);
            EXPECT_EQ(seek->heldSequence->elements[0]->actionCode, 15u);
            ASSERT_EQ(byCode[17].size(), 1u);
            EXPECT_EQ(static_cast<const TFSequenceElementGeneric*>(byCode[17][0])->GetParamByte(39), 1);

            // The sentry waits at the map's edge, walks in to the mark at level 3, and at level 4
            // walks from the mark out of the map again.
            const VXGeoBoundingBox2D& box = engine.grid.GetMapBox();
            // Native 46 has already put the sentry at the edge while recording, so his placement
            // is where his walk in will begin.
            const VXGeoPoint2D edge = m_sentry->GetPlacement().mapPoint;
            // True when a point lies within one unit of the line of any side of the map box. The
            // margin allows for a start point that is not exactly on the border.
            auto onEdge = [&](const VXGeoPoint2D& q) {
                return std::fabs(q.x - box.min.x) < 1 || std::fabs(q.x - box.max.x) < 1 || std::fabs(q.y - box.min.y) < 1 ||
                       std::fabs(q.y - box.max.y) < 1;
            };
            EXPECT_TRUE(onEdge(edge)) << edge.x << "," << edge.y;
            std::vector<const TFSequenceElementMovement*> sentryWalks;
            // The sentry also owns the recorded speech, so the owner alone does not pick out his
            // walks; the cast drops whatever is not a movement. The order of recording is kept,
            // which puts the way in at the front and the way out at the back.
            for (const TFSequenceElement* e : recorded->elements)
                if (e->owner == m_sentry)
                    if (const auto* walk = dynamic_cast<const TFSequenceElementMovement*>(e))
                        sentryWalks.push_back(walk);
            ASSERT_GE(sentryWalks.size(), 2u);
            EXPECT_EQ(sentryWalks.front()->level, 3);
            EXPECT_EQ(sentryWalks.front()->destination, mark.point);
            EXPECT_EQ(sentryWalks.front()->flags & 2u, 2u);
            EXPECT_EQ(sentryWalks.back()->flags & 2u, 2u);
            // A walk may be split into several elements on rising levels, so the last one can lie
            // beyond level 4, where the walk out began.
            EXPECT_GE(sentryWalks.back()->level, 4);
            EXPECT_TRUE(onEdge(sentryWalks.back()->destination));
            // Style 1 was passed to native 47 and becomes walk style 10, as it did for the seek.
            EXPECT_EQ(sentryWalks.back()->walkStyle, 10u);
            TFScriptHandles::Release(&mark);
        });
}

// A frozen sentry holds the walk he was given where he stands, frame after frame; freed, he walks.
TEST_F(NativeTopics, AFrozenSentryStaysWhereHeStands)
{
    // This test sets its own hook, since OnLevel gives its body a single frame and here the sentry
    // must be watched over many. Frame 3 freezes him and gives him the walk, frames 4 to 59 watch
    // him stand, frame 60 frees him, and from frame 160 on the game is told to leave.
    StartRun();
    TFGame* game = m_run->StartDemoMission();
    ASSERT_NE(game, nullptr);
    TFElementActorNPC* sentry = nullptr;
    VXGeoPoint2D held, target;
    u32 frozenFrames = 0;
    bool movedWhileFrozen = false, movedWhenFreed = false;
    game->frameHook = [&](TFGame& g)
    {
        const u32 frame = g.GetActiveFrameCount();
        TFEngine& engine = *g.GetEngine();
        if (frame == 3)
        {
            sentry = dynamic_cast<TFElementActorNPC*>(engine.npcs[0]);
            ASSERT_NE(sentry, nullptr);
            // Frozen before the walk is launched, so that he cannot take a first step that would
            // spoil the comparison with the held position.
            Call(138, {H(sentry), 1});
            held = sentry->GetPlacement().mapPoint;
            target = VXGeoPoint2D(held.x + 60.0f, held.y);
            // The element is handed over to the sequence manager; the test does not delete it. The
            // target lies 60 units from where he stands, far enough for a walk to show.
            engine.sequenceManager.LaunchElement(
                new TFSequenceElementMovement(1, 20, sentry, 6, target, nullptr, 0.0f, 0));
            return;
        }
        if (!sentry || frame < 3)
            return;
        if (frame < 60)
        {
            ++frozenFrames;
            // Gathers over all frames: a single frame away from the held position is enough to set
            // it for good.
            movedWhileFrozen |= !(sentry->GetPlacement().mapPoint == held);
            return;
        }
        if (frame == 60)
        {
            Call(138, {H(sentry), 0});
            return;
        }
        movedWhenFreed |= !(sentry->GetPlacement().mapPoint == held);
        if (frame >= 160)
            g.requestCode = GameRequestLeave;
    };
    game->Run();
    // Guards the next check against passing because no frame was watched. Frames 4 to 59 make 56,
    // so more than 50 must have been counted.
    EXPECT_GT(frozenFrames, 50u);
    EXPECT_FALSE(movedWhileFrozen);
    EXPECT_TRUE(movedWhenFreed);
}

// A second recorded walk of one actor starts where the first ends: walked into a building first,
// the hero's walk back to a point beside him leaves the building through its door, though he has
// not moved while the script records.
TEST_F(NativeTopics, RecordedWalksChainThroughWhereTheLastEnds)
{
    OnLevel(
        [&](TFEngine& engine)
        {
            const TFDoor* entrance = nullptr;
            // The kind is checked before the static_cast, which would otherwise be applied to a
            // passage that is no door. The loop has no break, so the last door owned by a building
            // is the one used.
            for (const TFPassage* passage : engine.grid.GetDoors())
                if (passage->kind == TFPassage::kDoor &&
                    dynamic_cast<const TFSectorBuilding*>(static_cast<const TFDoor*>(passage)->owner))
                    entrance = static_cast<const TFDoor*>(passage);
            ASSERT_NE(entrance, nullptr) << "the demo level has a building";
            const u32 hero = H(m_hero);
            TFLocation door, beside;
            // The first walk's goal is taken from the door's B side, with point, sector and layer
            // together. The route depends on all three, not on the point alone.
            door.point = entrance->pointB;
            door.sector = entrance->sectorB;
            door.layer = entrance->layerB;
            beside.point = VXGeoPoint2D(m_hero->GetPlacement().mapPoint.x + 30.0f, m_hero->GetPlacement().mapPoint.y);
            beside.sector = m_hero->GetPlacement().sector;
            beside.layer = m_hero->GetPlacement().layer;
            const u32 atDoor = H(&door, TFHandleKind::Location), near = H(&beside, TFHandleKind::Location);

            EXPECT_EQ(Call(30, {}), 1u);
            EXPECT_EQ(Call(64, {hero, atDoor, 0}), 1u) << Report();
            // The level returned here is where the second walk begins, so it later separates the
            // elements of the way back from those of the way in.
            const u32 level = Call(32, {});
            EXPECT_EQ(Call(45, {hero, near, 0}), 1u);
            EXPECT_EQ(Call(31, {}), 1u);
            // Read in the same frame in which it was launched, while the hero still stands where
            // he stood when the recording began.
            const TFSequence* recorded = engine.sequenceManager.GetRunningSequences().back();
            std::vector<u32> backCodes;
            for (const TFSequenceElement* e : recorded->elements)
                if (e->level >= level)
                    backCodes.push_back(e->actionCode);
            // Had the second walk been planned from the hero's present place, a single step of 30
            // units would do. More than one element, with code 19 among them, shows that it was
            // planned from inside the building.
            EXPECT_GT(backCodes.size(), 1u) << "the walk back leaves the building, not a step beside the hero";
            EXPECT_NE(std::find(backCodes.begin(), backCodes.end(), 19u), backCodes.end()) << "through the door";
            TFScriptHandles::Release(&door);
            TFScriptHandles::Release(&beside);
        });
}

} // namespace
