#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// Calendar time split into fields, as file dialogs and savegame lists show it.
struct SystemTime
{
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// The three times of a file in 100 ns units since 1601-01-01 (the data's own clock).
struct FileTimes
{
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

// Maps the data's Windows-style paths onto the file system: backslashes become slashes and
// each component that does not exist as written is matched case-insensitively.
class FileSystem
{
public:
    // A path the host can open. Components that match nothing are kept as written, so the
    // result also names files about to be created.
    static std::string ToNative(const std::string& path);

    // False for a name that could leave the folder it is taken relative to: an absolute
    // path, a drive letter or a ".." component. Names from data files or the user pass here.
    static bool IsConfined(const std::string& name);

    // ToNative for a name from data or the user: empty when the name is not confined.
    static std::string ToNativeConfined(const std::string& name);

    static bool Exists(const std::string& path);       // file or folder
    static bool IsDirectory(const std::string& path);
    // True when a file or folder matches a pattern with '*' and '?' in its last component.
    static bool WildcardMatches(const std::string& pattern);
    static bool CreateDirectory(const std::string& path);
    static bool DeleteFile(const std::string& path);
    static std::string CurrentDirectory();
    static bool GetFileTimes(const std::string& path, FileTimes& times);
    static SystemTime ToSystemTime(uint64_t fileTime);

    // Forces what was written to a file, or to a folder's entries, onto the disk, so that a
    // rename after it survives a power loss. False when it cannot be opened or flushed.
    static bool FlushToDisk(const std::string& path, bool folder);

    // Drops the cached folder listings (after files were made behind the layer's back).
    static void ForgetListings();
};

} // namespace platform
