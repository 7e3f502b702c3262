// The natives scripts steer the NPCs' minds with, each called from an assembled script: results,
// failure values and the reports they make.

#include "AITestKit.h"

#include "VirtualMachine/VMReport.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFVirtualMachine.h"
#include "game/world/TFLocation.h"
#include "tools/ScriptAssembler.h"

#include <functional>

namespace
{

// The ids of the natives under test; the script has one function per native, named after it
// with "Call" before, passing its parameters on and returning the native's result.
const u32 kNativeIds[] = {9, 16, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130,
                          131, 132, 133, 134, 135, 136, 140, 177, 218, 219, 220, 228, 264};

// Writes the assembler text for all the wrappers in one class. The parameter count comes from the
// catalogue row, so a wrapper follows its native when the arity changes. An arity of 2 gives the
// temporaries a0 and a1, read from offsets 0 and 4 and passed on in that order.
std::string ScriptSource()
{
    // The wrappers share this one member, and each call overwrites it, so a result has to be read
    // before the next call.
    std::string source = ".class Caller\n.member int result\n";
    for (u32 id : kNativeIds)
    {
        const TFNativeRow& row = TFNativeCatalogue::Row(id);
        const std::string name = std::string("Call") + row.name;
        source += ".function " + name + "\n";
        for (u32 i = 0; i < row.arity; ++i)
            source += ".temp a" + std::to_string(i) + "\n";
        source += name + ": slSizeOfVolatile 0, slSizeOfTemporary auto\n";
        // GETPARAM takes a byte offset, and a parameter is one 4-byte word: the third one, a2,
        // lies at 8. This matches the size that Call gives to PushParameter.
        for (u32 i = 0; i < row.arity; ++i)
            source += "\tT@a" + std::to_string(i) + " := GETPARAM " + std::to_string(4 * i) + "\n";
        for (u32 i = 0; i < row.arity; ++i)
            source += "\tNATIVEPARAM T@a" + std::to_string(i) + "\n";
        // For a native without parameters, such as GetSoldiersAlertLevel, the loops above add
        // nothing and this is the whole body.
        source += std::string("\tNATIVECALL ") + row.name + "\n\tH@result := NATIVEGETRETURN\n\tRETURN H@result\n";
    }
    return source;
}

// The observer is a plain function that is handed no fixture, so the list it fills has to be
// reachable from outside one. Being static, it also outlives each test.
std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

// Keeps the text alone, in order of arrival; the first argument plays no part in the checks.
void Observe(u8, const std::string& message)
{
    Reports().push_back(message);
}

// Runs natives the way a script does: SetUp assembles the wrappers, loads them and binds a machine
// to their class, and Call goes through that machine. The native table, the observer, the program
// and the script registry are global, so whatever SetUp changes there TearDown has to put back or
// clear.
class AINatives : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        // The table and its count must be read before InstallNatives puts others in their place,
        // since TearDown restores from these two fields.
        m_oldTable = VMCore::GetNativeTable();
        m_oldCount = VMCore::GetNativeCount();
        TFVirtualMachine::InstallNatives();
        m_oldObserver = VMReport::SetObserver(&Observe);
        // Messages of an earlier test would still be in the static list, and LastReport could
        // return one of them.
        Reports().clear();
        // The source names its natives, so the assembler needs the table they are listed in.
        ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
        std::vector<u8> bytes;
        std::string errors;
        // A failure here leaves SetUp with the three actors still null. GoogleTest then skips the
        // test body but still runs TearDown, which can restore the table and the observer because
        // both were stored above.
        ASSERT_TRUE(assembler.Assemble(ScriptSource(), bytes, errors)) << errors;
        SCSerialize& program = VXSimpleVirtualMachine::GetProgram();
        program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "test");
        for (auto& scriptClass : program.classes)
            VMCore::CheckClass(*scriptClass, "test");
        machine.InitializeExtensionsOnce();
        ASSERT_TRUE(machine.Bind("Caller"));

        // Registration is what lets the natives find an actor from its handle: the refusal test
        // makes a soldier without it, and his handle counts as invalid.
        soldier = Register(AddSoldier(100, 100));
        civilian = Register(Place(std::make_unique<TestCivilian>(), 300, 100));
        // This one has a civilian's mind but the element kind of a PC. The natives refuse it as a
        // PC or non-NPC, so it shows that the kind decides and not the mind.
        pc = Register(Place(std::make_unique<TestNPC<TestCivilianMind>>(ElementPC, 0), 500, 100));
    }
    // Takes down the script side first and the base fixture last, the reverse of SetUp, which
    // started with the base.
    void TearDown() override
    {
        VXSimpleVirtualMachine::Uninitialize();
        VMReport::SetObserver(m_oldObserver);
        VMCore::InstallNativeTable(m_oldTable, m_oldCount);
        TFScript::ClearRegistry();
        TFScript::ClearLocations();
        AIFixture::TearDown();
    }

    // Returns the pointer with its own type, so that an actor can be created, registered and
    // stored in one expression.
    template <typename T> T* Register(T* element)
    {
        TFScript::RegisterElement(element);
        return element;
    }
    // Taking a handle does not register the element. A test can therefore hold a nonzero handle
    // that the natives still refuse.
    static u32 Handle(TFElement* element) { return TFScriptHandles::Acquire(element, TFHandleKind::Element); }

    // Pushes the words first to last, calls the wrapper and returns its result. There must be
    // exactly as many words as the native has parameters, because the wrapper reads them at fixed
    // offsets. A native that refuses its parameters still counts as a completed call: the refusal
    // shows in the result and the report, not in CallFunction.
    u32 Call(const char* native, std::vector<u32> words)
    {
        for (u32 word : words)
            machine.PushParameter(&word, 4);
        EXPECT_TRUE(machine.CallFunction(std::string("Call") + native)) << native;
        u32 result = 0;
        machine.GetReturnValue(result);
        return result;
    }
    // Without any report this gives an empty string, so a missing report fails the comparison
    // instead of reading the back of an empty vector.
    std::string LastReport() const { return Reports().empty() ? "" : Reports().back(); }

    TFVirtualMachine machine;
    TestSoldier* soldier = nullptr;
    TestCivilian* civilian = nullptr;
    TestNPC<TestCivilianMind>* pc = nullptr;

