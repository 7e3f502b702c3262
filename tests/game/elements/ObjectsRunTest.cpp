// run_level on the demo mission with tools/inputs/objects.txt and the element trace: the hero
// takes the ransom-gold bag, another PC the food pile, and the hero reads the scroll. The trace must equal the recorded one, and
// two runs must print the same; TF_REWRITE_REPLAY=1 records it afresh.

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{

const char* const kRunLevel = TF_BINARY_DIR "/run_level";

std::string RecordPath()
{
    return std::string(TF_SOURCE_DIR) + "/tests/game/elements/data/objects_run.txt";
}

// The run's element lines.
std::string RunObjects(const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + kRunLevel +
                                "' . HF --frames 400 --element-trace --input '" + TF_SOURCE_DIR +
                                "/tools/inputs/objects.txt' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "run_level did not start";
    std::string lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::string(buffer).rfind("element ", 0) == 0)
            lines += buffer;
    pclose(pipe);
    return lines;
}

} // namespace

TEST(ObjectsRun, TheHeroTakesTheGoldAPeasantTheFoodAndTheHeroReadsTheScrollAsRecorded)
{
    if (!std::filesystem::exists(kRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir first, second;
    ASSERT_TRUE(demo_data::CopyTo(first.Path())) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(second.Path()));
    const std::string trace = RunObjects(first.Path());
    const char* rewrite = std::getenv("TF_REWRITE_REPLAY");
    if (rewrite && std::string(rewrite) == "1")
    {
        std::ofstream(RecordPath(), std::ios::binary) << trace;
        GTEST_SKIP() << "recorded " << RecordPath();
    }
    std::ifstream in(RecordPath(), std::ios::binary);
    ASSERT_TRUE(in) << RecordPath() << " is missing: run with TF_REWRITE_REPLAY=1";
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_EQ(trace, recorded.str());
    EXPECT_EQ(RunObjects(second.Path()), trace);
    // What the run is about: the gold pays 500, the food fills the empty counter.
    EXPECT_NE(trace.find("ransom 100 -> 600"), std::string::npos);
    // Serials follow the level's other elements: only the kinds are checked here.
    EXPECT_TRUE(std::regex_search(trace, std::regex("item 23 serial [0-9]+ taken")));
    EXPECT_NE(trace.find("pc 2 action 13 supplies 2"), std::string::npos);
    EXPECT_TRUE(std::regex_search(trace, std::regex("scroll serial [0-9]+ status 1 -> 2")));
}
