#pragma once

// The options of the tools that run the game on scripted input: run_game (the whole program,
// counted in passes) and run_level (one level, counted in frames). One loop reads both tools'
// words; an option the tool does not take is unknown to it. Bad arguments end the tool with its
// usage line and exit code 2.

#include "VXLibNG/VXTypes.h"

#include <string>
#include <vector>

class RunOptions
{
public:
    enum class Tool
    {
        kGame,
        kLevel,
    };

    static RunOptions Parse(Tool tool, int argc, char** argv);
    // Prints "<tool>: <problem>" and the tool's usage, and ends the tool with code 2.
    [[noreturn]] static void Usage(Tool tool, const std::string& problem);

    std::string folder;
    std::string mission; // run_level's mission id or name
    std::string inputFile;
    u32 passes = 200000; // run_game's run length
    u32 frames = 100;    // run_level's
    u16 width = 0;       // 0: the profile's (run_level's default is 1024 x 768)
    u16 height = 0;
    bool check = false;
    // Leaves the input file's key lines out and ends at the first check that fails (StoryChecks.h).
    bool cut = false;
    bool soundTrace = false;
    // run_game only.
    bool missing = false;
    // run_level only.
    bool realtime = false;
    bool aiTrace = false;
    // Every NPC's AI debug bar drawn over the last frame before its screenshot.
    bool aiBars = false;
    bool elementTrace = false;
    bool titbitTrace = false;
    bool scriptTrace = false;
    bool previewTrace = false;
    u32 holdAt = 0;
    u32 holdSeconds = 20;
    bool hold = false;
    i64 saveFrame = -1;
    // After that save the run ends each remark under way as a load of the savegame ends it.
    bool saveEndsRemarks = false;
    // A quick save and its load in place at this frame, the records before and after compared.
    i64 reloadFrame = -1;
    std::string loadName;
    u32 fromFrame = 0;
    std::string dumpFile;
    std::vector<u32> dumpFrames;
    bool report = false;
    i64 menuFrame = -1;
    bool menuLoad = false;
    std::string backFrom;
};
