#include "VXLibNG/VXPictureTGA.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

u16 Word(const u8* header, u32 offset)
{
    return static_cast<u16>(header[offset] | (header[offset + 1] << 8));
}

// Image descriptor bits giving where the first stored pixel lies.
constexpr u8 kRightToLeft = 0x10;
constexpr u8 kTopToBottom = 0x20;
// Low descriptor bits: attribute (opacity) bits per pixel; the top bit of a 16-bit pixel.
constexpr u8 kAttributeBits16 = 1;

} // namespace

const VXPictureInfo& VXPictureTGA::ReadInfo(const std::string& fileName)
{
    m_info = VXPictureInfo();
    VXFile file;
    u8 header[kHeaderSize];
    if (file.Open(fileName, VXFILE_READ) == VXFILE_OK && file.Serialize(header, kHeaderSize) == VXFILE_OK)
    {
        m_info.width = Word(header, 12);
        m_info.height = Word(header, 14);
        m_info.bitsPerPixel = header[16];
        m_info.byteSize = static_cast<u32>(m_info.width) * m_info.height * m_info.bitsPerPixel / 8;
    }
    return m_info;
}

bool VXPictureTGA::Load(const std::string& fileName)
{
    VXFile file;
    if (file.Open(fileName, VXFILE_READ) != VXFILE_OK)
        return false;
    return Read(&file);
}

bool VXPictureTGA::Save(const std::string& fileName)
{
    VXFile file;
    if (file.Open(fileName, VXFILE_WRITE) != VXFILE_OK)
        return false;
    const bool written = Write(&file);
    return file.Close() == VXFILE_OK && written;
}

bool VXPictureTGA::Read(VXFile* file)
{
    u8 header[kHeaderSize];
    if (file->Serialize(header, kHeaderSize) != VXFILE_OK)
        return false;
    FreePixels();
    m_width = Word(header, 12);
    m_height = Word(header, 14);

    const u32 idLength = header[0];
    const u32 colourMapType = header[1];
    const u32 imageType = header[2];
    const u32 colourMapLength = Word(header, 5);
    const u32 colourMapEntryBits = header[7];
    const u32 depth = header[16];
    const u8 descriptor = header[17];

    // Only uncompressed colour-mapped, true-colour and grey images store plain pixel rows.
    if (imageType < 1 || imageType > 3)
    {
        ReportError(0, "VXPicture", __LINE__, "Unsupported Targa image type %u", imageType);
        return false;
    }
    u32 format = 0;
    switch (depth)
    {
    case 8:
        format = VXPICTURE_8BIT;
        break;
    case 16:
        format = VXPICTURE_15BIT;
        break;
    case 24:
        format = VXPICTURE_24BIT;
        break;
    case 32:
        format = VXPICTURE_32BIT;
        break;
    default:
        return false;
    }

    // The ID field and any colour map stand between the header and the pixels.
    u32 skip = idLength;
    if (colourMapType == 1)
        skip += colourMapLength * ((colourMapEntryBits + 7) / 8);
    if (skip != 0 && file->Seek(static_cast<i32>(skip), 1) != VXFILE_OK)
        return false;

    const u32 bytesPerPixel = depth / 8;
    const u32 rowBytes = static_cast<u32>(m_width) * bytesPerPixel;
    const u64 total = static_cast<u64>(rowBytes) * m_height;
    const u32 remaining = file->GetSize() > file->GetPosition() ? file->GetSize() - file->GetPosition() : 0;
    if (total > remaining || rowBytes > 0xFFFF)
        return false;
    std::unique_ptr<u8[]> pixels = Allocate(total);
    if (!pixels)
        return false;
    const bool bottomUp = (descriptor & kTopToBottom) == 0;
    for (u32 row = 0; row < m_height; ++row)
    {
        u8* dst = pixels.get() + static_cast<size_t>(bottomUp ? m_height - 1 - row : row) * rowBytes;
        if (file->Serialize(dst, rowBytes) != VXFILE_OK)
            return false;
        // The attribute bit is no part of the colour.
        if (depth == 16)
            for (u32 at = 1; at < rowBytes; at += 2)
                dst[at] &= 0x7F;
        if (descriptor & kRightToLeft)
        {
            for (u32 left = 0, right = m_width ? m_width - 1u : 0; left < right; ++left, --right)
                std::swap_ranges(dst + left * bytesPerPixel, dst + (left + 1) * bytesPerPixel,
                                 dst + right * bytesPerPixel);
        }
    }
    m_format = format;
    m_pitch = static_cast<u16>(rowBytes);
    m_pixels = std::move(pixels);
    m_dataSize = static_cast<u32>(total);
    return true;
}

bool VXPictureTGA::Write(VXFile* file)
{
    if (!HasData())
        return false;
    if (m_format == VXPICTURE_16BIT && !ConvertTo(VXPICTURE_15BIT))
        return false;
    u8 depth = 0;
    if (m_format == VXPICTURE_15BIT)
        depth = 16;
    else if (m_format == VXPICTURE_24BIT)
        depth = 24;
    else
        return false;

    u8 header[kHeaderSize] = {};
    header[2] = 2; // uncompressed true colour
    header[12] = static_cast<u8>(m_width);
    header[13] = static_cast<u8>(m_width >> 8);
    header[14] = static_cast<u8>(m_height);
    header[15] = static_cast<u8>(m_height >> 8);
    header[16] = depth;
    // Rows go top first under a top-left origin, which every viewer shows upright; a file whose
    // origin is the bottom left is shown upside down by viewers that keep the rows as stored.
    // Each 16-bit pixel carries one attribute bit, set: viewers that honour it as the pixel's
    // opacity show a clear pixel otherwise.
    header[17] = static_cast<u8>(kTopToBottom | (depth == 16 ? kAttributeBits16 : 0));
    if (file->Serialize(header, kHeaderSize) != VXFILE_OK)
        return false;
    const u32 rowBytes = static_cast<u32>(m_width) * depth / 8;
    std::vector<u8> row(rowBytes);
    for (u32 y = 0; y < m_height; ++y)
    {
        std::memcpy(row.data(), m_pixels.get() + static_cast<size_t>(y) * m_pitch, rowBytes);
        if (depth == 16)
            for (u32 at = 1; at < rowBytes; at += 2)
                row[at] |= 0x80;
        if (file->Serialize(row.data(), rowBytes) != VXFILE_OK)
            return false;
    }
    return true;
}
