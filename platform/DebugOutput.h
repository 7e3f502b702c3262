#pragma once

namespace platform
{

// What a debugger would show: here standard error.
class DebugOutput
{
public:
    static void Write(const char* text);
};

} // namespace platform
