/*
 * Turns the command line of either tool into one set of options, or ends the program with a usage
 * text. Parse sets the defaults, then reads the arguments once from left to right, checking each
 * value as it meets it, and counts the positional ones at the end. An option that belongs to the
 * other tool is not matched and is refused as unknown. Nothing is returned on an error, because
 * Usage exits at the first one.
 */
#include "tools/run/RunOptions.h"

#include "game/campaign/TFSaveGame.h"
#include "tools/ToolArguments.h"

#include <cstdio>
#include <cstdlib>

using tool_arguments::ParseNumber;

// Never returns: it exits with status 2 after printing the problem and the usage to stderr. Parse
// relies on this, as its checks have no else and would otherwise carry on with a value that was
// just refused.
void RunOptions::Usage(Tool tool, const std::string& problem)
{
    if (tool == Tool::kGame)
    {
        std::fprintf(stderr, "run_game: %s\n", problem.c_str());
        std::fprintf(stderr, "usage: run_game <game folder> [--input file] [--passes N] [--size WxH] "
                             "[--missing] [--sound-trace] [--check [--cut]]\n");
    }
    else
    {
        std::fprintf(stderr, "run_level: %s\n", problem.c_str());
        std::fprintf(stderr,
                     "usage: run_level <game folder> <mission id or name> [--frames N] [--size WxH] "
                     "[--input file] [--realtime] [--sound-trace] [--ai-trace] [--ai-bars] [--element-trace] "
                     "[--titbit-trace] [--script-trace] [--preview-trace] [--hold-at N] "
                     "[--hold-seconds S] [--save N [--save-ends-remarks]] [--load name] [--from N] "
                     "[--dump file] [--dump-at N] "
                     "[--report] [--menu N load|save] [--back-from mission] [--check [--cut]]\n");
    }
    std::exit(2);
}

