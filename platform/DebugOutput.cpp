/*
 * Sends text to standard error, flushing at once; null writes nothing.
 */
#include "platform/DebugOutput.h"

#include <cstdio>

namespace platform
{

void DebugOutput::Write(const char* text)
{
    if (text)
    {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

} // namespace platform
