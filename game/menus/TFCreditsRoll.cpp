/*
 * Scrolls a tall picture up the screen over a still background, in a loop that holds the caller
 * until the player or the window ends it. Run prepares two screen-sized surfaces, one with the
 * finished background and one to compose on, then moves the scroll position s from -sh to the
 * value FinalPosition gives. Each active pass drains the input, composes on the work surface,
 * copies that to surface 0 and flips. The surfaces belong to VXOwnedSurface objects for the length
 * of the call; the scroll picture's resource is released by hand after the loop.
 */
#include "game/menus/TFCreditsRoll.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXOwnedSurface.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSoundSeam.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/start/TFPassHook.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cstring>

namespace
{

// The roll is laid out for screens up to 768 rows high: it stops with the centre of the picture's
// last 768 rows on the centre of the screen.
constexpr i32 kLayoutHeight = 768;
constexpr u16 kBlendKey = 31;
constexpr u16 kBlendPercent = 50;

// A screen-sized surface with picture 0 of a resource centred on black, as the menu pages make
// their backgrounds.
VXOwnedSurface MakeBackground(VXDrawManager& drawManager, VXResourceManager* resources)
{
    const u16 width = drawManager.GetSurfaceWidth(0), height = drawManager.GetSurfaceHeight(0);
    VXOwnedSurface owned = VXOwnedSurface::Create(&drawManager, width, height, VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId background = owned.Get();
    drawManager.Fill(background, nullptr, 0);
    VXSurfaceId picture = 0;
    if (resources && resources->GetPictureSurface(TFCreditsRoll::kBackground, 0, picture) && picture != 0)
    {
        const float pw = drawManager.GetSurfaceWidth(picture), ph = drawManager.GetSurfaceHeight(picture);
        // The picture is cropped or bordered equally on both sides, never scaled: a 1024 by 768
        // picture on an 800 by 600 screen is read from (112, 84), and an 800 by 600 picture on a
        // 1024 by 768 screen is written to (112, 84). The inner casts keep the corners on whole
        // pixels.
        const float w = std::min<float>(pw, width), h = std::min<float>(ph, height);
        const VXGeoPoint2D to(static_cast<float>(static_cast<i32>(width - w) / 2),
                              static_cast<float>(static_cast<i32>(height - h) / 2));
        const VXGeoPoint2D from(static_cast<float>(static_cast<i32>(pw - w) / 2),
                                static_cast<float>(static_cast<i32>(ph - h) / 2));
        const VXGeoBoundingBox2D destination(to, VXGeoPoint2D(to.x + w, to.y + h));
        const VXGeoBoundingBox2D source(from, VXGeoPoint2D(from.x + w, from.y + h));
        drawManager.Blit(picture, &source, background, &destination, 0);
    }
    if (resources)
        resources->ReleaseResource(TFCreditsRoll::kBackground);
    return owned;
}

} // namespace

// With 2000 rows on a 600-row screen this gives 2000 - 1 - 84 - 600 = 1315, so row 1615 stands at
// screen row 300, in the middle of rows 1232 to 1999.
i32 TFCreditsRoll::FinalPosition(i32 pictureHeight, i32 screenHeight)
{
    return pictureHeight - 1 - (kLayoutHeight - screenHeight) / 2 - screenHeight;
}

u32 TFCreditsRoll::Run()
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!drawManager)
        return 0;
    const i32 sw = drawManager->GetSurfaceWidth(0), sh = drawManager->GetSurfaceHeight(0);
    const VXOwnedSurface ownedBackground = MakeBackground(*drawManager, resources);
    const VXOwnedSurface ownedWork = VXOwnedSurface::Create(drawManager, static_cast<u16>(sw),
                                                            static_cast<u16>(sh), VXSURFACE_SYSTEMMEMORY);
    const VXSurfaceId background = ownedBackground.Get(), work = ownedWork.Get();
    VXSurfaceId picture = 0;
    if (resources)
        resources->GetPictureSurface(kPicture, 0, picture);
    const i32 pw = picture ? drawManager->GetSurfaceWidth(picture) : 0;
    const i32 ph = picture ? drawManager->GetSurfaceHeight(picture) : 0;
    const i32 x0 = (sw - pw) / 2;
    const i32 last = FinalPosition(ph, sh);
    // One full screen before the picture's first row, so the first frame shows the background
    // alone.
    i32 s = -sh;
    VXMouseState mouse;
    u8 keys[256];
    std::memset(keys, 0, sizeof keys);
    bool quit = false;
    u32 frames = 0;
    while (!quit)
    {
        TFPassHook::Pass(TFPassHook::kCredits);
        VXSoundSeam::Get().KeepPace();
        if (g_windowDestroyed)
            break;
        while (VXThreadedInput::GetEventCount() > 0)
        {
            VXThreadedInput::PopEvent(mouse, keys);
            if (mouse.left != 0 || (keys[KeyCode::Escape] & 0x80))
                quit = true;
        }
        HandleTaskSwitchKeys(keys);
        // While the program is inactive the loop waits for messages instead of drawing; s and the
        // frame count stand still, so the roll resumes where it stopped.
        if (!g_applicationActive)
        {
            WaitAndDispatchMessage();
            continue;
        }
        const u32 start = platform::Clock::TickCount();
        // Copying the whole background wipes the previous frame's rows, which the blend below
        // would otherwise mix with the new ones.
        drawManager->Blit(background, nullptr, work, nullptr, 0);
        // The rows of the picture that stand on the screen: entering from below, then a full band.
        const i32 first = std::max(s, 0);
        // On a 600-row screen s = -100 shows 500 rows from row 0, starting at screen row 100; from
        // s = 0 on it is all 600, cut to what is left of the picture.
        const i32 rows = std::min(s < 0 ? s + sh : sh, ph - first);
        if (picture != 0 && rows > 0)
        {
            const float top = static_cast<float>(s < 0 ? -s : 0);
            const VXGeoBoundingBox2D source(0.0f, static_cast<float>(first), static_cast<float>(pw),
                                            static_cast<float>(first + rows));
            const VXGeoBoundingBox2D destination(static_cast<float>(x0), top, static_cast<float>(x0 + pw),
                                                 top + static_cast<float>(rows));
            drawManager->BlendBlit(picture, &source, work, &destination, kBlendKey, kBlendPercent,
                                   VXBLIT_SOURCECOLORKEY);
        }
        // At the final position the loop keeps drawing the same frame until it is ended.
        if (s < last)
            ++s;
        drawManager->Blit(work, nullptr, 0, nullptr, 0);
        drawManager->Flip();
        ++frames;
        // Unsigned subtraction keeps the difference right even when the tick counter wraps between
        // the two readings.
        const u32 elapsed = platform::Clock::TickCount() - start;
        if (elapsed < kFramePeriod)
            platform::Clock::Sleep(kFramePeriod - elapsed);
        PeekAndDispatchMessage();
    }
    if (resources)
        resources->ReleaseResource(kPicture);
    return frames;
}
