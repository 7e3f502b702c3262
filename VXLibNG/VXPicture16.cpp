/*
 * Stores pictures as records: a 12-byte header, then the pixels raw or as one packed stream. Load
 * and Save open a file and hand it to Read and Write, which move one record at the file's current
 * position, so several can follow one another. Read and Skip put the header through the same check
 * before using its size. Read decodes into a local buffer and keeps it only when complete.
 */
#include "VXLibNG/VXPicture16.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

#include <bzlib.h>
#include <zlib.h>

#include <memory>
#include <new>
#include <vector>

namespace
{

// The fields go through Serialize one at a time, 2 + 2 + 4 + 4 = 12 bytes, so struct padding never
// reaches the file.
struct RecordHeader
{
    u16 width = 0;
    u16 height = 0;
    u32 compression = 0;
    u32 size = 0;
};

bool ReadHeader(VXFile* file, RecordHeader& header)
{
    return file->Serialize(&header.width, 2) == VXFILE_OK &&
           file->Serialize(&header.height, 2) == VXFILE_OK &&
           file->Serialize(&header.compression, 4) == VXFILE_OK &&
           file->Serialize(&header.size, 4) == VXFILE_OK;
}

bool WriteHeader(VXFile* file, RecordHeader header)
{
    return ReadHeader(file, header); // Serialize writes on a file opened for writing
}

u32 Remaining(const VXFile* file)
{
    return file->GetSize() > file->GetPosition() ? file->GetSize() - file->GetPosition() : 0;
}

// Whether a header can describe a sound record in what is left of the file.
bool IsSound(const RecordHeader& header, u32 remaining)
{
    // 64 bits are needed: 65535 x 65535 pixels x 2 bytes is 8589672450, which would wrap in 32
    // bits and could then match a small size.
    const u64 pixels = static_cast<u64>(header.width) * header.height;
    const u64 expected = pixels * 2;
    if (header.compression > VXPICTURE_BZIP2 || header.size > remaining || header.width > VXPicture16::kMaxWidth ||
        pixels > VXPicture16::kMaxPixels)
        return false;
    // Raw pixels must fill the record exactly: 64 x 32 needs 4096 bytes. An empty 0 x 0 record of
    // size 0 passes here, while a packed one is refused below.
    if (header.compression == VXPICTURE_RAW)
        return header.size == expected;
    return expected != 0 && header.size != 0;
}

// bzip2 asks for some megabytes of work tables for each picture, packing or unpacking; a level
// unpacks dozens of pictures and a thumbnail is packed at every save, so the tables are kept for
// the next picture of this thread instead of being allocated and faulted in again. The bytes are
// the same.
struct BzipTables
{
    struct Table
    {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        bool lent = false;
    };
    std::vector<Table> tables;

    static void* Lend(void* opaque, int count, int size)
    {
        auto* self = static_cast<BzipTables*>(opaque);
        const size_t wanted = static_cast<size_t>(count) * static_cast<size_t>(size);
        for (Table& table : self->tables)
            if (!table.lent && table.size == wanted)
            {
                table.lent = true;
                return table.bytes.get();
            }
        Table table;
        table.bytes.reset(new (std::nothrow) char[wanted == 0 ? 1 : wanted]);
        if (!table.bytes)
            return nullptr;
        table.size = wanted;
        table.lent = true;
        // Growing the vector moves the Table entries but not the char arrays they own, so
        // addresses already lent stay valid.
        self->tables.push_back(std::move(table));
        return self->tables.back().bytes.get();
    }
    // Marks the table free for the next Lend; the memory itself stays until the thread ends.
    static void GiveBack(void* opaque, void* address)
    {
        for (Table& table : static_cast<BzipTables*>(opaque)->tables)
            if (table.bytes.get() == address)
                table.lent = false;
    }
};

// A stream over whole buffers that borrows this thread's kept tables (the library's init calls
// leave the buffer fields alone).
bz_stream LendingStream(u8* out, unsigned int produced, const u8* in, u32 size)
{
    // One per thread, so lending needs no lock; a stream must be ended on the thread that started
    // it.
    thread_local BzipTables tables;
    bz_stream stream{};
    stream.bzalloc = BzipTables::Lend;
    stream.bzfree = BzipTables::GiveBack;
    stream.opaque = &tables;
    stream.next_in = reinterpret_cast<char*>(const_cast<u8*>(in));
    stream.avail_in = size;
    stream.next_out = reinterpret_cast<char*>(out);
    stream.avail_out = produced;
    return stream;
}

// The whole input into out, as BZ2_bzBuffToBuffCompress does at block size 9.
bool BzipCompress(u8* out, unsigned int& produced, const u8* in, u32 size)
{
    bz_stream stream = LendingStream(out, produced, in, size);
    if (BZ2_bzCompressInit(&stream, 9, 0, 0) != BZ_OK)
        return false;
    // One call is enough because all the input is there; when the output fills up first, the
    // result is not BZ_STREAM_END and Write stores the pixels raw.
    const bool finished = BZ2_bzCompress(&stream, BZ_FINISH) == BZ_STREAM_END;
    produced -= stream.avail_out;
    BZ2_bzCompressEnd(&stream);
    return finished;
}

// One whole stream into out, as BZ2_bzBuffToBuffDecompress does (small 0, verbosity 0): true
// only when the stream ended within the output.
bool BzipDecompress(u8* out, unsigned int& produced, const u8* in, u32 size)
{
    bz_stream stream = LendingStream(out, produced, in, size);
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        return false;
    const bool finished = BZ2_bzDecompress(&stream) == BZ_STREAM_END;
    produced -= stream.avail_out;
    BZ2_bzDecompressEnd(&stream);
    return finished;
}

} // namespace

