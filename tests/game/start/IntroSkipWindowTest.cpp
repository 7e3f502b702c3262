// The real game's first start in a real window under a virtual X server: the player skips the
// intro with one Escape more than it has stages (the slides, then 0.15 s after the movie's Escape
// a third), then types a name and accepts it. The spare Escape must not reach the new profile's
// name field, which would stop editing and let the name go nowhere: the profile takes the name.

#include "FrontDoorWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

TEST(IntroSkipWindow, AnEscapeMoreThanTheIntroHasStagesLeavesTheNameFieldEditing)
{
    if (const std::string missing = front_door::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    x_capture::Child server;
    const int display = x_capture::StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";

    TempDir dir;
    ASSERT_TRUE(x_capture::PrepareGameFolders(dir)) << "the demo_data test writes the demo data first";
    const std::string screen = ":" + std::to_string(display);
    x_capture::Child game;
    const std::string started = front_door::StartAtFirstSlide(dir, screen, game);
    ASSERT_EQ(started, "");
    const std::string tool = "DISPLAY=" + screen + " xdotool ";
    auto run = [&](const std::string& command) { return std::system((tool + command).c_str()) == 0; };

    using std::chrono::milliseconds;
    ASSERT_TRUE(run("key Escape")); // the slides
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(run("key Escape")); // the movie
    std::this_thread::sleep_for(milliseconds(150));
    ASSERT_TRUE(run("key Escape")); // one too many
    // The new profile's page comes up after the intro (slowly on a busy machine).
    std::this_thread::sleep_for(milliseconds(8000));
    ASSERT_TRUE(run("type --delay 120 abcd"));
    std::this_thread::sleep_for(milliseconds(500));
    ASSERT_TRUE(run("key Return")); // ends the editing
    std::this_thread::sleep_for(milliseconds(1000));
    ASSERT_TRUE(run("key Return")); // accepts

    const std::string stored = front_door::WaitForStoredName(dir, "abcd");
    EXPECT_TRUE(front_door::StoresName(stored, "abcd"))
        << (front_door::StoresName(stored, "Outlaw") ? "the profile took the default name" : "no profile")
        << "\nThe game's output:\n"
        << TempDir::Read(dir / "game.log");
}
