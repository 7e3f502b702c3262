#include "VXLibNG/ReportError.h"

#include "VXLibNG/VXReleaseLog.h"
#include "VXLibNG/VXStackDump.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

std::string g_currentDir;
u8 g_finalFlushDone = 0;
std::atomic<FatalHandler> g_fatalHandler {nullptr};
thread_local FatalHandler t_threadFatalHandler = nullptr;
thread_local ReportListener t_reportListener = nullptr;
std::atomic<std::thread::id> g_endingThread {};

using ReportLock = std::lock_guard<std::recursive_mutex>;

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
    ReportLock lock(VXReleaseLog::ReportMutex());
    VXReleaseLog::Instance().WriteLine(line.c_str());
    platform::DebugOutput::Write(line.c_str());
}

void DefaultFatalHandler(const char*, i32, const char*)
{
    std::string folder;
    WriteCrashFile(GetCurrentDir(folder));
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

    if (!fatal && t_reportListener)
        t_reportListener(message.c_str());
    // A reader that turns fatal reports into refusals hears them first: a handler that throws
    // makes the report its caller's refusal, which is logged there as one line, not as a crash.
    if (fatal && t_threadFatalHandler)
        t_threadFatalHandler(file ? file : "", line, message.c_str());

    // Held through the handler: a crash file and the lines around it come from one report.
    std::unique_lock<std::recursive_mutex> lock(VXReleaseLog::ReportMutex());
    if (fatal)
    {
        // A fatal report of another thread is already ending the program: this one waits for
        // the end instead of writing a second crash file and calling exit a second time.
        std::thread::id ending = g_endingThread.load();
        if (ending != std::thread::id() && ending != std::this_thread::get_id())
        {
            lock.unlock();
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        DebugLine(std::string(68, '='));
        DebugPrintf("Fatal Exception in File %s, Line %li:", file ? file : "", static_cast<long>(line));
        DebugLine(message);
    }
    VXReleaseLog::Instance().Reopen();
    if (!fatal)
        return;

    // A thread handler that returned was already asked above.
    if (!t_threadFatalHandler)
    {
        FatalHandler handler = g_fatalHandler.load();
        (handler ? handler : DefaultFatalHandler)(file ? file : "", line, message.c_str());
    }
    g_endingThread = std::this_thread::get_id();
    if (g_finalFlushDone == 0)
    {
        g_finalFlushDone = 1;
        VXReleaseLog::Instance().Reopen();
    }
    // The end runs no exit handlers and no static destructors: other threads (the input thread,
    // the pathfinder's worker) may be blocked in objects those would destroy, and the program
    // would then never end. What the destructors would have done for the record is done here:
    // the log is closed and the console streams are flushed. The report lock stays held, so no
    // other thread writes behind the closed log.
    VXReleaseLog::Instance().Close();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(-1);
}

FatalHandler SetFatalHandler(FatalHandler handler)
{
    return g_fatalHandler.exchange(handler);
}

FatalHandler SetThreadFatalHandler(FatalHandler handler)
{
    FatalHandler previous = t_threadFatalHandler;
    t_threadFatalHandler = handler;
    return previous;
}

ReportListener SetThreadReportListener(ReportListener listener)
{
    ReportListener previous = t_reportListener;
    t_reportListener = listener;
    return previous;
}

std::string WriteCrashFile(const std::string& folder)
{
    ReportLock lock(VXReleaseLog::ReportMutex());
    std::string crashName;
    for (long n = 0; n < 1000; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "\\crash%03li.dat", n);
        crashName = platform::FileSystem::ToNative(folder + name);
        if (!platform::FileSystem::Exists(crashName))
            break;
    }
    DebugPrintf("Writing error information to %s", crashName.c_str());
    VXStackDump::Instance().Write(crashName);
    return crashName;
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
    ReportLock lock(VXReleaseLog::ReportMutex());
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
