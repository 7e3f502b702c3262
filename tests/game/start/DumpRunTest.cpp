// run_level's --dump-at writes the records in the middle of a run through the save path: the run
// goes on exactly as the same run without it, its sounds, its AI and its PCs' steps alike.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

struct DumpCase
{
    const char* input;
    const char* frames;
    const char* options;
    const char* dumps;
};

// The view scrolling when the first two dumps are written (the hero's steps are heard from where
// the view has come to); the ambient sounds drawing their next delays after the dump; the nets'
// story, whose NPCs speak after it.
const DumpCase kDumps[] = {
    {"sound_walk.txt", "80", "--sound-trace", "--dump-at 10 --dump-at 15"},
    {"nets.txt", "150", "--sound-trace --ai-trace", "--dump-at 20 --dump-at 60"},
};

TEST(DumpRun, ARunThatDumpsItsRecordsMidwayGoesOnAsTheRunWithout)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    const std::regex kept("^(sound |ai |frame |  pc |  npc )");
    for (const DumpCase& c : kDumps)
    {
        SCOPED_TRACE(c.input);
        TempDir folder;
        ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
        const std::string arguments = std::string("--frames ") + c.frames + " " + c.options + " --input '" +
                                      run_level_trace::InputFile(c.input) + "' --dump '" + folder.Path() + "/records'";
        const std::string plain = run_level_trace::Lines(folder.Path(), arguments, kept);
        const std::string dumped = run_level_trace::Lines(folder.Path(), arguments + " " + c.dumps, kept);
        ASSERT_NE(plain.find("sound frame"), std::string::npos) << plain;
        EXPECT_TRUE(run_level_trace::SameLines(plain, dumped));
    }
}

} // namespace
