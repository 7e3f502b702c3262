// Runs the real game with the demo data in a real window under a virtual X server, captures the
// window while the intro's first slide is up and compares it with that slide: what the player
// sees must be what the game drew, pixel for pixel at 16 bits.

#include "game/start/TFStartupRecord.h"

#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPicturePack.h"

#include "DemoDataFolder.h"
#include "TempDir.h"
#include "XCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{

const char* const kGame = TF_BINARY_DIR "/tavishfenn";

// The pixels of the capture that differ from the 640 x 480 slide as the full-screen window shows
// it: scaled to fit, centred, each window pixel showing the slide pixel under its centre.
size_t DifferingPixels(const x_capture::Capture& capture, const VXPicture16& slide)
{
    const double scale = std::min(capture.width / double(slide.GetWidth()), capture.height / double(slide.GetHeight()));
    const double left = (capture.width - slide.GetWidth() * scale) / 2;
    const double top = (capture.height - slide.GetHeight() * scale) / 2;
    const u8* pixels = slide.GetPixels();
    size_t differing = 0;
    for (u32 y = 0; y < capture.height; ++y)
    {
        for (u32 x = 0; x < capture.width; ++x)
        {
            const double sx = (x + 0.5 - left) / scale;
            const double sy = (y + 0.5 - top) / scale;
            u16 expected = 0; // the bars beside a scaled picture are black
            if (sx >= 0 && sy >= 0 && sx < slide.GetWidth() && sy < slide.GetHeight())
            {
                const size_t at = (size_t(sy) * slide.GetWidth() + size_t(sx)) * 2;
                expected = static_cast<u16>(pixels[at] | pixels[at + 1] << 8);
            }
            differing += capture.pixels[size_t(y) * capture.width + x] != expected;
        }
    }
    return differing;
}

} // namespace

TEST(WindowCapture, TheWindowShowsTheFirstSlideAsDrawn)
{
    if (!std::filesystem::exists(kGame))
        GTEST_SKIP() << "the game is not built";
    if (std::system("command -v Xvfb >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "no X server can start here: Xvfb or xwd is missing (scripts/setup.sh installs them)";
    x_capture::Child server;
    int display = x_capture::StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";

    TempDir dir;
    ASSERT_TRUE(x_capture::PrepareGameFolders(dir)) << "the demo_data test writes the demo data first";

    VXPicturePack pack;
    VXPicture16 slide;
    ASSERT_TRUE(pack.Open(dir.Path() + "/game/Data/Interface/Slideshow_in.pak"));
    ASSERT_TRUE(pack.ReadNext(slide));
    static_cast<void>(pack.Close()); // read only: nothing to lose

    const std::string screen = ":" + std::to_string(display);
    ChildEnvironment environment = x_capture::WindowedGameEnvironment(dir.Path(), screen);
    char* const* envp = environment.Envp();
    const std::string gameDir = dir / "game";
    const std::string logPath = dir / "game.log";
    char* const args[] = {const_cast<char*>(kGame), nullptr};
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(gameDir.c_str()) != 0)
            _exit(120);
        // What the game reports (a sanitizer's findings among it) goes with a failure.
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execve(kGame, args, envp);
        _exit(121);
    }
    x_capture::Child game(pid);

    // The start-up takes a while in a sanitizer build; each slide stays four seconds of real time.
    // The game holds still while its window is captured and compared, so that on a loaded machine
    // a slow capture cannot outlast the slide: the game runs only in the short spells between
    // captures, and a slide first shown in one of them is still up at the capture that follows.
    const std::string dump = dir / "window.xwd";
    const std::string command = "xwd -silent -display " + screen + " -name '" + kWindowTitle + "' -out '" + dump +
                                "' 2>/dev/null";
    // The game gets two minutes of running time, however long the captures between take.
    size_t best = SIZE_MAX;
    x_capture::Capture capture;
    for (int spell = 0; spell < 120 && game.Running(); ++spell)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        game.Pause();
        if (std::system(command.c_str()) == 0 && x_capture::ReadXwd(TempDir::Read(dump), capture))
            best = std::min(best, DifferingPixels(capture, slide));
        game.Resume();
        if (best == 0)
            break;
    }
    // Without a single capture, the windows the server holds tell a start-up that never opened one
    // from a window under another name.
    std::string windows;
    if (best == SIZE_MAX)
    {
        const std::string list = dir / "windows.txt";
        if (std::system(("xwininfo -display " + screen + " -root -tree > '" + list + "' 2>&1").c_str()) == 0)
            windows = "\nThe server's windows:\n" + TempDir::Read(list);
    }
    EXPECT_EQ(best, 0u) << "no capture of the " << capture.width << " x " << capture.height
                        << " window showed the first slide; the closest differs in " << best
                        << " pixels. The game's output:\n"
                        << TempDir::Read(dir / "game.log") << windows;
}
