// run_level on the demo mission with the click-only input files of the band's deeds: each action
// is armed on a portrait button and given by a click on the map, and its story shows in the
// trace in order: the throws fly and reach the sentry, the net is gathered up again, the sleeper is tied, the sentry is finished
// off, the hero listens, whistles and sits in disguise; crouched from the arrows beside the party
// bar, he walks crouched and stands up again. With nothing armed, a click takes the sleeper's pay
// and gives the beggar alms; the bow's arrow strikes the butt, whose script answers; a recruit who
// knows levers pulls the lever and its script answers; a finish-off cut short lets its victim go.
// The hero with a shield armed pairs with a recruit: he keeps his place between him and the point
// chosen, his mark there, until the shield is lowered. In the home camp a blow harms no one.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{

struct Deed
{
    const char* input;
    int frames;
    std::vector<const char*> story; // patterns that follow each other in the trace
};

const Deed kDeeds[] = {
    {"apple_click.txt", 90, {"pc 1 order 218", "flight \\d+ item 4 serial", "npc 0 event EVENT-APPLE"}},
    {"stone_click.txt", 90, {"pc 2 order 220", "pc 2 action 5 supplies 5", "flight \\d+ item 6 serial"}},
    {"purse_click.txt", 130, {"pc 0 order 124", "flight \\d+ item 7 serial", "npc 0 event EVENT-HEAR",
                              "flight \\d+ serial \\d+ ends at 600,760", "flight \\d+ item 8 serial"}},
    {"net_click.txt", 190, {"pc 1 order 168", "flight \\d+ item 9 serial", "npc 0 blip 0 posture 17",
                            "npc 0 event EVENT-NET", "pc 1 goes for item 9", "pc 1 order 169", "net serial \\d+ gathered",
                            "npc 0 event EVENT-NET-AWAY", "item 9 serial \\d+ leaves the level",
                            "pc 1 action 17 supplies 3"}},
    {"wasp_click.txt", 170, {"pc 2 order 243", "flight \\d+ item 11 serial", "npc 0 event EVENT-WASP"}},
    {"tie_click.txt", 90, {"pc 1 order 240", "npc 5 blip 0 posture 18"}},
    // The whole hold ends in the sentry's EVENT-GOTHIT, and the PC letting him go tells him again.
    {"finish_click.txt", 130, {"pc 0 order 244", "npc 0 event EVENT-GOTHIT", "npc 0 event EVENT-GOTHIT"}},
    // Cut short before the hold, the strangling lets the sentry go at once (the hold ends at 92).
    {"finish_cut.txt", 130, {"pc 0 order 244", "npc 0 event EVENT-GOTHIT tick 7\\d"}},
    {"listen_click.txt", 130, {"pc 0 order 251", "pc 0 posture 1 state 17", "pc 0 order 252", "pc 0 order 253",
                               "pc 0 posture 1 state 0"}},
    {"whistle_click.txt", 90, {"pc 0 order 254", "npc 0 event EVENT-HEAR"}},
    {"disguise_click.txt", 130, {"pc 0 order 246", "pc 0 posture 20 state 0", "pc 0 order 242"}},
    {"crouch_click.txt", 170, {"pc 0 posture 10 state 0", "pc 0 posture 10 state 2",
                               "pc 0 at 7[2-4]\\d\\.\\d,8[67]\\d\\.\\d sequence \\d+ frame 3",
                               "pc 0 posture 10 state 0", "pc 0 posture 1 state 0"}},
    {"take_click.txt", 100, {"frame 2\\d cursor 112", "pc 0 order 122", "element \\d+ ransom 100 -> 120"}},
    {"butt_click.txt", 100, {"frame 4\\d cursor 52", "flight \\d+ item 5 serial",
                             "target serial \\d+ activated by code 147 from serial \\d+, level message 7"}},
    {"lever_skill_click.txt", 220, {"frame 6\\d cursor 274",
                                    "target serial \\d+ activated by code 150 from serial \\d+, level message 10"}},
    {"alms_click.txt", 180, {"frame \\d+ cursor 103", "pc 0 order 125", "element \\d+ ransom 100 -> 50",
                             "npc 12: Speak: \"Oh, merci!\""}},
};

// Each pattern found after the one before it in the trace.
template <typename Patterns> ::testing::AssertionResult FollowEachOther(const std::string& trace, const Patterns& story)
{
    std::string::size_type from = 0;
    for (const char* line : story)
    {
        std::smatch found;
        const std::string rest = trace.substr(from);
        if (!std::regex_search(rest, found, std::regex(line)))
            return ::testing::AssertionFailure() << line << "\n" << trace;
        from += static_cast<std::string::size_type>(found.position(0) + found.length(0));
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PCDeedsRun, EachDeedArmedAndClickedTellsItsStory)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    for (const Deed& deed : kDeeds)
    {
        const std::string trace = run_level_trace::Lines(
            folder.Path(),
            "--frames " + std::to_string(deed.frames) + " --element-trace --ai-trace --input '" +
                run_level_trace::InputFile(deed.input) + "'",
            std::regex("^(flight |element |scenery \\d+ target |frame \\d+ cursor (52|103|112|274)\n|ai \\d+ npc 12: Speak: "
                       "\"Oh|  pc |  npc [05] )"));
        // Nothing is refused or left idle before the deed: each line of the story comes after the last.
        ASSERT_TRUE(FollowEachOther(trace, deed.story)) << deed.input;
    }
}

