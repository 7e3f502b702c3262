/*
 * Copies a drawing surface, scaled down by a whole divisor, into numbered 16-bit frames of an AVI
 * file. Start fixes the frame size, opens the writer and only then fills the frame buffer; a
 * non-empty buffer is what marks a recording as running. Both capture calls share one routine that
 * locks the surface, rebuilds the buffer and hands it to the writer. Stop empties the buffer, so
 * captures after it do nothing.
 */
#include "VXLibNG/AviRecorder.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace
{

// A 5-6-5 pixel as the file's 5-5-5: green keeps its top four bits only, as recordings always have.
u16 To555(u16 pixel)
{
    // Bit 5 of the result, the lowest green bit, is always 0: white 0xFFFF becomes 0x7FDF.
    return u16(((pixel >> 1) & 0x7FC0) | (pixel & 0x1F));
}

} // namespace

AviRecorder::~AviRecorder()
{
    Stop();
}

bool AviRecorder::Start(std::string& baseName, u32, u32 surfaceId, u16 sizeDivisor)
{
    // A running recording ends here even if this Start then fails.
    Stop();
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXViewport viewport;
    if (!drawManager || sizeDivisor == 0 || !drawManager->GetViewport(surfaceId, viewport, 0))
        return false;
    u16 width = viewport.width;
    u16 height = viewport.height;
    drawManager->ReleaseViewport(viewport);

    m_surfaceId = surfaceId;
    m_sizeDivisor = sizeDivisor;
    // The division drops the remainder: 800 columns at divisor 3 give 266.
    m_frameWidth = u16(width / sizeDivisor);
    m_frameHeight = u16(height / sizeDivisor);
    if (m_frameWidth == 0 || m_frameHeight == 0)
        return false;

    std::string name = baseName + ".avi";
    if (VXFile::Exists(name))
    {
        for (int n = 0; n < 999; n++)
        {
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), "_%03d", n);
            std::string candidate = baseName + suffix + ".avi";
            if (!VXFile::Exists(candidate))
            {
                name = candidate;
                break;
            }
        }
    }
    baseName = name;

    // Each recording is a file of its own and numbers its frames from 0.
    m_frameIndex = 0;
    if (!m_writer.Open(platform::FileSystem::ToNative(name), m_frameWidth, m_frameHeight, FRAMES_PER_SECOND))
        return false;
    // Sized only after the file has opened, so a failed Start leaves the recorder idle.
    m_frameBuffer.assign(size_t(m_frameWidth) * m_frameHeight, 0);
    return true;
}

bool AviRecorder::CaptureFrame()
{
    return Capture(false);
}

bool AviRecorder::CaptureFrameAveraged()
{
    return Capture(true);
}

bool AviRecorder::Capture(bool averaged)
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXViewport viewport;
    // The buffer is tested first, so an idle recorder never locks the surface. A failed lock skips
    // the frame without using up an index.
    if (m_frameBuffer.empty() || !drawManager || !drawManager->GetViewport(m_surfaceId, viewport, 0))
        return true;
    const i32 width = viewport.width;
    const i32 height = viewport.height;
    const i32 d = m_sizeDivisor;
    const bool sixteen = viewport.bitDepth == 16;

    // Rows from the bottom up; a surface that shrank since Start leaves the rest of the frame black.
    for (i32 outY = 0; outY < m_frameHeight; outY++)
    {
        u16* out = &m_frameBuffer[size_t(outY) * m_frameWidth];
        // With height 480 and divisor 2, outY 0 reads row 479 and outY 239 reads row 1.
        i32 row = height - 1 - outY * d;
        for (i32 outX = 0; outX < m_frameWidth; outX++)
        {
            i32 x = outX * d;
            if (row < 0 || x >= width)
            {
                out[outX] = 0;
                continue;
            }
            u16 p = viewport.At(x, row);
            if (!sixteen)
            {
                out[outX] = p;
                continue;
            }
            if (!averaged)
            {
                out[outX] = To555(p);
                continue;
            }
            // The block's right column and upper row stay inside the surface at its edges.
            i32 right = std::min(x + 1, width - 1);
            i32 above = std::max(row - 1, 0);
            // The block is always 2 x 2 neighbouring pixels, whatever the divisor.
            u16 q[4] = {p, viewport.At(right, row), viewport.At(x, above), viewport.At(right, above)};
            u32 red = 0, green = 0, blue = 0;
            for (u16 c : q)
            {
                red += c >> 11;
                // Green stays in six-bit scale with its lowest bit cleared, so four samples add up
                // to 248 at most.
                green += (c >> 5) & 0x3E;
                blue += c & 0x1F;
            }
            // Shifting by 2 divides by four, rounding down: reds 31, 31, 0, 0 sum to 62 and give
            // 15.
            u16 average = u16(((red >> 2) << 11) | (((green >> 2) & 0x3E) << 5) | ((blue >> 2) & 0x1F));
            out[outX] = To555(average);
        }
    }
    drawManager->ReleaseViewport(viewport);
    // The length is in bytes, two per pixel.
    m_writer.WriteFrame(u32(m_frameIndex), m_frameBuffer.data(), u32(m_frameBuffer.size() * 2));
    m_frameIndex++;
    return true;
}

bool AviRecorder::Stop()
{
    if (m_frameBuffer.empty())
        return true;
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    m_writer.Close();
    return true;
}
