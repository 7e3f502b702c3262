// The settings file: named string and number values, read and written back.
#include "fuzz/FuzzTarget.h"

#include "platform/Settings.h"

#include <filesystem>

namespace
{

// Shared by both functions, so the seed comes from the same settings path that the input is
// written to.
const char* const kKey = "Software\\Fuzzworks\\Settings 1.0";

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    std::string path = platform::Settings::PathForKey(kKey);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    // WriteFuzzFile takes a name below the fuzz folder, so the path is made relative to it first.
    WriteFuzzFile(std::filesystem::relative(path, FuzzFolder()).string(), data, size);
    platform::Settings settings;
    if (!settings.Open(kKey, false))
        return;
    std::string text;
    // Starts at 0 so that the write below has a defined value when no width is found.
    uint32_t number = 0;
    settings.QueryString("Language", text);
    settings.QueryNumber("Width", number);
    settings.SetNumber("Width", number + 1);
}

std::vector<std::string> FuzzSeeds()
{
    platform::Settings settings;
    settings.Open(kKey, true);
    settings.SetString("Language", "Lowmarch");
    settings.SetNumber("Width", 800);
    settings.SetString("Empty", "");
    // The path is fetched while the settings are open; they are closed before the file is read
    // back.
    std::string path = settings.Path();
    settings.Close();
    return {ReadFuzzFile(std::filesystem::relative(path, FuzzFolder()).string())};
}
