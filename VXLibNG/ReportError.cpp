#include "VXLibNG/ReportError.h"

#include "VXLibNG/VXReleaseLog.h"
#include "VXLibNG/VXStackDump.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

std::string g_currentDir;
u8 g_finalFlushDone = 0;

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void DebugLine(const std::string& text)
{
    std::string line = text + "\n";
    VXReleaseLog::Instance().WriteLine(line.c_str());
    platform::DebugOutput::Write(line.c_str());
}

// Creates the stack dump, then the log, before the program entry runs.
const bool g_globalsReady = (VXReleaseLog::Instance(), true);

} // namespace

void ReportError(u8 fatal, const char* file, i32 line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);

    if (fatal)
    {
        DebugLine(std::string(68, '='));
        DebugPrintf("Fatal Exception in File %s, Line %li:", file ? file : "", static_cast<long>(line));
        DebugLine(message);
    }
    VXReleaseLog::Instance().Reopen();
    if (!fatal)
        return;

    std::string folder;
    GetCurrentDir(folder);
    std::string crashName;
    for (long n = 0; n < 1000; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "\\crash%03li.dat", n);
        crashName = folder + name;
        if (!platform::FileSystem::Exists(crashName))
            break;
    }
    DebugPrintf("Writing error information to %s", crashName.c_str());
    VXStackDump::Instance().Write(crashName);
    if (g_finalFlushDone == 0)
    {
        g_finalFlushDone = 1;
        VXReleaseLog::Instance().Reopen();
    }
    std::exit(-1);
}

void DebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    DebugLine(text);
}

std::string& GetCurrentDir(std::string& out)
{
    if (g_currentDir.empty())
        g_currentDir = platform::FileSystem::CurrentDirectory();
    out = g_currentDir;
    return out;
}

bool IsDebugOptionEnabled(const char*)
{
    return false;
}

VXReleaseLog& VXReleaseLog::Instance()
{
    // The stack dump records its base first; the log then fixes the start-up folder.
    static VXReleaseLog log((VXStackDump::Instance(), GetCurrentDir(g_currentDir)));
    return log;
}
