#pragma once

#include "VXLibNG/ReportError.h"

#include <stdexcept>
#include <string>

// While a savegame is read, broken saved data must refuse the load, not end the program: the
// guard turns fatal reports into an exception that the loader catches, and keeps the name of the
// record being read so that the refusal can name it. Only reports of the thread that stands the
// guard are turned: the input and path threads still end the program with a crash file.
class TFSaveGuard
{
public:
    // A fatal report raised while the guard stood.
    struct Refused : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    TFSaveGuard();
    ~TFSaveGuard();
    TFSaveGuard(const TFSaveGuard&) = delete;
    TFSaveGuard& operator=(const TFSaveGuard&) = delete;

    // The record being read or written; the refusal names it.
    static void SetRecord(const char* record);
    static const char* GetRecord();

    // Why the record failed: the first record failure reported on this thread since the guard
    // stood (without the common "Serialize failed reason is " lead), else the first other report,
    // else `fallback`.
    static std::string GetReason(const char* fallback);

private:
    static void Throw(const char* file, i32 line, const char* message);
    static void Hear(const char* message);

    FatalHandler m_previous;
    ReportListener m_previousListener;
};