private:
    // Only SetUp and TearDown use these. The test bodies are derived classes and cannot reach
    // them.
    const VMNativeEntry* m_oldTable = nullptr;
    u32 m_oldCount = 0;
    VMReport::Observer m_oldObserver = nullptr;
};

// Every refusal: the native's failure value and its report, the NPC left as it was.
TEST_F(AINatives, RefusalsGiveTheFailureValueAndReport)
{
    // Deliberately not passed to Register, which makes him the invalid actor of the cases below.
    TestSoldier* unregistered = AddSoldier(700, 700);
    struct Case
    {
        const char* native;
        std::vector<u32> words;
        u32 result;
        const char* report;
    };
    const u32 s = Handle(soldier), c = Handle(civilian), p = Handle(pc), u = Handle(unregistered);
    // Several rows sit just past a limit: battle decision 17 follows the last real one, 16. With
    // 198 the 100 is taken off before the check, so the report names 98.
    const Case cases[] = {
        {"SetAlertState", {u, 1}, 0, "Script Error: Trying to set alert state of an invalid actor element."},
        {"SetAlertState", {p, 1}, 0, "Script Error: Trying to set alert state of a PC."},
        {"SetAlertState", {s, 3}, 0, "Script Error: Trying to set an illegal alert state."},
        {"GetAlertState", {0}, 0, "Script Error: Trying to get alert state of an invalid actor element."},
        {"GetAlertState", {p}, 0, "Script Error: Trying to get alert state of a non-NPC."},
        {"SetAIState", {s, 0}, 0, "Script Error: Sleeping state cannot be set by script."},
        {"SetAIState", {s, 2}, 0, "Script Error: Illegal AI substate"},
        {"SetAIState", {c, 3}, 0, "Script Error: Seeking not implemented for civilists"},
        {"SetAIState", {s, 4}, 0, "Script Error: Menacing state cannot be set by script. (Menace whom?)"},
        {"SetAIState", {s, 6}, 0, "Script Error: Attacking state cannot be set by script. (Attack whom?)"},
        {"SetAIState", {s, 8}, 0, "Script Error: Illegal AI substate"},
        {"SetAIState", {p, 1}, 0, "Script Error: Trying to set AI state of a non-NPC."},
        {"GetAIState", {u}, 0, "Script Error: Trying to get AI state of an invalid actor element."},
        {"SetAIAttitude", {s, 1}, 0,
         "Script Error: SetAIAttitude does no more exist! Attitudes are now fix in the profiles and cannot be changed."},
        {"GetAIAttitude", {p}, 0, "Script Error: Trying to get attitude of a non-NPC."},
        {"SetAILevel", {0, 1, 1}, 0, "Script Error: Trying to set an AI level of an invalid actor element."},
        {"SetAILevel", {p, 1, 1}, 0, "Script Error: Trying to set an AI level of a non-NPC."},
        {"StareAtActor", {s, u, 0}, 0, "Script Error: Trying to get stare actor command for an invalid target actor element."},
        {"StareAtActor", {p, s, 0}, 0, "Script Error: Trying to stare actor command for a non-NPC."},
        {"StareAtLocation", {s, 0, 0}, 0, "Script Error: You tried to stare at an illegal location type"},
        {"SetPatrolPath", {p, 0}, 0, "Script Error: Trying to set patrol path for non-NPC."},
        {"SetPost", {u, 0, 0}, 0, "Script Error: Trying to set post for invalid actor element."},
        {"LockAI", {0, 0}, 0, "Script Error: You tried to lock the AI of an illegal actor"},
        {"LockAI", {p, 0}, 0, "Script Error: You tried to lock the AI of a PC."},
        {"UnlockAI", {s}, 0, "Script Error: You tried to unlock the AI a NPC which is not locked."},
        {"UnlockAI", {p}, 0, "Script Error: You tried to unlock the AI of a PC."},
        {"SetPathWalkingStyle", {p, 1}, 0, "Script Error: Trying to set path walking style of a non-NPC."},
        {"SetAlwaysAttentive", {u, 1}, 0, "Script Error: SetAlwaysAttentive with invalid actor."},
        {"SetAlwaysAttentive", {c, 1}, 0, "Script Error: Trying to set attentive mode of a non-soldier."},
        {"SwitchToAlertPath", {c}, 0, "Script Error: Trying to SwitchToAlertPath with non-soldier."},
        {"SetEmoticon", {s, 8, 10}, 0, "Script Error: Trying to set emoticon with invalid ID."},
        {"SetEmoticon", {p, 1, 10}, 0, "Script Error: Trying to set emoticon of a non-NPC."},
        {"ForbidNPCRemark", {s, 120, 1}, 0, "Script Error: ID for ForbidNPCRemark is 120, must be < 120."},
        {"ForbidNPCRemark", {u, 3, 1}, 0, "Script Error: trying to forbid NPC remark on an invalid actor."},
        {"ForceBattleDecision", {u, 5}, 0, "Script Error: You tried to force battle decision of an illegal actor"},
        {"ForceBattleDecision", {s, 17}, 0, "Script Error: Illegal identifier 17 for battle decision."},
        {"ForceBattleDecision", {s, 198}, 0, "Script Error: Illegal identifier 98 for battle decision."},
        {"ForceBattleDecision", {c, 5}, 0, "Script Error: You tried to force battle decisions of a non-Soldier."},
        {"AddAsSubordinate", {s, u}, 0, "Script Error: Trying to call AddAsSubordinate with invalid subordinate."},
        {"AddAsSubordinate", {s, p}, 0, "Script Error: Trying to AddAsSubordinate with non-NPC as subordinate."},
        {"AddAsSubordinate", {u, c}, 0, "Script Error: Trying to call AddAsSubordinate with invalid chief."},
        {"AddAsSubordinate", {p, c}, 0, "Script Error: Trying to AddAsSubordinate with non-NPC as chief."},
        {"AddAsSubordinate", {s, s}, 0, "Script Error: Trying to add a guy as his own subordinate!!! T'es rigolo toi..."},
        {"RemoveAllSubordinates", {u}, 0, "Script Error: Trying to call RemoveAllSubordinates with invalid chief."},
        {"RemoveAllSubordinates", {p}, 0, "Script Error: Trying to RemoveAllSubordinates with non-NPC as chief."},
    };
    // Inside this loop c is the case and hides the civilian's handle of the same name.
    for (const Case& c : cases)
    {
        // With an older message left in the list, a native that reported nothing would be judged
        // by the case before it.
        Reports().clear();
        EXPECT_EQ(Call(c.native, c.words), c.result) << c.native << " " << c.report;
        EXPECT_EQ(LastReport(), c.report) << c.native;
    }
    // Return values alone would not show a native that writes first and refuses afterwards. The
    // fields are checked for that: the alert level after the illegal 3, the remark list after 120,
    // where -1 means not found, and the score after 17 and 198.
    EXPECT_EQ(soldier->alertLevel, 0u);
    EXPECT_EQ(soldier->state, u32(AIStateDefault));
    EXPECT_EQ(soldier->emoticon, 0u);
    EXPECT_EQ(soldier->forbiddenRemarks.Find(120, 1), -1);
    EXPECT_EQ(civilian->locked, 0);
    EXPECT_EQ(soldier->decisionScore, 0u);
}

