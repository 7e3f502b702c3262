// Damages one savegame of the current player profile in many ways and loads each damaged copy the
// whole way a player would (see tools/SavegameSweep.h), each in a child process, headless and on
// a virtual clock; prints a line per change and the tally at the end.
//
//   savegame_sweep <game folder> <savegame name> [--play] [--per-kind N] [--anywhere N] [--cuts N]
//                  [--seed S] [--fields [--records N] [--per-record N] [--pairs N] [--every-edge]]
//                  [--set OFFSET:HEX[,OFFSET:HEX]] [--shard K/N] [--frames N] [--limit S] [--quiet]
//
// The plan: --per-kind changes in the first record of each kind the file holds (default 2: a byte
// of its signature and a cut inside it; more are bytes of its fields), --anywhere single bytes
// (default 100) and --cuts cuts (default 20) at seeded offsets of the whole file (--seed, default
// 1). Each change is loaded from the main menu's load, or with --play through Play, which resumes
// the newer of "Continue" and "Restart" (the damaged one is made the newer), and runs --frames
// passes of the game (default 4).
// With --fields the plan knows the savegame's fields instead: one load of the good file learns
// where each field lies, which record kind holds it and, for a field read through the checked
// reader (TFSaveFields), its name, kind and bounds; each field of the first --records records
// of each kind (default 1), or --per-record of them spread over each record, is set to one of
// its edges in turn, or with --every-edge to each of them. A described field's edges are its
// kind's: just outside its bounds (a load that takes one is a fault), on them, not-a-number and
// infinities for numbers and map points, a layer or sector the level lacks, a serial of no
// element or of an element of another kind, an id another of its kind has, a count past what
// the file holds or its limit. Other fields keep the edges of their size (0, the largest values,
// -1, one more and one less than it held, a serial of no element, huge, tiny and not-a-number
// floats); every field also takes the same field's value in the next record of its kind.
// --pairs N also sets N pairs of neighbouring fields spread over each record together (a map
// point both not a number or off the map, x and y at not-a-number, a count one more with its
// first entry the largest, a state one more with its timer 0, both copied from the next record
// of the kind). A problem line names the field by the reader's name.
// --set <offset>:<hex>[,<offset>:<hex>] tries only that one change (a repro of a sweep's
// problem: one field, or two together, set to the bytes given). --shard K/N
// tries only the changes whose number leaves K divided by N, so that N sweeps in N copies of the
// game folder share one plan. A child that prints nothing for --limit seconds (default 60) is
// killed: its change ran past the time limit. After each pass of a loaded game every character is
// held to the map: one at a position that is not a number, off the map or on a layer the level
// lacks is a problem. A savegame for it: `run_level <folder> HF --frames 6 --save 5` writes
// "QuickSave" and "Continue". Exit code 0 when no change ended the program, ran past the limit,
// misplaced a character, left a game running after its refusal or was refused without naming the
// file, the record and the reason; 1 otherwise; 2 for bad arguments. The good bytes are back in
// the file at the end.

#include "game/campaign/TFPlayerProfileManager.h"
#include "game/start/TFStartup.h"
#include "tools/SavegameSweep.h"
#include "tools/ToolArguments.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

struct Options
{
    std::string folder, name;
    bool play = false, quiet = false, child = false, fields = false, everyEdge = false;
    long perKind = 2, anywhere = 100, cuts = 20, seed = 1, frames = 4, from = 0, records = 1, perRecord = 0,
         pairs = 0, limit = 60, shard = 0, shards = 1;
    std::string good, fieldList, mapTo;
    std::string set; // --set: the one change to try, "<offset>:<hex>[,<offset>:<hex>]"
};

