#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// The one error reporter. A non-fatal report writes nothing and only flushes the release log;
// a fatal report logs the message, then hands over to the fatal handler, which by default writes
// a crash file and ends the program with exit code -1. Reports may come from any thread: one
// lock covers the log and the whole fatal path, so lines and crash files are never interleaved.
void ReportError(u8 fatal, const char* file, i32 line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Writes a formatted line to the release log and the debugger output.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What a fatal report does once its three lines are logged; the default writes the crash file
// of the start-up folder. It runs with the report lock held (a handler that throws releases it).
// When it returns, the report completes and closes the log and ends the program with exit code
// -1 at once, without exit handlers or static destructors (other threads may wait in them). Tests
// and fuzz targets set their own to keep crash files out of the way or to throw back to a caller.
using FatalHandler = void (*)(const char* file, i32 line, const char* message);

// Sets the fatal handler; null restores the default. Returns the handler that was set.
FatalHandler SetFatalHandler(FatalHandler handler);

// Sets a fatal handler for the calling thread only, asked before the process's; null removes it.
// Returns the one that was set. A reader that turns fatal reports into refusals sets it, so that
// a report of another thread (input, pathfinder) in that time still ends the program as it should.
// It is asked before anything is logged: one that throws leaves no fatal block in the log (the
// caller reports its refusal); one that returns lets the report go on to the log and the end.
FatalHandler SetThreadFatalHandler(FatalHandler handler);

// Hears every non-fatal report of the calling thread (the formatted message); null removes it.
// Returns the one that was set. A reader keeps the first failure of a record to name it.
using ReportListener = void (*)(const char* message);
ReportListener SetThreadReportListener(ReportListener listener);

// Writes the next crash file "crashNNN.dat" of 'folder' (crash999.dat again when all 1,000
// exist), logging its native path, and returns that path.
std::string WriteCrashFile(const std::string& folder);

// The symbolic name of a DirectX-style result code, or "Not a valid DX Errorcode!".
std::string& GetDXErrorText(std::string& out, u32 code);

// The folder that was current when the program started.
std::string& GetCurrentDir(std::string& out);

// Named debug options are never on in this build.
bool IsDebugOptionEnabled(const char* name);
