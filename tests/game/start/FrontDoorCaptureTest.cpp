// The real game in a real window under a virtual X server, played through the scripted first start
// (tools/inputs/front_door.txt) with xdotool: keys as keys, pointer moves as relative moves (the
// game puts the system pointer back at the window's centre each frame and reads only the motion),
// clicks as clicks. At each of the script's shots the window must show what the headless game
// driver wrote for that step, scaled to the window as the intro's capture is, with the pointer's
// box left out: the first start, the main menu, the camp, the campaign map with the description,
// the mission screen, the camp's question and the mission's first view.

#include "game/start/TFStartupRecord.h"

#include "VXLibNG/VXPictureTGA.h"

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "XCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

const char* const kRealGame = TF_BINARY_DIR "/tavishfenn";
const char* const kDriver = TF_BINARY_DIR "/run_game";
const char* const kSteps = TF_SOURCE_DIR "/tools/inputs/front_door.txt";
const char* const kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

struct Step
{
    u32 pass = 0;
    std::string kind; // "key", "point", "button", "shot"
    int a = 0, b = 0;
    bool down = false;
};

std::vector<Step> ReadSteps()
{
    std::vector<Step> steps;
    std::ifstream in(kSteps);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        Step step;
        if (line.empty() || line[0] == '#' || !(words >> step.pass >> step.kind))
            continue;
        std::string state;
        if (step.kind == "key" || step.kind == "button")
        {
            words >> step.a >> state;
            step.down = state == "down";
        }
        else if (step.kind == "point")
            words >> step.a >> step.b;
        steps.push_back(step);
    }
    return steps;
}

// The scan codes the script types, as X key names.
std::string KeyName(int code)
{
    switch (code)
    {
    case 17: return "w";
    case 18: return "e";
    case 49: return "n";
    case 28: return "Return";
    case 1: return "Escape";
    default: return "";
    }
}

// The game draws in 5-5-5: the shot widened to 5-6-5 and the window's 8-bit channels cut to 5-6-5
// fill green's lowest bit in their own ways, so it is left out.
constexpr u16 kFiveBits = 0xffdf;

// Pixels of the capture unlike the driver's shot, the shot scaled to fit the window and centred
// as the full-screen window shows it; pixels inside the pointer's box are not compared.
size_t DifferingPixels(const x_capture::Capture& capture, VXPicture& shot, int pointerX, int pointerY)
{
    const double scale = std::min(capture.width / double(shot.GetWidth()), capture.height / double(shot.GetHeight()));
    const double left = (capture.width - shot.GetWidth() * scale) / 2;
    const double top = (capture.height - shot.GetHeight() * scale) / 2;
    const u8* pixels = shot.GetPixels();
    size_t differing = 0;
    for (u32 y = 0; y < capture.height; ++y)
        for (u32 x = 0; x < capture.width; ++x)
        {
            const double sx = (x + 0.5 - left) / scale;
            const double sy = (y + 0.5 - top) / scale;
            if (sx >= pointerX - 4 && sx < pointerX + 36 && sy >= pointerY - 4 && sy < pointerY + 36)
                continue;
            u16 expected = 0;
            if (sx >= 0 && sy >= 0 && sx < shot.GetWidth() && sy < shot.GetHeight())
            {
                const size_t at = size_t(sy) * shot.GetPitch() + size_t(sx) * 2;
                expected = static_cast<u16>(pixels[at] | pixels[at + 1] << 8);
            }
            differing += (capture.pixels[size_t(y) * capture.width + x] & kFiveBits) != (expected & kFiveBits);
        }
    return differing;
}

// One axis of the game's pointer as the relative window motion moves it: the window scales each
// motion down to the game's screen, truncating it and carrying the rest to the next motion, so the
// test keeps the same carry to land exactly on the game pixel each step names.
struct PointerAxis
{
    int game = 0;
    float carry = 0.0f;

    // The window motion that brings the pointer to 'target', and the position taken.
    int MoveTo(int target, double scale)
    {
        const float step = static_cast<float>(scale);
        int motion = static_cast<int>(std::lround((target - game - carry) * scale));
        for (int nudge : {0, 1, -1, 2, -2})
        {
            const float moved = carry + (motion + nudge) / step;
            if (game + static_cast<int>(std::trunc(moved)) == target)
            {
                motion += nudge;
                break;
            }
        }
        const float moved = carry + motion / step;
        const float whole = std::trunc(moved);
        carry = moved - whole;
        game += static_cast<int>(whole);
        return motion;
    }
};

} // namespace

