/*
 * Runs WriteHunkConfig inside a temporary folder and compares the complete hunk.cfg it leaves
 * there with a literal text, so a changed name, number, order or line break shows up as a
 * difference.
 */
#include "game/start/TFHunkConfig.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

const char kExpected[] = "Mask[ 1178682181, 2 ]\n"
                         "Motion[ 1398030676, 2 ]\n"
                         "Animation[ 1179404621, 2 ]\n"
                         "Sight[ 1464811863, 3 ]\n"
                         "Miscellaneous[ 1397772107, 3 ]\n"
                         "Bond[ 808466208, 2 ]\n"
                         "Patch[ 1414877263, 3 ]\n"
                         "Sound[ 1280267588, 2 ]\n"
                         "Material[ 1413830740, 2 ]\n"
                         "Lift[ 541153824, 2 ]\n"
                         "Building[ 1178686029, 4 ]\n"
                         "Light[ 1145131595, 2 ]\n"
                         "Jump[ 1347440720, 4 ]\n"
                         "Header[ 1179602772, 4 ]\n"
                         "Actor[ 1112496474, 3 ]\n"
                         "Tactic[ 1212764750, 2 ]\n"
                         "Mobile[ 1414090311, 3 ]\n"
                         "Path[ 1380010316, 3 ]\n"
                         "Scroll[ 1397445199, 4 ]\n"
                         "Bonus[ 1515147847, 2 ]\n"
                         "Script[ 1196772432, 2 ]\n"
                         "Tenant[ 1128355397, 3 ]\n";

TEST(HunkConfig, WritesEveryChunkKindReplacingAnOldFile)
{
    TempDir dir;
    // The old file is far longer than the expected text. A writer that overwrote it without
    // truncating would leave a tail of x characters, and the comparison would fail.
    std::string old = dir.Write("hunk.cfg", std::string(5000, 'x'));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // WriteHunkConfig takes no path, so the working directory decides where hunk.cfg goes. It is
    // switched back before the result is compared.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    WriteHunkConfig();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(TempDir::Read(old), kExpected);
}

} // namespace
