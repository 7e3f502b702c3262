/*
 * Lets paths written in any case and with either slash work on a case-sensitive disk, and converts
 * the host's file times. Paths go through ToNative, which walks them component by component and
 * asks FindNoCase for the real spelling; FlushToDisk takes its path as it stands. FindNoCase
 * answers from folder listings that all threads share behind one lock, and it checks the folder's
 * modification time on each lookup. ToFileTime and ToSystemTime are two halves of one conversion
 * and must use the same epoch offset.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform
{
namespace
{

// The entry names of one folder, with the folder's modification time from just before they were
// read.
struct Listing
{
    struct timespec modified {};
    std::vector<std::string> names;
};

// Function-local so that lookups made during static initialisation (the release log) work.
struct Listings
{
    std::mutex lock;
    std::unordered_map<std::string, Listing> byFolder;
};

Listings& GetListings()
{
    static Listings listings;
    return listings;
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Compares byte by byte. The bytes go through unsigned char because tolower is undefined for
// negative values other than EOF.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// The entry of 'dir' that matches 'name' ignoring case; the listing is cached until the
// folder's modification time changes.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found)
{
    // This time is taken before the folder is read. An entry added in between gives the folder a
    // later time, so the next lookup reads it again.
    struct stat st {};
    if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    Listings& all = GetListings();
    std::lock_guard<std::mutex> lock(all.lock);
    Listing& listing = all.byFolder[dir];
    // A folder that was read has at least "." and "..", so no names means that it is new here or
    // could not be opened, and it is tried again.
    if (listing.names.empty() || !SameTime(listing.modified, st.st_mtim))
    {
        listing.names.clear();
        listing.modified = st.st_mtim;
        if (DIR* d = opendir(dir.empty() ? "." : dir.c_str()))
        {
            while (dirent* e = readdir(d))
                listing.names.emplace_back(e->d_name);
            closedir(d);
        }
    }
    for (const std::string& candidate : listing.names)
    {
        if (EqualNoCase(candidate, name))
        {
            found = candidate;
            return true;
        }
    }
    return false;
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Runs of separators count as one and no empty component comes out: "/a//b\c" gives a, b, c. The
// leading slash is lost, so ToNative has to remember it.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path)
    {
        if (c == '/' || c == '\\')
        {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        }
        else
        {
            current.push_back(c);
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

uint64_t ToFileTime(const struct timespec& t)
{
    // 100 ns intervals between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kEpochOffset = 116444736000000000ULL;
    // Half a second past 1970-01-01 00:00:01 gives 116444736000000000 + 10000000 + 5000000 =
    // 116444736015000000. A negative tv_sec wraps in the unsigned sum, which still comes out right
    // for dates since 1601.
    return kEpochOffset + static_cast<uint64_t>(t.tv_sec) * 10000000ULL +
           static_cast<uint64_t>(t.tv_nsec) / 100ULL;
}

} // namespace

std::string FileSystem::ToNative(const std::string& path)
{
    std::string slashed = path;
    for (char& c : slashed)
    {
        if (c == '\\')
            c = '/';
    }
    // A path that exists as written is taken before any case matching, so an exact spelling wins
    // over a neighbour that differs only in case.
    if (slashed.empty() || PathExists(slashed))
        return slashed;

    const bool absolute = slashed[0] == '/';
    std::string result = absolute ? "/" : "";
    bool resolving = true;
    // With a folder "data" on disk, "Data/New.txt" becomes "data" in the first round. If no
    // spelling of "New.txt" is in it, the second round keeps that name as written and gives
    // "data/New.txt".
    for (const std::string& part : SplitComponents(slashed))
    {
        std::string next = result.empty() || result.back() == '/' ? result + part : result + "/" + part;
        if (resolving && part != "." && part != ".." && !PathExists(next))
        {
            std::string found;
            if (FindNoCase(result, part, found))
                next = result.empty() || result.back() == '/' ? result + found : result + "/" + found;
            else
                resolving = false; // nothing deeper can exist
        }
        result = next;
    }
    // Splitting dropped a trailing slash; it is put back so that the result still names a folder.
    if (!slashed.empty() && slashed.back() == '/' && (result.empty() || result.back() != '/'))
        result.push_back('/');
    return result;
}

bool FileSystem::IsConfined(const std::string& name)
{
    if (name.empty())
        return true;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    // Refuses "C:file" as well as "C:\file", since a colon in second place is enough.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    for (const std::string& part : SplitComponents(name))
    {
        // Only a whole component counts, so "a..b" passes while "a/../b" does not.
        if (part == "..")
            return false;
    }
    return true;
}

std::string FileSystem::ToNativeConfined(const std::string& name)
{
    return IsConfined(name) ? ToNative(name) : std::string();
}

bool FileSystem::Exists(const std::string& path)
{
    return PathExists(ToNative(path));
}

bool FileSystem::IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(ToNative(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::WildcardMatches(const std::string& pattern)
{
    // The folders get their real spelling here. The last component normally matches no entry
    // literally and keeps its wildcards: "Save\*.sav" splits into the folder "save", if that is
    // its spelling, and the leaf "*.sav".
    std::string native = ToNative(pattern);
    size_t slash = native.find_last_of('/');
    std::string leaf = slash == std::string::npos ? native : native.substr(slash + 1);
    // A pattern right under the root keeps its "/" as the folder.
    std::string dir = slash == std::string::npos ? std::string(".") : native.substr(0, slash == 0 ? 1 : slash);
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    bool match = false;
    while (dirent* e = readdir(d))
    {
        std::string n = e->d_name;
        // These two are in every folder, so a bare "*" would otherwise match in an empty one.
        if (n == "." || n == "..")
            continue;
        if (fnmatch(leaf.c_str(), n.c_str(), FNM_CASEFOLD) == 0)
        {
            match = true;
            break;
        }
    }
    closedir(d);
    return match;
}

bool FileSystem::CreateDirectory(const std::string& path)
{
    // Makes one level only; the parent must exist. ToNative finds a folder whose name differs only
    // in case, so mkdir then fails instead of making a twin beside it.
    return mkdir(ToNative(path).c_str(), 0755) == 0;
}

bool FileSystem::DeleteFile(const std::string& path)
{
    return unlink(ToNative(path).c_str()) == 0;
}

std::string FileSystem::CurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size()))
    {
        // ERANGE means that the buffer was too small, and a doubled one is tried. Other errors,
        // such as a current folder that was deleted, give an empty result.
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool FileSystem::GetFileTimes(const std::string& path, FileTimes& times)
{
    struct stat st {};
    // On failure the caller's times are left untouched.
    if (stat(ToNative(path).c_str(), &st) != 0)
        return false;
    // The host keeps no creation time; the status-change time stands in for it.
    times.creation = ToFileTime(st.st_ctim);
    times.lastAccess = ToFileTime(st.st_atim);
    times.lastWrite = ToFileTime(st.st_mtim);
    return true;
}

// The fields are in UTC. For 116444736015000000 the rest after the offset is 15000000, which gives
// 1 second and 1500 % 1000 = 500 milliseconds.
SystemTime FileSystem::ToSystemTime(uint64_t fileTime)
{
    constexpr uint64_t kEpochOffset = 116444736000000000ULL;
    SystemTime out;
    // Times before 1970 return with all fields zero; month 0 and day 0 tell them from a real date.
    if (fileTime < kEpochOffset)
        return out;
    uint64_t since = fileTime - kEpochOffset;
    time_t seconds = static_cast<time_t>(since / 10000000ULL);
    struct tm parts {};
    gmtime_r(&seconds, &parts);
    // The C library counts years from 1900 and months from 0, while SystemTime holds the full year
    // and months from 1. Weekdays start at 0 for Sunday in both.
    out.year = static_cast<uint16_t>(parts.tm_year + 1900);
    out.month = static_cast<uint16_t>(parts.tm_mon + 1);
    out.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    out.day = static_cast<uint16_t>(parts.tm_mday);
    out.hour = static_cast<uint16_t>(parts.tm_hour);
    out.minute = static_cast<uint16_t>(parts.tm_min);
    out.second = static_cast<uint16_t>(parts.tm_sec);
    out.milliseconds = static_cast<uint16_t>((since / 10000ULL) % 1000ULL);
    return out;
}

void FileSystem::ForgetListings()
{
    Listings& all = GetListings();
    std::lock_guard<std::mutex> lock(all.lock);
    all.byFolder.clear();
}

bool FileSystem::FlushToDisk(const std::string& path, bool folder)
{
    // A folder cannot be opened for writing, so it is opened read-only. A file must exist already,
    // as nothing is created here.
    const int fd = open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    return flushed;
}

} // namespace platform
