// The AI's vocabularies and remark texts as whole tables, and the event record's equality.

#include "AITestKit.h"

#include <set>

namespace
{

TEST(AIVocabulary, NamesCoverTheirRangesAndFallBackOutside)
{
    std::set<std::string> substates;
    u32 named = 0;
    // Running on to 300, well past the last named id 253, shows that no entry beyond it answers
    // with a name.
    for (u32 id = 0; id <= 300; ++id)
    {
        const std::string name = TFArtificialIntelligence::GetSubstateName(id);
        if (name == "SUBSTATE-???")
            continue;
        ++named;
        EXPECT_GE(id, 1u);
        EXPECT_LE(id, 253u);
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the name.
        EXPECT_EQ(name.rfind("SUBSTATE-", 0), 0u) << id;
        // insert reports false in second when the name is already in the set, which is how two ids
        // sharing one spelling are caught.
        EXPECT_TRUE(substates.insert(name).second) << "a name twice: " << name;
    }
    // Ids 1 to 253 less the sixteen unnamed ones inside that range: 253 - 16 = 237. The list below
    // holds those sixteen plus 0 and 254, the ids just outside, so a new substate changes both the
    // count and the list.
    EXPECT_EQ(named, 237u);
    for (u32 id : {0u, 5u, 6u, 27u, 28u, 69u, 70u, 150u, 151u, 215u, 216u, 218u, 219u, 234u, 235u, 250u, 251u, 254u})
        EXPECT_EQ(TFArtificialIntelligence::GetSubstateName(id), "SUBSTATE-???") << id;

    std::set<std::string> events;
    for (u32 id = 0; id <= 70; ++id)
    {
        const std::string name = TFArtificialIntelligence::GetEventName(id);
        EXPECT_TRUE(name.rfind("EVENT-", 0) == 0 || name.rfind("CALL-", 0) == 0) << id;
        EXPECT_TRUE(events.insert(name).second) << name;
    }
    // 71 is the first id past the table. The two large values have the top bit set and would turn
    // negative in a signed comparison, slipping under a check of the upper limit alone.
    for (u32 id : {71u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(TFArtificialIntelligence::GetEventName(id), "EVENT-???");
    // Decision ids are signed and start at 3, so both neighbours of the range 3 to 21 are tried,
    // and a negative id.
    for (i32 id : {2, 22, -1})
        EXPECT_EQ(TFArtificialIntelligence::GetDecisionName(id), "DECISION-???");
    for (i32 id = 3; id <= 21; ++id)
        EXPECT_EQ(TFArtificialIntelligence::GetDecisionName(id).rfind("DECISION-", 0), 0u);
}

TEST(AIVocabulary, SpellingsTheDebugViewsPrint)
{
    struct Case
    {
        std::string name;
        std::string expected;
    };
    // Compared byte for byte, odd spellings included: the ACHERY of 201 and 202, the fourteen tabs
    // after remark 24 and the spaces around remark 120 belong to the expected text. Remark 21
    // holds the single byte F9, which is not UTF-8, hence the escape.
    const Case cases[] = {
        {TFArtificialIntelligence::GetSubstateName(11), "SUBSTATE-DEFAULT-ONPOST"},
        {TFArtificialIntelligence::GetSubstateName(253), "SUBSTATE-SEEKING-GET-ALERTING-REPORT-FROM-CIVILIAN-LOOK"},
        {TFArtificialIntelligence::GetSubstateName(201), "SUBSTATE-ATTACKING-ARCHER-WAIT-ON-ACHERY-PATH"},
        {TFArtificialIntelligence::GetSubstateName(202), "SUBSTATE-ATTACKING-ARCHER-WAIT-ON-ACHERY-PATH-BENDING"},
        {TFArtificialIntelligence::GetSubstateName(240), "SUBSTATE-DEFAULT-PATROL-CHIEF-RETURN-TO-PATROL"},
        {TFArtificialIntelligence::GetEventName(0), "EVENT-VIEW"},
        {TFArtificialIntelligence::GetEventName(48), "CALL-FINISH-BRAWL"},
        {TFArtificialIntelligence::GetEventName(70), "EVENT-STOP"},
        {TFArtificialIntelligence::GetDecisionName(3), "DECISION-CASSOS"},
        {TFArtificialIntelligence::GetDecisionName(21), "DECISION-LAST-RESERVE"},
        {TFArtificialIntelligence::GetRemarkText(21), "O\xF9 est-il?"},
        {TFArtificialIntelligence::GetRemarkText(24), "L'officier te demande!" + std::string(14, '\t')},
        {TFArtificialIntelligence::GetRemarkText(31), " Alagrll mmf rgh"},
        {TFArtificialIntelligence::GetRemarkText(59), "Halte !"},
        {TFArtificialIntelligence::GetRemarkText(119), "Hmm Si un serviteur la ramasse, je le ferais fouetter.."},
        {TFArtificialIntelligence::GetRemarkText(120), " ........... "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, c.expected);
}

TEST(AIVocabulary, ScriptCodesOfEveryEvent)
{
    // Ids up to 7 keep their number; 8 and everything past 53 has none; the calls are reordered.
    for (u32 id = 0; id <= 80; ++id)
    {
        // The branches give each code from 0 to 52 to exactly one event: 35 goes to event 48, 36
        // to itself, 37 and 38 to events 46 and 47, 39 to 47 to events 37 to 45. From 49 on the
        // shift is one down again, so 53 gives 52. Events without a code answer -2.
        i32 expected;
        if (id <= 7)
            expected = static_cast<i32>(id);
        else if (id == 8 || id > 53)
            expected = -2;
        else if (id <= 35)
            expected = static_cast<i32>(id) - 1;
        else if (id == 36)
            expected = 36;
        else if (id <= 45)
            expected = static_cast<i32>(id) + 2;
        else if (id == 46 || id == 47)
            expected = static_cast<i32>(id) - 9;
        else if (id == 48)
            expected = 35;
        else
            expected = static_cast<i32>(id) - 1;
        EXPECT_EQ(TFArtificialIntelligence::GetScriptCode(id), expected) << id;
    }
}

TEST(AIStimulus, EqualityComparesWhatEachKindNames)
{
    TFStimulus a(2), b(2);
    a.parameterKind = b.parameterKind = 1;
    TFMapLocation here{10.0f, 20.0f, nullptr, 0};
    a.SetLocation(0, here);
    b.SetLocation(0, here);
    a.SetU32(16, 5);
    b.SetU32(16, 5);
    a.SetU16(20, 1);
    b.SetU16(22, 9);
    EXPECT_EQ(a, b) << "the noise values at 20 and 22 do not count";
    // Changing a value that kind 1 does compare proves that the equality above did not come from
    // ignoring the whole payload.
    b.SetU32(16, 6);
    EXPECT_NE(a, b);

    struct Case
    {
        u32 kind;
        u32 offset;     // a field the kind compares
        u32 ignored;    // a field it does not
    };
    const Case cases[] = {{2, 0, 16}, {3, 0, 8}, {4, 16, 20}, {5, 0, 4}, {6, 4, 8}, {7, 0, 20}, {8, 4, 0}, {9, 0, 4}};
    for (const Case& c : cases)
    {
        // Both start alike. The ignored field is changed first and stays changed, so the later
        // difference comes from the compared field alone. For kind 8, 77 at offset 0 keeps them
        // equal and 1 at offset 4 parts them.
        TFStimulus x(9), y(9);
        x.parameterKind = y.parameterKind = c.kind;
        y.SetU32(c.ignored, 77);
        EXPECT_EQ(x, y) << "kind " << c.kind;
        y.SetU32(c.offset, 1);
        EXPECT_NE(x, y) << "kind " << c.kind;
    }
    TFStimulus tenth(3);
    tenth.parameterKind = 10;
    // The same object on both sides: equality is not reflexive for such a kind, so a search by ==
    // would not find the event even in a list that holds it.
    EXPECT_NE(tenth, tenth) << "a kind past 9 is never equal";
    EXPECT_NE(TFStimulus(3), TFStimulus(4));
}

TEST(AIStimulus, ElementsAndSectorsAreHandles)
{
    auto body = std::make_unique<TFElement>(ElementObject);
    auto sector = std::make_unique<TFSectorMotionArea>();
    TFStimulus event;
    event.SetValue(14, body.get());
    event.SetLocation(4, TFMapLocation{1.0f, 2.0f, sector.get(), 3});
    // Nothing here assigns the kind; it is 3 as a result of the two setters above.
    EXPECT_EQ(event.parameterKind, 3u);
    EXPECT_EQ(event.GetElement(0), body.get());
    EXPECT_EQ(event.GetLocation(4).sector, sector.get());
    EXPECT_EQ(event.GetLocation(4).layer, 3);
    // The event still refers to both objects when they are destroyed. It does not own them, and
    // its getters must notice that they are gone instead of returning the old pointers.
    body.reset();
    sector.reset();
    EXPECT_EQ(event.GetElement(0), nullptr) << "a destroyed element reads as null";
    EXPECT_EQ(event.GetLocation(4).sector, nullptr);
}

} // namespace

#include "game/ai/TFArtificialIntelligence.h"
#include "game/start/TFConsole.h"

namespace
{

// Each console switch toggles its byte and answers with the new state.
TEST(AIConsoleSwitches, EachSwitchTogglesAndAnswers)
{
    // The switches are bytes shared by the whole process. Clearing them first makes the first run
    // of each command the one that turns it on.
    TFArtificialIntelligence::ResetGlobals();
    TFConsole& console = *TFConsole::Instance();
    std::vector<std::string> replies;
    TFConsole::Output output;
    // The lambda holds a reference to the local replies, and the console outlives this test, so
    // the output has to be replaced before the test returns.
    output.print = [&replies](const char* line) { replies.push_back(line); };
    console.SetOutput(output);
    TFArtificialIntelligence::InstallConsoleCommands(console);
    auto& g = TFArtificialIntelligence::Global();
    struct Case
    {
        const char* command;
        u8* flag;
        std::vector<std::string> on, off;
    };
    const Case cases[] = {
        {"GOLDENEYE", &g.invisibility, {"Invisibility On."}, {"Invisibility Off."}},
        {"AI", &g.showAttributes, {"Attributes displayed"}, {"Attributes hidden"}},
        {"BABYLON", &g.showRemarkLog, {"Patati Patata Bla Bla Laber Rhabarber Patatitata..."}, {"Shht !"}},
        {"FREEZE", &g.enemiesFrozen, {"freeze", "Enemies frozen."}, {"freeze", "Enemies defrosted."}},
        {"GLITTER QUEEN", &g.soldiersStupid, {"Glitter Queen", "Soldiers are stupid !"},
         {"Glitter Queen", "Soldiers are smart !"}},
    };
    for (const Case& c : cases)
    {
        // On comes before off because a handler only flips its byte; two runs leave each flag as
        // it was found.
        for (bool on : {true, false})
        {
            // A command may answer with several lines, as FREEZE does, so the whole list is
            // compared and must hold this run's lines alone.
            replies.clear();
            console.RunHandlerOf(c.command, 0, nullptr);
            EXPECT_EQ(*c.flag, on ? 1 : 0) << c.command;
            EXPECT_EQ(replies, on ? c.on : c.off) << c.command;
        }
    }
    console.SetOutput(TFConsole::Output());
    TFArtificialIntelligence::ResetGlobals();
}

} // namespace
