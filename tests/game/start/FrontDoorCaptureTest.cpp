// The real game in a real window under a virtual X server, played through the scripted first start
// (tools/inputs/front_door.txt): at each of the script's shots the window must show what the
// headless game driver wrote for that step: the first start, the main menu, the camp, the campaign
// map with the description, the mission screen, the camp's question and the mission's first view.
// The driver's shots of the whole script (the fair's goal, the won fair, the camp again and the main
// menu with them) are held to their goldens, which the window's captures match in turn.

#include "FrontDoorWindow.h"
#include "ShotGolden.h"

#include <gtest/gtest.h>

TEST(FrontDoorCapture, TheWindowShowsEachStepAsTheDriverDrewIt)
{
    if (const std::string missing = front_door::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    x_capture::Child server;
    const int display = x_capture::StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";

    TempDir dir;
    ASSERT_EQ(front_door::PrepareFolders(dir), "");
    u32 shots = 0;
    for (const front_door::Step& step : front_door::ReadSteps())
        shots += step.kind == "shot";
    EXPECT_EQ(shot_golden::Check(shot_golden::FolderShots(dir / "driven", shots), TF_SOURCE_DIR "/tests/game/start/data/front_door_shots.txt"), "");

    const std::string screen = ":" + std::to_string(display);
    x_capture::Child game(front_door::StartGame(dir, screen, "game.log"));
    front_door::Player player(dir, screen, game);
    EXPECT_EQ(player.Play(), "") << "The game's output:\n" << TempDir::Read(dir / "game.log");
}
