// The scripted first start (tools/inputs/front_door.txt) played headless by run_game: every text
// and picture the menus and the game ask for is in the demo data, and a second start on the same
// folder goes straight to the main menu with the profile made the first time.

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kRunGame = TF_BINARY_DIR "/run_game";
const std::string kInputFolder = TF_SOURCE_DIR "/tools/inputs/";

// The lines run_game printed, with its exit code.
std::vector<std::string> RunGame(const TempDir& dir, const std::string& input, int& code)
{
    const std::string log = dir / "driver.log";
    // From the run's own folder, where a fatal report leaves its crash file.
    const std::string command = "cd '" + dir.Path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= '" + std::string(kRunGame) + "' '" +
                                dir.Path() + "/game' --missing --input '" + kInputFolder + input + "' > '" + log + "' 2>&1";
    code = std::system(command.c_str());
    std::vector<std::string> lines;
    std::istringstream in(TempDir::Read(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

} // namespace

TEST(FrontDoorRun, TheFirstStartLacksNoResourceAndTheSecondAsksNoProfile)
{
    if (!std::filesystem::exists(kRunGame))
        GTEST_SKIP() << "run_game is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";

    int code = -1;
    const std::vector<std::string> first = RunGame(dir, "front_door.txt", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(LinesStarting(first, "missing "), std::vector<std::string>());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "window opened: new profile");
    EXPECT_EQ(first.back().rfind("passes: ", 0), 0u) << first.back();

    const std::vector<std::string> second = RunGame(dir, "front_door_again.txt", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(LinesStarting(second, "missing "), std::vector<std::string>());
    EXPECT_EQ(LinesStarting(second, "window opened: "),
              (std::vector<std::string>{"window opened: main menu", "window opened: question \"Do you really want to quit?\""}));
    EXPECT_EQ(LinesStarting(second, "game begun"), std::vector<std::string>());
    // The profile of the first start, its settings kept.
    EXPECT_EQ(LinesStarting(second, "profile "), LinesStarting(first, "profile "));
}

TEST(FrontDoorRun, WithoutTheInterfacePicturesTheMenusEndWithAReportNamingTheFile)
{
    if (!std::filesystem::exists(kRunGame))
        GTEST_SKIP() << "run_game is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(std::filesystem::remove(dir.Path() + "/game/Data/Interface/Default.res"));

    int code = -1;
    const std::vector<std::string> lines = RunGame(dir, "front_door_again.txt", code);
    EXPECT_NE(code, 0);
    bool named = false;
    for (const std::string& line : lines)
        named = named || line.find("Data\\Interface\\Default.res") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(LinesStarting(lines, "window opened: main menu"), std::vector<std::string>());
    EXPECT_LT(LinesStarting(lines, "missing ").size(), 50u);
}
