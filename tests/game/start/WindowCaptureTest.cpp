// Runs the real game with the demo data in a real window under a virtual X server, captures the
// window while the intro's first slide is up and compares it with that slide: what the player
// sees must be what the game drew, pixel for pixel at 16 bits.

#include "game/start/TFStartupRecord.h"

#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPicturePack.h"

#include "DemoDataFolder.h"
#include "TempDir.h"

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

// A child process, killed and reaped with the object.
class Child
{
public:
    explicit Child(pid_t pid = -1) : m_pid(pid) {}
    ~Child() { Stop(SIGKILL); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    void Reset(pid_t pid) { m_pid = pid; }
    bool Running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    // Holds the process still (all its threads) until Resume.
    void Pause() const { kill(m_pid, SIGSTOP); }
    void Resume() const { kill(m_pid, SIGCONT); }
    void Stop(int signal)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid;
};

// Starts Xvfb on a display it picks itself; the display number, or -1 when none starts.
int StartXServer(Child& server)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    server.Reset(pid);
    std::string number;
    pollfd wait {fds[0], POLLIN, 0};
    while (poll(&wait, 1, 20000) > 0)
    {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? -1 : std::atoi(number.c_str());
}

struct Capture
{
    u32 width = 0;
    u32 height = 0;
    std::vector<u16> pixels; // 5-6-5, the top bits of each channel
};

u32 Big32(const std::string& bytes, size_t offset)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return u32(b[0]) << 24 | u32(b[1]) << 16 | u32(b[2]) << 8 | b[3];
}

// The top 'bits' bits of the channel under 'mask'.
u32 Channel(u32 pixel, u32 mask, u32 bits)
{
    if (mask == 0)
        return 0;
    u32 shift = static_cast<u32>(__builtin_ctz(mask));
    u32 width = static_cast<u32>(__builtin_popcount(mask));
    u32 value = (pixel & mask) >> shift;
    return width >= bits ? value >> (width - bits) : value << (bits - width);
}

// Reads an xwd window dump of 24 or 32 bits a pixel in Z format; false for anything else.
bool ReadXwd(const std::string& bytes, Capture& capture)
{
    if (bytes.size() < 100 || Big32(bytes, 4) != 7 || Big32(bytes, 8) != 2)
        return false;
    u32 headerSize = Big32(bytes, 0);
    u32 width = Big32(bytes, 16);
    u32 height = Big32(bytes, 20);
    bool lsbFirst = Big32(bytes, 28) == 0;
    u32 bitsPerPixel = Big32(bytes, 44);
    u32 bytesPerLine = Big32(bytes, 48);
    u32 red = Big32(bytes, 56), green = Big32(bytes, 60), blue = Big32(bytes, 64);
    u32 colours = Big32(bytes, 76);
    size_t data = size_t(headerSize) + size_t(colours) * 12;
    if ((bitsPerPixel != 32 && bitsPerPixel != 24) || bytes.size() < data + size_t(bytesPerLine) * height)
        return false;
    capture.width = width;
    capture.height = height;
    capture.pixels.assign(size_t(width) * height, 0);
    const u32 step = bitsPerPixel / 8;
    for (u32 y = 0; y < height; ++y)
    {
        for (u32 x = 0; x < width; ++x)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + data + size_t(y) * bytesPerLine +
                                                                   size_t(x) * step);
            u32 pixel = 0;
            for (u32 i = 0; i < step; ++i)
                pixel |= u32(p[i]) << (lsbFirst ? 8 * i : 8 * (step - 1 - i));
            capture.pixels[size_t(y) * width + x] =
                static_cast<u16>(Channel(pixel, red, 5) << 11 | Channel(pixel, green, 6) << 5 | Channel(pixel, blue, 5));
        }
    }
    return true;
}

// The pixels of the capture that differ from the 640 x 480 slide as the full-screen window shows
// it: scaled to fit, centred, each window pixel showing the slide pixel under its centre.
size_t DifferingPixels(const Capture& capture, const VXPicture16& slide)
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
    Child server;
    int display = StartXServer(server);
    if (display < 0)
        GTEST_SKIP() << "no X server can start here: Xvfb did not report a display";

    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    dir.Write("home/.keep", "");
    dir.Write("run/.keep", "");

    VXPicturePack pack;
    VXPicture16 slide;
    ASSERT_TRUE(pack.Open(dir.Path() + "/game/Data/Interface/Slideshow_in.pak"));
    ASSERT_TRUE(pack.ReadNext(slide));
    pack.Close();

    const std::string screen = ":" + std::to_string(display);
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir((dir / "game").c_str()) != 0)
            _exit(120);
        setenv("DISPLAY", screen.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "home/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        // What the game reports (a sanitizer's findings among it) goes with a failure.
        int log = open((dir / "game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execl(kGame, kGame, static_cast<char*>(nullptr));
        _exit(121);
    }
    Child game(pid);

    // The start-up takes a while in a sanitizer build; each slide stays four seconds of real time.
    // The game holds still while its window is captured and compared, so that on a loaded machine
    // a slow capture cannot outlast the slide: the game runs only in the short spells between
    // captures, and a slide first shown in one of them is still up at the capture that follows.
    const std::string dump = dir / "window.xwd";
    const std::string command = "xwd -silent -display " + screen + " -name '" + kWindowTitle + "' -out '" + dump +
                                "' 2>/dev/null";
    // The game gets two minutes of running time, however long the captures between take.
    size_t best = SIZE_MAX;
    Capture capture;
    for (int spell = 0; spell < 120 && game.Running(); ++spell)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        game.Pause();
        if (std::system(command.c_str()) == 0 && ReadXwd(TempDir::Read(dump), capture))
            best = std::min(best, DifferingPixels(capture, slide));
        game.Resume();
        if (best == 0)
            break;
    }
    EXPECT_EQ(best, 0u) << "no capture of the " << capture.width << " x " << capture.height
                        << " window showed the first slide; the closest differs in " << best
                        << " pixels. The game's output:\n"
                        << TempDir::Read(dir / "game.log");
}
