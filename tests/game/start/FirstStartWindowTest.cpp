// The real game's first start in a real window under a virtual X server, from the intro's first
// slide to the new profile's name:
// - The player skips the intro with one Escape more than it has stages (the slides, then 0.15 s
//   after the movie's Escape a third). The spare Escape must not reach the name field, which
//   would stop editing and let the name go nowhere: the profile takes the name typed.
// - While the game waits for the name, the player starts it a second time. The second copy ends
//   at once; the running one steps back and comes back to the player at the next key in its
//   window: it takes the name typed then.

#include "FrontDoorWindow.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

using std::chrono::milliseconds;

class FirstStartWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = front_door::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        const int display = x_capture::StartXServer(m_server);
        if (display < 0)
            GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";
        ASSERT_TRUE(x_capture::PrepareGameFolders(m_dir)) << "the demo_data test writes the demo data first";
        m_screen = ":" + std::to_string(display);
        ASSERT_EQ(front_door::StartAtFirstSlide(m_dir, m_screen, m_game), "");
    }

    bool Run(const std::string& command) const
    {
        return std::system(("DISPLAY=" + m_screen + " xdotool " + command).c_str()) == 0;
    }

    // Types the name into the new profile's page and accepts it; what the archive holds then.
    std::string EnterName(const std::string& name) const
    {
        Run("type --delay 120 " + name);
        std::this_thread::sleep_for(milliseconds(500));
        Run("key Return"); // ends the editing
        std::this_thread::sleep_for(milliseconds(1000));
        Run("key Return"); // accepts
        return front_door::WaitForStoredName(m_dir, name);
    }

    x_capture::Child m_server;
    TempDir m_dir;
    std::string m_screen;
    x_capture::Child m_game;
};

TEST_F(FirstStartWindow, AnEscapeMoreThanTheIntroHasStagesLeavesTheNameFieldEditing)
{
    ASSERT_TRUE(Run("key Escape")); // the slides
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(Run("key Escape")); // the movie
    std::this_thread::sleep_for(milliseconds(150));
    ASSERT_TRUE(Run("key Escape")); // one too many
    // The new profile's page comes up after the intro (slowly on a busy machine).
    std::this_thread::sleep_for(milliseconds(8000));
    const std::string stored = EnterName("abcd");
    EXPECT_TRUE(front_door::StoresName(stored, "abcd"))
        << (front_door::StoresName(stored, "Outlaw") ? "the profile took the default name" : "no profile")
        << "\nThe game's output:\n"
        << TempDir::Read(m_dir / "game.log");
}

TEST_F(FirstStartWindow, TheRunningGameTakesTheNextKeysAfterASecondStartEnds)
{
    ASSERT_TRUE(Run("key Escape")); // the slides
    std::this_thread::sleep_for(milliseconds(1500));
    ASSERT_TRUE(Run("key Escape")); // the movie
    std::this_thread::sleep_for(milliseconds(8000));

    const pid_t second = front_door::StartGame(m_dir, m_screen, "second.log");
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::Read(m_dir / "second.log");
    ASSERT_TRUE(m_game.Running());

    // The first key in its window brings it back; the name follows.
    std::this_thread::sleep_for(milliseconds(1000));
    ASSERT_TRUE(Run("key shift"));
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_TRUE(front_door::StoresName(EnterName("abcd"), "abcd"))
        << "the running game took no keys after the second start. The game's output:\n"
        << TempDir::Read(m_dir / "game.log");
}

} // namespace
