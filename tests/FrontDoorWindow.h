#pragma once

// The real game in a real window under a virtual X server, played through the scripted first start
// (tools/inputs/front_door.txt) with xdotool: keys as keys, pointer moves as relative moves (the
// game puts the system pointer back at the window's centre each frame and reads only the motion),
// clicks as clicks. Each of the script's shots waits until the window shows what the headless game
// driver wrote for that step, scaled to the window, with the pointer's box left out.

#include "game/start/TFStartupRecord.h"

#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPicturePack.h"
#include "VXLibNG/VXPictureTGA.h"

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "XCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace front_door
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

inline std::vector<Step> ReadSteps()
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
inline std::string KeyName(int code)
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
inline size_t DifferingPixels(const x_capture::Capture& capture, VXPicture& shot, int pointerX, int pointerY)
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


// Plays the script's steps on the game in the window of 'screen', up to the first step after
// 'lastPass' (or the first pointer step on the screen's edge, where the real game's real-time
// scrolling and the driver's counted frames part); the driver's shots lie in '<dir>/driven'. An
// empty result, or what went wrong.
class Player
{
public:
    Player(const TempDir& dir, const std::string& screen, const x_capture::Child& game)
        : m_dir(dir), m_screen(screen), m_game(game)
    {
    }

    std::string Play(u32 lastPassToPlay = 0xFFFFFFFFu)
    {
        const std::string tool = Tool();
        const std::string dump = m_dir / "window.xwd";
        const std::string capture = "xwd -silent -display " + m_screen + " -name '" + kWindowTitle + "' -out '" +
                                    dump + "' 2>/dev/null";
        for (const Step& step : ReadSteps())
        {
            if (step.pass > lastPassToPlay)
                break;
            // Steps keep their distance in frames (the longer game frame: menus only wait longer).
            std::this_thread::sleep_for(std::chrono::milliseconds(40 * (step.pass - std::min(step.pass, m_lastPass))));
            m_lastPass = step.pass;
            if (step.kind == "shot")
            {
                char name[32];
                std::snprintf(name, sizeof name, "/driven/screen%03u.tga", m_shotNumber++);
                VXPictureTGA shot;
                if (!shot.Load(m_dir.Path() + name) ||
                    !(shot.GetFormat() == VXPICTURE_16BIT || shot.ConvertTo(VXPICTURE_16BIT)))
                    return std::string("the driver's shot ") + name + " cannot be read";
                // The game reaches the step in its own time: the intro first, then real-time frames.
                size_t best = SIZE_MAX;
                x_capture::Capture window;
                for (int tries = 0; tries < (m_shotNumber == 1 ? 240 : 30) && m_game.Running() && best > 0; ++tries)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    m_game.Pause();
                    if (std::system(capture.c_str()) == 0 && x_capture::ReadXwd(TempDir::Read(dump), window))
                    {
                        m_scale = std::min(window.width / double(shot.GetWidth()), window.height / double(shot.GetHeight()));
                        best = std::min(best, DifferingPixels(window, shot, m_pointerX, m_pointerY));
                    }
                    m_game.Resume();
                    // Blinking buttons and the idle hero: a step matches within a hundredth of the screen.
                    if (best * 100 <= size_t(window.width) * window.height)
                        break;
                }
                if (!m_focused)
                {
                    std::system((tool + "search --name '" + kWindowTitle + "' windowfocus >/dev/null 2>&1").c_str());
                    m_focused = true;
                }
                if (best * 100 > size_t(window.width) * window.height)
                    return "shot " + std::string(name) + " at pass " + std::to_string(step.pass) +
                           ": the closest capture differs in " + std::to_string(best) + " pixels";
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
                if (!m_pointerKnown)
                {
                    std::system((tool + "mousemove_relative -- -4000 -4000").c_str());
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    m_pointerKnown = true;
                }
                const int dx = m_axisX.MoveTo(step.a, m_scale);
                const int dy = m_axisY.MoveTo(step.b, m_scale);
                command = "mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy);
                m_pointerX = step.a;
                m_pointerY = step.b;
            }
            if (command.empty())
                return "a step the test cannot play: " + step.kind + " " + std::to_string(step.a);
            if (std::system((tool + command).c_str()) != 0)
                return "xdotool refused: " + command;
        }
        return std::string();
    }

    // xdotool on the game's screen, with a space for its command.
    std::string Tool() const { return "DISPLAY=" + m_screen + " xdotool "; }
    // The window's pixels per game pixel, as the last shot found it.
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }

private:
    const TempDir& m_dir;
    std::string m_screen;
    const x_capture::Child& m_game;
    // The game's pointer starts wherever it likes: pushed into the top left corner it is at 0,0.
    int m_pointerX = 0, m_pointerY = 0;
    PointerAxis m_axisX, m_axisY;
    bool m_pointerKnown = false;
    double m_scale = 1.0;
    u32 m_shotNumber = 0;
    u32 m_lastPass = 0;
    bool m_focused = false;
};

