// Damages one savegame of the current player profile in many ways and loads each damaged copy the
// whole way a player would (see tools/SavegameSweep.h), each in a child process, headless and on
// a virtual clock; prints a line per change and the tally at the end.
//
//   savegame_sweep <game folder> <savegame name> [--play] [--per-kind N] [--anywhere N] [--cuts N]
//                  [--seed S] [--frames N] [--quiet]
//
// The plan: --per-kind changes in the first record of each kind the file holds (default 2: a byte
// of its signature and a cut inside it; more are bytes of its fields), --anywhere single bytes
// (default 100) and --cuts cuts (default 20) at seeded offsets of the whole file (--seed, default
// 1). Each change is loaded from the main menu's load, or with --play through Play, which resumes
// the newer of "Continue" and "Restart" (the damaged one is made the newer), and runs --frames
// passes of the game (default 4). A savegame for it: `run_level <folder> HF --frames 6 --save 5`
// writes "QuickSave" and "Continue". Exit code 0 when no change ended the program, left a game
// running after its refusal or was refused without naming the file, the record and the reason;
// 1 otherwise; 2 for bad arguments. The good bytes are back in the file at the end.

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/start/TFStartup.h"
#include "tools/SavegameSweep.h"
#include "tools/ToolArguments.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace
{

struct Options
{
    std::string folder, name;
    bool play = false, quiet = false, child = false;
    long perKind = 2, anywhere = 100, cuts = 20, seed = 1, frames = 4, from = 0;
    std::string good;
};

[[noreturn]] void Usage(const std::string& problem)
{
    std::fprintf(stderr, "savegame_sweep: %s\n", problem.c_str());
    std::fprintf(stderr, "usage: savegame_sweep <game folder> <savegame name> [--play] [--per-kind N] [--anywhere N] "
                         "[--cuts N] [--seed S] [--frames N] [--quiet]\n");
    std::exit(2);
}

Options ParseArguments(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto number = [&](long low, long high, long& out)
        {
            if (i + 1 >= argc || !tool_arguments::ParseNumber(argv[++i], low, high, out))
                Usage(arg + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
        };
        if (arg == "--play")
            options.play = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--per-kind")
            number(0, 100, options.perKind);
        else if (arg == "--anywhere")
            number(0, 1000000, options.anywhere);
        else if (arg == "--cuts")
            number(0, 1000000, options.cuts);
        else if (arg == "--seed")
            number(0, 999999999, options.seed);
        else if (arg == "--frames")
            number(1, 100000, options.frames);
        // The parent's own call of a child: where to start and where the good bytes lie.
        else if (arg == "--child-from")
        {
            options.child = true;
            number(0, 100000000, options.from);
        }
        else if (arg == "--child-good" && i + 1 < argc)
            options.good = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            Usage("unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2)
        Usage("a game folder and a savegame name are needed");
    options.folder = positional[0];
    options.name = positional[1];
    return options;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The savegame entry of the current profile (the first when none is current).
TFSaveGame* FindEntry(const std::string& name)
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    profiles.SetBaseFolder(g_startupRecord.savegameFolder);
    profiles.Load();
    if (!profiles.GetCurrentProfile() && profiles.GetCount() > 0)
        profiles.SetCurrentProfileAt(0);
    TFPlayerProfile* profile = profiles.GetCurrentProfile();
    return profile ? profile->FindSaveGame(name) : nullptr;
}

int RunChild(const Options& options)
{
    const std::string good = ReadFile(options.good);
    // The program's start-up on a virtual clock, in a window at the profile's size; the folder's
    // first profile is the player's when none is current.
    platform::ManualClock clock;
    TFStartup::Options startOptions = TFStartup::Options::Tool();
    startOptions.firstProfile = true;
    TFStartup startup(startOptions);
    startup.Start();
    TFPlayerProfile* profile = TFPlayerProfileManager::Instance().GetCurrentProfile();
    TFSaveGame* entry = profile ? profile->FindSaveGame(options.name) : nullptr;
    if (!entry || good.empty())
        return 2;
    TFCampaign* campaign = &startup.GetCampaign();
    const std::vector<savegame_sweep::Change> plan =
        savegame_sweep::Plan(good, static_cast<u32>(options.perKind), static_cast<u32>(options.anywhere),
                             static_cast<u32>(options.cuts), static_cast<u32>(options.seed));
    const auto way = options.play ? savegame_sweep::Way::kPlay : savegame_sweep::Way::kLoad;
    for (size_t i = static_cast<size_t>(options.from); i < plan.size(); ++i)
        savegame_sweep::TryOne(static_cast<u32>(i), plan[i], good, *entry, *campaign, clock, way,
                               static_cast<u32>(options.frames));
    startup.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseArguments(argc, argv);
    std::error_code ec;
    std::filesystem::current_path(options.folder, ec);
    if (ec)
        Usage("cannot enter " + options.folder + ": " + ec.message());
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (options.child)
        return RunChild(options);

    g_startupRecord.Fill();
    TFSaveGame* entry = FindEntry(options.name);
    if (!entry)
        Usage("the current profile has no savegame \"" + options.name + "\"");
    const std::string path = platform::FileSystem::ToNative(entry->GetFilePath());
    const std::string good = ReadFile(path);
    if (good.empty())
        Usage("cannot read " + path);
    const std::string goodCopy = path + ".sweep";
    std::ofstream(goodCopy, std::ios::binary | std::ios::trunc) << good;
    const std::vector<savegame_sweep::Change> plan =
        savegame_sweep::Plan(good, static_cast<u32>(options.perKind), static_cast<u32>(options.anywhere),
                             static_cast<u32>(options.cuts), static_cast<u32>(options.seed));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    const savegame_sweep::Tally tally = savegame_sweep::Run(
        static_cast<u32>(plan.size()),
        [&](u32 from)
        {
            // A child that died left its damaged copy behind.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
            std::vector<std::string> args = {self, ".", options.name, "--child-from", std::to_string(from),
                                             "--child-good", goodCopy, "--per-kind", std::to_string(options.perKind),
                                             "--anywhere", std::to_string(options.anywhere), "--cuts",
                                             std::to_string(options.cuts), "--seed", std::to_string(options.seed),
                                             "--frames", std::to_string(options.frames)};
            if (options.play)
                args.push_back("--play");
            return std::make_pair(args, environment);
        },
        [&](const std::string& line)
        {
            if (!options.quiet && line.rfind("sweep ", 0) == 0)
                std::printf("%s\n", line.c_str());
        });
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    std::filesystem::remove(goodCopy, ec);
    for (const std::string& problem : tally.problems)
        std::printf("problem: %s\n", problem.c_str());
    std::printf("%s\n", tally.Summary().c_str());
    return tally.ended == 0 && tally.faults == 0 ? 0 : 1;
}