[[noreturn]] void Usage(const std::string& problem)
{
    std::fprintf(stderr, "savegame_sweep: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: savegame_sweep <game folder> <savegame name> [--play] [--per-kind N] [--anywhere N] "
                 "[--cuts N] [--seed S] [--fields [--records N] [--per-record N] [--pairs N] [--every-edge]] "
                 "[--set OFFSET:HEX[,OFFSET:HEX]] [--shard K/N] [--frames N] [--limit S] [--quiet]\n");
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
        else if (arg == "--fields")
            options.fields = true;
        else if (arg == "--every-edge")
            options.everyEdge = true;
        else if (arg == "--set" && i + 1 < argc)
            options.set = argv[++i];
        else if (arg == "--records")
            number(1, 1000000, options.records);
        else if (arg == "--per-record")
            number(0, 1000000, options.perRecord);
        else if (arg == "--pairs")
            number(0, 1000000, options.pairs);
        else if (arg == "--limit")
            number(1, 3600, options.limit);
        else if (arg == "--shard")
        {
            const std::string text = i + 1 < argc ? argv[++i] : "";
            const size_t slash = text.find('/');
            if (slash == std::string::npos ||
                !tool_arguments::ParseNumber(text.substr(0, slash).c_str(), 0, 999, options.shard) ||
                !tool_arguments::ParseNumber(text.substr(slash + 1).c_str(), 1, 1000, options.shards) ||
                options.shard >= options.shards)
                Usage("--shard takes K/N, K below N");
        }
        // The parent's own call of a child: where to start and where the good bytes lie.
        else if (arg == "--child-from")
        {
            options.child = true;
            number(0, 100000000, options.from);
        }
        else if (arg == "--child-good" && i + 1 < argc)
            options.good = argv[++i];
        else if (arg == "--child-fields" && i + 1 < argc)
            options.fieldList = argv[++i];
        // The parent's call of the child that learns the fields, and where it writes them.
        else if (arg == "--child-map" && i + 1 < argc)
        {
            options.child = true;
            options.mapTo = argv[++i];
        }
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

// The change of --set: one field, or two, at their offsets set to the hex bytes; false when the
// text is no such change or a field lies past the file.
bool ParseSet(const std::string& text, const std::string& good, savegame_sweep::Change& change)
{
    std::vector<std::pair<u32, std::string>> fields;
    std::stringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');)
    {
        const size_t colon = part.find(':');
        long offset = 0;
        const std::string hex = colon == std::string::npos ? "" : part.substr(colon + 1);
        if (colon == std::string::npos || hex.empty() || hex.size() % 2 != 0 ||
            !tool_arguments::ParseNumber(part.substr(0, colon).c_str(), 0, 100000000, offset) ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
            static_cast<size_t>(offset) + hex.size() / 2 > good.size())
            return false;
        std::string bytes;
        for (size_t i = 0; i < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        fields.emplace_back(static_cast<u32>(offset), bytes);
    }
    if (fields.empty() || fields.size() > 2)
        return false;
    change.offset = fields[0].first;
    change.value = fields[0].second;
    change.held = good.substr(change.offset, change.value.size());
    change.edge = "the bytes given";
    if (fields.size() == 2)
    {
        change.offset2 = fields[1].first;
        change.value2 = fields[1].second;
        change.held2 = good.substr(change.offset2, change.value2.size());
    }
    return true;
}

// The changes to try: the field plan from the learned fields with --fields, else the seeded one.
// Empty when the field list cannot be read.
std::vector<savegame_sweep::Change> PlanOf(const Options& options, const std::string& good)
{
    std::vector<savegame_sweep::Change> plan;
    std::vector<savegame_sweep::Field> fields;
    savegame_sweep::Change one;
    if (!options.set.empty())
    {
        if (ParseSet(options.set, good, one))
            plan.push_back(one);
    }
    else if (!options.fields)
        plan =
            savegame_sweep::Plan(good, static_cast<u32>(options.perKind), static_cast<u32>(options.anywhere),
                                 static_cast<u32>(options.cuts), static_cast<u32>(options.seed));
    else if (savegame_sweep::ReadFields(ReadFile(options.fieldList), fields))
        plan = savegame_sweep::FieldPlan(good, fields, static_cast<u32>(options.records),
                                         static_cast<u32>(options.perRecord), options.everyEdge,
                                         static_cast<u32>(options.pairs));
    std::vector<savegame_sweep::Change> mine;
    for (size_t i = static_cast<size_t>(options.shard); i < plan.size();
         i += static_cast<size_t>(options.shards))
        mine.push_back(plan[i]);
    return mine;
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
    const auto way = options.play ? savegame_sweep::Way::kPlay : savegame_sweep::Way::kLoad;
    if (!options.mapTo.empty())
    {
        // One load of the good file as the player loads it, every field it reads noted.
        std::vector<savegame_sweep::Field> fields;
        savegame_sweep::Outcome outcome;
        {
            savegame_sweep::FieldRecorder recorder(good);
            outcome = savegame_sweep::LoadAsAPlayer(*entry, *campaign, clock, way,
                                                    static_cast<u32>(options.frames));
            fields = recorder.Fields();
        }
        startup.Stop();
        if (outcome.kind != savegame_sweep::Outcome::kLoaded)
        {
            std::fprintf(stderr, "savegame_sweep: the good savegame did not load: %s\n",
                         outcome.text.c_str());
            return 3;
        }
        std::ofstream(options.mapTo, std::ios::trunc) << savegame_sweep::WriteFields(fields);
        return 0;
    }
    const std::vector<savegame_sweep::Change> plan = PlanOf(options, good);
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
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    Options planned = options;
    planned.fieldList = path + ".fields";
    if (options.fields)
    {
        // A child learns the fields from one load of the good file.
        const pid_t pid = fork();
        if (pid == 0)
        {
            std::vector<std::string> args = {self,
                                             ".",
                                             options.name,
                                             "--child-map",
                                             planned.fieldList,
                                             "--child-good",
                                             goodCopy,
                                             "--frames",
                                             std::to_string(options.frames)};
            if (options.play)
                args.push_back("--play");
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(121);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::filesystem::remove(goodCopy, ec);
            std::fprintf(stderr, "savegame_sweep: the fields of %s could not be learned\n", path.c_str());
            return 1;
        }
    }
    const std::vector<savegame_sweep::Change> plan = PlanOf(planned, good);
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
            if (options.fields)
                args.insert(args.end(),
                            {"--fields", "--child-fields", planned.fieldList, "--records",
                             std::to_string(options.records), "--per-record",
                             std::to_string(options.perRecord), "--pairs", std::to_string(options.pairs)});
            args.insert(args.end(),
                        {"--shard", std::to_string(options.shard) + "/" + std::to_string(options.shards)});
            if (options.everyEdge)
                args.push_back("--every-edge");
            if (!options.set.empty())
                args.insert(args.end(), {"--set", options.set});
            return std::make_pair(args, environment);
        },
        [&](const std::string& line)
        {
            if (!options.quiet && line.rfind("sweep ", 0) == 0)
                std::printf("%s\n", line.c_str());
        },
        "", static_cast<u32>(options.limit));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    std::filesystem::remove(goodCopy, ec);
    std::filesystem::remove(planned.fieldList, ec);
    // Each problem with its change, for a repro: the numbers count this shard's share of the plan.
    for (const std::string& problem : tally.problems)
    {
        unsigned number = 0;
        const bool numbered = std::sscanf(problem.c_str(), "change %u", &number) == 1 ||
                              std::sscanf(problem.c_str(), "sweep %u", &number) == 1;
        std::printf("problem: %s%s\n", problem.c_str(),
                    numbered && number < plan.size() ? (": " + plan[number].Describe()).c_str() : "");
    }
    std::printf("%s\n", tally.Summary().c_str());
    return tally.ended == 0 && tally.hung == 0 && tally.misplaced == 0 && tally.faults == 0 ? 0 : 1;
}
