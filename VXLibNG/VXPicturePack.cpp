/*
 * Reads and writes packs as a plain run of picture records and shows them on the screen. The file
 * position is the pack's only cursor, so pictures come out in stored order, and one bad record
 * ends the reading until the pack is closed or opened anew. ShowLoadingScreen copies a single
 * picture into a surface of the screen's size; PlaySlideShow makes a surface for each picture and
 * polls events, messages and the clock until the slide or the show is over.
 */
#include "VXLibNG/VXPicturePack.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPlaybackHost.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstring>

bool VXPicturePack::Open(const std::string& name)
{
    static_cast<void>(Close()); // a writer closes its pack itself to learn whether it is whole
    return m_file.Open(name, VXFILE_READ) == VXFILE_OK;
}

bool VXPicturePack::Create(const std::string& name)
{
    static_cast<void>(Close()); // as in Open
    return m_file.Open(name, VXFILE_WRITE) == VXFILE_OK;
}

bool VXPicturePack::Close()
{
    const bool whole = !m_file.IsOpen() || m_file.Close() == VXFILE_OK;
    m_broken = false;
    return whole;
}

bool VXPicturePack::HasMore() const
{
    return m_file.IsOpen() && !m_broken && m_file.GetPosition() < m_file.GetSize();
}

bool VXPicturePack::ReadNext(VXPicture16& picture)
{
    if (!HasMore())
        return false;
    // A 0 x 0 raw record can read well and still hold no pixels; it ends the pack as a bad one
    // does.
    if (!picture.Read(&m_file) || !picture.HasData())
    {
        m_broken = true;
        return false;
    }
    return true;
}

bool VXPicturePack::Append(VXPicture16& picture)
{
    // Serialize follows the mode the file was opened in, so Write on a pack opened for reading
    // would read into the picture instead.
    return m_file.IsOpen() && !m_file.IsReading() && picture.Write(&m_file);
}

void ShowLoadingScreen(const char* fileName, u8 wait)
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (!drawManager)
        return;
    const u16 screenWidth = drawManager->GetSurfaceWidth(1);
    const u16 screenHeight = drawManager->GetSurfaceHeight(1);

    VXPicturePack pack;
    VXPicture16 picture;
    if (!pack.Open(fileName ? fileName : "") || !pack.ReadNext(picture))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to load picture from pak file");
        return;
    }
    const VXOwnedSurface owned =
        VXOwnedSurface::Create(drawManager, screenWidth, screenHeight, VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId surface = owned.Get();
    const u16 depth = drawManager->GetBitDepth();
    if (depth != 15 && depth != 16)
    {
        ReportError(0, __FILE__, __LINE__, "Unsupported bit depth for loading screen !");
        return;
    }
    if (surface == VXSURFACE_INVALID)
        return;
    // Read leaves the picture in 5-6-5, so at 16 bits this gives false, which is no error; only 15
    // bits needs the conversion.
    picture.ConvertTo(depth == 15 ? 2 : 3);

    // A larger picture shows its centre; the dimension in which it is not larger starts at 0.
    const u16 width = picture.GetWidth(), height = picture.GetHeight();
    // The + 1 takes an odd excess from the left: 801 pixels on a 640 screen give left 81, and 80
    // are cut on the right. A 320 pixel picture gives left 0 and 320 columns.
    const u32 left = width > screenWidth ? (width - screenWidth + 1) / 2 : 0;
    const u32 top = height > screenHeight ? (height - screenHeight + 1) / 2 : 0;
    const u32 columns = std::min<u32>(width - left, screenWidth);
    const u32 rows = std::min<u32>(height - top, screenHeight);
    VXViewport view;
    if (drawManager->GetViewport(surface, view, 0))
    {
        const u8* pixels = picture.GetPixels();
        // Rows are copied singly because surface and picture may differ in pitch; the factor 2 is
        // the bytes per pixel.
        for (u32 y = 0; y < rows; y++)
            std::memcpy(view.Row(i32(y)), pixels + size_t(top + y) * picture.GetPitch() + left * 2,
                        columns * 2);
        drawManager->ReleaseViewport(view);
    }
    drawManager->BlitRect(surface, nullptr, 0, nullptr, VXBLIT_DESTFRONT);
    static_cast<void>(pack.Close()); // read only: nothing to lose
    if (wait)
        VXPlaybackHost::Get().WaitForKey();
}

