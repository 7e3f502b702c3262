#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class VXFile;

// A chunk id as the program names it: the first character in the most significant byte, so
// MakeChunkId("GULP") is the chunk whose four stored bytes read G, U, L, P.
constexpr u32 MakeChunkId(const char (&name)[5])
{
    return static_cast<u32>(static_cast<u8>(name[0])) << 24 |
           static_cast<u32>(static_cast<u8>(name[1])) << 16 |
           static_cast<u32>(static_cast<u8>(name[2])) << 8 | static_cast<u32>(static_cast<u8>(name[3]));
}

// The 12 bytes in front of every chunk, little-endian.
struct ChunkHeader
{
    u32 id;   // stored in reading order
    u32 size; // bytes after the size field: 4 for the version plus the payload
    u32 version;
};

// One open chunk: the stream position just behind its header and its size field.
struct ChunkStackEntry
{
    u32 start;
    u32 size;
};

// The global stack of open chunks. Chunked files are read one at a time, on the main thread.
class ChunkStack
{
public:
    static std::vector<ChunkStackEntry>& Entries();
    static u32 Depth() { return static_cast<u32>(Entries().size()); }
};

// Reads a chunk header and opens the chunk; a different id or version, or a size that the file
// cannot hold, is fatal.
void OpenChunk(VXFile& file, u32 id, u32 version);
// Closes the innermost chunk; fatal unless the reader consumed exactly its bytes.
void CloseChunk(VXFile& file);
// The id of the next chunk; the position is left where it was.
u32 PeekChunkId(VXFile& file);
// True when the next chunk has this id and version; the position is left where it was.
bool IsNextChunk(VXFile& file, u32 id, u32 version);
// Passes over the next chunk whole; the result of the seek. A size that the file cannot hold is fatal.
i32 SkipChunk(VXFile& file);
