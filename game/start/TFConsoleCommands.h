#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class TFConsole;
class TFSaveGame;
class TFCampaign;
class TFEngine;
class TFMission;

// The debug console's commands that act on the level and the campaign: the engine's display
// switches, "LEVEL TEXT", the campaign's money, amulets and blazons, the PCs' sleep, ammunition
// and portraits, and a PC's colours. Each acts on the console's engine and the campaign of the
// moment; without them a command only replies.
class TFConsoleCommands
{
public:
    // Gives the commands their handlers (the aliases follow).
    static void Install(TFConsole& console);
    // "REPORT" (the campaign's state report) and "CAMPAIGN <savegame>" (the campaign as that
    // savegame's mission began).
    static void InstallCampaignCommands(TFConsole& console);
    // The commands that act on the level's characters, and "WIN" with its reward.
    static void InstallCharacterCommands(TFConsole& console);
    static void WinnersJoinTheGang(TFEngine& engine, TFCampaign& campaign, const TFMission* mission);

    // Shifts the hue of the 5-6-5 colours whose hue lies within [startHue, endHue] by `rotation`
    // degrees and scales their saturation and value by the percentages (at most 1); the colour
    // key stays. Returns how many colours changed.
    static u32 RotateHues(std::vector<u16>& colours, float startHue, float endHue, float rotation, float saturation,
                          float value);
};
