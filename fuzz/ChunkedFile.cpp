// Chunked files: headers, nesting, sizes against the file's end, skipping and closing.
#include "fuzz/FuzzTarget.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"
#include "tools/ChunkWriter.h"

#include <algorithm>

namespace
{

u32 PeekVersion(VXFile& file)
{
    u32 start = file.GetPosition();
    u32 version = 0;
    if (file.Seek(8, SEEK_CUR) == VXFILE_OK && file.Serialize(&version, 4) != VXFILE_OK)
        version = 0;
    static_cast<void>(file.Seek(static_cast<i32>(start), SEEK_SET)); // back to a position it stood at
    return version;
}

// Walks the chunks up to 'end' the way level readers do: ids starting with 'N' nest further
// chunks, 'S' is passed over whole, any other chunk's payload is read byte for byte.
void Walk(VXFile& file, u32 end, int depth)
{
    while (depth < 16 && file.GetPosition() + 12 <= end)
    {
        u32 id = PeekChunkId(file);
        char kind = static_cast<char>(id >> 24);
        if (kind == 'S')
        {
            SkipChunk(file);
            continue;
        }
        OpenChunk(file, id, PeekVersion(file));
        const ChunkStackEntry entry = ChunkStack::Entries().back();
        u32 chunkEnd = entry.start + entry.size;
        if (kind == 'N')
            Walk(file, chunkEnd, depth + 1);
        else
        {
            char buffer[4096];
            while (file.GetPosition() < chunkEnd)
            {
                u32 count = std::min<u32>(sizeof buffer, chunkEnd - file.GetPosition());
                if (file.Serialize(buffer, count) != VXFILE_OK)
                    break;
            }
        }
        CloseChunk(file);
    }
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size)
{
    ChunkStack::Entries().clear(); // a fatal end leaves the last input's chunks open
    std::string path = WriteFuzzFile("level.dat", data, size);
    VXFile file;
    if (file.Open(path, VXFILE_READ) != VXFILE_OK)
        return;
    Walk(file, file.GetSize(), 0);
}

std::vector<std::string> FuzzSeeds()
{
    ChunkWriter writer;
    writer.Begin("NLVL", 3);
    writer.Begin("HEAD", 1);
    writer.FixedString("Ashgrove crossing", 32);
    writer.U32(640);
    writer.U32(480);
    writer.End();
    writer.Begin("SKIP", 2);
    writer.U16(7);
    writer.End();
    writer.Begin("NSUB", 1);
    writer.Begin("PNTS", 1);
    for (int i = 0; i < 6; ++i)
        writer.F32(static_cast<float>(i) * 1.5f);
    writer.End();
    writer.End();
    writer.End();
    const std::vector<uint8_t>& bytes = writer.Data();
    return {std::string(bytes.begin(), bytes.end())};
}
