// The program entry: starts the game as a single instance, reads its options, writes its
// version record, creates the devices in a fixed order, runs the game and tears everything
// down again in a fixed order.

#include "game/campaign/TFCampaign.h"
#include "game/start/AviToolbox.h"
#include "game/start/LauncherWindowProc.h"
#include "game/start/TFCommandLine.h"
#include "game/start/TFGraphicConfig.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXPicturePack.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXStackDump.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/ScreenSaver.h"
#include "platform/SingleInstance.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace
{

// Keyboard non-exclusive and buffered, eight-button buffered mouse, exclusive mouse.
constexpr u16 kInputDeviceFlags =
    VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS | VXINPUT_MOUSE_EXCLUSIVE;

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

// The exit code of the options that end the program right after the version record, or -2.
int EarlyExitCode()
{
    const TFStartupRecord& record = g_startupRecord;
    if (record.quitAfterRegistry == 1)
        return 0;
    if (record.versionQuery == 1)
        return record.majorVersion;
    if (record.versionQuery == 2)
        return record.minorVersion;
    if (record.versionQuery == 3)
        return record.buildNumber;
    return -2;
}

} // namespace

int main(int argc, char** argv)
{
    // 1. Stack base for crash files; random numbers seeded with the time.
    VXStackDump::Instance();
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // 2. Only one copy runs: a second one tells the running copy to deactivate, as a task switch
    // would, and ends.
    platform::SingleInstance instance(kWindowTitle);
    bool lockFailed = false;
    if (!instance.Acquire(&lockFailed) && !lockFailed)
        return 0;
    instance.Listen([] { platform::MessagePump::PostMessage(platform::WindowMessageId::ActivateApp, 0, 0); });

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
    int exitCode = EarlyExitCode();
    if (exitCode != -2)
    {
        platform::ScreenSaver::Restore();
        return exitCode;
    }

    // 10. The display layer must offer what DirectX 7 offered.
    if (DetectDirectX() < 0x700)
    {
        platform::MessageBox::Show("Please Install a newer version of DirectX", "Error",
                                   platform::MessageBox::kIconError);
        platform::ScreenSaver::Restore();
        return -1;
    }

    // 11. Input devices. (12: the window icon is the desktop's business here.)
    auto input = std::make_unique<VXInput>(nullptr);

    // 13-14. The draw manager with its window, and the input devices for that window.
    auto drawManager =
        std::make_unique<VXDrawManager>(g_startupRecord.fullscreen != 0, LauncherWindowProc, nullptr);
    input->Initialize(kInputDeviceFlags, drawManager->GetWindow());

    // 16. The resource manager. 17. The threaded input; its thread starts later.
    auto resourceManager = std::make_unique<VXResourceManager>();
    auto threadedInput = std::make_unique<VXThreadedInput>();

    // 18-20. The display at the current profile's screen size (a new profile's until the player
    // profiles are loaded), the system cursor hidden, the title.
    TFGraphicConfig graphics;
    const u16 width = static_cast<u16>(graphics.resolution.x);
    const u16 height = static_cast<u16>(graphics.resolution.y);
    drawManager->Initialize(width, height, 1);
    while (platform::MessagePump::ShowCursor(false) >= 0)
    {
    }
    drawManager->SetWindowTitle(kWindowTitle);

    // 21. The start picture stays up while the rest loads.
    ShowLoadingScreen("Data\\Interface\\Start.sxt", 0);

    // 23. The interface, level text and exclamation resources; a missing file only costs its
    // resources.
    for (const char* file :
         {"Data\\Interface\\Default.res", "Data\\Text\\Level.res", "Data\\Sounds\\Exclamations\\actors.res"})
    {
        if (!resourceManager->AddFile(file))
            ReportError(0, "launcher", __LINE__, "Warning: unable to attach the the resource file '%s'", file);
    }

    // The campaign: loads the game data tables (their cache, else the CSV files, which then
    // become the cache) and starts a new campaign. A missing table file ends the program.
    auto campaign = std::make_unique<TFCampaign>();

    // 27. The input devices follow the window's activation from here on.
    g_applicationActive = input->Acquire(true) ? 1 : 0;
    GetActivationHooks().clearKeyboardTranslator = []
    {
        if (g_keyboardInput)
            g_keyboardInput->Clear();
    };

    // 28. The cursor: drawn over the screen, shown unless switched off, the input thread running,
    // the start cursor animated, placed at the centre of the screen.
    threadedInput->AttachDisplay(VXSURFACE_SCREEN);
    VXThreadedInput::SetCursorVisible(g_startupRecord.hideCursor == 0);
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(0, 0), VXGeoVector2D(0, 0));
    threadedInput->Start();
    VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, true);
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(width / 2.0f, height / 2.0f),
                                       VXThreadedInput::GetCursorHotspot());

    // 29. A missing file asks the player whether to try again.
    g_startupRecord.quitRequested = 0;
    VXFile::SetFileNotFoundCallback(AskRetryMissingFile);

    // 30. The intro at 640 x 480, unless a mission starts directly; then back to the profile's mode.
    if (g_startupRecord.directMissionName.empty() && g_startupRecord.soundEnabled == 1)
    {
        VXThreadedInput::EnableThreadCursor(false);
        drawManager->SetResolution(640, 480, 16);
        PlaySlideShow("Slideshow_in.pak", 4);
        std::string movie = "Data\\Cinematics\\Intro.vid";
        PlayCinematicIfExists(movie);
        drawManager->SetResolution(width, height, 16);
        VXThreadedInput::EnableThreadCursor(true);
    }

    // Shutdown, in order: the input thread first, as it uses everything below.
    VXThreadedInput::EnableThreadCursor(false);
    threadedInput->Suspend();
    threadedInput->Terminate();
    threadedInput.reset();
    resourceManager.reset();
    input.reset();
    GetActivationHooks().clearKeyboardTranslator = nullptr;
    drawManager.reset();
    campaign.reset();
    VXFile::SetFileNotFoundCallback(nullptr);

    platform::ScreenSaver::Restore();
    instance.Release();
    return 0;
}
