/*
 * Picks a font file and face index for a family name and style. Find asks three sources in turn:
 * the faces added at run time, the faces read from the fallback folder, and last a file name built
 * from the style. ReadFaces fills both face lists through FreeType, and ClosestFace chooses within
 * a family. The lists and folder names are shared state; the methods that read or change the lists
 * hold the TrueTypeLibrary lock, and Find returns copies, so its results outlive later changes.
 */
#include "platform/FontRegistry.h"

#include "platform/TrueTypeLibrary.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform
{

namespace
{

struct RegisteredFace
{
    std::string family; // lower case
    FontFaceFile face;
    std::string file;       // the file it came from
    bool plainStyle = true; // not a light, condensed or other variant of its family
};

// Kept for the whole run: static objects may register and take back files while exiting.
std::vector<RegisteredFace>& Faces()
{
    static std::vector<RegisteredFace>* faces = new std::vector<RegisteredFace>();
    return *faces;
}

std::string& FallbackFolder()
{
    static std::string* folder = new std::string("/usr/share/fonts/truetype/dejavu");
    return *folder;
}

// Family names are stored and looked up in this form, which makes the search ignore case.
std::string Lower(const std::string& text)
{
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The faces of the fallback folder, as the system's installed fonts: found by family after the
// registered files. Read once per folder.
std::vector<RegisteredFace>& SystemFaces()
{
    static std::vector<RegisteredFace>* faces = new std::vector<RegisteredFace>();
    return *faces;
}

// The folder that the SystemFaces list was read from. GetSystemFaces compares it with
// FallbackFolder to see whether the list is out of date.
std::string& SystemFacesFolder()
{
    static std::string* folder = new std::string();
    return *folder;
}

// Declared ahead because GetSystemFaces uses it before its definition.
void ReadFaces(const std::string& path, std::vector<RegisteredFace>& into);

const std::vector<RegisteredFace>& GetSystemFaces()
{
    if (SystemFacesFolder() != FallbackFolder())
    {
        // Noted before the folder is opened, so a folder that cannot be read leaves an empty list
        // and is not tried again on each lookup.
        SystemFacesFolder() = FallbackFolder();
        SystemFaces().clear();
        if (DIR* folder = opendir(FallbackFolder().c_str()))
        {
            std::vector<std::string> files;
            while (dirent* entry = readdir(folder))
            {
                std::string name = entry->d_name;
                // The length check also keeps substr in range; a file named just ".ttf" is
                // skipped.
                if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".ttf")
                    files.push_back(FallbackFolder() + "/" + name);
            }
            closedir(folder);
            // readdir gives no fixed order. ClosestFace keeps the first of equal faces, so sorting
            // makes the choice the same on each run.
            std::sort(files.begin(), files.end());
            for (const std::string& file : files)
                ReadFaces(file, SystemFaces());
        }
    }
    return SystemFaces();
}

// The family must already be in lower case. The result points into the list and is good only until
// the list changes, so Find copies the face while it holds the lock.
const RegisteredFace* ClosestFace(const std::vector<RegisteredFace>& faces, const std::string& family,
                                  bool bold, bool italic)
{
    const RegisteredFace* best = nullptr;
    int bestScore = -1;
    for (const RegisteredFace& entry : faces)
    {
        if (entry.family != family)
            continue;
        // Weight counts more than slant and plain style together. For bold upright, a plain bold
        // oblique scores 4 + 0 + 1 = 5 and a plain regular 0 + 2 + 1 = 3, so the bold one wins.
        int score = (entry.face.bold == bold ? 4 : 0) + (entry.face.italic == italic ? 2 : 0) +
                    (entry.plainStyle ? 1 : 0);
        // Starting from -1 lets a face with score 0 win when the family has nothing better; on a
        // tie the earlier entry stays.
        if (score > bestScore)
        {
            best = &entry;
            bestScore = score;
        }
    }
    return best;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Faces the game names without shipping them, and the stock fonts, by the free face that
// stands in for them: the fixed-pitch ones become the mono face, the rest the sans face.
bool IsFixedPitchName(const std::string& lower)
{
    static const char* const fixed[] = {"courrier new",   "courier new", "courier",  "lucida sans console",
                                        "lucida console", "terminal",    "fixedsys", "oem fixed",
                                        "system fixed"};
    for (const char* name : fixed)
    {
        if (lower == name)
            return true;
    }
    return false;
}

// Only builds the name, such as "DejaVuSansMono-BoldOblique.ttf" for all three flags; the caller
// checks that the file is there.
std::string FallbackFile(bool mono, bool bold, bool italic)
{
    std::string name = mono ? "DejaVuSansMono" : "DejaVuSans";
    if (bold && italic)
        name += "-BoldOblique";
    else if (bold)
        name += "-Bold";
    else if (italic)
        name += "-Oblique";
    return FallbackFolder() + "/" + name + ".ttf";
}

// Appends to the list and leaves it as it was when the file cannot be opened. The caller holds the
// lock.
void ReadFaces(const std::string& path, std::vector<RegisteredFace>& into)
{
    FT_Library library = TrueTypeLibrary::Get();
    if (!library)
        return;
    FT_Face face = nullptr;
    // Face 0 is opened first just to learn how many faces the file holds; a collection has
    // several, and each is opened by its index below.
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return;
    long count = face->num_faces;
    FT_Done_Face(face);
    for (long index = 0; index < count; ++index)
    {
        if (FT_New_Face(library, path.c_str(), index, &face) != 0)
            continue;
        // FreeType may give no family name; such a face could not be looked up, so it is left out.
        if (face->family_name)
        {
            RegisteredFace entry;
            entry.family = Lower(face->family_name);
            entry.face.path = path;
            entry.face.index = index;
            entry.face.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            entry.face.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            entry.file = path;
            std::string style = face->style_name ? Lower(face->style_name) : "";
            // A style such as "ExtraLight" is not in this list. It carries no bold flag to tell it
            // from "Book", so the lost point in ClosestFace lets the ordinary face win.
            entry.plainStyle = style.empty() || style == "regular" || style == "book" || style == "normal" ||
                               style == "bold" || style == "italic" || style == "oblique" ||
                               style == "bold italic" || style == "bold oblique";
            into.push_back(entry);
        }
        FT_Done_Face(face);
    }
}

} // namespace

bool FontRegistry::AddFontFile(const std::string& nativePath)
{
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    size_t before = Faces().size();
    ReadFaces(nativePath, Faces());
    // ReadFaces reports nothing itself, so growth of the list is the sign that at least one face
    // was read.
    return Faces().size() > before;
}

// The path must be spelled as it was for AddFontFile, since the stored text is compared.
bool FontRegistry::RemoveFontFile(const std::string& nativePath)
{
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    std::vector<RegisteredFace>& faces = Faces();
    // One addition holds one entry per face index; take back the newest of each.
    bool removed = false;
    std::map<long, bool> taken;
    // Runs from the newest entry to the oldest. A file with faces 0 and 1 added twice is listed as
    // 0, 1, 0, 1; the last two go and the first pair stays. Going backwards, an erase moves only
    // entries that were already visited.
    for (size_t i = faces.size(); i-- > 0;)
    {
        if (faces[i].file == nativePath && !taken[faces[i].face.index])
        {
            taken[faces[i].face.index] = true;
            faces.erase(faces.begin() + static_cast<long>(i));
            removed = true;
        }
    }
    return removed;
}

FontFaceFile FontRegistry::Find(const std::string& family, bool bold, bool italic)
{
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    std::string lower = Lower(family);
    if (const RegisteredFace* registered = ClosestFace(Faces(), lower, bold, italic))
        return registered->face;
    if (const RegisteredFace* installed = ClosestFace(GetSystemFaces(), lower, bold, italic))
        return installed->face;

    // No list knows the family, so the name only decides between mono and sans: "Courier New" in
    // bold asks for "DejaVuSansMono-Bold.ttf".
    bool mono = IsFixedPitchName(lower);
    FontFaceFile fallback;
    std::string styled = FallbackFile(mono, bold, italic);
    if (FileExists(styled))
    {
        fallback.path = styled;
        fallback.bold = bold;
        fallback.italic = italic;
        return fallback;
    }
    // Without the styled file the upright regular one is used. Its bold and italic flags stay
    // false, because they describe the face itself and not the request.
    std::string plain = FallbackFile(mono, false, false);
    if (FileExists(plain))
        fallback.path = plain;
    return fallback;
}

void FontRegistry::SetFallbackFolder(const std::string& folder)
{
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    // Only stores the name; the next Find that gets past the registered faces notices the change
    // and reads the new folder.
    FallbackFolder() = folder;
}

const std::string& FontRegistry::GetFallbackFolder()
{
    return FallbackFolder();
}

// Gives each name once, in lower case and in order of first registration. Faces from the fallback
// folder are not included.
std::vector<std::string> FontRegistry::GetFamilies()
{
    std::lock_guard<std::recursive_mutex> guard(TrueTypeLibrary::Lock());
    std::vector<std::string> families;
    for (const RegisteredFace& entry : Faces())
    {
        if (std::find(families.begin(), families.end(), entry.family) == families.end())
            families.push_back(entry.family);
    }
    return families;
}

} // namespace platform