// Script decisions 0-16 become the soldier's 3-19; 100 up forces without the force-once byte.
TEST_F(AINatives, ForcedBattleDecisions)
{
    const u32 s = Handle(soldier);
    struct Case
    {
        u32 decision, score;
        u8 once;
    };
    // Decision 105 loses its 100 and becomes 5, then 5 + 3 = 8, with the byte at 0. 99 and 199 are
    // accepted too and give score 0. The expected bytes alternate between 1 and 0, so from the
    // second row on a byte left over from the row before fails.
    for (const Case& c : {Case{5, 8, 1}, Case{105, 8, 0}, Case{0, 3, 1}, Case{116, 19, 0}, Case{99, 0, 1}, Case{199, 0, 0}})
    {
        // 77 is no expected score, so a call that leaves the field alone cannot pass, not even in
        // the rows that expect 0.
        soldier->decisionScore = 77;
        // This native returns 0 when it succeeds as well as when it refuses, so its effect can
        // only be read from the soldier.
        EXPECT_EQ(Call("ForceBattleDecision", {s, c.decision}), 0u);
        EXPECT_EQ(soldier->decisionScore, c.score) << c.decision;
        EXPECT_EQ(soldier->decisionReady, c.once) << c.decision;
    }
}

// Soldiers and civilians have separate levels: raising the soldier to 2 leaves the civilians at 0
// until one of them is alerted.
TEST_F(AINatives, AlertLevelsAndDeathsOfTheLevel)
{
    const u32 s = Handle(soldier);
    EXPECT_EQ(Call("GetSoldiersAlertLevel", {}), 0u);
    EXPECT_EQ(Call("SetAlertState", {s, 2}), 1u);
    EXPECT_EQ(Call("GetAlertState", {s}), 2u);
    EXPECT_EQ(Call("GetSoldiersAlertLevel", {}), 2u);
    EXPECT_EQ(Call("GetCiviliansAlertLevel", {}), 0u);
    EXPECT_EQ(audio.music, (std::vector<std::string>{"fade 2"})) << "the counters drive the music";
    EXPECT_EQ(Call("SetAlertState", {Handle(civilian), 1}), 1u);
    EXPECT_EQ(Call("GetCiviliansAlertLevel", {}), 1u);
    EXPECT_EQ(Call("IsAnySoldierDead", {}), 0u);
    // Only the life value changes and no death event is sent, yet both the death query and the
    // alert level follow. The soldier's own alert level is not touched here.
    soldier->life = 0;
    EXPECT_EQ(Call("IsAnySoldierDead", {}), 1u);
    EXPECT_EQ(Call("IsAnyCivilianDead", {}), 0u);
    EXPECT_EQ(Call("GetSoldiersAlertLevel", {}), 0u) << "the dead count for nothing";
}

