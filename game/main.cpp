// The program entry: starts the game as a single instance, reads its options, writes its
// version record, creates the devices in a fixed order, runs the game and tears everything
// down again in a fixed order.

#include "game/start/TFCommandLine.h"
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXStackDump.h"
#include "platform/ScreenSaver.h"
#include "platform/SingleInstance.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace
{

// Set by the single-instance listener when a second copy was started; the running copy then
// goes inactive as after a task switch.
std::atomic<bool> g_secondCopyKnocked{false};

// A new player profile's screen size.
constexpr u16 kDefaultScreenWidth = 800;
constexpr u16 kDefaultScreenHeight = 600;

std::string JoinArguments(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // 1. Stack base for crash files; random numbers seeded with the time.
    VXStackDump::Instance();
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // 2. Only one copy runs: a second one tells the running copy to deactivate and ends.
    platform::SingleInstance instance(kWindowTitle);
    bool lockFailed = false;
    if (!instance.Acquire(&lockFailed) && !lockFailed)
        return 0;
    instance.Listen([] { g_secondCopyKnocked = true; });

    // 3. No screen saver while the game runs.
    platform::ScreenSaver::Disable();

    // 4-8. Start-up record, language folder, savegame folder, options, version record.
    g_startupRecord.Fill();
    SelectLanguageFolder();
    if (!VXFile::Exists(g_startupRecord.savegameFolder))
        VXFile::CreateDirectory(g_startupRecord.savegameFolder);
    ParseCommandLine(JoinArguments(argc, argv));
    WriteVersionRecord();

    // 9. Options that only refresh the record or ask for the version end here.
    int exitCode = -2;
    if (g_startupRecord.quitAfterRegistry == 1)
        exitCode = 0;
    else if (g_startupRecord.versionQuery == 1)
        exitCode = g_startupRecord.majorVersion;
    else if (g_startupRecord.versionQuery == 2)
        exitCode = g_startupRecord.minorVersion;
    else if (g_startupRecord.versionQuery == 3)
        exitCode = g_startupRecord.buildNumber;
    if (exitCode != -2)
    {
        platform::ScreenSaver::Restore();
        return exitCode;
    }

    // 10-11. The DirectX probe has no counterpart here; the input devices come with the input layer.

    // 13. The draw manager and its window.
    auto drawManager = std::make_unique<VXDrawManager>(g_startupRecord.fullscreen != 0, nullptr, nullptr);

    // 18. The display at the profile's screen size (800 x 600 until profiles exist), then the title.
    drawManager->Initialize(kDefaultScreenWidth, kDefaultScreenHeight, 1);
    drawManager->SetWindowTitle(kWindowTitle);

    // Shutdown, in order.
    drawManager.reset();
    platform::ScreenSaver::Restore();
    instance.Release();
    return 0;
}
