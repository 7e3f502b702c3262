/*
 * Holds a picture's pixels in one owned buffer and converts, scales, filters, crops and copies
 * them, also to and from drawing surfaces. Operations that need a new buffer fill it first and
 * swap it in at the end, together with the format, size, pitch and m_dataSize that describe it, so
 * a failed allocation leaves the old picture in place. Scaling and filtering work on 15- and
 * 16-bit pixels only, so other formats go through ConvertTo first. A m_dataSize of 0 stands for a
 * picture without pixels.
 */
#include "VXLibNG/VXPicture.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// Pixels are stored low byte first; reading bytes makes this independent of alignment and of the
// host's byte order.
u16 LoadWord(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

// Bits above the sixteenth are dropped, which the 15-to-16-bit conversion relies on.
void StoreWord(u8* p, u32 value)
{
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
}

// Brightness keys of the median filter; coarse on purpose, ties may land either way.
u32 BrightnessKey(u32 format, u32 c)
{
    // Green counts with its top four bits only, so full green scores 15 / 3 = 5 while full red or
    // blue scores 31 / 3 = 10.
    if (format == VXPICTURE_16BIT)
        return ((c >> 11) + ((c >> 7) & 0xF) + (c & 0x1F)) / 3;
    return (((c >> 11) & 0xF) + ((c >> 5) & 0x1E) + (c & 0x1F)) / 3;
}

} // namespace

VXPicture::~VXPicture() = default;

// The size is taken as 64 bits so that callers can multiply without wrapping, and is refused when
// it does not fit 32 bits. Zero bytes still yield a one-byte buffer, so null means failure and
// nothing else. The memory is not cleared.
std::unique_ptr<u8[]> VXPicture::Allocate(u64 bytes)
{
    if (bytes > 0xFFFFFFFFull)
        return nullptr;
    return std::unique_ptr<u8[]>(new (std::nothrow) u8[bytes ? bytes : 1]);
}

// A 15-bit pixel takes 16 bits in memory. An unknown format gives 0, which GetSubPicture treats as
// nothing to copy.
u32 VXPicture::BitsPerPixel(u32 format)
{
    switch (format)
    {
    case VXPICTURE_1BIT:
        return 1;
    case VXPICTURE_8BIT:
        return 8;
    case VXPICTURE_15BIT:
    case VXPICTURE_16BIT:
        return 16;
    case VXPICTURE_24BIT:
        return 24;
    case VXPICTURE_32BIT:
        return 32;
    default:
        return 0;
    }
}

// Goes by m_dataSize, not the pointer, so the two must be set together. Format and dimensions stay
// as they were.
void VXPicture::FreePixels()
{
    if (m_dataSize != 0)
    {
        m_pixels.reset();
        m_dataSize = 0;
    }
}

const VXPictureInfo& VXPicture::ReadInfo(const std::string&)
{
    return m_info;
}

// Load, Read, Save and Write handle no file format here: they report failure and leave the picture
// untouched.
bool VXPicture::Load(const std::string&)
{
    return false;
}

bool VXPicture::Read(VXFile*)
{
    return false;
}

bool VXPicture::Save(const std::string&)
{
    return false;
}

bool VXPicture::Write(VXFile*)
{
    return false;
}

// Takes ownership of the buffer, which must hold at least pitch times height bytes, because the
// size is calculated and cannot be checked. Rows are packed without padding: 640 pixels of 24 bits
// give a pitch of 1920. A null buffer leaves a picture with dimensions but no data.
void VXPicture::SetPixels(u32 format, u16 width, u16 height, std::unique_ptr<u8[]> pixels)
{
    FreePixels();
    m_format = format;
    m_width = width;
    m_height = height;
    m_pitch = static_cast<u16>(width * BitsPerPixel(format) / 8);
    m_pixels = std::move(pixels);
    m_dataSize = m_pixels ? static_cast<u32>(m_pitch) * height : 0;
}