TEST_F(AINatives, StatesLocksAndTheSoldiersSettings)
{
    const u32 s = Handle(soldier);
    // Setting and getting do not mirror each other: script state 7 puts the soldier into the
    // default state with a script-driven substate, and GetAIState then answers 1.
    EXPECT_EQ(Call("SetAIState", {s, 7}), 1u);
    EXPECT_EQ(soldier->state, u32(AIStateDefault));
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultScriptDriven));
    EXPECT_EQ(Call("GetAIState", {s}), 1u);
    struct StateName
    {
        u32 aiState, scriptState;
    };
    // The numbers scripts see differ from the soldier's own for the last three: 4 reads as 6, 5 as
    // 4 and 6 as 5. The state is written directly because SetAIState refuses some of them, such as
    // 4 and 6.
    for (StateName n : {StateName{0, 0}, {2, 2}, {3, 3}, {4, 6}, {5, 4}, {6, 5}})
    {
        soldier->state = n.aiState;
        EXPECT_EQ(Call("GetAIState", {s}), n.scriptState) << n.aiState;
    }
    // The loop ends with state 6, so the default is put back for the calls that follow.
    soldier->state = AIStateDefault;
    EXPECT_EQ(Call("GetAIAttitude", {s}), 1u);
    EXPECT_EQ(Call("GetAIAttitude", {Handle(civilian)}), 1u);
    civilian->side = 0;
    EXPECT_EQ(Call("GetAIAttitude", {Handle(civilian)}), 0u);
    EXPECT_EQ(Call("SetAILevel", {s, 2, 9}), 1u);

    Call("LockAI", {s, 0});
    EXPECT_EQ(soldier->locked, 1);
    // Cleared after the lock, so that the check below covers UnlockAI alone. Unlocking an NPC who
    // is not locked would report.
    Reports().clear();
    Call("UnlockAI", {s});
    EXPECT_EQ(soldier->locked, 0);
    EXPECT_TRUE(Reports().empty());

    Call("SetEmoticon", {s, 3, 40});
    // The soldier stores the script's id plus one, 3 becoming 4, which leaves 0 to mean no
    // emoticon. The tick does not advance between the call and the check, so the due time can be
    // compared exactly.
    EXPECT_EQ(soldier->emoticon, 4u);
    EXPECT_EQ(soldier->emoticonDue, engine->tick + 40);
    Call("SetEmoticon", {s, 0, 0});
    EXPECT_EQ(soldier->emoticon, 0u);
    EXPECT_EQ(soldier->emoticonTimed, 0);

    Call("ForbidNPCRemark", {s, 59, 1});
    EXPECT_GE(soldier->forbiddenRemarks.Find(59, 1), 0);
    Call("ForbidNPCRemark", {s, 59, 0});
    EXPECT_EQ(soldier->forbiddenRemarks.Find(59, 1), -1);

    Call("SetPathWalkingStyle", {s, 1});
    EXPECT_EQ(soldier->walkingFlags, 1);
    Call("SetPathWalkingStyle", {s, 5});
    EXPECT_EQ(soldier->walkingFlags, 1) << "no such style: ignored";

    Call("SetAlwaysAttentive", {s, 1});
    EXPECT_EQ(soldier->alerted, 1);

    auto* post = new TFLocation();
    post->point = VXGeoPoint2D(640, 480);
    post->sector = Ground();
    TFScript::AddLocation(post);
    Call("SetPost", {s, TFScriptHandles::Acquire(post, TFHandleKind::Location), 4});
    EXPECT_EQ(soldier->postPoint, VXGeoPoint2D(640, 480));
    EXPECT_EQ(soldier->onPath, 0);
    // Earlier calls may have left reports that this test does not look at; only the two stares
    // have to be silent.
    Reports().clear();
    Call("StareAtLocation", {s, TFScriptHandles::Acquire(post, TFHandleKind::Location), 0});
    Call("StareAtActor", {s, Handle(civilian), 0});
    EXPECT_TRUE(Reports().empty());
}

