// Linked into every test program: a fatal report (death tests, tests run in a child process)
// writes its crash file into a fresh temporary folder and removes it again, so no crash file
// is left in the build tree. Tests of the start-up folder's crash files restore the default
// with SetFatalHandler(nullptr) in their child.
#include "VXLibNG/ReportError.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

void CrashInTemporaryFolder(const char*, i32, const char*)
{
    std::string folder = (std::filesystem::temp_directory_path() / "tf-crash-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return;
    WriteCrashFile(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

const bool g_installed = (SetFatalHandler(CrashInTemporaryFolder), true);

} // namespace
