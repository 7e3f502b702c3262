// The real game in a real window under a virtual X server: the scripted first start into the fair,
// where F5 quick-saves; the mission and the program are quit through their menus. Started again,
// Play goes back into the fair the band left (the "Continue" savegame, not a new campaign in the
// home camp), and F9 loads the quick save.

#include "FrontDoorWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace fs = std::filesystem;

// The first file of that name in a profile folder of the game's savegames; empty for none.
std::string SaveGameFile(const TempDir& dir, const std::string& name)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir / "game/Data/Savegame", ec))
        if (entry.is_directory() && fs::exists(entry.path() / name))
            return (entry.path() / name).string();
    return std::string();
}

// Waits up to 'seconds' for the condition; true when it came.
template <typename Condition>
bool WaitFor(Condition condition, int seconds)
{
    for (int tenth = 0; tenth < seconds * 10; ++tenth)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// Clicks the game's screen point (800 x 600, scaled into the window): the pointer pushed into the
// corner first, then moved by the window's pixels.
void ClickAt(const front_door::Player& player, int x, int y)
{
    const std::string tool = player.Tool();
    std::system((tool + "mousemove_relative -- -4000 -4000").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double scale = player.GetScale();
    std::system((tool + "mousemove_relative -- " + std::to_string(std::lround(x * scale)) + " " +
                 std::to_string(std::lround(y * scale)))
                    .c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::system((tool + "click 1").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

void Key(const front_door::Player& player, const char* key)
{
    std::system((player.Tool() + "key " + key).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

// Places on the 800 x 600 screen: the in-game menu's "Quit Mission" and the main menu's "Quit" (one
// place), the main menu's "Play", and a question's yes.
constexpr int kQuitX = 599, kQuitY = 520;
constexpr int kPlayX = 600, kPlayY = 268;
constexpr int kYesX = 370, kYesY = 350;

} // namespace

TEST(PlayOnCapture, PlayGoesBackIntoTheFairAndF9LoadsTheQuickSave)
{
    if (const std::string missing = front_door::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    x_capture::Child server;
    const int display = x_capture::StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";
    TempDir dir;
    ASSERT_EQ(front_door::PrepareFolders(dir), "");
    const std::string screen = ":" + std::to_string(display);

    double scale = 1.0;
    {
        x_capture::Child game(front_door::StartGame(dir, screen, "first.log", true));
        front_door::Player player(dir, screen, game);
        // Up to the fair's first view.
        ASSERT_EQ(player.Play(240), "") << TempDir::Read(dir / "first.log");
        scale = player.GetScale();
        Key(player, "F5");
        ASSERT_TRUE(WaitFor([&] { return !SaveGameFile(dir, "QuickSave").empty(); }, 10))
            << "F5 wrote no quick save. The game's output:\n"
            << TempDir::Read(dir / "first.log");
        const auto quickTime = fs::last_write_time(SaveGameFile(dir, "QuickSave"));
        // The mission's Quit Mission and its question, then the main menu's Quit and its question.
        Key(player, "Escape");
        ClickAt(player, kQuitX, kQuitY);
        ClickAt(player, kYesX, kYesY);
        ASSERT_TRUE(WaitFor([&] { return fs::last_write_time(SaveGameFile(dir, "Continue")) > quickTime; }, 10))
            << "leaving the mission kept no game to continue";
        ClickAt(player, kQuitX, kQuitY);
        ClickAt(player, kYesX, kYesY);
        ASSERT_TRUE(WaitFor([&] { return !game.Running(); }, 20)) << "the game did not quit";
    }

    x_capture::Child game(front_door::StartGame(dir, screen, "second.log", true));
    front_door::Player player(dir, screen, game);
    // Escape skips the intro's slides and movie and does nothing in the main menu.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    std::system((player.Tool() + "search --name '" + kWindowTitle + "' windowfocus >/dev/null 2>&1").c_str());
    for (int i = 0; i < 6; ++i)
        Key(player, "Escape");
    // Scaled as the first run's window was: the screen and the profile are the same.
    player.SetScale(scale);
    ClickAt(player, kPlayX, kPlayY);
    ASSERT_TRUE(WaitFor([&] { return TempDir::Read(dir / "second.log").find("HarrowdaleFair") != std::string::npos; },
                        30))
        << "Play did not go back into the fair. The game's output:\n"
        << TempDir::Read(dir / "second.log");
    EXPECT_EQ(TempDir::Read(dir / "second.log").find("Wendmoor"), std::string::npos)
        << "Play began a new campaign in the home camp";
    // The mission writes "Restart" as it begins; the loaded "Continue" must stay the newer, or
    // Play after a closed window would go back to the mission's beginning.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ASSERT_FALSE(SaveGameFile(dir, "Restart").empty());
    EXPECT_GT(fs::last_write_time(SaveGameFile(dir, "Continue")), fs::last_write_time(SaveGameFile(dir, "Restart")))
        << "the mission's Restart is newer than the game Play continued";
    // The game to continue opens with the in-game menu; back to the game, then F9.
    Key(player, "Escape");
    const std::string quick = TempDir::Read(SaveGameFile(dir, "QuickSave"));
    ASSERT_NE(TempDir::Read(SaveGameFile(dir, "Continue")), quick);
    Key(player, "F9");
    // A loaded savegame becomes the game to continue.
    EXPECT_TRUE(WaitFor([&] { return TempDir::Read(SaveGameFile(dir, "Continue")) == quick; }, 10))
        << "F9 loaded no quick save. The game's output:\n"
        << TempDir::Read(dir / "second.log");
}
