/*
 * Decodes level file fields byte by byte, so the result does not depend on the machine's byte
 * order. The wider reads build on the narrower ones or on ReadBytes, which turns a short read into
 * zeros. CheckCount relies on BytesLeft, which takes its limit from the shared chunk stack, so
 * callers open the chunk before they check counts.
 */
#include "game/world/TFHunkReader.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXFile.h"

#include <cstring>

namespace
{

void ReadBytes(VXFile& file, void* out, u32 n)
{
    // A short read leaves zeros; the chunk's size check at its close reports the broken chunk.
    std::memset(out, 0, n);
    static_cast<void>(file.Serialize(out, n));
}

} // namespace

u8 TFHunkReader::U8()
{
    u8 b = 0;
    ReadBytes(m_file, &b, 1);
    return b;
}

u16 TFHunkReader::U16()
{
    u8 b[2];
    ReadBytes(m_file, b, 2);
    // The low byte comes first: 0x34, 0x12 gives 0x1234.
    return static_cast<u16>(b[0] | b[1] << 8);
}

i16 TFHunkReader::S16()
{
    return static_cast<i16>(U16());
}

u32 TFHunkReader::U32()
{
    u8 b[4];
    ReadBytes(m_file, b, 4);
    // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    return static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
           static_cast<u32>(b[3]) << 24;
}

float TFHunkReader::F32()
{
    u32 bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void TFHunkReader::Skip(u32 bytes)
{
    CheckCount(bytes, 1, "skipped bytes");
    static_cast<void>(m_file.Seek(static_cast<i32>(bytes), 1)); // counted in the file just above
}

u32 TFHunkReader::BytesLeft() const
{
    const auto& entries = ChunkStack::Entries();
    // With no chunk open, the rest of the file is the limit.
    if (entries.empty())
        return m_file.GetSize() > m_file.Tell() ? m_file.GetSize() - m_file.Tell() : 0;
    // For start 100 and size 24 the end is 120, so a read position of 110 leaves 10 bytes. A
    // position past the end gives 0 instead of wrapping round.
    const ChunkStackEntry& top = entries.back();
    // The size counts the 4 version bytes in front of the payload.
    const u64 end = static_cast<u64>(top.start) + top.size - 4;
    const u32 at = m_file.Tell();
    return end > at ? static_cast<u32>(end - at) : 0;
}

void TFHunkReader::CheckCount(u32 count, u32 recordSize, const char* what) const
{
    const u32 left = BytesLeft();
    // The 64-bit product keeps a large count from wrapping to a small number that would pass.
    if (static_cast<u64>(count) * recordSize > left)
        ReportError(1, __FILE__, __LINE__, "Broken level: %u %s do not fit in the %u bytes left in the chunk", count,
                    what, left);
}

void TFHunkReader::CheckLayer(u32 layer, u16 layerCount, const char* what)
{
    if (layer > layerCount)
        ReportError(1, __FILE__, __LINE__, "Broken level: %s on layer %u, the level has %u layers", what, layer,
                    layerCount);
}
