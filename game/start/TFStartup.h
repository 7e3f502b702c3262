#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/start/TFGameDevices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TFCampaign;
class TFFrameHolder;
class VXConsoleSurface;

namespace platform
{
class SingleInstance;
}

// The start-up of the program and of the tools that run the game, in the program's order: the
// crash record, the random generator, the fonts and the frame holder; the start-up record and the
// savegame folder; the player profiles; the devices at the current profile's screen size, the
// sprite bank and the resource files; the campaign; the sound with the menu music; the input and
// the cursor. Stop (or the destructor) takes it all down again in the program's order. The tools
// differ from the program only in what their options say: their clock (made by the caller before
// the start), their screen size, their window mode and their input.
class TFStartup
{
public:
    // The Start result when the start-up is done and the game can run.
    static constexpr int kRunning = -2;

    struct Options
    {
        // The steps only the program a player starts takes: one copy at a time, no screen saver,
        // the language folder and the version record of the machine's settings, the command line,
        // the display-layer check, the start picture, the debug console's screen, the campaign's
        // text pages, the intro and the questions about a missing file. The tools run side by side,
        // read their own arguments and must not depend on the machine's settings; no player is
        // there to turn a page or answer a question, and the console's screen and the intro wait
        // on the clock, which would move a virtual clock on.
        bool playerStart = true;
        // The program's command line (with playerStart).
        std::string commandLine;
        // The random generator's seed; unset, the time. A tool's runs repeat with a fixed one.
        std::optional<u32> seed;
        // The screen size, 0 for the current profile's. A tool's size goes into the profile: the
        // game lays its interface out for the profile's size, and the profile read back holds the
        // size of the folder's last run.
        u16 width = 0;
        u16 height = 0;
        // Full screen or a window; unset, the start-up record's.
        std::optional<bool> fullscreen;
        // Off screen, with no sound device, where there is no display to open a window on (the
        // SDL drivers the caller's environment names stay as they are).
        bool offScreenWithoutDisplay = false;
        // The cursor drawn over the screen; unset, shown unless the start-up record hides it.
        std::optional<bool> cursorVisible;
        // With the profiles read and none current, the first one becomes current: a tool that
        // plays the folder's savegames without the profiles menu.
        bool firstProfile = false;
        // Told of every picture or text the game asks for and the data lacks, from the resources'
        // start on.
        std::function<void(char kind, u32 id, u32 index)> missRecorder;
        // Called with the campaign as soon as it is built, before the sound starts.
        std::function<void(TFCampaign& campaign)> campaignBuilt;

        // A tool's start: none of the player's steps, the seed 1, a window (off screen without a
        // display), the cursor shown.
        static Options Tool();
    };

    explicit TFStartup(Options options);
    ~TFStartup();
    TFStartup(const TFStartup&) = delete;
    TFStartup& operator=(const TFStartup&) = delete;

    // The whole start-up; kRunning when the game can run, else the exit code of a program that
    // ends at once (a second copy, an option that only asks for the version, no display layer).
    int Start();
    // Everything the start made, in the program's order: the devices, the campaign, the frame
    // holder; then the program's own steps are undone.
    void Stop();

    TFGameDevices& GetDevices() { return m_devices; }
    TFCampaign& GetCampaign() { return *m_campaign; }

private:
    void PlayIntro();

    Options m_options;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<TFFrameHolder> m_frameHolder;
    TFGameDevices m_devices;
    std::unique_ptr<VXConsoleSurface> m_consoleSurface;
    std::unique_ptr<TFCampaign> m_campaign;
    bool m_screenSaverOff = false;
};