const VXPictureInfo& VXPicture16::ReadInfo(const std::string& fileName)
{
    // Cleared first, so a file that cannot be opened or is too short for a header gives zeros.
    m_info = VXPictureInfo();
    VXFile file;
    RecordHeader header;
    if (file.Open(fileName, VXFILE_READ) == VXFILE_OK && ReadHeader(&file, header))
    {
        m_info.width = header.width;
        m_info.height = header.height;
        m_info.bitsPerPixel = 16;
        m_info.byteSize = static_cast<u32>(header.width) * header.height * 2;
    }
    return m_info;
}

bool VXPicture16::Load(const std::string& fileName)
{
    VXFile file;
    if (file.Open(fileName, VXFILE_READ) != VXFILE_OK)
        return false;
    return Read(&file);
}

bool VXPicture16::Save(const std::string& fileName)
{
    VXFile file;
    if (file.Open(fileName, VXFILE_WRITE) != VXFILE_OK)
        return false;
    const bool written = Write(&file);
    // Close comes first in the test so that it runs even after a failed Write, and its own failure
    // counts as well.
    return file.Close() == VXFILE_OK && written;
}

bool VXPicture16::Skip(VXFile* file)
{
    RecordHeader header;
    if (!ReadHeader(file, header) || !IsSound(header, Remaining(file)))
        return false;
    return file->Seek(static_cast<i32>(header.size), 1) == VXFILE_OK;
}

bool VXPicture16::Read(VXFile* file)
{
    RecordHeader header;
    const bool haveHeader = ReadHeader(file, header);
    // Set before any check, so after a failure these may describe a record whose pixels were not
    // kept; callers must go by the result.
    m_width = header.width;
    m_height = header.height;
    m_pitch = static_cast<u16>(header.width * 2);
    m_format = VXPICTURE_16BIT;
    FreePixels();
    m_pixels.reset();
    if (!haveHeader)
        return false;
    if (!IsSound(header, Remaining(file)))
    {
        ReportError(0, "VXPicture", __LINE__, "Invalid picture record (%ux%u, compression %u, %u bytes)",
                    header.width, header.height, header.compression, header.size);
        return false;
    }
    // Fits 32 bits because IsSound caps the pixels at 67108864, which makes at most 134217728
    // bytes.
    const u32 expected = static_cast<u32>(header.width) * header.height * 2;
    std::unique_ptr<u8[]> pixels = Allocate(expected);
    if (!pixels)
        return false;

    bool ok = false;
    if (header.compression == VXPICTURE_RAW)
    {
        ok = file->Serialize(pixels.get(), header.size) == VXFILE_OK;
    }
    else
    {
        std::unique_ptr<u8[]> packed = Allocate(header.size);
        if (!packed || file->Serialize(packed.get(), header.size) != VXFILE_OK)
            return false;
        if (header.compression == VXPICTURE_ZLIB)
        {
            uLongf produced = expected;
            // uncompress also succeeds on a stream that fills less than the buffer, so the length
            // must be compared too.
            ok = uncompress(pixels.get(), &produced, packed.get(), header.size) == Z_OK &&
                 produced == expected;
        }
        else
        {
            unsigned int produced = expected;
            ok = BzipDecompress(pixels.get(), produced, packed.get(), header.size) && produced == expected;
        }
        if (!ok)
            ReportError(0, "VXPicture", __LINE__, "Unable to decompress a picture record");
    }
    if (!ok)
        return false;
    m_pixels = std::move(pixels);
    m_dataSize = expected;
    // Counts the stored bytes without the header. m_compression is left alone, since it chooses
    // how Write packs and not how this record was packed.
    m_storedSize = header.size;
    return true;
}

bool VXPicture16::Write(VXFile* file)
{
    // The format test must come first: ConvertTo gives false for a picture already in 5-6-5.
    if (!HasData() || (m_format != VXPICTURE_16BIT && !ConvertTo(VXPICTURE_16BIT)))
        return false;

    if (m_compression == VXPICTURE_ZLIB || m_compression == VXPICTURE_BZIP2)
    {
        // Room for the worst case, so incompressible pixels never make the compressor fail.
        const u64 capacity = m_compression == VXPICTURE_ZLIB ? compressBound(m_dataSize)
                                                             : m_dataSize + m_dataSize / 100ull + 601;
        // For bzip2, 614400 bytes of pixels get 614400 + 6144 + 601 = 621145 bytes of room. A null
        // buffer leaves ok false and leads to the raw record below.
        std::unique_ptr<u8[]> packed = Allocate(capacity);
        bool ok = false;
        u32 length = 0;
        if (packed && m_compression == VXPICTURE_ZLIB)
        {
            uLongf produced = static_cast<uLongf>(capacity);
            ok = compress(packed.get(), &produced, m_pixels.get(), m_dataSize) == Z_OK;
            length = static_cast<u32>(produced);
        }
        else if (packed)
        {
            unsigned int produced = static_cast<unsigned int>(capacity);
            ok = BzipCompress(packed.get(), produced, m_pixels.get(), m_dataSize);
            length = produced;
        }
        // Packing must win at least one byte: 4096 bytes packed to 4096 go out raw, which spares
        // the reader the unpacking.
        if (ok && length < m_dataSize)
        {
            m_storedSize = length;
            return WriteHeader(file, {m_width, m_height, m_compression, length}) &&
                   file->Serialize(packed.get(), length) == VXFILE_OK;
        }
    }

    m_storedSize = m_dataSize;
    return WriteHeader(file, {m_width, m_height, VXPICTURE_RAW, m_dataSize}) &&
           file->Serialize(m_pixels.get(), m_dataSize) == VXFILE_OK;
}
