/*
 * Formats a printf-style message of any length into a string, shows it to the one process-wide
 * observer if set, then hands it to ReportError.
 */
#include "VirtualMachine/VMReport.h"

#include "VXLibNG/ReportError.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
VMReport::Observer g_observer = nullptr;
}

void VMReport::Emit(u8 fatal, const char* file, i32 line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so the copy is measured and args is left for the real
    // formatting.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (length > 0)
    {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        message.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    if (g_observer)
        g_observer(fatal, message);
    // Passed through "%s" so that a percent sign in the finished text is not formatted again.
    ReportError(fatal, file, line, "%s", message.c_str());
}

VMReport::Observer VMReport::SetObserver(Observer observer)
{
    Observer old = g_observer;
    g_observer = observer;
    return old;
}