RunOptions RunOptions::Parse(Tool tool, int argc, char** argv)
{
    const bool game = tool == Tool::kGame;
    const bool level = tool == Tool::kLevel;
    RunOptions options;
    // Set before the arguments are read, so that a --size given on the command line wins over it.
    if (level)
    {
        options.width = 1024;
        options.height = 768;
    }
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves the loop's own index onto it, so the loop
        // does not read it again. For "--frames 200" the index goes from the option to 200, and
        // the next round starts behind it. Each call uses up one argument, so an option must call
        // it exactly once for each value it has.
        auto value = [&](const char* what)
        {
            if (i + 1 >= argc)
                Usage(tool, std::string(what) + " needs a value");
            return std::string(argv[++i]);
        };
        // Shared by the numeric options below; each reads it only after ParseNumber has accepted
        // its text, since a refusal ends the program.
        long n = 0;
        // Both tools.
        if (arg == "--size")
        {
            long w = 0, h = 0;
            if (!tool_arguments::ParseSize(value("--size"), w, h))
                Usage(tool, game ? "--size takes WxH, e.g. 800x600" : "--size takes WxH, e.g. 1024x768");
            options.width = static_cast<u16>(w);
            options.height = static_cast<u16>(h);
        }
        else if (arg == "--input")
            options.inputFile = value("--input");
        else if (arg == "--sound-trace")
            options.soundTrace = true;
        else if (arg == "--check")
            options.check = true;
        else if (arg == "--cut")
            options.cut = true;
        // run_game.
        else if (game && arg == "--passes")
        {
            if (!ParseNumber(value("--passes"), 1, 100000000, n))
                Usage(tool, "--passes takes a number from 1 to 100000000");
            options.passes = static_cast<u32>(n);
        }
        else if (game && arg == "--missing")
            options.missing = true;
        // run_level.
        else if (level && arg == "--frames")
        {
            if (!ParseNumber(value("--frames"), 1, 1000000, n))
                Usage(tool, "--frames takes a number from 1 to 1000000");
            options.frames = static_cast<u32>(n);
        }
        else if (level && arg == "--realtime")
            options.realtime = true;
        else if (level && arg == "--hold-at")
        {
            if (!ParseNumber(value("--hold-at"), 0, 1000000, n))
                Usage(tool, "--hold-at takes a frame number");
            // Frame 0 is a valid place to hold, so the number alone could not tell a hold there
            // from none asked for. The separate flag does.
            options.holdAt = static_cast<u32>(n);
            options.hold = true;
        }
        else if (level && arg == "--hold-seconds")
        {
            if (!ParseNumber(value("--hold-seconds"), 1, 3600, n))
                Usage(tool, "--hold-seconds takes a number from 1 to 3600");
            options.holdSeconds = static_cast<u32>(n);
        }
        else if (level && arg == "--element-trace")
            options.elementTrace = true;
        else if (level && arg == "--titbit-trace")
            options.titbitTrace = true;
        else if (level && arg == "--ai-trace")
            options.aiTrace = true;
        else if (level && arg == "--ai-bars")
            options.aiBars = true;
        else if (level && arg == "--script-trace")
            options.scriptTrace = true;
        else if (level && arg == "--preview-trace")
            options.previewTrace = true;
        else if (level && arg == "--save")
        {
            if (!ParseNumber(value("--save"), 0, 1000000, n))
                Usage(tool, "--save takes a frame number");
            options.saveFrame = n;
        }
        else if (level && arg == "--save-ends-remarks")
            options.saveEndsRemarks = true;
        else if (level && arg == "--reload")
        {
            if (!ParseNumber(value("--reload"), 0, 1000000, n))
                Usage(tool, "--reload takes a frame number");
            options.reloadFrame = n;
        }
        else if (level && arg == "--load")
        {
            options.loadName = value("--load");
            // Checked while parsing, so a mistyped name ends the run here, before Parse has
            // returned anything to load from.
            if (!TFSaveGame::IsValidName(options.loadName))
                Usage(tool, "--load takes a savegame's name (a fixed name or Savegame_NNN)");
        }
        else if (level && arg == "--from")
        {
            if (!ParseNumber(value("--from"), 0, 1000000, n))
                Usage(tool, "--from takes a frame number");
            options.fromFrame = static_cast<u32>(n);
        }
        else if (level && arg == "--dump")
            options.dumpFile = value("--dump");
        else if (level && arg == "--dump-at")
        {
            const long frame = std::strtol(value("--dump-at").c_str(), nullptr, 10);
            // Text that does not start with a number comes out of strtol as 0, so this one test
            // refuses it together with 0 and negative numbers. Frame 0 cannot be dumped, though
            // other options accept it.
            if (frame <= 0)
                Usage(tool, "--dump-at takes a frame number");
            // Frames are gathered, so the option may be given several times. They stay in the
            // order given, unsorted and with duplicates kept; the other options that take a value
            // keep just the last one.
            options.dumpFrames.push_back(static_cast<u32>(frame));
        }
        else if (level && arg == "--report")
            options.report = true;
        else if (level && arg == "--back-from")
            options.backFrom = value("--back-from");
        else if (level && arg == "--menu")
        {
            // This option has two values and so calls value twice, number first. For "--menu 300
            // save" the first call yields 300 and the second save; if the second is absent, the
            // run ends with the message that a value is needed.
            if (!ParseNumber(value("--menu"), 0, 1000000, n))
                Usage(tool, "--menu takes a frame number and load or save");
            options.menuFrame = n;
            const std::string mode = value("--menu");
            if (mode != "load" && mode != "save")
                Usage(tool, "--menu takes a frame number and load or save");
            options.menuLoad = mode == "load";
        }
        else if (arg.rfind("--", 0) == 0)
            Usage(tool, "unknown option " + arg);
        else
            positional.push_back(arg);
    }
    // The count must match exactly, so a surplus argument is refused as well as a lacking one.
    // Positional arguments may stand anywhere between the options; only their order among
    // themselves matters, the folder first and then the mission.
    if (positional.size() != (level ? 2u : 1u))
        Usage(tool, level ? "a game folder and a mission are needed" : "a game folder is needed");
    // The count above guarantees that these entries exist.
    options.folder = positional[0];
    if (level)
        options.mission = positional[1];
    return options;
}