// Scripts name routes by their index in the level's list and hand them to the NPCs: 0 posts the
// NPC where it stands, all ones posts it there low; a route of an earlier level names nothing.
TEST_F(AINatives, RoutesByIndexAndThePatrolTheyGive)
{
    const rail::WayPoint a{300, 300, 0, 0, false, ""}, b{700, 300, 0, 0, false, ""}, c{700, 600, 0, 0, false, ""};
    LoadLevel({{a, b}, {b, c, a}});
    const u32 s = Handle(soldier);
    struct Lookup
    {
        u32 id;
        i32 set; // -1: null
    };
    // Only the low 16 bits of an id count: 0x00050001 names route 1, while 0xFFFFFFFF gives 65535,
    // which is no route. Index 2 is one past the last. An unknown id gives the null word 0, whose
    // id reads as 65535, and neither call reports anything.
    for (Lookup l : {Lookup{0, 0}, {1, 1}, {0x00050001, 1}, {2, -1}, {0xFFFFFFFFu, -1}})
    {
        Reports().clear();
        const u32 path = Call("GetPath", {l.id});
        EXPECT_EQ(path == 0, l.set < 0) << l.id;
        EXPECT_EQ(Call("GetPathID", {path}), l.set < 0 ? 65535u : u32(l.set)) << l.id;
        EXPECT_TRUE(Reports().empty()) << l.id << ": " << LastReport();
    }
    EXPECT_EQ(Call("GetPath", {1}), Call("GetPath", {1})) << "one word per route";

    const u32 round = Call("GetPath", {1});
    // Turned round beforehand, so that the forward check below proves that a newly given route
    // starts forward.
    soldier->path.ReverseDirection();
    Call("SetPatrolPath", {s, round});
    EXPECT_EQ(soldier->onPath, 1);
    EXPECT_EQ(soldier->path.GetSetId(), 1u);
    EXPECT_TRUE(soldier->path.IsForward());
    EXPECT_EQ(soldier->state, u32(AIStateDefault));
    EXPECT_EQ(soldier->substate, u32(SubstateDefaultGoToRoute)) << "back to duty on the new route";

    struct Post
    {
        u32 word;
        u8 low;
    };
    for (Post post : {Post{0, 0}, {0xFFFFFFFFu, 1}})
    {
        // The route is given again on each pass; otherwise the second post word would meet a
        // soldier already off his route and prove nothing.
        Call("SetPatrolPath", {s, round});
        Call("SetPatrolPath", {s, post.word});
        EXPECT_EQ(soldier->onPath, 0) << post.word;
        EXPECT_EQ(soldier->path.GetSet(), nullptr) << post.word;
        EXPECT_EQ(soldier->postPoint, soldier->GetPlacement().mapPoint) << post.word;
        EXPECT_EQ(soldier->postLowState, post.low) << post.word;
    }

    // The next level's routes replace these: the old word resolves to nothing.
    ChunkWriter w;
    // The new level has a single route, index 0, while the kept word stood for index 1. The data
    // goes through a file because LoadPathHunk reads from a VXFile.
    rail::WriteRail(w, {{a, b}});
    TempDir dir;
    VXFile file;
    ASSERT_EQ(file.Open(dir.Write("rail.bin", std::string(w.Data().begin(), w.Data().end())), VXFILE_READ), VXFILE_OK);
    engine->hikingGuide.LoadPathHunk(file, engine->grid);
    EXPECT_EQ(Call("GetPathID", {round}), 65535u);
    Call("SetPatrolPath", {s, round});
    // The loop above left him off any route, so this stays 0 only if the stale word gives him
    // none.
    EXPECT_EQ(soldier->onPath, 0) << "a stale route is ignored";
}

