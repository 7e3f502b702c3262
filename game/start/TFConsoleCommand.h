#pragma once

#include "VXLibNG/VXTypes.h"

#include <functional>
#include <string>
#include <vector>

class TFConsole;

// What a console command does: it gets the typed word count and the typed words (upper case;
// words past the command's own are its arguments).
using TFConsoleHandler = std::function<void(TFConsole& console, u32 wordCount, char** words)>;

// One command or alias of the console: its words, its help text and its handler.
struct TFConsoleCommand
{
    u32 wordCount = 0;
    std::vector<std::string> words;
    std::string helpText;
    TFConsoleHandler handler;
};
