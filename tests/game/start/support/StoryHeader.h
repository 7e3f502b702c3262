// The command lines of a story's header ("#   run_level <game folder> HF --frames 80 --input x.txt
// -> what it prints > where it goes"), as the story suites read them.
#pragma once

#include <string>

namespace story_header
{

// A header command's arguments without what it prints (" -> ...") or where that goes (" > ...").
inline std::string ArgumentsOnly(std::string arguments)
{
    for (const char* cut : {" -> ", " > "})
        if (const size_t at = arguments.find(cut); at != std::string::npos)
            arguments.erase(at);
    return arguments;
}

} // namespace story_header
