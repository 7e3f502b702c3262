/*
 * Checks how a command line is cut into words and how those words end up in the shared
 * g_startupRecord. A table of lines runs through ParseCommandLine, with the text printed and the
 * record's fields compared for each row. Two plain tests then call the splitter and the
 * single-option step directly, since the words, the count and the index pass between them. The
 * record is global, so the tests that parse refill it first.
 */
#include "game/start/TFCommandLine.h"
#include "game/start/TFStartupRecord.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

struct Case
{
    const char* line;
    const char* printed; // what the parser prints, "" for nothing
    u8 scriptsEnabled;
    u8 gamepad;
    // One field for three options: -GETMAJORVER gives 1, -GETMINORVER 2 and -GETBUILTFER 3, so a
    // later one replaces an earlier one.
    u16 versionQuery;
    // Sixteen bits wide, so the typed number wraps: -1 is expected as 65535 and 65537 as 1.
    u16 soundDevice;
    u8 quitAfterRegistry;
    u8 checkSoundData;
    u8 simulate;
    u8 generateSkipData;
};

const Case kCases[] = {
    {"-NOSCRIPT -GAMEPAD", "", 0, 1, 0, 0, 0, 0, 0, 0},
    // Two spaces give an empty word: parsing stops there.
    {"-NOSCRIPT  -GAMEPAD", "Invalid arguments  on command line\n", 0, 0, 0, 0, 0, 0, 0, 0},
    {"", "Invalid arguments  on command line\n", 1, 0, 0, 0, 0, 0, 0, 0},
    {"-GAMEPAD ", "Invalid arguments  on command line\n", 1, 1, 0, 0, 0, 0, 0, 0},
    {"-noscript", "Invalid arguments -noscript on command line\n", 1, 0, 0, 0, 0, 0, 0, 0},
    {"-NOSCRIPT\t-GAMEPAD", "Invalid arguments -NOSCRIPT\t-GAMEPAD on command line\n", 1, 0, 0, 0, 0, 0, 0,
     0},
    // The device number uses up the next word whatever it is.
    {"-SOUNDDEVICE -NOSCRIPT", "", 1, 0, 0, 0, 0, 0, 0, 0},
    {"-SOUNDDEVICE 3 -GAMEPAD", "", 1, 1, 0, 3, 0, 0, 0, 0},
    {"-SOUNDDEVICE 12abc", "", 1, 0, 0, 12, 0, 0, 0, 0},
    {"-SOUNDDEVICE -1", "", 1, 0, 0, 65535, 0, 0, 0, 0},
    {"-SOUNDDEVICE 65537", "", 1, 0, 0, 1, 0, 0, 0, 0},
    {"-GAMEPAD -SOUNDDEVICE", "", 1, 1, 0, 0, 0, 0, 0, 0},
    // The last option wins.
    {"-GETMINORVER -GETMAJORVER", "", 1, 0, 1, 0, 0, 0, 0, 0},
    {"-GETMAJORVER -GETBUILTFER", "", 1, 0, 3, 0, 0, 0, 0, 0},
    {"-GETMAJORVER -GETMINORVER", "", 1, 0, 2, 0, 0, 0, 0, 0},
    {"-SETREG -GETMAJORVER", "", 1, 0, 1, 0, 1, 0, 0, 0},
    {"-CHECKSOUNDDATA -SIMULATE -GENERATESKIPDATA", "", 1, 0, 0, 0, 0, 1, 1, 1},
    {"-SIMULATE bogus -GAMEPAD", "Invalid arguments bogus on command line\n", 1, 0, 0, 0, 0, 0, 1, 0},
};

// GoogleTest finds this by argument lookup and names a failing row by its line.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << '"' << c.line << '"';
}

class CommandLine : public ::testing::TestWithParam<Case>
{
};

TEST_P(CommandLine, ReadsOptionsIntoTheStartupRecord)
{
    const Case& c = GetParam();
    // Puts back the defaults, scripts on and the rest 0, so no option leaks in from the previous
    // row.
    g_startupRecord.Fill();
    testing::internal::CaptureStdout();
    ParseCommandLine(c.line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    const TFStartupRecord& r = g_startupRecord;
    EXPECT_EQ(r.scriptsEnabled, c.scriptsEnabled);
    EXPECT_EQ(r.gamepad, c.gamepad);
    EXPECT_EQ(r.versionQuery, c.versionQuery);
    EXPECT_EQ(r.soundDevice, c.soundDevice);
    EXPECT_EQ(r.quitAfterRegistry, c.quitAfterRegistry);
    EXPECT_EQ(r.checkSoundData, c.checkSoundData);
    EXPECT_EQ(r.simulate, c.simulate);
    EXPECT_EQ(r.generateSkipData, c.generateSkipData);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLine, ::testing::ValuesIn(kCases));

TEST(CommandLineSplit, CutsAtEverySpaceOnly)
{
    // Three spaces make four words, the last one empty; the tab does not cut.
    char text[] = "a  b\tc ";
    i32 count = 0;
    std::vector<char*> words = SplitCommandLine(text, count);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(words[0], "a");
    EXPECT_STREQ(words[1], "");
    EXPECT_STREQ(words[2], "b\tc");
    EXPECT_STREQ(words[3], "");
}

TEST(CommandLineSplit, OptionIndexMovesOnlyPastOptions)
{
    char text[] = "-SOUNDDEVICE 4 nope";
    i32 count = 0;
    std::vector<char*> words = SplitCommandLine(text, count);
    g_startupRecord.Fill();
    i32 index = 0;
    EXPECT_TRUE(ParseCommandLineOption(words.data(), index, count));
    // The option and its number are both consumed, so the index goes from 0 to 2; the refused word
    // leaves it there.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(ParseCommandLineOption(words.data(), index, count));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(g_startupRecord.soundDevice, 4);
}

} // namespace
