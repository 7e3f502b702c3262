#pragma once

#include <string>
#include <vector>

namespace platform
{

// Where a face lives: a font file and the face's index inside it.
struct FontFaceFile
{
    std::string path;
    long index = 0;
    bool bold = false;   // the face itself is bold
    bool italic = false; // the face itself is slanted
};

// The TrueType files that the game makes known while it runs, found by family name. Faces that
// the game names but does not ship (and every unknown name, as the system's font mapper would)
// fall back to the free faces of the system's font folder.
class FontRegistry
{
public:
    // Makes every face of a font file known under its family name; false when the file holds
    // no face FreeType can read. Adding a file twice counts twice, like the system call did.
    static bool AddFontFile(const std::string& nativePath);
    // Takes one addition of a file back; false when the file was not added.
    static bool RemoveFontFile(const std::string& nativePath);

    // The face to use for a family and style: a registered face of that family (the closest
    // style), else a fallback face. Empty path only when no fallback font is installed.
    static FontFaceFile Find(const std::string& family, bool bold, bool italic);

    // The folder of the free fallback faces (the system's one by default).
    static void SetFallbackFolder(const std::string& folder);
    static const std::string& GetFallbackFolder();

    // Families currently registered (tests and diagnostics).
    static std::vector<std::string> GetFamilies();
};

} // namespace platform
