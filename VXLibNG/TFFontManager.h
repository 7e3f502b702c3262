#pragma once

#include "VXLibNG/TFFontEntry.h"

#include <map>
#include <memory>
#include <string>

class VXFont;

// Maps the font names that code and menus ask for to font files, from the table
// "data\interface\fonts\manager.cfg" (lines "name : bitmap font file , TrueType font file"), and
// makes the game's TrueType files known while it lives.
class TFFontManager
{
public:
    // The game's manager, for the folder the program started in. The program entry builds it
    // first thing; it is destroyed at exit.
    static TFFontManager& Instance();

    // Reads the table of the game in 'gameFolder' and registers the game's TrueType files there.
    // Every file is named through that folder, so a later change of the current folder does
    // not matter.
    explicit TFFontManager(const std::string& gameFolder);
    ~TFFontManager();
    TFFontManager(const TFFontManager&) = delete;
    TFFontManager& operator=(const TFFontManager&) = delete;

    // A new font for a table name, owned by the caller; null for an unknown name, an entry
    // without files or a file name that would leave the fonts folder.
    std::unique_ptr<VXFont> GetFont(const std::string& name) const;

    // Adds the entries of a table file; a later line replaces an entry of the same name.
    void Load(const std::string& path);
    // Removes leading and trailing blanks and tabs.
    static std::string Trim(const std::string& field);
    // The characters of a line from pos up to the delimiter or the line's end; pos ends past the
    // delimiter.
    static std::string ReadToken(const std::string& line, size_t& pos, char delimiter);

    const TFFontEntry* Find(const std::string& name) const;
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    std::string GamePath(const std::string& relative) const;

    std::string m_gameFolder;
    std::map<std::string, std::unique_ptr<TFFontEntry>> m_entries;
};
