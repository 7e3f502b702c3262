#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// The game's start-up settings: compiled-in values that the program entry fills before anything
// reads them, partly changed by the command line, and read directly by every subsystem.
struct TFStartupRecord
{
    u16 majorVersion = 0;
    u16 minorVersion = 0;
    u16 buildNumber = 0;
    u16 versionQuery = 0; // 1 major, 2 minor, 3 build: returned as the exit code instead of starting
    std::string versionTag;
    std::string directLevelName;
    std::string directMissionName;
    std::string debugGangMemberName;
    std::string savegameFolder;
    std::string levelsFolder;
    std::string soundsFolder;
    std::string musicsFolder;
    std::string charactersFolder;
    std::string animationsFolder;
    std::string configurationFolder;
    std::string interfaceFolder;
    std::string textFolder;
    std::string cinematicsFolder;
    u8 quitRequested = 0;
    u8 showEngineBanner = 0;
    u8 fullscreen = 0;
    u8 soundEnabled = 0;
    u8 checkSoundData = 0;
    u8 pcsInvulnerable = 0;
    u8 npcsInvulnerable = 0;
    u8 aiSwitchA = 0;
    u8 aiSwitchB = 0;
    u8 vengeanceMode = 0;
    u8 engineDebugSwitch = 0;
    u8 scriptsEnabled = 0;
    u8 hideCursor = 0;
    u8 memoryStatistics = 0;
    u8 engineTickSwitch = 0;
    u8 generateSkipData = 0;
    u8 quitAfterRegistry = 0;
    u8 simulate = 0;
    u8 gamepad = 0;
    u8 noAmbiancePalettes = 0;
    u8 writeKeySets = 0;
    u16 soundDevice = 0;

    // The values the entry gives every field before the command line is read.
    void Fill();
};

extern TFStartupRecord g_startupRecord;

// The game window's title; the running copy is found by it.
extern const char* const kWindowTitle;
