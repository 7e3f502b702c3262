#pragma once

// Finding a level's files below the game folder for tools that load a level without an engine:
// the proto-level's stamp from its 'SPOK', and the map picture that a mission of the level names
// in its 'FOOT' (in any ambiance folder), whose size gives the grid's.

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFHunkReader.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace level_files
{

inline const char* const kLevels = "Data\\Levels\\";

// The position just past the innermost open chunk.
inline u32 OpenChunkEnd()
{
    const ChunkStackEntry& top = ChunkStack::Entries().back();
    return top.start + top.size - 4;
}

// Leaves the chunks opened since the stack was `depth` deep without reading them to their end.
struct ChunkScope
{
    ~ChunkScope() { ChunkStack::Entries().resize(depth); }
    size_t depth = ChunkStack::Entries().size();
};

// The level's stamp from its 'SPOK'.
inline std::optional<u32> LevelStamp(const std::string& protoPath)
{
    VXFile file;
    if (file.Open(protoPath, VXFILE_READ) != VXFILE_OK)
        return std::nullopt;
    ChunkScope scope;
    OpenChunk(file, MakeChunkId("MEUH"), 2);
    const u32 end = OpenChunkEnd();
    while (file.Tell() < end)
    {
        const u32 id = PeekChunkId(file);
        if (id != MakeChunkId("SPOK"))
        {
            SkipChunk(file);
            continue;
        }
        OpenChunk(file, id, 3);
        return TFHunkReader(file).U32();
    }
    return std::nullopt;
}

// The map picture named by the 'FOOT' of a mission with the level's stamp, in any ambiance folder.
inline std::optional<std::string> MapOfLevel(u32 stamp)
{
    std::error_code ec;
    const std::filesystem::path levels = platform::FileSystem::ToNative(kLevels);
    for (const auto& entry : std::filesystem::directory_iterator(levels, ec))
    {
        if (entry.path().extension() != ".tfm")
            continue;
        VXFile file;
        if (file.Open(std::string(kLevels) + entry.path().filename().string(), VXFILE_READ) != VXFILE_OK)
            continue;
        ChunkScope scope;
        OpenChunk(file, MakeChunkId("DUTY"), 2);
        OpenChunk(file, MakeChunkId("FOOT"), 4);
        TFHunkReader in(file);
        if (in.U32() != stamp)
            continue;
        in.U32();
        std::string name(in.U16(), '\0');
        for (char& c : name)
            c = static_cast<char>(in.U8());
        if (!TFEngine::IsSafeFileName(name))
            continue;
        for (const auto& folder : std::filesystem::directory_iterator(levels, ec))
            if (folder.is_directory() && std::filesystem::exists(folder.path() / (name + ".map")))
                return std::string(kLevels) + folder.path().filename().string() + "\\" + name + ".map";
        if (std::filesystem::exists(levels / (name + ".map")))
            return std::string(kLevels) + name + ".map";
    }
    return std::nullopt;
}

} // namespace level_files
