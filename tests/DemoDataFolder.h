#pragma once

#include <filesystem>
#include <string>

// The game folder that make_demo_data writes once per test run (the 'demo_data' CTest entry, which
// every test program including this header waits for). It is shared and read-only: a test copies
// it into a folder of its own before the game runs there, since the game writes into its folder.
namespace demo_data
{

inline const std::string& Folder()
{
    static const std::string folder = TF_DEMO_DATA_DIR;
    return folder;
}

#ifdef TF_DEMO_DATA_TOOL
// The make_demo_data program that wrote it, for tests of the tool itself.
inline const std::string& Tool()
{
    static const std::string tool = TF_DEMO_DATA_TOOL;
    return tool;
}
#endif

// Copies the shared folder to 'to' (made if missing) with write permission for the owner.
// False when the shared folder is not there: run the tests through CTest, or the demo_data entry.
inline bool CopyTo(const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(Folder() + "/Data", ec))
        return false;
    fs::create_directories(to, ec);
    fs::copy(Folder(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    fs::permissions(to, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(to, ec))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::owner_all : fs::perms::owner_write,
                        fs::perm_options::add, ec);
    return !ec;
}

} // namespace demo_data
