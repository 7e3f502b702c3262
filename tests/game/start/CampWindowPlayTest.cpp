// The home camp in a real 800 x 600 window under a virtual X server (run_level in real time), played
// with xdotool as a player does, the pointer moved only by relative motion: the pointer resting on
// "+" shows its tooltip; a recruit clicked and sent onto the way out at the western end of the path
// joins the next mission's team; the view scrolls only while the pointer stands on the screen's
// edge, not while it is held a pixel short of it.

#include "game/start/TFStartupRecord.h"

#include "ChildEnvironment.h"
#include "DemoDataFolder.h"
#include "TempDir.h"
#include "XCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace
{

const char* const kCampRunLevel = TF_BINARY_DIR "/run_level";

// The camp's screen as the window shows it, and the game's pointer as the test has moved it: the
// game puts its pointer at the screen's centre when it starts and then reads only the motion.
class CampWindow
{
public:
    CampWindow(const std::string& screen, const std::string& folder) : m_screen(screen), m_folder(folder) {}

    // Moves the game's pointer by (dx, dy) window pixels (the window is not scaled).
    void Move(int dx, int dy) const { Tool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy)); }
    void Tool(const std::string& command) const
    {
        std::system(("DISPLAY=" + m_screen + " xdotool " + command + " >/dev/null 2>&1").c_str());
    }
    bool Capture(x_capture::Capture& capture) const
    {
        const std::string dump = m_folder + "/window.xwd";
        const std::string command =
            "xwd -silent -display " + m_screen + " -name '" + kWindowTitle + "' -out '" + dump + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 && x_capture::ReadXwd(TempDir::Read(dump), capture) &&
               capture.width == 800 && capture.height == 600;
    }

private:
    std::string m_screen;
    std::string m_folder;
};

void Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Pixels that differ between two captures in the box [x0, x1) x [y0, y1).
size_t Differing(const x_capture::Capture& a, const x_capture::Capture& b, u32 x0, u32 y0, u32 x1, u32 y1)
{
    size_t count = 0;
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x)
            count += a.pixels[size_t(y) * a.width + x] != b.pixels[size_t(y) * b.width + x];
    return count;
}

// The map between the top lines and the bottom strip: a scroll moves all of it, the camp's idle
// figures only a little.
size_t MapDiffering(const x_capture::Capture& a, const x_capture::Capture& b)
{
    return Differing(a, b, 20, 40, 760, 440);
}
constexpr size_t kMapPixels = 740 * 400;

} // namespace

TEST(CampWindowPlay, TooltipWayOutAndEdgeScrollAsAPlayerMeetsThem)
{
    if (!std::filesystem::exists(kCampRunLevel))
        GTEST_SKIP() << "run_level is not built";
    if (std::system("command -v Xvfb >/dev/null && command -v xwd >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xwd or xdotool is missing (scripts/setup.sh installs them)";
    x_capture::Child server;
    const int display = x_capture::StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";
    TempDir dir;
    ASSERT_TRUE(x_capture::PrepareGameFolders(dir)) << "the demo_data test writes the demo data first";
    const std::string screen = ":" + std::to_string(display);
    const std::string log = dir / "run.log";

    ChildEnvironment environment = x_capture::WindowedGameEnvironment(dir.Path(), screen);
    const pid_t pid = x_capture::StartIn(dir / "game", kCampRunLevel,
                                         {".", "WM", "--frames", "3000", "--size", "800x600", "--realtime",
                                          "--script-trace"},
                                         environment, log);
    x_capture::Child run(pid);
    const auto logged = [&](const std::string& text) { return TempDir::Read(log).find(text) != std::string::npos; };
    for (int wait = 0; wait < 300 && run.Running() && !logged("frame 10 "); ++wait)
        Wait(100);
    ASSERT_TRUE(logged("frame 10 ")) << TempDir::Read(log);
    CampWindow window(screen, dir.Path());
    window.Tool("search --name '" + std::string(kWindowTitle) + "' windowfocus");
    Wait(300);

    // From the centre (400, 300) onto "+" at the top right (785, 11): after the tooltip delay its
    // text stands left of the pointer, where nothing else changes.
    x_capture::Capture before, after;
    ASSERT_TRUE(window.Capture(before));
    window.Move(385, -289);
    Wait(2500);
    ASSERT_TRUE(window.Capture(after));
    EXPECT_GT(Differing(before, after, 680, 20, 770, 48), 40u) << "no tooltip beside the zoom button";

    // The recruit west of the hero (280, 266) is clicked; the view is pushed west until it stops
    // at the map's edge, where the way out's ring lies about (328, 296); a double click runs him
    // there, and the camp's script puts him on the next mission's team.
    window.Move(-505, 255);
    Wait(400);
    window.Tool("click 1");
    Wait(400);
    window.Move(-2000, 0);
    x_capture::Capture last, now;
    ASSERT_TRUE(window.Capture(last));
    bool still = false;
    for (int tries = 0; tries < 40 && !still; ++tries)
    {
        Wait(500);
        ASSERT_TRUE(window.Capture(now));
        still = MapDiffering(last, now) * 100 < kMapPixels;
        last = now;
    }
    ASSERT_TRUE(still) << "the view did not come to rest at the map's western edge";
    window.Move(328, 30);
    Wait(300);
    window.Tool("click --repeat 2 --delay 80 1");
    std::smatch hero;
    const std::string start = TempDir::Read(log);
    ASSERT_TRUE(std::regex_search(start, hero, std::regex("GetHero\\(\\) -> (element:[0-9.]+)")));
    const std::regex joined("AddPCToNextMissionTeam\\((element:[0-9.]+)\\)");
    bool recruitJoined = false;
    for (int wait = 0; wait < 100 && !recruitJoined; ++wait)
    {
        Wait(100);
        const std::string text = TempDir::Read(log);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), joined); it != std::sregex_iterator(); ++it)
            recruitJoined = recruitJoined || (*it)[1] != hero[1];
    }
    EXPECT_TRUE(recruitJoined) << "no recruit joined the team at the way out";

    // Pointer at (328, 296). 400 pixels east stops short of the edge: the view stays. On the edge
    // (799) it scrolls; one pixel back (798) it stays.
    const auto scrolls = [&](int dx)
    {
        window.Move(dx, 0);
        Wait(400);
        x_capture::Capture first, second;
        EXPECT_TRUE(window.Capture(first) && (Wait(1200), window.Capture(second)));
        return MapDiffering(first, second) * 10 > kMapPixels;
    };
    EXPECT_FALSE(scrolls(400)) << "the view scrolled with the pointer short of the edge";
    EXPECT_TRUE(scrolls(2000)) << "the view did not scroll with the pointer on the edge";
    EXPECT_FALSE(scrolls(-1)) << "the view scrolled with the pointer a pixel short of the edge";
}
