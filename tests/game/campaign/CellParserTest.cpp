/*
 * Runs single table cells through the parsers of TFProfileManager and checks both the number that
 * comes out and whether the cell was reported. The keyword parsers share one signature, so one
 * parameterised test drives them from a list of cases; the other parsers and TFTokenizer have
 * tests of their own. Reports pile up in the manager they were raised on, so the tests that count
 * them build a fresh manager for each cell. The static parsers have no manager to report to, and
 * their odd input shows only in the value returned.
 */
#include "game/campaign/TFProfileManager.h"
#include "game/campaign/TFTokenizer.h"

#include <gtest/gtest.h>

namespace
{

// A keyword parser's result and whether it reported the cell.
struct WordCase
{
    // A pointer to member, so one test body can call whichever parser the case names. The two i32
    // arguments are the cell's position, which is used only in the report.
    u32 (TFProfileManager::*parse)(const std::string&, i32, i32);
    std::string cell;
    u32 expected;
    // Kept apart from expected because the value alone does not tell a match from a fallback:
    // "Hostile" gives 0 unreported, while "knight" gives 0 as the reported default.
    bool reported;
};

class CellParsers : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(CellParsers, GiveTheVocabularyValueOrTheReportedDefault)
{
    const WordCase& c = GetParam();
    TFProfileManager manager;
    EXPECT_EQ((manager.*c.parse)(c.cell, 4, 9), c.expected) << c.cell;
    // An ASSERT, since the checks below index the first report and would read past an empty list.
    ASSERT_EQ(manager.GetReports().size(), c.reported ? 1u : 0u) << c.cell;
    if (c.reported)
    {
        EXPECT_NE(manager.GetReports()[0].find("(4,9)"), std::string::npos);
        // For an empty cell this looks for "()", so even a blank is quoted in the report.
        EXPECT_NE(manager.GetReports()[0].find("(" + c.cell + ")"), std::string::npos);
        EXPECT_EQ(manager.GetReports()[0].back(), '\n');
    }
}

using M = TFProfileManager;
// Matching ignores case but not spacing: "steel  and wood" with two spaces misses and falls back
// to 0. The fallback differs by parser, such as 1 for an attitude, 7 for a mission type and 10 for
// a location, and a changed default breaks these cases.
INSTANTIATE_TEST_SUITE_P(
    Words, CellParsers,
    ::testing::Values(WordCase{&M::ParseWeaponMaterial, "STEEL AND WOOD", 3, false},
                      WordCase{&M::ParseWeaponMaterial, "Steel and Wood", 3, false},
                      WordCase{&M::ParseWeaponMaterial, "steel  and wood", 0, true},
                      WordCase{&M::ParseWeaponMaterial, "cast iron", 2, false},
                      WordCase{&M::ParseArmorMaterial, "Plate", 2, false},
                      WordCase{&M::ParseArmorMaterial, "mail", 0, true},
                      WordCase{&M::ParseAttitude, "Hostile", 0, false},
                      WordCase{&M::ParseAttitude, "", 1, true},
                      WordCase{&M::ParseCivilianKind, "VIP", 5, false},
                      WordCase{&M::ParseCivilianKind, "old man", 2, false},
                      WordCase{&M::ParseCivilianKind, "knight", 0, true},
                      WordCase{&M::ParseThrustTarget, "Legs", 4, false},
                      WordCase{&M::ParseThrustTarget, "arm", 0, true},
                      WordCase{&M::ParseThrustKind, "false half circle", 5, false},
                      WordCase{&M::ParseThrustKind, "half circle", 0, true},
                      WordCase{&M::ParseAction, "hit harder", 3, false},
                      WordCase{&M::ParseAction, "megajump", 22, false},
                      WordCase{&M::ParseAction, "Bramwell Carry", 25, false},
                      WordCase{&M::ParseAction, "net", 17, false},
                      WordCase{&M::ParseAction, "test", 30, false},
                      WordCase{&M::ParseAction, "END", 0, true},
                      WordCase{&M::ParseAction, "", 0, true},
                      WordCase{&M::ParseMissionType, "HQ", 4, false},
                      WordCase{&M::ParseMissionType, "tactical", 6, false},
                      WordCase{&M::ParseMissionType, "end", 7, true},
                      WordCase{&M::ParseMissionType, "", 7, true},
                      WordCase{&M::ParseMissionLocation, "cross 2", 2, false},
                      WordCase{&M::ParseMissionLocation, "Wendmoor", 8, false},
                      WordCase{&M::ParseMissionLocation, "", 10, true}));

TEST(CellParser, YesNoTakesYesAndXOnly)
{
    for (const char* yes : {"x", "X", "yes", "YES", "Yes"})
        EXPECT_TRUE(TFProfileManager::ParseYesNo(yes, 0, 0)) << yes;
    // The whole cell has to match, so neither a doubled "xx" nor the shortened "y" counts as yes.
    for (const char* no : {"no", "1", "", "xx", "y"})
        EXPECT_FALSE(TFProfileManager::ParseYesNo(no, 0, 0)) << no;
}

TEST(CellParser, ThrustSideIsNoneForAnyOtherWord)
{
    EXPECT_EQ(TFProfileManager::ParseThrustSide("left"), 0u);
    EXPECT_EQ(TFProfileManager::ParseThrustSide("Right"), 1u);
    // 2 is the answer for no side; an unknown word and an empty cell both give it.
    EXPECT_EQ(TFProfileManager::ParseThrustSide("up"), 2u);
    EXPECT_EQ(TFProfileManager::ParseThrustSide(""), 2u);
}

TEST(CellParser, VoiceCodePacksUpToFourBytesFirstLowest)
{
    struct
    {
        const char* text;
        // The first character lands in the lowest byte: "ab" is 0x61 plus 0x62 shifted by 8, which
        // makes 0x6261. "abcdef" loses its last two letters, and NONE in either case gives 0
        // instead of its packed letters.
        u32 code;
    } cases[] = {{"NONE", 0}, {"none", 0}, {"", 0}, {"ab", 0x6261}, {"abcdef", 0x64636261}, {"TAVI", 0x49564154}};
    for (const auto& c : cases)
        EXPECT_EQ(TFProfileManager::ParseVoiceCode(c.text), c.code) << c.text;
}

TEST(CellParser, MissionIdPacksTwoCharactersAndReportsOtherLengths)
{
    struct
    {
        const char* cell;
        i32 id;
        // A wrong length is reported but still yields an id: "A12" keeps its first two characters,
        // 0x41 and 0x31, and so gets the same 0x3141 as "A1".
        bool reported;
    } cases[] = {{"A1", 0x3141, false}, {"A", 0x41, true}, {"A12", 0x3141, true}, {"", 0, true}};
    for (const auto& c : cases)
    {
        TFProfileManager manager;
        EXPECT_EQ(manager.ParseMissionId(c.cell, 2, 0), c.id) << c.cell;
        EXPECT_EQ(manager.GetReports().size(), c.reported ? 1u : 0u) << c.cell;
    }
}

TEST(CellParser, NumbersWrapIntoTheirFieldWithoutOverflow)
{
    struct
    {
        const char* cell;
        u32 value;
        // The absolute value is taken after the wrap, on the result read as signed. The long run
        // of nines wraps to 0xE3FFFFFF, whose top bit is set, so it is negated to 0x1C000001.
        u32 absolute;
    } cases[] = {
        {"42", 42, 42},
        {"  -30", 0xFFFFFFE2u, 30},
        {"+7x", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"4294967297", 1, 1},                       // wraps at 32 bits
        {"99999999999999999999999999", 0xE3FFFFFFu, 0x1C000001u}, // no overflow on a long run
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(TFProfileManager::ParseNumber(c.cell), c.value) << c.cell;
        EXPECT_EQ(TFProfileManager::ParseAbsoluteNumber(c.cell), c.absolute) << c.cell;
    }
    // Narrowing to a 16-bit field wraps again: 65536 - 30 = 65506.
    EXPECT_EQ(static_cast<u16>(TFProfileManager::ParseNumber("-30")), 65506);
}

TEST(CellParser, TokenizerKeepsEmptyTokensAndTheSeparators)
{
    TFTokenizer tokens;
    tokens.Split("A1--B2", ",;-");
    // The two dashes side by side enclose an empty token, so there is one token more than there
    // are separators.
    EXPECT_EQ(tokens.GetTokens(), (std::vector<std::string>{"A1", "", "B2"}));
    EXPECT_EQ(tokens.GetSeparators(), (std::vector<std::string>{"-", "-"}));
    // Splitting again on the same tokenizer replaces the earlier tokens and separators, and empty
    // text still gives one empty token.
    tokens.Split("", ",;-");
    EXPECT_EQ(tokens.GetTokens(), (std::vector<std::string>{""}));
    EXPECT_TRUE(tokens.GetSeparators().empty());
}

TEST(CellParser, ReportsNeverOverrunTheirBuffer)
{
    TFProfileManager manager;
    // Far longer than the 1024 limit checked below, so a report that quotes the cell has to cut
    // it.
    const std::string longCell(5000, 'q');
    manager.ParseAction(longCell, 1, 2);
    ASSERT_EQ(manager.GetReports().size(), 1u);
    EXPECT_LT(manager.GetReports()[0].size(), 1024u);
}

} // namespace
