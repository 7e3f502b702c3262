// The scripted first start (tools/inputs/front_door.txt) played headless by run_game: every text
// and picture the menus and the game ask for is in the demo data, and a second start on the same
// folder goes straight to the main menu with the profile made the first time.

#include "DemoDataFolder.h"
#include "ShotGolden.h"
#include "TempDir.h"

#include "VXLibNG/VXPictureTGA.h"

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

// The lines run_game printed, with its exit code; 'passes' ends a run that does not quit.
std::vector<std::string> RunGame(const TempDir& dir, const std::string& input, int& code, u32 passes = 0)
{
    const std::string limit = passes ? " --passes " + std::to_string(passes) : std::string();
    const std::string log = dir / "driver.log";
    // From the run's own folder, where a fatal report leaves its crash file.
    const std::string command = "cd '" + dir.Path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= '" + std::string(kRunGame) + "' '" +
                                dir.Path() + "/game' --missing --input '" + kInputFolder + input + "'" + limit + " > '" + log + "' 2>&1";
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

// The options pages as a player clicks them (tools/inputs/options.txt): a graphics switch clicked
// and then double-clicked, and a double click on the music bar, are stored as the pages show them,
// and the next start (options_again.txt) plays with them. The pages' shots, at 800 x 600 and at
// 1024 x 768 (options, graphics, sound, keys, profiles, videos, load, credits), and the camp and
// the campaign map over it at 1024 x 768 are held to their goldens.
TEST(FrontDoorRun, TheOptionsStoreWhatTheirPagesShow)
{
    if (!std::filesystem::exists(kRunGame))
        GTEST_SKIP() << "run_game is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";

    int code = -1;
    const std::vector<std::string> first = RunGame(dir, "options.txt", code, 460);
    EXPECT_EQ(LinesStarting(first, "missing "), std::vector<std::string>());
    const std::vector<std::string> stored{
        "profile resolution: 1024 x 768", "profile switches: effects 1 highlight 1 view cone 1 notes 1",
        "profile sound: music 3 dialogue 9 effects 9 speech 9 remarks 5 3d 0 low 0",
        "profile keys: 0x4e 0x4a 0xc8 0xd0 0xcb 0x24 0x32 0x02 0x03 0x04 0x05 0x06 0x0b 0x0c 0x2e 0x16 0x2a 0x14 "
        "0x3b 0x3c 0x3d 0x39 0x2f 0x1c 0x0e 0x1d 0x3f 0x43"};
    EXPECT_EQ(LinesStarting(first, "profile "), stored);
    // OK after the bar's double click closed the sound page.
    EXPECT_EQ(LinesStarting(first, "window closed: sound"), std::vector<std::string>{"window closed: sound options closed"});

    // The graphics page as stored: the first switch's light out, the second's lit (pass 140, page
    // at 80, 60 of 800 x 600).
    VXPictureTGA graphics;
    ASSERT_TRUE(graphics.Load(dir / "game/screen004.tga") && graphics.ConvertTo(VXPICTURE_24BIT));
    auto red = [&](u32 x, u32 y) { return graphics.GetPixels()[size_t(y) * graphics.GetPitch() + x * 3]; };
    EXPECT_LT(red(519, 326), 96) << "the first switch shows off";
    EXPECT_GT(red(519, 360), 192) << "the second switch shows on";

    const std::vector<std::string> again = RunGame(dir, "options_again.txt", code, 480);
    EXPECT_EQ(LinesStarting(again, "profile "), stored);
    // J, bound to "Scroll right", moves the camp's view right (the third shot is the campaign map's).
    std::vector<std::string> views;
    for (const std::string& line : LinesStarting(again, "pass "))
        if (const size_t at = line.find("view origin"); at != std::string::npos)
            views.push_back(line.substr(at));
    ASSERT_EQ(views.size(), 3u);
    EXPECT_NE(views[0], views[1]);

    // The credits' first lines rise from the bottom edge of 1024 x 768 over the background picture,
    // not over a black border below a 640 x 480 one (pass 260, the second run's fifth shot).
    VXPictureTGA credits;
    ASSERT_TRUE(credits.Load(dir / "game/screen016.tga") && credits.ConvertTo(VXPICTURE_24BIT));
    ASSERT_EQ(credits.GetHeight(), u16(768));
    for (const u32 x : {10u, 1010u})
    {
        const u8* pixel = credits.GetPixels() + size_t(700) * credits.GetPitch() + x * 3;
        EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 0) << "the background under the rising lines at x " << x;
    }

    // Both runs' shots, numbered on in the one folder: the second adds the profiles, videos, load
    // and credits pages, the camp and the campaign map at 1024 x 768.
    u32 shots = 0;
    for (const std::vector<std::string>* run : {&first, &again})
        for (const std::string& line : *run)
            shots += line.rfind("pass ", 0) == 0 && line.find(" shot: ") != std::string::npos;
    EXPECT_EQ(shots, 20u);
    EXPECT_EQ(shot_golden::Check(shot_golden::FolderShots(dir / "game", shots),
                                 TF_SOURCE_DIR "/tests/game/start/data/options_shots.txt"),
              "");
}
