// A new game played headless by run_game (tools/inputs/opening.txt): the band hears of the fair at
// the camp's fire, and the fair then begins with its opening cut-scene (a zoom over the hamlet, the
// sentry's walk), which locks the user until its note is closed.

#include "DemoDataFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

const char* const kRunGame = TF_BINARY_DIR "/run_game";

} // namespace

TEST(OpeningRun, TheFairOpensWithItsCutSceneOnceTheBandHeardOfItAtTheFire)
{
    if (!std::filesystem::exists(kRunGame))
        GTEST_SKIP() << "run_game is not built";
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    const std::string log = dir / "driver.log";
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= '" + std::string(kRunGame) + "' '" +
                                dir.Path() + "/game' --input '" TF_SOURCE_DIR "/tools/inputs/opening.txt' --passes 740 > '" +
                                log + "' 2>&1";
    std::system(command.c_str());
    const std::string out = TempDir::Read(log);

    // In order: the camp's debriefing at the fire; the fair's first view is the hamlet zoomed out
    // from the mark, not the band's start; the camera on the sentry's walk; the opening's note at
    // the hero; the view scrolled by the pointer once the user is free.
    size_t at = 0;
    auto next = [&](const std::string& line)
    {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "\n" << out;
    };
    for (const char* line : {"game begun: \"Wendmoor\"\n", "window opened: window \"\"\n", "window closed: window \"\"",
                             "game begun: \"HarrowdaleFair\"\n", "pass 270 shot: screen000.tga view origin 0 0 zoom 0.5\n",
                             "pass 420 shot: screen001.tga view origin "})
        ASSERT_NO_FATAL_FAILURE(next(line));
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "pass 420 shot: screen001.tga view origin %d %d", &x, &y), 2);
    EXPECT_LT(y, 400) << "the camera follows the sentry north from his post (the view at his post stands at y 400)";
    EXPECT_EQ(out.find(" zoom ", at), std::string::npos) << "the zoom is back to 1 once the hamlet was shown";
    for (const char* line : {"window opened: window \"\"\n", "pass 660 shot: screen002.tga view origin 300 580\n",
                             "window closed: window \"\"", "pass 735 shot: screen003.tga view origin 300 "})
        ASSERT_NO_FATAL_FAILURE(next(line));
    ASSERT_EQ(std::sscanf(out.c_str() + at, "pass 735 shot: screen003.tga view origin %d %d", &x, &y), 2);
    EXPECT_LT(y, 580) << "the pointer at the top edge scrolls the view once the opening has unlocked the user";
}
