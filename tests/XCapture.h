#pragma once

// Running the real game under a virtual X server and reading what its window shows: a child
// process that is killed with its object, an Xvfb that picks its own display, and xwd window
// dumps read into 5-6-5 pixels.

#include "ChildEnvironment.h"
#include "DemoDataFolder.h"
#include "TempDir.h"
#include "VXLibNG/VXTypes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace x_capture
{

// The environment of the game a test starts in '<root>/game': the X display and a home,
// configuration and runtime folder of its own below 'root' (made by the parent as home/ and
// run/), so that nothing of the user's is read or written. Made before the fork.
inline ChildEnvironment WindowedGameEnvironment(const std::string& root, const std::string& screen)
{
    ChildEnvironment environment;
    environment.Set("DISPLAY", screen)
        .Unset("SDL_VIDEODRIVER")
        .Set("SDL_AUDIODRIVER", "dummy")
        .Set("HOME", root + "/home")
        .Set("XDG_CONFIG_HOME", root + "/home/.config")
        .Set("XDG_RUNTIME_DIR", root + "/run");
    return environment;
}

// The folders that environment names, below `dir`, with the demo data copied into game/: false
// when the demo data cannot be copied (the demo_data test writes it first).
inline bool PrepareGameFolders(const TempDir& dir)
{
    if (!demo_data::CopyTo(dir.Path() + "/game"))
        return false;
    dir.Write("home/.keep", "");
    dir.Write("run/.keep", "");
    return true;
}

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

// Starts Xvfb with one screen of the given size on a display it picks itself; the display
// number, or -1 when none starts.
inline int StartXServer(Child& server, const char* screen = "1024x768x24")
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
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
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

// Starts 'program' with its words in 'folder' and the given environment, its output into 'log'; its
// process id (the child ends with 120 when the folder cannot be entered, 121 when the program
// cannot start).
inline pid_t StartIn(const std::string& folder, const char* program, const std::vector<std::string>& words,
                     ChildEnvironment& environment, const std::string& log)
{
    char* const* envp = environment.Envp();
    std::vector<char*> args = ChildArguments(program, words);
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(folder.c_str()) != 0)
            _exit(120);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        execve(program, args.data(), envp);
        _exit(121);
    }
    return pid;
}

struct Capture
{
    u32 width = 0;
    u32 height = 0;
    std::vector<u16> pixels; // 5-6-5, the top bits of each channel
};

inline u32 Big32(const std::string& bytes, size_t offset)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return u32(b[0]) << 24 | u32(b[1]) << 16 | u32(b[2]) << 8 | b[3];
}

// The top 'bits' bits of the channel under 'mask'.
inline u32 Channel(u32 pixel, u32 mask, u32 bits)
{
    if (mask == 0)
        return 0;
    u32 shift = static_cast<u32>(__builtin_ctz(mask));
    u32 width = static_cast<u32>(__builtin_popcount(mask));
    u32 value = (pixel & mask) >> shift;
    return width >= bits ? value >> (width - bits) : value << (bits - width);
}

// Reads an xwd window dump of 24 or 32 bits a pixel in Z format; false for anything else.
inline bool ReadXwd(const std::string& bytes, Capture& capture)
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

} // namespace x_capture
