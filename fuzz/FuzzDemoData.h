#pragma once

// The demo data for the targets that read against it. A test run writes it once into the tree
// (the 'demo_data' CTest entry); a target copies from there rather than painting it again, which
// takes seconds under the sanitizers at each of the target's starts.

#include "tests/DemoDataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The tree's painted demo data, or empty when no test run wrote it (the writers then paint).
inline std::string FuzzPaintedData()
{
    std::error_code ec;
    return std::filesystem::is_directory(demo_data::Folder() + "/Data", ec) ? demo_data::Folder() : std::string();
}

#ifdef TF_DEMO_DATA_TOOL
// A whole game folder of demo data at 'folder': the tree's copy, else make_demo_data's output.
inline bool FuzzWriteDemoGame(const std::string& folder)
{
    if (!FuzzPaintedData().empty() && demo_data::CopyTo(folder))
        return true;
    const std::string command = std::string("'") + TF_DEMO_DATA_TOOL + "' '" + folder + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
#endif
