// The program entry: starts the game as a single instance, reads its options, writes its
// version record, creates the devices in a fixed order, runs the game and tears everything
// down again in a fixed order.

#include "game/menus/TFMenuDebriefing.h"
#include "game/menus/TFTextPages.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/engine/TFFrameHolder.h"
#include "game/sound/TFSound.h"
#include "game/start/AviToolbox.h"
#include "game/start/LauncherWindowProc.h"
#include "game/start/TFCommandLine.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/start/TFConsole.h"
#include "VXLibNG/VXConsoleSurface.h"
#include "game/start/TFGameDevices.h"
#include "game/start/TFGraphicConfig.h"
#include "game/start/TFKeyConfig.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFOuterLoop.h"
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/TFFontManager.h"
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
    // 1. Stack base for crash files; the game's one random generator seeded with the time. The
    // frame holder exists from the start; its bank is read once the display is up.
    VXStackDump::Instance();
    platform::MessagePump::CatchTermination();
    TFRandom::Seed(static_cast<u32>(std::time(nullptr)));
    // The font manager exists before anything asks for a font: it reads the font table of the
    // game folder and makes the game's TrueType files known.
    TFFontManager::Instance();
    auto frameHolder = std::make_unique<TFFrameHolder>();
    // The campaign's texts between missions (the pseudo mission's outcome) show on the
    // debriefing's pages, without its restart and load buttons.
    TFTextPages::Set([](TFMenuLayout& layout, const std::u16string& text, bool won)
                     { TFMenuDebriefing::ShowTextPages(&layout, text, won, false); });

    // 2. Only one copy runs: a second one tells the running copy to deactivate, as a task switch
    // would, and ends.
    platform::SingleInstance instance(kWindowTitle);
    bool lockFailed = false;
    if (!instance.Acquire(&lockFailed) && !lockFailed)
        return 0;
    instance.Listen(NotifySecondCopy);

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

    // The player profiles, before the display: it opens at the current profile's screen size. A
    // missing or broken archive is replaced by the default profile; an unreadable one is kept and
    // the run plays on an unstored default profile (the outer loop tells the player).
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    profiles.SetBaseFolder(g_startupRecord.savegameFolder);
    profiles.Load();

    // 11-20. Input devices, the draw manager with its window, the resource manager, the threaded
    // input (its thread starts later), the display at the current profile's screen size, the
    // system cursor hidden, the title. (12: the window icon is the desktop's business here.)
    TFGameDevices devices;
    const TFGraphicConfig& graphics = TFPlayerProfileManager::Current().graphic;
    const u16 width = static_cast<u16>(graphics.resolution.x);
    const u16 height = static_cast<u16>(graphics.resolution.y);
    devices.StartDisplay(width, height, g_startupRecord.fullscreen != 0);
    VXDrawManager* drawManager = devices.GetDrawManager();
    // The debug console's screen lives with the display; the first game makes its surface, after
    // the pause the display needs.
    VXConsoleSurface::SetCreateDelay(1000);
    VXConsoleSurface consoleSurface(drawManager);

    // 21. The start picture stays up while the rest loads.
    ShowLoadingScreen("Data\\Interface\\Start.sxt", 0);

    // 22-23. The sprite bank and its index, the interface, level text and exclamation resources.
    devices.StartResources();

    // The campaign: loads the game data tables (their cache, else the CSV files, which then
    // become the cache) and starts a new campaign. A missing table file ends the program.
    auto campaign = std::make_unique<TFCampaign>();
    // 24. A build with a compiled-in direct mission plays it first, in its own level or the one
    // that bears its name.
    if (!g_startupRecord.directMissionName.empty())
        campaign->ForceMission(g_startupRecord.directMissionName,
                               g_startupRecord.directLevelName.empty() ? g_startupRecord.directMissionName
                                                                       : g_startupRecord.directLevelName,
                               true);

    // 25-26. Sound, with the menu music. A device that cannot be opened ends the game; a machine
    // without sound runs with SDL_AUDIODRIVER=dummy.
    devices.StartSound();

    // 27-28. The input devices follow the window's activation; the cursor is drawn over the
    // screen, shown unless switched off, the input thread running, the start cursor animated at
    // the centre of the screen.
    devices.StartInput(g_startupRecord.hideCursor == 0);

    // 29. A missing file asks the player whether to try again: in a system box while the intro
    // plays (no menu exists yet to ask in).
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
        // A player skipping the intro often presses once more than it has stages; the first page
        // (the new player's name field takes keys at once) must not get those keys. Such a burst
        // of presses is over when no key has come for half a second; two seconds bound the wait for
        // someone who keeps pressing.
        VXThreadedInput::DropKeysUntilQuiet(500, 2000);
        drawManager->SetResolution(width, height, 16);
        VXThreadedInput::EnableThreadCursor(true);
    }

    // 31. From now on the menus' own question popup asks.
    VXFile::SetFileNotFoundCallback(TFMenuQuestion::AskRetryMissingFile);

    // 32. The menus run over their music (the outer loop switches it on): the main menu and the
    // games, until the player quits or the window goes.
    TFOuterLoop(*campaign).Run();

    // Shutdown, in order: the devices (the input thread first, as it uses everything below), with
    // sound after the resources.
    devices.Stop();
    campaign.reset();
    frameHolder.reset();
    VXFile::SetFileNotFoundCallback(nullptr);

    platform::ScreenSaver::Restore();
    instance.Release();
    return 0;
}
