#pragma once

#include "game/engine/TFSpriteSequence.h"

#include "VXLibNG/VXTypes.h"

#include <map>
#include <memory>
#include <string>

class VXFile;

// Reads sprite-script profiles (".tfs" files) on first request and keeps them for the rest of the
// game; sprites hold pointers into the cache until the running game deletes the scriptor.
class TFSpriteScriptor
{
public:
    // Folder modes: characters and their equipment look in "Data\Characters"; animated scenery in
    // "Data\Animations" under the level's ambiance sub-folder.
    enum FolderMode : u32
    {
        kCharacters = 0,
        kCharactersWithBlip = 1,
        kScenery = 2,
        kItems = 3,
    };

    static TFSpriteScriptor* Instance();
    // Deletes the scriptor and every cached profile (the running game, when it ends).
    static void Destroy();
    virtual ~TFSpriteScriptor();

    // The cached profile; read on first request. Every failure is fatal.
    TFSpriteProfile& GetProfile(TFSpriteProfile& out, u32 folderMode, const std::string& fileName,
                                const std::string& profileName);
    // Positions a file read past the bank stamp at the named profile's header.
    bool FindProfile(VXFile& file, const std::string& profileName);
    size_t GetCachedCount() const { return m_profiles.size(); }

    // The ambiance sub-folder ("\Day\", ...) or an empty text.
    static const char* AmbianceFolder(u32 ambiance);

private:
    TFSpriteScriptor() = default;
    struct Entry
    {
        std::unique_ptr<TFSpriteSequenceTable> sequences;
        std::unique_ptr<TFAnimationTable> animations;
        VXGeoPoint2D maxFrameSize;
        VXGeoPoint2D drawOffset;
    };
    void ReadSequences(VXFile& file, u16 count, TFSpriteSequenceTable& table, TFAnimationTable& animations,
                       const std::string& folder, const std::string& fileName);
    // The folder and the path of the file for a mode; fatal when no file is found.
    std::string FindFile(u32 folderMode, const std::string& fileName, std::string& folder) const;

    std::map<std::string, Entry> m_profiles;
};
