#pragma once

// Argument checks shared by the tools that run the game headless.

#include <string>

namespace tool_arguments
{

// A whole decimal number within [low, high], else false.
inline bool ParseNumber(const std::string& text, long low, long high, long& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    size_t used = 0;
    long value = 0;
    try
    {
        value = std::stol(text, &used);
    }
    catch (...)
    {
        return false;
    }
    if (used != text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "WxH" with a width of 320-4096 and a height of 240-4096.
inline bool ParseSize(const std::string& size, long& width, long& height)
{
    const size_t x = size.find('x');
    return x != std::string::npos && ParseNumber(size.substr(0, x), 320, 4096, width) &&
           ParseNumber(size.substr(x + 1), 240, 4096, height);
}

} // namespace tool_arguments
