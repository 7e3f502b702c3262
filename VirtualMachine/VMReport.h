#pragma once

#include "VXLibNG/VXTypes.h"

#include <string>

// Every report of the script machine goes through here to ReportError. An observer, when set,
// sees each message first: tests read the non-fatal ones (which ReportError does not log), and
// a fuzz target can end a fatal one without ending the process.
class VMReport
{
public:
    using Observer = void (*)(u8 fatal, const std::string& message);

    static void Emit(u8 fatal, const char* file, i32 line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // Returns the observer it replaces.
    static Observer SetObserver(Observer observer);
};
