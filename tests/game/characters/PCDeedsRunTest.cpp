// run_level on the demo mission with the click-only input files of the band's deeds: each action
// is armed on a portrait button and given by a click on the map, and its story shows in the
// trace in order: the throws fly and reach the sentry, the sleeper is tied, the sentry is finished
// off, the hero listens, whistles and sits in disguise; crouched from the arrows beside the party
// bar, he walks crouched and stands up again. With nothing armed, a click takes the sleeper's pay
// and gives the beggar alms; the bow's arrow strikes the butt, whose script answers.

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
    {"net_click.txt", 130, {"pc 1 order 168", "flight \\d+ item 9 serial", "npc 0 blip 0 posture 17",
                            "npc 0 event EVENT-NET"}},
    {"wasp_click.txt", 170, {"pc 2 order 243", "flight \\d+ item 11 serial", "npc 0 event EVENT-WASP"}},
    {"tie_click.txt", 90, {"pc 1 order 240", "npc 5 blip 0 posture 18"}},
    {"finish_click.txt", 130, {"pc 0 order 244", "npc 0 event EVENT-GOTHIT"}},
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
    {"alms_click.txt", 180, {"frame \\d+ cursor 103", "pc 0 order 125", "element \\d+ ransom 100 -> 50",
                             "npc 12: Speak: \"Oh, merci!\""}},
};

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
            std::regex("^(flight |element |scenery \\d+ target |frame \\d+ cursor (52|103|112)\n|ai \\d+ npc 12: Speak: "
                       "\"Oh|  pc |  npc [05] )"));
        // Nothing is refused or left idle before the deed: each line of the story comes after the last.
        std::string::size_type from = 0;
        for (const char* line : deed.story)
        {
            std::smatch found;
            const std::string rest = trace.substr(from);
            ASSERT_TRUE(std::regex_search(rest, found, std::regex(line))) << deed.input << ": " << line << "\n" << trace;
            from += static_cast<std::string::size_type>(found.position(0) + found.length(0));
        }
    }
}
