#include "VXLibNG/VXChunk.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

namespace
{

// The four bytes of an id constant in memory order (little-endian), as the messages print them.
struct IdText
{
    explicit IdText(u32 id)
    {
        for (u32 i = 0; i < 4; ++i)
            text[i] = static_cast<char>(id >> (8 * i));
        text[4] = '\0';
    }
    char text[5];
};

u32 SwapBytes(u32 value)
{
    return value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}

u32 ReadU32(VXFile& file)
{
    u8 bytes[4] = {};
    if (file.Serialize(bytes, 4) != VXFILE_OK)
        return 0;
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}

// A size read from the file is trusted only when the rest of the file can hold it; a wild one
// would otherwise send a skip backwards or far past the end.
void CheckSizeFits(VXFile& file, u32 id, u32 size, u32 sizeFieldEnd)
{
    u32 fileSize = file.GetSize();
    u32 left = sizeFieldEnd <= fileSize ? fileSize - sizeFieldEnd : 0;
    if (size >= 0x80000000u || size > left)
        ReportError(1, __FILE__, __LINE__, "Chunk size %u of chunk %s exceeds the %u bytes left in the file",
                    size, IdText(id).text, left);
}

} // namespace

std::vector<ChunkStackEntry>& ChunkStack::Entries()
{
    static std::vector<ChunkStackEntry> entries;
    return entries;
}

void OpenChunk(VXFile& file, u32 id, u32 version)
{
    ChunkHeader header;
    header.id = SwapBytes(ReadU32(file));
    header.size = ReadU32(file);
    header.version = ReadU32(file);
    if (header.id != id)
        ReportError(1, __FILE__, __LINE__, "Expected chunk %s, found %s", IdText(id).text,
                    IdText(header.id).text);
    if (header.version != version)
        ReportError(1, __FILE__, __LINE__, "Chunk version %d does not match %d in chunk %s",
                    static_cast<int>(header.version), static_cast<int>(version), IdText(id).text);
    u32 start = file.Tell();
    CheckSizeFits(file, id, header.size, start - 4);
    ChunkStack::Entries().push_back({start, header.size});
}

void CloseChunk(VXFile& file)
{
    std::vector<ChunkStackEntry>& entries = ChunkStack::Entries();
    if (entries.empty())
        ReportError(1, __FILE__, __LINE__, "CloseChunk without an open chunk");
    ChunkStackEntry entry = entries.back();
    u32 consumed = file.Tell() + 4 - entry.start;
    if (consumed != entry.size)
        ReportError(1, __FILE__, __LINE__, "Read size %d does not match expected size %d",
                    static_cast<int>(consumed), static_cast<int>(entry.size));
    entries.pop_back();
}

u32 PeekChunkId(VXFile& file)
{
    u32 position = file.Tell();
    u32 id = SwapBytes(ReadU32(file));
    static_cast<void>(file.Seek(static_cast<i32>(position), 0)); // back to a position it stood at
    return id;
}

bool IsNextChunk(VXFile& file, u32 id, u32 version)
{
    u32 position = file.Tell();
    u32 readId = SwapBytes(ReadU32(file));
    ReadU32(file);
    u32 readVersion = ReadU32(file);
    // Back to the absolute start: a short read at the end of the file must not move it.
    static_cast<void>(file.Seek(static_cast<i32>(position), 0)); // a position it stood at
    return readId == id && readVersion == version;
}

i32 SkipChunk(VXFile& file)
{
    u32 id = SwapBytes(ReadU32(file));
    u32 size = ReadU32(file);
    CheckSizeFits(file, id, size, file.Tell());
    return file.Seek(static_cast<i32>(size), 1);
}
