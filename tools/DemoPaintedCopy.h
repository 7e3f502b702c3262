#pragma once

// Demo art depends on nothing but the program that paints it: a game folder that holds it already
// (the tests' shared demo data) spares painting it again. The writers copy from there.

#include <filesystem>
#include <string>
#include <system_error>

namespace demo
{

// Copies 'relative' (a file or a folder, in native form) from the game folder 'from' to the same
// place under the current folder. The copy is made writable for its owner: the shared folder is
// read-only, and a test may write over what it copied. False when 'from' lacks it or a copy fails.
inline bool CopyPainted(const std::string& from, const std::string& relative)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source = fs::path(from) / relative, target(relative);
    if (!fs::exists(source, ec))
        return false;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    fs::copy(source, target, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    if (ec)
        return false;
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    if (fs::is_directory(target, ec))
        for (const auto& entry : fs::recursive_directory_iterator(target, ec))
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::owner_all : fs::perms::owner_write,
                            fs::perm_options::add, ec);
    return true;
}

} // namespace demo