namespace
{

// Both buffers hold the slide, so that a flip never shows the one before.
void ShowSlide(VXDrawManager* drawManager, VXSurfaceId slide)
{
    drawManager->BlitRect(slide, nullptr, 1, nullptr, 0);
    drawManager->Flip();
    drawManager->BlitRect(slide, nullptr, 1, nullptr, 0);
}

} // namespace

void PlaySlideShow(const std::string& packName, u16 secondsPerSlide)
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXPicturePack pack;
    if (!pack.Open("Data\\Interface\\" + packName))
    {
        // The show is an extra: without its pack the game goes on.
        ReportError(0, __FILE__, __LINE__, "Unable to open the specified slide show file");
        DebugPrintf("Slide show '%s' not found, skipped", packName.c_str());
        return;
    }
    if (!drawManager)
        return;
    drawManager->Fill(1, nullptr, 0);
    drawManager->Flip();
    drawManager->Fill(1, nullptr, 0);

    const VXPlaybackHost& host = VXPlaybackHost::Get();
    // Kept outside the slide loop, so the state one slide leaves carries over to the next.
    u8 keyState[256] = {};
    u8 leftButton = 0;
    bool escape = false;
    while (!escape && pack.HasMore() && !host.IsWindowDestroyed())
    {
        VXPicture16 picture;
        if (!pack.ReadNext(picture))
            break;
        const VXOwnedSurface owned = VXOwnedSurface::Create(drawManager, picture.GetWidth(),
                                                            picture.GetHeight(), VXSURFACE_SYSTEMMEMORY);
        const VXSurfaceId slide = owned.Get();
        if (slide == VXSURFACE_INVALID)
            continue;
        picture.CopyToSurface(drawManager, slide);
        ShowSlide(drawManager, slide);
        // Taken once the slide is up, so reading and unpacking do not shorten its time.
        const u32 start = platform::Clock::TickCount();

        bool redraw = false;
        bool slideOver = false;
        while (!slideOver && !host.IsWindowDestroyed())
        {
            bool taken = false;
            while (host.PopEvent(keyState, leftButton))
                taken = true;
            // Must precede the key tests, or the keys that switch tasks could end the slide. The
            // redraw waits until the application is active.
            if (host.HandleTaskSwitchKeys(keyState))
            {
                redraw = true;
                continue;
            }
            if (keyState[1])
            {
                escape = true;
                break;
            }
            for (int key = 2; key <= 254 && !slideOver; key++)
                slideOver = keyState[key] != 0;
            if (slideOver || leftButton == 1)
                break;
            if (host.IsApplicationActive())
            {
                if (redraw)
                {
                    ShowSlide(drawManager, slide);
                    redraw = false;
                }
                host.PeekAndDispatchMessage();
                // With 5 seconds the slide stays at 4900 ms and is over at 5100 ms; time spent
                // inactive counts too, as start is not moved. A pass that took no event sleeps, so
                // the loop does not keep the processor busy.
                if (secondsPerSlide < (platform::Clock::TickCount() - start) * 0.001)
                    slideOver = true;
                else if (!taken)
                    platform::Clock::Sleep(1);
            }
            else
                host.WaitAndDispatchMessage();
        }
    }
    static_cast<void>(pack.Close()); // read only: nothing to lose
    // The caller gets control back only when the application is active again or its window is
    // gone.
    while (!host.IsApplicationActive() && !host.IsWindowDestroyed())
        host.WaitAndDispatchMessage();
}
