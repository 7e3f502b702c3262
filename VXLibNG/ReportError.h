#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// The one error reporter. A non-fatal report writes nothing and only flushes the release log;
// a fatal report logs the message, writes a crash file and ends the program with exit code -1.
void ReportError(u8 fatal, const char* file, i32 line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Writes a formatted line to the release log and the debugger output.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The symbolic name of a DirectX-style result code, or "Not a valid DX Errorcode!".
std::string& GetDXErrorText(std::string& out, u32 code);

// The folder that was current when the program started.
std::string& GetCurrentDir(std::string& out);

// Named debug options are never on in this build.
bool IsDebugOptionEnabled(const char* name);
