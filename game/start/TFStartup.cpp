#include "game/start/TFStartup.h"

#include "VXLibNG/TFFontManager.h"
#include "VXLibNG/VXConsoleSurface.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicturePack.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXStackDump.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFRandom.h"
#include "game/engine/TFFrameHolder.h"
#include "game/menus/TFMenuDebriefing.h"
#include "game/menus/TFMenuQuestion.h"
#include "game/menus/TFTextPages.h"
#include "game/start/AviToolbox.h"
#include "game/start/LauncherWindowProc.h"
#include "game/start/TFCommandLine.h"
#include "game/start/TFGraphicConfig.h"
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/ScreenSaver.h"
#include "platform/SingleInstance.h"

#include <cstdlib>
#include <ctime>
#include <utility>

namespace
{

// The exit code of the options that end the program right after the version record, or kRunning.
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
    return TFStartup::kRunning;
}

} // namespace

TFStartup::Options TFStartup::Options::Tool()
{
    Options options;
    options.playerStart = false;
    options.seed = 1;
    options.fullscreen = false;
    options.offScreenWithoutDisplay = true;
    options.cursorVisible = true;
    return options;
}

TFStartup::TFStartup(Options options) : m_options(std::move(options)) {}

TFStartup::~TFStartup()
{
    Stop();
}

