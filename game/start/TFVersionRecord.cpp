#include "game/start/TFVersionRecord.h"

#include "game/start/TFStartupRecord.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

const char* const kProductKey = "Software\\Veltrax Software\\Tavish Fenn 1.0";

namespace
{

// Language folders by Windows language id, tried in this order when the key names none.
const char* const kLanguageFolders[] = {"1031", "2047", "1036", "1040", "2070", "3082", "1049", "1041",
                                        "1029", "1045", "1046", "1028", "1042", "2052", "1054", "0000"};

} // namespace

void SelectLanguageFolder()
{
    platform::Settings key;
    std::vector<u8> bytes;
    if (key.Open(kProductKey, false) && key.QueryRaw("Language", bytes) && bytes.size() <= 12)
    {
        char name[13] = {};
        std::memcpy(name, bytes.data(), bytes.size());
        // The name comes from outside the game: it must stay inside the game folder.
        if (name[0] && platform::FileSystem::IsConfined(name) && VXFile::Exists(name))
        {
            static_cast<void>(VXFile::AddSearchPath(name)); // one listed already is as good
            return;
        }
    }
    for (const char* folder : kLanguageFolders)
    {
        if (std::strcmp(folder, "0000") == 0)
            break;
        if (VXFile::Exists(folder))
        {
            static_cast<void>(VXFile::AddSearchPath(folder)); // as above
            return;
        }
    }
}

void ReportUnwritableSettings(const char* what)
{
    DebugPrintf("The settings file '%s' cannot be written: %s is not kept",
                platform::Settings::PathForKey(kProductKey).c_str(), what);
}

bool WriteVersionRecord()
{
    // The start goes on either way; the log names the file the player can look at.
    platform::Settings key;
    if (!key.Open(kProductKey, true))
    {
        ReportUnwritableSettings("the version record");
        return true;
    }
    const TFStartupRecord& record = g_startupRecord;
    bool written = key.SetNumber("Major Version", record.majorVersion);
    written = key.SetNumber("Minor Version", record.minorVersion) && written;
    written = key.SetNumber("Build", record.buildNumber) && written;
    std::string path = platform::FileSystem::CurrentDirectory();
    if (path.size() >= 4096)
        path.resize(4095);
    written = key.SetString("Path", path) && written;
    char id[256];
    std::snprintf(id, sizeof id, "v%d.%d.%03d (%s)", record.majorVersion, record.minorVersion,
                  record.buildNumber, record.versionTag.c_str());
    written = key.SetString("ID", id) && written;
    key.Close();
    if (!written)
        ReportUnwritableSettings("the version record");
    return true;
}