// Over a sentry a thousand away the apple's cursor says he is out of reach, and a click throws
// nothing.
TEST(PCDeedsRun, AnAppleClickedOutOfRangeIsNotThrown)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(),
        "--frames 90 --element-trace --ai-trace --input '" + run_level_trace::InputFile("apple_far_click.txt") + "'",
        std::regex("^(flight |frame \\d+ cursor 17[78]\n|  pc 1 order |  npc 0 event EVENT-APPLE)"));
    EXPECT_NE(trace.find("frame 30 cursor 178\nframe 31 cursor 178"), std::string::npos) << trace;
    EXPECT_NE(trace.find("frame 89 cursor 178"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("cursor 177"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("order 218"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("flight "), std::string::npos) << trace;
    EXPECT_EQ(trace.find("EVENT-APPLE"), std::string::npos) << trace;
}

namespace
{

// Pixels of the 16-bit shot (5-5-5, rows bottom up) in the square of half-size `half` around the
// screen point whose blue outweighs both red and green: the partner point's mark is the only
// bluish thing on that grass.
size_t BluishPixelsAround(const std::string& shot, int cx, int cy, int half)
{
    if (shot.size() < 18 || static_cast<unsigned char>(shot[16]) != 16)
        return 0;
    const int width = static_cast<unsigned char>(shot[12]) | static_cast<unsigned char>(shot[13]) << 8;
    const int height = static_cast<unsigned char>(shot[14]) | static_cast<unsigned char>(shot[15]) << 8;
    const size_t start = 18 + static_cast<unsigned char>(shot[0]);
    const bool topFirst = (static_cast<unsigned char>(shot[17]) & 0x20) != 0;
    size_t count = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
        {
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const size_t i = start + (static_cast<size_t>(topFirst ? y : height - 1 - y) * width + x) * 2;
            if (i + 1 >= shot.size())
                continue;
            const unsigned v = static_cast<unsigned char>(shot[i]) | static_cast<unsigned char>(shot[i + 1]) << 8;
            const unsigned r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
            count += b > r && b > g;
        }
    return count;
}

} // namespace

TEST(PCDeedsRun, AShieldedHeroKeepsHisPlaceBesideHisPartnerTowardThePointAndLowersHisShield)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 260 --titbit-trace --input '" + run_level_trace::InputFile("shield_pair.txt") + "'",
        std::regex("^(titbit \\d+ (added|gone) kind 10 |  pc [01] (order|partners|posture)|pc 0 at|screenshot|frames:)"));
    // Two clicks (the partner, then the point) walk the hero to the recruit; action 106 moves his
    // mark to the point, pairs them and raises the shield; the stance's steps take him to his place,
    // and again each time the recruit has walked on; action 107 lowers it and parts them.
    const std::initializer_list<const char*> story = {
        "titbit 2\\d added kind 10", "pc 0 order 170", "pc 0 partners pc 1", "titbit \\d+ gone kind 10",
        "titbit \\d+ added kind 10", "pc 0 posture 1 state 12", "pc 0 order 305", "pc 0 posture 1 state 14",
        "pc 0 posture 1 state 12", "pc 1 posture 1 state 2", "pc 0 order 305", "pc 0 posture 1 state 14",
        "pc 0 posture 1 state 12", "pc 0 order 173", "pc 0 posture 1 state 0", "pc 0 partners nobody",
        "titbit 2\\d\\d gone kind 10", "pc 0 at 89\\d,8[45]\\d", "screenshot: screen001.tga"};
    ASSERT_TRUE(FollowEachOther(trace, story));
    // The recruit stopped at 900,900 and the point lies at 900,760: the hero's place is 50 north of
    // him. Arming centres the view on the hero (1024 x 768): on him at 700,880 for the shot taken at
    // frame 200, which shows the mark at the point; on him at his place for the last, after the
    // stance, which shows none.
    std::smatch origin;
    ASSERT_TRUE(std::regex_search(trace, origin, std::regex("view origin: (\\d+),(\\d+)"))) << trace;
    EXPECT_GT(BluishPixelsAround(TempDir::Read(folder.Path() + "/screen000.tga"), 900 - (700 - 512), 760 - (880 - 384), 12),
              60u);
    const int x = 900 - std::stoi(origin[1]), y = 760 - std::stoi(origin[2]);
    EXPECT_EQ(BluishPixelsAround(TempDir::Read(folder.Path() + "/screen001.tga"), x, y, 12), 0u);
}

TEST(PCDeedsRun, TheHomeCampHarmsNoOne)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 40 --input '" + run_level_trace::InputFile("camp_harm.txt") + "'",
        std::regex("^(  pc 2 posture|campaign after)"), "WM");
    // The blow throws the hero down; he gets up, neither knocked out nor dead.
    EXPECT_TRUE(FollowEachOther(trace, std::initializer_list<const char*>{"pc 2 posture 3", "pc 2 posture 1 state 0",
                                                                          "campaign after: .*gang 3, mission open"}));
    EXPECT_EQ(trace.find("knocked out"), std::string::npos) << trace;
}
