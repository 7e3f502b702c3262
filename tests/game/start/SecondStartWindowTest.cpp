// The real game in a real window under a virtual X server: while it waits for the new profile's
// name, the player starts the game a second time. The second copy ends at once; the running one
// steps back, and comes back to the player at the next key in its window: it takes the name typed
// then, and the profile is stored under it.

#include "FrontDoorWindow.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

TEST(SecondStartWindow, TheRunningGameTakesTheNextKeysAfterASecondStartEnds)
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
    // The new profile's page comes up after the intro (slowly on a busy machine).
    std::this_thread::sleep_for(milliseconds(8000));

    const pid_t second = front_door::StartGame(dir, screen, "second.log");
    int status = -1;
    pid_t ended = 0;
    for (int tenth = 0; tenth < 300 && ended == 0; ++tenth)
    {
        std::this_thread::sleep_for(milliseconds(100));
        ended = waitpid(second, &status, WNOHANG);
    }
    if (ended == 0)
    {
        kill(second, SIGKILL);
        waitpid(second, &status, 0);
    }
    ASSERT_NE(ended, 0) << "the second copy did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::Read(dir / "second.log");
    ASSERT_TRUE(game.Running());

    // The first key in its window brings it back; the name follows.
    std::this_thread::sleep_for(milliseconds(1000));
    ASSERT_TRUE(run("key shift"));
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(run("type --delay 120 abcd"));
    std::this_thread::sleep_for(milliseconds(500));
    ASSERT_TRUE(run("key Return")); // ends the editing
    std::this_thread::sleep_for(milliseconds(1000));
    ASSERT_TRUE(run("key Return")); // accepts

    EXPECT_TRUE(front_door::StoresName(front_door::WaitForStoredName(dir, "abcd"), "abcd"))
        << "the running game took no keys after the second start. The game's output:\n"
        << TempDir::Read(dir / "game.log");
}