int TFStartup::Start()
{
    const bool player = m_options.playerStart;
    if (m_options.offScreenWithoutDisplay && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // Stack base for crash files; the game's one random generator seeded. The frame holder exists
    // from the start; its bank is read once the display is up.
    VXStackDump::Instance();
    if (player)
        platform::MessagePump::CatchTermination();
    TFRandom::Seed(m_options.seed ? *m_options.seed : static_cast<u32>(std::time(nullptr)));
    // The font manager exists before anything asks for a font: it reads the font table of the
    // game folder and makes the game's TrueType files known.
    TFFontManager::Instance();
    m_frameHolder = std::make_unique<TFFrameHolder>();
    if (player)
    {
        // The campaign's texts between missions (the pseudo mission's outcome) show on the
        // debriefing's pages, without its restart and load buttons.
        TFTextPages::Set([](TFMenuLayout& layout, const std::u16string& text, bool won)
                         { TFMenuDebriefing::ShowTextPages(&layout, text, won, false); });

        // Only one copy runs: a second one tells the running copy to deactivate, as a task switch
        // would, and ends.
        m_instance = std::make_unique<platform::SingleInstance>(kWindowTitle);
        bool lockFailed = false;
        if (!m_instance->Acquire(&lockFailed) && !lockFailed)
            return 0;
        m_instance->Listen(NotifySecondCopy);

        // No screen saver while the game runs.
        platform::ScreenSaver::Disable();
        m_screenSaverOff = true;
    }

    // The start-up record, the language folder, the savegame folder, the options, the version
    // record.
    g_startupRecord.Fill();
    if (player)
        SelectLanguageFolder();
    if (!VXFile::Exists(g_startupRecord.savegameFolder))
        VXFile::CreateDirectory(g_startupRecord.savegameFolder);
    if (player)
    {
        ParseCommandLine(m_options.commandLine);
        WriteVersionRecord();

        // Options that only refresh the record or ask for the version end here.
        if (const int exitCode = EarlyExitCode(); exitCode != kRunning)
            return exitCode;

        // The display layer must offer what DirectX 7 offered.
        if (DetectDirectX() < 0x700)
        {
            platform::MessageBox::Show("Please Install a newer version of DirectX", "Error",
                                       platform::MessageBox::kIconError);
            return -1;
        }
    }

    // The player profiles, before the display: it opens at the current profile's screen size. A
    // missing or broken archive is replaced by the default profile; an unreadable one is kept and
    // the run plays on an unstored default profile (the outer loop tells the player).
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    profiles.SetBaseFolder(g_startupRecord.savegameFolder);
    profiles.Load();
    if (m_options.firstProfile && !profiles.GetCurrentProfile() && profiles.GetCount() > 0)
        profiles.SetCurrentProfileAt(0);
    TFGraphicConfig& graphics = TFPlayerProfileManager::Current().graphic;
    if (m_options.width != 0)
        graphics.resolution = VXGeoVector2D(m_options.width, m_options.height);

    // Input devices, the draw manager with its window, the resource manager, the threaded input
    // (its thread starts later), the display at the current profile's screen size, the system
    // cursor hidden, the title. (The window icon is the desktop's business here.)
    const u16 width = static_cast<u16>(graphics.resolution.x);
    const u16 height = static_cast<u16>(graphics.resolution.y);
    m_devices.StartDisplay(width, height,
                           m_options.fullscreen ? *m_options.fullscreen : g_startupRecord.fullscreen != 0);
    if (player)
    {
        // The debug console's screen lives with the display; the first game makes its surface,
        // after the pause the display needs.
        VXConsoleSurface::SetCreateDelay(1000);
        m_consoleSurface = std::make_unique<VXConsoleSurface>(m_devices.GetDrawManager());

        // The start picture stays up while the rest loads.
        ShowLoadingScreen("Data\\Interface\\Start.sxt", 0);
    }

    // The sprite bank and its index, the interface, level text and exclamation resources.
    m_devices.StartResources();
    if (m_options.missRecorder && m_devices.GetResourceManager())
        m_devices.GetResourceManager()->SetMissRecorder(m_options.missRecorder);

    // The campaign: loads the game data tables (their cache, else the CSV files, which then
    // become the cache) and starts a new campaign. A missing table file ends the program.
    m_campaign = std::make_unique<TFCampaign>();
    // A build with a compiled-in direct mission plays it first, in its own level or the one that
    // bears its name.
    if (!g_startupRecord.directMissionName.empty())
        m_campaign->ForceMission(g_startupRecord.directMissionName,
                                 g_startupRecord.directLevelName.empty() ? g_startupRecord.directMissionName
                                                                         : g_startupRecord.directLevelName,
                                 true);
    if (m_options.campaignBuilt)
        m_options.campaignBuilt(*m_campaign);

    // Sound, with the menu music. A device that cannot be opened ends the game; a machine without
    // sound runs with SDL_AUDIODRIVER=dummy.
    m_devices.StartSound();

    // The input devices follow the window's activation; the cursor is drawn over the screen,
    // shown unless switched off, the input thread running, the start cursor animated at the
    // centre of the screen.
    m_devices.StartInput(m_options.cursorVisible ? *m_options.cursorVisible
                                                 : g_startupRecord.hideCursor == 0);

    g_startupRecord.quitRequested = 0;
    if (player)
    {
        // A missing file asks the player whether to try again: in a system box while the intro
        // plays (no menu exists yet to ask in).
        VXFile::SetFileNotFoundCallback(AskRetryMissingFile);
        PlayIntro();
        // From now on the menus' own question popup asks.
        VXFile::SetFileNotFoundCallback(TFMenuQuestion::AskRetryMissingFile);
    }
    return kRunning;
}

void TFStartup::PlayIntro()
{
    // The intro at 640 x 480, unless a mission starts directly; then back to the profile's mode.
    if (!g_startupRecord.directMissionName.empty() || g_startupRecord.soundEnabled != 1)
        return;
    VXDrawManager* drawManager = m_devices.GetDrawManager();
    const TFGraphicConfig& graphics = TFPlayerProfileManager::Current().graphic;
    const u16 width = static_cast<u16>(graphics.resolution.x);
    const u16 height = static_cast<u16>(graphics.resolution.y);
    VXThreadedInput::EnableThreadCursor(false);
    drawManager->SetResolution(640, 480, 16);
    PlaySlideShow("Slideshow_in.pak", 4);
    std::string movie = "Data\\Cinematics\\Intro.vid";
    PlayCinematicIfExists(movie);
    // A player skipping the intro often presses once more than it has stages; the first page
    // (the new player's name field takes keys at once) must not get those keys. Such a burst of
    // presses is over when no key has come for half a second; two seconds bound the wait for
    // someone who keeps pressing.
    VXThreadedInput::DropKeysUntilQuiet(500, 2000);
    drawManager->SetResolution(width, height, 16);
    VXThreadedInput::EnableThreadCursor(true);
}

void TFStartup::Stop()
{
    // The devices (the input thread first, as it uses everything below), with sound after the
    // resources; then the campaign and the frame holder.
    m_devices.Stop();
    m_campaign.reset();
    m_frameHolder.reset();
    if (m_options.playerStart)
        VXFile::SetFileNotFoundCallback(nullptr);
    if (m_screenSaverOff)
        platform::ScreenSaver::Restore();
    m_screenSaverOff = false;
    if (m_instance)
        m_instance->Release();
    m_consoleSurface.reset();
}