TEST(FrontDoorCapture, TheWindowShowsEachStepAsTheDriverDrewIt)
{
    if (!std::filesystem::exists(kRealGame) || !std::filesystem::exists(kDriver))
        GTEST_SKIP() << "the game or run_game is not built";
    if (std::system("command -v Xvfb >/dev/null && command -v xwd >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xwd or xdotool is missing (scripts/setup.sh installs them)";
    if (!std::filesystem::exists(kFakeTime))
        GTEST_SKIP() << "libfaketime is missing (scripts/setup.sh installs it)";
    x_capture::Child server;
    const int display = x_capture::StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";

    // The driver's shots of each step, on a game folder of their own.
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/driven")) << "the demo_data test writes the demo data first";
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game"));
    const std::string drive = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= '" + std::string(kDriver) + "' '" +
                              dir.Path() + "/driven' --input '" + kSteps + "' > '" + dir.Path() + "/driver.log' 2>&1";
    ASSERT_EQ(std::system(drive.c_str()), 0) << TempDir::Read(dir / "driver.log");
    dir.Write("home/.keep", "");
    dir.Write("run/.keep", "");

    const std::string screen = ":" + std::to_string(display);
    pid_t pid = fork();
    if (pid == 0)
    {
        x_capture::EnterWindowedGame(dir.Path(), screen);
        // The game seeds its random numbers from the calendar clock at start; held at the driver's
        // seed, the camp places the hero at the start the driver's shots show. Frame timing runs
        // on the monotonic clock, which stays real.
        setenv("LD_PRELOAD", kFakeTime, 1);
        setenv("TZ", "UTC", 1);
        setenv("FAKETIME", "1970-01-01 00:00:01", 1);
        setenv("FAKETIME_DONT_FAKE_MONOTONIC", "1", 1);
        const char* asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        int log = open((dir / "game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execl(kRealGame, kRealGame, static_cast<char*>(nullptr));
        _exit(121);
    }
    x_capture::Child game(pid);

    const std::string tool = "DISPLAY=" + screen + " xdotool ";
    const std::string dump = dir / "window.xwd";
    const std::string capture = "xwd -silent -display " + screen + " -name '" + kWindowTitle + "' -out '" + dump +
                                "' 2>/dev/null";
    // The game's pointer starts wherever it likes: pushed into the top left corner it is at 0,0.
    int pointerX = 0, pointerY = 0;
    PointerAxis axisX, axisY;
    bool pointerKnown = false;
    double scale = 1.0;
    u32 shotNumber = 0;
    u32 lastPass = 0;
    bool focused = false;
    for (const Step& step : ReadSteps())
    {
        // Steps keep their distance in frames (the longer game frame: menus only wait longer).
        std::this_thread::sleep_for(std::chrono::milliseconds(40 * (step.pass - std::min(step.pass, lastPass))));
        lastPass = step.pass;
        if (step.kind == "shot")
        {
            char name[32];
            std::snprintf(name, sizeof name, "/driven/screen%03u.tga", shotNumber++);
            VXPictureTGA shot;
            ASSERT_TRUE(shot.Load(dir.Path() + name)) << name;
            ASSERT_TRUE(shot.GetFormat() == VXPICTURE_16BIT || shot.ConvertTo(VXPICTURE_16BIT)) << name;
            // The game reaches the step in its own time: the intro first, then real-time frames.
            size_t best = SIZE_MAX;
            x_capture::Capture window;
            for (int tries = 0; tries < (shotNumber == 1 ? 240 : 30) && game.Running() && best > 0; ++tries)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                game.Pause();
                if (std::system(capture.c_str()) == 0 && x_capture::ReadXwd(TempDir::Read(dump), window))
                {
                    scale = std::min(window.width / double(shot.GetWidth()), window.height / double(shot.GetHeight()));
                    best = std::min(best, DifferingPixels(window, shot, pointerX, pointerY));
                }
                game.Resume();
                // Blinking buttons and the idle hero: a step matches within a hundredth of the screen.
                if (best * 100 <= size_t(window.width) * window.height)
                    break;
            }
            if (!focused)
            {
                std::system((tool + "search --name '" + kWindowTitle + "' windowfocus >/dev/null 2>&1").c_str());
                focused = true;
            }
            ASSERT_LE(best * 100, size_t(window.width) * window.height)
                << "shot " << name << " at pass " << step.pass << ": the closest capture differs in " << best
                << " pixels. The game's output:\n"
                << TempDir::Read(dir / "game.log");
            continue;
        }
        std::string command;
        if (step.kind == "key")
            command = "key" + std::string(step.down ? "down " : "up ") + KeyName(step.a);
        else if (step.kind == "button")
            command = std::string(step.down ? "mousedown " : "mouseup ") + std::to_string(step.a + 1);
        else if (step.kind == "point")
        {
            // The view scrolls while the pointer rests on the screen's edge, so far each frame: the
            // real game's frames are real time, the driver's counted, and from here on the two
            // views part. The way in up to the mission's first view has been compared.
            if (step.a <= 0 || step.b <= 0)
                break;
            if (!pointerKnown)
            {
                std::system((tool + "mousemove_relative -- -4000 -4000").c_str());
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                pointerKnown = true;
            }
            const int dx = axisX.MoveTo(step.a, scale);
            const int dy = axisY.MoveTo(step.b, scale);
            command = "mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy);
            pointerX = step.a;
            pointerY = step.b;
        }
        ASSERT_FALSE(command.empty()) << "a step the test cannot play: " << step.kind << " " << step.a;
        ASSERT_EQ(std::system((tool + command).c_str()), 0) << command;
    }
}
