// The part every fuzz target shares: the game folder, the fatal handler that turns a fatal
// report into a clean end of the input, and the seed writer. Under libFuzzer the fuzzer owns
// main; otherwise this file's main replays the files and folders it is given, so the targets
// still run their seeds and stored crash inputs where clang is missing.
//
//   fuzz_<Target> --write-seeds <folder>   writes the starting corpus and ends
//   fuzz_<Target> <file or folder>...      replays inputs (plain driver; libFuzzer does the same)

#include "fuzz/FuzzTarget.h"

#include "VXLibNG/ReportError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

__attribute__((weak)) bool FuzzFatalFails()
{
    return false;
}

__attribute__((weak)) bool FuzzKeepsStateAcrossInputs()
{
    return false;
}

__attribute__((weak)) void FuzzStart()
{
}

namespace
{

struct FatalReportEnd
{
};

void ThrowFatalReport(const char* file, i32 line, const char* message)
{
    if (FuzzFatalFails())
    {
        // This reader refuses broken data: a fatal report ends the player's program, so it is a
        // failure of the input.
        std::fprintf(stderr, "fatal report in a reader that must refuse: %s:%d: %s\n", file, static_cast<int>(line),
                     message ? message : "");
        std::abort();
    }
    throw FatalReportEnd {};
}

std::string g_folder;

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

void Prepare()
{
    if (!g_folder.empty())
        return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tf-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
        std::perror("mkdtemp");
        std::exit(2);
    }
    g_folder = pattern;
    std::filesystem::create_directories(g_folder + "/Data/Configuration");
    std::atexit(RemoveFolder);
    if (chdir(g_folder.c_str()) != 0)
        std::exit(2);
    setenv("XDG_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetFatalHandler(ThrowFatalReport);
}

void WriteSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream out(folder + "/seed" + std::to_string(i), std::ios::binary);
        out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
}

} // namespace

const std::string& FuzzFolder()
{
    Prepare();
    return g_folder;
}

std::string WriteFuzzFile(const std::string& relative, const void* data, size_t size)
{
    std::filesystem::path path = std::filesystem::path(FuzzFolder()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

std::string ReadFuzzFile(const std::string& relative)
{
    std::ifstream in(std::filesystem::path(FuzzFolder()) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    try
    {
        FuzzOneInput(data, size);
    }
    catch (const FatalReportEnd&)
    {
    }
    return 0;
}

#ifdef TF_LIBFUZZER
namespace
{

std::vector<std::string> g_arguments;
std::vector<char*> g_argumentPointers;

// The game folder becomes current before the fuzzer reads its corpus folders and options, so
// every path among them is made absolute first.
std::string Absolute(const std::string& path)
{
    std::string full = std::filesystem::absolute(path).string();
    if (!path.empty() && path.back() == '/' && full.back() != '/')
        full += '/';
    return full;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (*argc >= 3 && std::strcmp((*argv)[1], "--write-seeds") == 0)
    {
        std::string folder = Absolute((*argv)[2]);
        Prepare();
        WriteSeeds(folder);
        std::exit(0);
    }
    bool leaksAsked = false;
    for (int i = 0; i < *argc; ++i)
    {
        std::string argument = (*argv)[i];
        leaksAsked = leaksAsked || argument.rfind("-detect_leaks=", 0) == 0;
        size_t equals = argument.find('=');
        if (i > 0 && argument[0] != '-')
            argument = Absolute(argument);
        else if (i > 0 && equals != std::string::npos &&
                 (argument.rfind("-artifact_prefix=", 0) == 0 || argument.rfind("-exact_artifact_path=", 0) == 0))
            argument = argument.substr(0, equals + 1) + Absolute(argument.substr(equals + 1));
        g_arguments.push_back(argument);
    }
    if (FuzzKeepsStateAcrossInputs() && !leaksAsked)
        g_arguments.insert(g_arguments.begin() + 1, "-detect_leaks=0");
    *argc = static_cast<int>(g_arguments.size());
    for (std::string& argument : g_arguments)
        g_argumentPointers.push_back(argument.data());
    g_argumentPointers.push_back(nullptr);
    *argv = g_argumentPointers.data();
    Prepare();
    FuzzStart();
    return 0;
}
#else
namespace
{

int ReplayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("Running: %s\n", path.c_str());
    std::fflush(stdout);
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--write-seeds") == 0)
    {
        std::string folder = std::filesystem::absolute(argv[2]).string();
        Prepare();
        WriteSeeds(folder);
        return 0;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i][0] == '-')
            continue; // fuzzer options mean nothing to a replay
        std::filesystem::path path = std::filesystem::absolute(argv[i]);
        if (std::filesystem::is_directory(path))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            {
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            }
        }
        else
            inputs.push_back(path);
    }
    Prepare();
    for (const auto& input : inputs)
        ReplayFile(input);
    std::printf("Replayed %zu inputs\n", inputs.size());
    return 0;
}
#endif
