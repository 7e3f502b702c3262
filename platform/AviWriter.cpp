#include "platform/AviWriter.h"

#include <cstring>

namespace platform
{

namespace
{

// Sizes in RIFF are 32-bit, and many readers take them as signed: stay below 2 GB.
constexpr uint64_t kMaxFileSize = 0x7FFFFFFFull;

// Offsets of the fields that Close fills in once the frame count is known.
constexpr long kRiffSizeAt = 4;
constexpr long kTotalFramesAt = 48;
constexpr long kStreamLengthAt = 140;
constexpr long kMoviSizeAt = 216;
constexpr long kHeaderBytes = 224;

void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutId(std::vector<uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

bool Patch32(std::FILE* file, long at, uint32_t value)
{
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return std::fseek(file, at, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
}

} // namespace

AviWriter::~AviWriter()
{
    Close();
}

bool AviWriter::Open(const std::string& nativePath, uint32_t width, uint32_t height, uint32_t framesPerSecond)
{
    Close();
    if (width == 0 || height == 0 || framesPerSecond == 0 || uint64_t(width) * height * 2 > kMaxFileSize / 2)
        return false;
    m_file = std::fopen(nativePath.c_str(), "wb");
    if (!m_file)
        return false;
    m_width = width;
    m_height = height;
    m_rate = framesPerSecond;
    m_frameBytes = width * height * 2;
    m_index.clear();

    std::vector<uint8_t> h;
    PutId(h, "RIFF");
    Put32(h, 0); // patched
    PutId(h, "AVI ");
    PutId(h, "LIST");
    Put32(h, 192);
    PutId(h, "hdrl");
    PutId(h, "avih");
    Put32(h, 56);
    Put32(h, 1000000 / framesPerSecond); // microseconds per frame
    Put32(h, m_frameBytes * framesPerSecond);
    Put32(h, 0);    // padding granularity
    Put32(h, 0x10); // has index
    Put32(h, 0);    // total frames, patched
    Put32(h, 0);    // initial frames
    Put32(h, 1);    // streams
    Put32(h, m_frameBytes);
    Put32(h, width);
    Put32(h, height);
    for (int i = 0; i < 4; i++)
        Put32(h, 0);
    PutId(h, "LIST");
    Put32(h, 116);
    PutId(h, "strl");
    PutId(h, "strh");
    Put32(h, 56);
    PutId(h, "vids");
    Put32(h, 0); // handler: uncompressed
    Put32(h, 0); // flags
    Put16(h, 1); // priority
    Put16(h, 0); // language
    Put32(h, 0); // initial frames
    Put32(h, 1); // scale
    Put32(h, framesPerSecond);
    Put32(h, 0); // start
    Put32(h, 0); // length, patched
    Put32(h, m_frameBytes);
    Put32(h, 0xFFFFFFFF); // quality: default
    Put32(h, 0);          // sample size: frames vary (empty ones)
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, width);
    Put16(h, height);
    PutId(h, "strf");
    Put32(h, 40);
    Put32(h, 40);
    Put32(h, width);
    Put32(h, height); // positive: rows run bottom up
    Put16(h, 1);
    Put16(h, 16);
    Put32(h, 0); // uncompressed RGB, which at 16 bits means 5-5-5
    Put32(h, m_frameBytes);
    Put32(h, 2835); // 72 pixels per inch
    Put32(h, 2835);
    Put32(h, 0);
    Put32(h, 0);
    PutId(h, "LIST");
    Put32(h, 4); // patched
    m_moviStart = long(h.size());
    PutId(h, "movi");

    if (long(h.size()) != kHeaderBytes || std::fwrite(h.data(), 1, h.size(), m_file) != h.size())
    {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    m_fileSize = h.size();
    return true;
}

bool AviWriter::WriteChunk(const char* id, const void* data, uint32_t size)
{
    uint64_t chunkBytes = 8 + size + (size & 1);
    // Room must stay for this frame's index entry and those of every frame before it.
    if (m_fileSize + chunkBytes + 8 + 16 * (m_index.size() + 1) > kMaxFileSize)
        return false;
    std::vector<uint8_t> header;
    PutId(header, id);
    Put32(header, size);
    uint8_t pad = 0;
    if (std::fwrite(header.data(), 1, 8, m_file) != 8 ||
        (size && std::fwrite(data, 1, size, m_file) != size) ||
        ((size & 1) && std::fwrite(&pad, 1, 1, m_file) != 1))
        return false;
    m_index.push_back(IndexEntry{uint32_t(m_fileSize - m_moviStart), size});
    m_fileSize += chunkBytes;
    return true;
}

bool AviWriter::WriteFrame(uint32_t position, const void* pixels, uint32_t byteCount)
{
    if (!m_file || byteCount != m_frameBytes || position < m_index.size())
        return false;
    while (m_index.size() < position)
        if (!WriteChunk("00db", nullptr, 0))
            return false;
    return WriteChunk("00db", pixels, byteCount);
}

bool AviWriter::Close()
{
    if (!m_file)
        return true;
    std::vector<uint8_t> index;
    PutId(index, "idx1");
    Put32(index, uint32_t(16 * m_index.size()));
    for (const IndexEntry& entry : m_index)
    {
        PutId(index, "00db");
        Put32(index, entry.size ? 0x10 : 0); // key frame, unless it is an empty repeat
        Put32(index, entry.offset);
        Put32(index, entry.size);
    }
    bool ok = std::fwrite(index.data(), 1, index.size(), m_file) == index.size();
    uint32_t frames = uint32_t(m_index.size());
    ok = ok && Patch32(m_file, kRiffSizeAt, uint32_t(m_fileSize + index.size() - 8));
    ok = ok && Patch32(m_file, kTotalFramesAt, frames);
    ok = ok && Patch32(m_file, kStreamLengthAt, frames);
    ok = ok && Patch32(m_file, kMoviSizeAt, uint32_t(m_fileSize - m_moviStart));
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    m_index.clear();
    return ok;
}

} // namespace platform