// Writes the driver's shots of every step into '<dir>/driven' (run_game on a demo data folder of its
// own); empty, or what went wrong.
inline std::string DriveHeadless(const TempDir& dir)
{
    if (!demo_data::CopyTo(dir.Path() + "/driven"))
        return "the demo_data test writes the demo data first";
    const std::string drive = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= '" + std::string(kDriver) + "' '" +
                              dir.Path() + "/driven' --input '" + kSteps + "' > '" + dir.Path() + "/driver.log' 2>&1";
    if (std::system(drive.c_str()) != 0)
        return "run_game failed:\n" + TempDir::Read(dir / "driver.log");
    return std::string();
}


// Starts the real game in '<dir>/game' on the screen, its output into '<dir>/<log>'; its process.
// The game seeds its random numbers from the calendar clock at start; held at the driver's seed,
// the camp places the hero at the start the driver's shots show. Frame timing runs on the
// monotonic clock, which stays real. With 'realFileTimes' the game reads the savegames' real
// times, which Play compares to choose the game to continue; else every file reads as written at
// the held time.
inline pid_t StartGame(const TempDir& dir, const std::string& screen, const std::string& log,
                       bool realFileTimes = false)
{
    ChildEnvironment environment = x_capture::WindowedGameEnvironment(dir.Path(), screen);
    const char* asan = environment.Get("ASAN_OPTIONS");
    if (realFileTimes)
        environment.Set("NO_FAKE_STAT", "1");
    environment.Set("LD_PRELOAD", kFakeTime)
        .Set("TZ", "UTC")
        .Set("FAKETIME", "1970-01-01 00:00:01")
        .Set("FAKETIME_DONT_FAKE_MONOTONIC", "1")
        .Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    return x_capture::StartIn(dir / "game", kRealGame, {}, environment, dir / log);
}

// Waits up to two minutes until the game's window shows 'picture' (the pointer's box left out);
// the game holds still while each capture is taken. True when it came.
inline bool WaitForPicture(const TempDir& dir, const std::string& screen, const x_capture::Child& game,
                           VXPicture& picture)
{
    const std::string dump = dir / "window.xwd";
    const std::string capture = "xwd -silent -display " + screen + " -name '" + kWindowTitle + "' -out '" + dump +
                                "' 2>/dev/null";
    size_t best = SIZE_MAX;
    for (int spell = 0; spell < 240 && game.Running() && best != 0; ++spell)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        game.Pause();
        x_capture::Capture window;
        if (std::system(capture.c_str()) == 0 && x_capture::ReadXwd(TempDir::Read(dump), window))
            best = std::min(best, DifferingPixels(window, picture, -100, -100));
        game.Resume();
    }
    return best == 0;
}

// Starts the real game in the prepared folders on the screen, its output into '<dir>/game.log',
// waits for the intro's first slide and focuses the window; empty, or what went wrong.
inline std::string StartAtFirstSlide(const TempDir& dir, const std::string& screen, x_capture::Child& game)
{
    VXPicturePack pack;
    VXPicture16 slide;
    if (!pack.Open(dir.Path() + "/game/Data/Interface/Slideshow_in.pak") || !pack.ReadNext(slide))
        return "the demo data holds no intro slide";
    static_cast<void>(pack.Close()); // read only: nothing to lose
    game.Reset(StartGame(dir, screen, "game.log"));
    if (!WaitForPicture(dir, screen, game, slide))
        return "the first slide never showed. The game's output:\n" + TempDir::Read(dir / "game.log");
    std::system(("DISPLAY=" + screen + " xdotool search --name '" + kWindowTitle + "' windowfocus >/dev/null 2>&1").c_str());
    return std::string();
}

// Whether a profiles archive's bytes hold a profile of that name (the archive keeps names in UTF-16).
inline bool StoresName(const std::string& stored, const std::string& name)
{
    std::string wide;
    for (char c : name)
        wide += std::string{c, '\0'};
    return stored.find(wide) != std::string::npos;
}

// Waits up to 30 seconds for the profiles archive to store a profile of that name; what the
// archive holds then.
inline std::string WaitForStoredName(const TempDir& dir, const std::string& name)
{
    const std::string profiles = dir / "game/Data/Savegame/Profiles";
    std::string stored;
    for (int wait = 0; wait < 60 && !StoresName(stored, name); ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stored = TempDir::Read(profiles);
    }
    return stored;
}

// The driver's shots and the game's folder with a home of its own; empty, or what went wrong.
inline std::string PrepareFolders(const TempDir& dir)
{
    if (std::string failure = DriveHeadless(dir); !failure.empty())
        return failure;
    if (!x_capture::PrepareGameFolders(dir))
        return "the demo data cannot be copied";
    return std::string();
}

// Why the window tests cannot run here; empty when they can.
inline std::string MissingTools()
{
    if (!std::filesystem::exists(kRealGame) || !std::filesystem::exists(kDriver))
        return "the game or run_game is not built";
    if (std::system("command -v Xvfb >/dev/null && command -v xwd >/dev/null && command -v xdotool >/dev/null") != 0)
        return "Xvfb, xwd or xdotool is missing (scripts/setup.sh installs them)";
    if (!std::filesystem::exists(kFakeTime))
        return "libfaketime is missing (scripts/setup.sh installs it)";
    return std::string();
}

} // namespace front_door
