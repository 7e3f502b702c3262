#include "VXLibNG/TFFontManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXBitmapFont.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXFontGDI.h"
#include "platform/FileSystem.h"
#include "platform/FontRegistry.h"

#include <filesystem>
#include <vector>

namespace
{

const char* const kFontFolder = "data\\interface\\fonts\\";
const char* const kTableName = "manager.cfg";

// The game's TrueType files; the first flag says whether the manager takes them back at exit.
struct GameFontFile
{
    const char* path;
    bool removeAtExit;
};

const GameFontFile kGameFontFiles[] = {
    {"Data\\Interface\\Fonts\\0051EU__.ttf", true},
    {"Data\\Interface\\Fonts\\1141EU__.ttf", true},
    {"Data\\Interface\\Fonts\\CloisterBlackEU.ttf", true},
    {"Data\\Interface\\Fonts\\MERLINN.TTF", true},
    {"Data\\Interface\\Fonts\\MSGOTHIC.TTF", false},
    {"Data\\Interface\\Fonts\\MSMINCHO.TTF", false},
    {"Data\\Interface\\Fonts\\KAIU.TTF", true},
    {"Data\\Interface\\Fonts\\MINGLIU.TTF", true},
};

// Faces are opened when fonts are made, maybe after the current folder changed.
std::string AbsoluteNative(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(platform::FileSystem::ToNative(path), error);
    return error ? platform::FileSystem::ToNative(path) : absolute.string();
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

} // namespace

TFFontManager& TFFontManager::Instance()
{
    // The folder the game runs in when the fonts are first asked for: the log's start-up folder
    // is fixed before a tool enters its game folder.
    static TFFontManager manager(platform::FileSystem::CurrentDirectory());
    return manager;
}

TFFontManager::TFFontManager(const std::string& gameFolder) : m_gameFolder(gameFolder)
{
    Load(GamePath(std::string(kFontFolder) + kTableName));
    for (const GameFontFile& font : kGameFontFiles)
    {
        std::string path = GamePath(font.path);
        if (VXFile::Exists(path))
            platform::FontRegistry::AddFontFile(AbsoluteNative(path));
    }
}

TFFontManager::~TFFontManager()
{
    m_entries.clear();
    for (const GameFontFile& font : kGameFontFiles)
    {
        std::string path = GamePath(font.path);
        if (font.removeAtExit && VXFile::Exists(path))
            platform::FontRegistry::RemoveFontFile(AbsoluteNative(path));
    }
}

std::string TFFontManager::GamePath(const std::string& relative) const
{
    return m_gameFolder.empty() ? relative : m_gameFolder + "\\" + relative;
}

std::string TFFontManager::Trim(const std::string& field)
{
    size_t first = field.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = field.find_last_not_of(" \t");
    return field.substr(first, last - first + 1);
}

std::string TFFontManager::ReadToken(const std::string& line, size_t& pos, char delimiter)
{
    size_t end = line.find(delimiter, pos);
    if (end == std::string::npos)
        end = line.size();
    std::string token = line.substr(pos, end - pos);
    pos = end < line.size() ? end + 1 : end;
    return token;
}

void TFFontManager::Load(const std::string& path)
{
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
    {
        ReportError(0, "TFFontManager", __LINE__,
                    "TFFontManager : unable to open the specified file : '%s'\n", path.c_str());
        return;
    }
    std::vector<char> bytes(file.GetSize());
    if (!bytes.empty() && file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) != VXFILE_OK)
        bytes.clear();
    static_cast<void>(file.Close()); // read only: nothing to lose

    // Every entry ends at its line end, whatever the line holds: a line that lacks a separator
    // leaves the later fields empty instead of reaching into the next line.
    size_t i = 0;
    while (i < bytes.size())
    {
        while (i < bytes.size() && IsLineEnd(bytes[i]))
            ++i;
        size_t start = i;
        while (i < bytes.size() && !IsLineEnd(bytes[i]))
            ++i;
        if (i == start)
            continue;
        std::string line(bytes.data() + start, i - start);
        size_t pos = 0;
        auto entry = std::make_unique<TFFontEntry>();
        std::string name = Trim(ReadToken(line, pos, ':'));
        entry->bitmapFile = Trim(ReadToken(line, pos, ','));
        entry->gdiFile = Trim(line.substr(pos));
        m_entries[name] = std::move(entry);
    }
}

const TFFontEntry* TFFontManager::Find(const std::string& name) const
{
    auto found = m_entries.find(name);
    return found != m_entries.end() ? found->second.get() : nullptr;
}

std::unique_ptr<VXFont> TFFontManager::GetFont(const std::string& name) const
{
    const TFFontEntry* entry = Find(name);
    if (!entry)
        return nullptr;
    const std::string& file = !entry->bitmapFile.empty() ? entry->bitmapFile : entry->gdiFile;
    if (file.empty())
        return nullptr;
    // The table is data: its file names are taken inside the fonts folder only.
    if (!platform::FileSystem::IsConfined(file))
    {
        ReportError(0, "TFFontManager", __LINE__,
                    "TFFontManager : font file '%s' of '%s' is outside the font folder", file.c_str(),
                    name.c_str());
        return nullptr;
    }
    std::string path = GamePath(std::string(kFontFolder) + file);
    if (!entry->bitmapFile.empty())
        return std::make_unique<VXBitmapFont>(path);
    return std::make_unique<VXFontGDI>(path);
}