// Handles 15 to 16 bits and back, either of them to 24, and 24 to either; other pairs return
// false. So does asking for the current format, which is why a caller compares formats first.
// Pixels are walked as one run without regard to pitch, so the rows must be packed.
bool VXPicture::ConvertTo(u32 format)
{
    if (!HasData() || format == m_format)
        return false;
    const u32 from = m_format;
    const u32 pixelCount = static_cast<u32>(m_width) * m_height;

    if ((from == VXPICTURE_15BIT && format == VXPICTURE_16BIT) ||
        (from == VXPICTURE_16BIT && format == VXPICTURE_15BIT))
    {
        // Both formats use two bytes a pixel, so this works in place. Going up, red and green move
        // one bit left and green gains a zero low bit: 0x7FFF becomes 0xFFDF. Going down, green
        // loses its lowest bit: 0xFFFF becomes 0x7FFF.
        u8* p = m_pixels.get();
        for (u32 i = 0; i < m_dataSize / 2; ++i, p += 2)
        {
            const u32 c = LoadWord(p);
            if (format == VXPICTURE_16BIT)
                StoreWord(p, ((c & 0xFFE0) << 1) | (c & 0x1F));
            else
                StoreWord(p, ((c >> 1) & 0x7FE0) | (c & 0x1F));
        }
        m_format = format;
        return true;
    }

    if ((from == VXPICTURE_15BIT || from == VXPICTURE_16BIT) && format == VXPICTURE_24BIT)
    {
        std::unique_ptr<u8[]> out = Allocate(static_cast<u64>(pixelCount) * 3);
        if (!out)
        {
            ReportError(0, "VXPicture", __LINE__,
                        from == VXPICTURE_16BIT
                            ? "Unable to allocate new picture when trying to convert from 16 to 24 bits"
                            : "Unable to allocate new picture when trying to convert from 15 to 24 bits");
            return false;
        }
        // The smaller count keeps the loop inside both the source data and the new buffer.
        const u32 count = std::min(m_dataSize / 2, pixelCount);
        const u8* src = m_pixels.get();
        u8* dst = out.get();
        for (u32 i = 0; i < count; ++i, src += 2, dst += 3)
        {
            const u32 c = LoadWord(src);
            if (from == VXPICTURE_16BIT)
            {
                // Red goes into the first byte. Scaling by 8 and 4 leaves the low bits zero, so
                // 16-bit white becomes 248, 252, 248 and not 255 throughout.
                dst[0] = static_cast<u8>((c >> 11) * 8);
                dst[1] = static_cast<u8>(((c >> 5) & 0x3F) * 4);
                dst[2] = static_cast<u8>((c & 0x1F) * 8);
            }
            else
            {
                dst[0] = static_cast<u8>(((c >> 10) & 0x1F) * 8);
                dst[1] = static_cast<u8>(((c >> 5) & 0x1F) * 8);
                dst[2] = static_cast<u8>((c & 0x1F) * 8);
            }
        }
        // This frees the old buffer, so it has to wait until src has been read to the end.
        m_pixels = std::move(out);
        m_format = format;
        m_pitch = static_cast<u16>(m_width * 3);
        m_dataSize = pixelCount * 3;
        return true;
    }

    if (from == VXPICTURE_24BIT && (format == VXPICTURE_15BIT || format == VXPICTURE_16BIT))
    {
        std::unique_ptr<u8[]> out = Allocate(static_cast<u64>(pixelCount) * 2);
        if (!out)
        {
            ReportError(0, "VXPicture", __LINE__,
                        "Unable to allocate new picture when trying to convert from 24 to 16 bits");
            return false;
        }
        const u32 count = std::min(m_dataSize / 3, pixelCount);
        const u8* src = m_pixels.get();
        u8* dst = out.get();
        for (u32 i = 0; i < count; ++i, src += 3, dst += 2)
        {
            const u32 r = src[0], g = src[1], b = src[2];
            // The low bits of each channel are cut off, not rounded: 255, 128, 64 becomes 0xFC08
            // in 16 bits and 0x7E08 in 15.
            if (format == VXPICTURE_16BIT)
                StoreWord(dst, ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
            else
                StoreWord(dst, ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
        }
        m_pixels = std::move(out);
        m_format = format;
        m_pitch = static_cast<u16>(m_width * 2);
        m_dataSize = pixelCount * 2;
        return true;
    }
    return false;
}

// Mode 0 sends each source pixel to its scaled place and fills the gaps; mode 1 works from the new
// picture back and averages a block of source pixels for each new one. Both read the source as
// packed rows of two-byte pixels.
bool VXPicture::Resize(const VXGeoPoint2D& size, u32 mode)
{
    if (m_format != VXPICTURE_15BIT && m_format != VXPICTURE_16BIT)
        return false;
    if (mode > 1 || !HasData() || m_width == 0 || m_height == 0)
        return false;
    // Whole pixels only: a fractional size would address columns past the new rows.
    if (!(size.x >= 1.0f && size.y >= 1.0f && size.x <= 65535.0f && size.y <= 65535.0f))
        return false;
    // The range test above is negated as a whole so that a NaN size fails it too. The casts drop
    // the fraction: 100.7 becomes 100.
    const u32 newWidth = static_cast<u32>(size.x);
    const u32 newHeight = static_cast<u32>(size.y);
    std::unique_ptr<u8[]> out = Allocate(static_cast<u64>(newWidth) * newHeight * 2);
    if (!out)
    {
        ReportError(0, "VXPicture", __LINE__, "Unable to allocate a new picture to resize the old one");
        return false;
    }
    const u8* src = m_pixels.get();
    u8* dst = out.get();

    if (mode == 0)
    {
        const float scaleX = size.x / m_width;
        const float scaleY = size.y / m_height;
        // Enlarging leaves gaps that no source pixel reaches; they repeat the pixel to their left,
        // or the row above, so the result has no holes.
        std::vector<u8> reached(static_cast<size_t>(newWidth) * newHeight, 0);
        for (u32 y = 0; y < m_height; ++y)
        {
            const u32 ty = static_cast<u32>(y * scaleY);
            if (ty >= newHeight)
                continue;
            for (u32 x = 0; x < m_width; ++x)
            {
                const u32 tx = static_cast<u32>(x * scaleX);
                // The scale uses the unrounded size, so a target can land one past the end: from
                // 1000 columns to 100.7, column 999 maps to 100, outside 0 to 99.
                if (tx >= newWidth)
                    continue;
                // When shrinking, several source pixels share a target and the last one written
                // stays.
                std::memcpy(dst + (static_cast<size_t>(ty) * newWidth + tx) * 2,
                            src + (static_cast<size_t>(y) * m_width + x) * 2, 2);
                reached[static_cast<size_t>(ty) * newWidth + tx] = 1;
            }
        }
        // Source row and column 0 always land on new row and column 0, so every new row that
        // was reached starts with a reached pixel, and new row 0 is reached.
        for (u32 j = 0; j < newHeight; ++j)
        {
            u8* row = dst + static_cast<size_t>(j) * newWidth * 2;
            const u8* flags = reached.data() + static_cast<size_t>(j) * newWidth;
            // Rows are finished from the top down, so the row above is already free of gaps when
            // it is copied.
            if (j > 0 && std::find(flags, flags + newWidth, 1) == flags + newWidth)
            {
                std::memcpy(row, row - static_cast<size_t>(newWidth) * 2, static_cast<size_t>(newWidth) * 2);
                continue;
            }
            // Going left to right lets a filled pixel pass its value on. From 2 columns to 4, the
            // source lands on 0 and 2, and columns 1 and 3 repeat them.
            for (u32 i = 1; i < newWidth; ++i)
            {
                if (!flags[i])
                    std::memcpy(row + i * 2, row + (i - 1) * 2, 2);
            }
        }
    }
    else
    {
        // From 640 columns to 200 the step is 3.2 and the block 3 wide, so new column 4 starts at
        // 12.8, cut to 12, and averages columns 12 to 14. When enlarging, the step falls below 1
        // and the block stays at one pixel, which simply repeats source pixels.
        const float stepX = m_width / size.x;
        const float stepY = m_height / size.y;
        const u32 blockW = std::max(1u, static_cast<u32>(stepX));
        const u32 blockH = std::max(1u, static_cast<u32>(stepY));
        for (u32 j = 0; j < newHeight; ++j)
        {
            // Kept on the last row at most, so at least one row is left for the block, and the
            // count divided by below cannot be 0.
            const u32 row = std::min(static_cast<u32>(j * stepY), static_cast<u32>(m_height - 1));
            const u32 rows = std::min(blockH, m_height - row);
            for (u32 i = 0; i < newWidth; ++i)
            {
                const u32 col = std::min(static_cast<u32>(i * stepX), static_cast<u32>(m_width - 1));
                const u32 cols = std::min(blockW, m_width - col);
                // 32-bit sums: 16-bit ones wrap past about a thousand pixels a block.
                u32 red = 0, green = 0, blue = 0;
                for (u32 by = 0; by < rows; ++by)
                {
                    const u8* p = src + ((static_cast<size_t>(row) + by) * m_width + col) * 2;
                    for (u32 bx = 0; bx < cols; ++bx, p += 2)
                    {
                        const u32 c = LoadWord(p);
                        if (m_format == VXPICTURE_16BIT)
                        {
                            red += c >> 11;
                            // Green stays on its six-bit scale with the lowest bit cleared, so a
                            // full 63 counts as 62; the packing below therefore needs no further
                            // shift of the value.
                            green += (c >> 5) & 0x3E;
                        }
                        else
                        {
                            red += (c >> 10) & 0x1F;
                            green += (c >> 5) & 0x1F;
                        }
                        blue += c & 0x1F;
                    }
                }
                const u32 count = rows * cols;
                red /= count;
                green /= count;
                blue /= count;
                const u32 c = m_format == VXPICTURE_16BIT
                                  ? (red << 11) | ((green & 0x3F) << 5) | (blue & 0x1F)
                                  : ((red & 0x1F) << 10) | ((green & 0x1F) << 5) | (blue & 0x1F);
                StoreWord(dst + (static_cast<size_t>(j) * newWidth + i) * 2, c);
            }
        }
    }

    // The old size and pixels are in use until here, so the fields change only after the last
    // block.
    m_pixels = std::move(out);
    m_width = static_cast<u16>(newWidth);
    m_height = static_cast<u16>(newHeight);
    m_pitch = static_cast<u16>(newWidth * 2);
    m_dataSize = newWidth * newHeight * 2;
    return true;
}

// Replaces each pixel by the one of middle brightness in the window around it. The result goes to
// a separate buffer because later windows must still see the original neighbours.
bool VXPicture::MedianFilter(u32 windowWidth, u32 windowHeight)
{
    if (m_format != VXPICTURE_15BIT && m_format != VXPICTURE_16BIT)
        return false;
    if (!HasData() || windowWidth == 0 || windowHeight == 0)
        return false;
    std::unique_ptr<u8[]> out = Allocate(static_cast<u64>(m_width) * m_height * 2);
    if (!out)
        return false;
    // The window reaches equally far to both sides, so a width of 3 or 4 gives a reach of 1 and
    // spans three columns.
    const i32 halfW = static_cast<i32>(windowWidth - 1) / 2;
    const i32 halfH = static_cast<i32>(windowHeight - 1) / 2;
    std::vector<std::pair<u32, u16>> window;
    window.reserve(static_cast<size_t>(windowWidth) * windowHeight);
    const u8* src = m_pixels.get();
    for (i32 y = 0; y < m_height; ++y)
    {
        for (i32 x = 0; x < m_width; ++x)
        {
            window.clear();
            for (i32 dy = -halfH; dy <= halfH; ++dy)
            {
                for (i32 dx = -halfW; dx <= halfW; ++dx)
                {
                    const i32 px = x + dx, py = y + dy;
                    u16 c = 0;
                    // Positions outside the picture enter the window as 0, so they pull results
                    // along the edges towards black.
                    if (px >= 0 && py >= 0 && px < m_width && py < m_height)
                        c = LoadWord(src + (static_cast<size_t>(py) * m_width + px) * 2);
                    window.emplace_back(BrightnessKey(m_format, c), c);
                }
            }
            // Even window sizes have fewer positions than a x b; pick within what was filled.
            const size_t middle =
                std::min(static_cast<size_t>(windowWidth) * windowHeight / 2, window.size() - 1);
            // Only the middle element has to be in place, so a full sort is not needed. Each key
            // carries its pixel, and the output is therefore a colour found in the window, not a
            // mixed one.
            std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(middle),
                             window.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            StoreWord(out.get() + (static_cast<size_t>(y) * m_width + x) * 2, window[middle].second);
        }
    }
    m_pixels = std::move(out);
    m_dataSize = static_cast<u32>(m_width) * m_height * 2;
    return true;
}

// Returns a new picture that the caller must delete, or null when memory runs out. A rectangle
// that misses the picture is no failure: it gives a picture of size 0 without pixels.
VXPicture* VXPicture::GetSubPicture(const VXGeoPoint2D& origin, const VXGeoPoint2D& size) const
{
    const u32 bits = BitsPerPixel(m_format);
    // Clip the rectangle to the picture so no row is read outside the pixels.
    const double left = std::max(0.0, std::floor(static_cast<double>(origin.x)));
    const double top = std::max(0.0, std::floor(static_cast<double>(origin.y)));
    // The far edge is worked out from the unclipped origin, so what lies outside is cut off and
    // not shifted in: x = -10 with a width of 50 gives columns 0 to 39.
    const double right =
        std::min(static_cast<double>(m_width), std::floor(static_cast<double>(origin.x) + size.x));
    const double bottom =
        std::min(static_cast<double>(m_height), std::floor(static_cast<double>(origin.y) + size.y));
    u32 width = 0, height = 0;
    if (HasData() && bits != 0 && right > left && bottom > top)
    {
        width = static_cast<u32>(right - left);
        height = static_cast<u32>(bottom - top);
    }
    const u32 rowBytes = width * bits / 8;
    std::unique_ptr<u8[]> buffer = Allocate(static_cast<u64>(rowBytes) * height);
    VXPicture* part = buffer ? new (std::nothrow) VXPicture : nullptr;
    if (!part)
    {
        ReportError(0, "VXPicture", __LINE__, "Unable to allocate a chunk of ram to resize the picture");
        return nullptr;
    }
    // Offset of the first pixel: for 24 bits, a pitch of 1920, left 10 and top 2, it is 30 + 3840
    // = 3870. Adding 7 changes nothing for whole-byte pixels.
    const u32 firstByte =
        (static_cast<u32>(left) * bits + 7) / 8 + static_cast<u32>(m_pitch) * static_cast<u32>(top);
    for (u32 row = 0; row < height && rowBytes != 0; ++row)
        std::memcpy(buffer.get() + static_cast<size_t>(row) * rowBytes,
                    m_pixels.get() + firstByte + static_cast<size_t>(row) * m_pitch, rowBytes);

    part->m_format = m_format;
    part->m_info = m_info;
    part->m_width = static_cast<u16>(width);
    part->m_height = static_cast<u16>(height);
    part->m_pitch = static_cast<u16>(rowBytes);
    part->m_dataSize = rowBytes * height;
    // An empty part drops the one-byte buffer that Allocate gave, keeping pixels and m_dataSize in
    // step.
    if (part->m_dataSize != 0)
        part->m_pixels = std::move(buffer);
    // The part remembers the size of the picture it was cut from.
    part->m_sourceSize = VXGeoVector2D(m_width, m_height);
    return part;
}

// The copy is made before the own pixels are freed, so when memory runs out this returns false and
// the picture is unchanged.
bool VXPicture::Assign(const VXPicture& other)
{
    if (&other == this)
        return true;
    std::unique_ptr<u8[]> copy;
    if (other.m_dataSize != 0)
    {
        copy = Allocate(other.m_dataSize);
        if (!copy)
            return false;
        std::memcpy(copy.get(), other.m_pixels.get(), other.m_dataSize);
    }
    FreePixels();
    m_format = other.m_format;
    m_info = other.m_info;
    m_dataSize = other.m_dataSize;
    m_width = other.m_width;
    m_height = other.m_height;
    m_pitch = other.m_pitch;
    m_sourceSize = other.m_sourceSize;
    m_pixels = std::move(copy);
    return true;
}

// Replaces the picture with the surface's contents. The old pixels are given up only once both the
// viewport and the new buffer are there.
bool VXPicture::CopyFromSurface(VXDrawManager* drawManager, VXSurfaceId surface)
{
    VXViewport view;
    if (!drawManager || !drawManager->GetViewport(surface, view, 0))
        return false;
    const u32 bytes = static_cast<u32>(view.width) * view.height * 2;
    std::unique_ptr<u8[]> pixels = Allocate(bytes);
    if (!pixels)
    {
        // A viewport that was obtained must be released on each way out, this one included.
        drawManager->ReleaseViewport(view);
        return false;
    }
    FreePixels();
    // The new pixels hold their colours directly, so the palette of an 8-bit picture has no
    // further use.
    if (m_format == VXPICTURE_8BIT)
        m_palette.reset();
    m_format = drawManager->GetBitDepth() == 16 ? VXPICTURE_16BIT : VXPICTURE_15BIT;
    m_width = view.width;
    m_height = view.height;
    m_pitch = static_cast<u16>(view.width * 2);
    // Rows are copied one at a time because view.Row supplies each row's address, while the
    // picture packs its rows.
    for (u32 y = 0; y < view.height; ++y)
        std::memcpy(pixels.get() + static_cast<size_t>(y) * m_pitch, view.Row(static_cast<i32>(y)), m_pitch);
    drawManager->ReleaseViewport(view);
    m_pixels = std::move(pixels);
    m_dataSize = bytes;
    return true;
}

// Picture and surface must have exactly the same size; nothing is scaled or clipped. The picture
// itself may change, as it is converted to the screen's format and stays that way, so a 24-bit
// picture loses its low colour bits.
bool VXPicture::CopyToSurface(VXDrawManager* drawManager, VXSurfaceId surface)
{
    if (!drawManager || !HasData())
        return false;
    if (drawManager->GetSurfaceWidth(surface) != m_width ||
        drawManager->GetSurfaceHeight(surface) != m_height)
        return false;
    const u16 depth = drawManager->GetBitDepth();
    // For a depth other than 15 or 16 the picture keeps its format.
    const u32 screenFormat = depth == 16 ? VXPICTURE_16BIT : depth == 15 ? VXPICTURE_15BIT : m_format;
    // The result of ConvertTo can be ignored: a failure leaves the old format, and the test below
    // turns away what is not 15 or 16 bits.
    if (m_format != screenFormat)
        ConvertTo(screenFormat);
    // Only 16-bit pixels fit a surface's rows.
    if (m_format != VXPICTURE_15BIT && m_format != VXPICTURE_16BIT)
        return false;
    VXViewport view;
    if (!drawManager->GetViewport(surface, view, 0))
        return false;
    // Only the visible pixels of a row are written, whatever the distance between the surface's
    // rows.
    const size_t rowBytes = static_cast<size_t>(m_width) * 2;
    for (u32 y = 0; y < m_height; ++y)
        std::memcpy(view.Row(static_cast<i32>(y)), m_pixels.get() + static_cast<size_t>(y) * m_pitch,
                    rowBytes);
    drawManager->ReleaseViewport(view);
    return true;
}