// A script makes NPCs a chief's patrol and dismisses it; members already in a patrol, and chiefs
// who follow one, are refused.
TEST_F(AINatives, ScriptsFormAndDismissPatrols)
{
    TestSoldier* footman = Register(AddSoldier(130, 100));
    TestSoldier* straggler = Register(AddSoldier(900, 100)); // out of the chief's sight
    // Sight is filled in by hand and holds the footman alone, which is why the straggler is listed
    // but does not join the formed patrol.
    soldier->inSight.push_back(footman);
    const u32 s = Handle(soldier), f = Handle(footman), c = Handle(civilian), g = Handle(straggler);
    Reports().clear();
    Call("AddAsSubordinate", {s, g});
    // The repeat passes without a report because the straggler is only listed so far. Repeating
    // the footman further down is refused, as he has joined the patrol by then.
    Call("AddAsSubordinate", {s, g});
    Call("AddAsSubordinate", {s, f});
    EXPECT_TRUE(Reports().empty()) << LastReport();
    ASSERT_EQ(soldier->groupListC.GetCount(), 2) << "a member is listed once";
    EXPECT_EQ(soldier->groupListA.GetCount(), 1) << "the patrol is formed at once, of those the chief sees";
    EXPECT_EQ(footman->groupChief.Get(), soldier);

    Call("AddAsSubordinate", {s, f});
    EXPECT_EQ(LastReport(), "Script Error: Trying to AddAsSubordinate with subordinate who already is in a patrol.");
    Call("AddAsSubordinate", {c, f});
    EXPECT_EQ(LastReport(), "Script Error: Trying to AddAsSubordinate with subordinate who already is in a patrol.");
    Call("AddAsSubordinate", {f, c});
    EXPECT_EQ(LastReport(), "Script Error: Trying to AddAsSubordinate with chief who is himself in a patrol.");
    // Here the soldier who leads a patrol is the intended subordinate, and the report is the same
    // one the footman got as chief.
    Call("AddAsSubordinate", {c, s});
    EXPECT_EQ(LastReport(), "Script Error: Trying to AddAsSubordinate with chief who is himself in a patrol.")
        << "a chief cannot become a subordinate";

    // Dismissal has to clear both sides of the bond: the chief's three lists and the link the
    // footman holds to him.
    Call("RemoveAllSubordinates", {s});
    EXPECT_EQ(soldier->groupListC.GetCount(), 0);
    EXPECT_EQ(soldier->groupListB.GetCount(), 0);
    EXPECT_EQ(soldier->groupListA.GetCount(), 0);
    EXPECT_FALSE(footman->groupChief.IsSet());
}

} // namespace
