#pragma once

#include "VXLibNG/VXPicture.h"

// Compression of the pixels in a picture record.
enum VXPictureCompression : u32
{
    VXPICTURE_RAW = 0,
    VXPICTURE_ZLIB = 1,
    VXPICTURE_BZIP2 = 2,
};

// A picture stored as a picture record: u16 width, u16 height, u32 compression, u32 size and
// size bytes of 5-6-5 pixels, raw or as one zlib or bzip2 stream. Resource files and picture
// packs carry their bitmaps this way.
class VXPicture16 : public VXPicture
{
public:
    static constexpr u32 kHeaderSize = 12;
    // Bounds of a record, checked before anything is allocated: a row's bytes must fit the 16-bit
    // pitch, and no picture of the game comes near 8192 x 8192 pixels (128 MiB), while a few
    // hundred compressed bytes can claim gigabytes.
    static constexpr u32 kMaxWidth = 0x7FFF;
    static constexpr u32 kMaxPixels = 8192u * 8192u;

    VXPicture16() = default;

    const VXPictureInfo& ReadInfo(const std::string& fileName) override;
    bool Load(const std::string& fileName) override;
    // Fails on a short record, a size that disagrees with width x height, or a stream that
    // does not decompress to exactly width x height x 2 bytes.
    bool Read(VXFile* file) override;
    bool Save(const std::string& fileName) override;
    // Converts to 5-6-5 first. Pixels that do not compress below their raw size, or that the
    // compressor refuses, are stored raw; false when a write fails.
    bool Write(VXFile* file) override;

    // Passes over one record without decoding it; false when the record is not sound.
    static bool Skip(VXFile* file);

    u32 GetCompression() const { return m_compression; }
    void SetCompression(u32 compression) { m_compression = compression; }
    u32 GetStoredSize() const { return m_storedSize; }

private:
    u32 m_compression = VXPICTURE_BZIP2;
    u32 m_storedSize = 0;
};
