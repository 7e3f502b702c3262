// run_level on the demo mission with the pointer resting at 380,120, over a map point off the
// grid's cells (cursor 35): a scroll frame or a zoom's start puts another map point under it, and
// the hover and the cursor follow at once, without waiting for the mouse to move.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace
{

// The cursor of every frame the run printed.
std::map<unsigned, unsigned> CursorsOf(const std::string& trace)
{
    static const std::regex frame(R"(^frame (\d+) cursor (\d+))");
    std::map<unsigned, unsigned> cursors;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch m;
        if (std::regex_search(line, m, frame))
            cursors[std::stoul(m[1])] = std::stoul(m[2]);
    }
    return cursors;
}

} // namespace

TEST(StillPointerRun, AScrollOrAZoomPicksAgainUnderThePointerThatRests)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    struct Case
    {
        const char* what;
        const char* input;
        // The last frame whose map point under the pointer is still off the grid.
        unsigned off;
    } cases[] = {
        // The right arrow held for ten frames: the view scrolls east until the point under the
        // pointer reaches the grid's cells.
        {"scroll", "1 point 380 120\n5 key 205 down\n15 key 205 up\n", 11},
        // One wheel step back: the zoom out starts at once.
        {"zoom", "1 point 380 120\n5 wheel -1\n", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string input = folder.Path() + "/still.txt";
        std::ofstream(input, std::ios::binary) << c.input;
        const std::string trace = run_level_trace::Lines(folder.Path(), "--frames 30 --input '" + input + "'",
                                                         std::regex("^frame \\d+ cursor"));
        const std::map<unsigned, unsigned> cursors = CursorsOf(trace);
        ASSERT_EQ(cursors.size(), 30u) << trace;
        std::string want, got;
        for (unsigned f = 1; f < 30; ++f)
        {
            want += std::to_string(f <= c.off ? 35 : 17) + " ";
            got += std::to_string(cursors.at(f)) + " ";
        }
        EXPECT_EQ(got, want) << "the cursors of frames 1 to 29";
    }
}
