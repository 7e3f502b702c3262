/*
 * Holds the one shared settings record and the window title, and gives the record its built-in
 * values, which TFStartup::Start sets before the command line is parsed so that options can
 * override them.
 */
#include "game/start/TFStartupRecord.h"

TFStartupRecord g_startupRecord;

const char* const kWindowTitle = "Tavish Fenn - Legend Of Wendmoor";

// Assigns each field afresh, strings included, so a later call would also discard what the command
// line changed.
void TFStartupRecord::Fill()
{
    majorVersion = 1;
    minorVersion = 1;
    buildNumber = 0;
    versionQuery = 0;
    versionTag.clear();
    directLevelName.clear();
    // While this is empty, no mission is forced on the campaign and the intro is not skipped on
    // its account.
    directMissionName.clear();
    debugGangMemberName.clear();
    savegameFolder = "Data\\Savegame";
    levelsFolder = "Data\\Levels";
    soundsFolder = "Data\\Sounds";
    musicsFolder = "Data\\Musics";
    charactersFolder = "Data\\Characters";
    animationsFolder = "Data\\Animations";
    configurationFolder = "Data\\Configuration";
    interfaceFolder = "Data\\Interface";
    textFolder = "Data\\Text";
    cinematicsFolder = "Data\\Cinematics";
    quitRequested = 0;
    showEngineBanner = 1;
    fullscreen = 1;
    soundEnabled = 1;
    checkSoundData = 0;
    pcsInvulnerable = 0;
    npcsInvulnerable = 0;
    aiSwitchA = 0;
    aiSwitchB = 0;
    vengeanceMode = 0;
    engineDebugSwitch = 0;
    scriptsEnabled = 1;
    hideCursor = 0;
    memoryStatistics = 0;
    engineTickSwitch = 0;
    generateSkipData = 0;
    quitAfterRegistry = 0;
    simulate = 0;
    gamepad = 0;
    noAmbiancePalettes = 0;
    writeKeySets = 0;
    soundDevice = 0;
}
