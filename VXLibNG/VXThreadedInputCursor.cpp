// The cursor: its picture and frames, its place and area, and its drawing in software (plain, with a
// shadow or glow, or through the lens), with the backgrounds it covers saved and restored.

#include "VXLibNG/VXThreadedInput.h"

#include "VXLibNG/VXCursorSource.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceCursorSource.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{

// These values index s_surfaces. DrawSoftwareCursor and its effects use the first three, while
// DrawCursor and RestoreCursorBackground use the two save surfaces in turn.
enum CursorSurface
{
    kBackground = 0,
    kWork1 = 1,
    kWork2 = 2,
    kSaveA = 3,
    kSaveB = 4,
};

// The values are spaced like flags, but DrawSoftwareCursor compares them for equality with the low
// four bits of the draw mode, so a combination such as 3 matches no case and draws nothing.
enum DrawEffect : u8
{
    kEffectPlain = 1,
    kEffectShadow = 2,
    kEffectLens = 4,
};

constexpr u32 kBlitColorKey = 1;
constexpr u32 kBlitFrontDestination = 8;

// One row of five weights per lens level, read by DrawLens. The rows have different sums (19 for
// the first, 16 for the second), so FilterPass divides by the sum of the row it is given.
constexpr u32 kLensKernels[12][5] = {
    {1, 1, 15, 1, 1}, {1, 2, 10, 2, 1}, {2, 3, 8, 3, 2}, {2, 4, 6, 4, 2}, {3, 4, 5, 4, 3}, {4, 5, 5, 5, 4},
    {1, 1, 1, 1, 1},  {2, 3, 2, 3, 2},  {3, 4, 1, 4, 3}, {1, 1, 1, 1, 1}, {2, 3, 2, 3, 2}, {6, 2, 1, 2, 6},
};

struct Channels
{
    u32 c[3];
};

// Splits a pixel into the three channels the lens filter averages; 16-bit green keeps its upper
// five bits in place (even values 0-62).
Channels Split(u16 pixel, bool is16)
{
    if (is16)
        return {{static_cast<u32>(pixel >> 11) & 31u, static_cast<u32>(pixel >> 5) & 62u, pixel & 31u}};
    return {{static_cast<u32>(pixel >> 10) & 31u, static_cast<u32>(pixel >> 5) & 31u, pixel & 31u}};
}

// Inverse of Split except for the lowest green bit in 16-bit mode, which Split has dropped: 0xFFFF
// splits into 31, 62, 31 and joins to 0xFFDF.
u16 Join(const Channels& ch, bool is16)
{
    if (is16)
        return static_cast<u16>(((ch.c[0] & 31u) << 11) | ((ch.c[1] & 62u) << 5) | (ch.c[2] & 31u));
    return static_cast<u16>(((ch.c[0] & 31u) << 10) | ((ch.c[1] & 31u) << 5) | (ch.c[2] & 31u));
}

// There is no bounds check here; callers must clip x and y to the viewport first.
u16* PixelAt(const VXViewport& view, i32 x, i32 y)
{
    return view.Row(y) + x;
}

// One pass of the 5-tap filter: only the box shrunk by 2 on the pass's own axis is written, so the
// taps stay inside the box.
void FilterPass(const VXViewport& from, const VXViewport& to, i32 x0, i32 y0, i32 x1, i32 y1, bool vertical,
                const u32* weights, bool is16)
{
    u32 total = 0;
    for (int k = 0; k < 5; ++k)
        total += weights[k];
    // The margin is two pixels because the taps reach from -2 to +2. A vertical pass over rows 0
    // to 32 writes rows 2 to 29 and reads rows 0 to 31.
    i32 startX = vertical ? x0 : x0 + 2, endX = vertical ? x1 : x1 - 2;
    i32 startY = vertical ? y0 + 2 : y0, endY = vertical ? y1 - 2 : y1;
    for (i32 y = startY; y < endY; ++y)
        for (i32 x = startX; x < endX; ++x)
        {
            u32 sum[3] = {0, 0, 0};
            for (int k = 0; k < 5; ++k)
            {
                i32 tx = vertical ? x : x + k - 2;
                i32 ty = vertical ? y + k - 2 : y;
                Channels ch = Split(*PixelAt(from, tx, ty), is16);
                for (int c = 0; c < 3; ++c)
                    sum[c] += weights[k] * ch.c[c];
            }
            // Dividing by the weight total keeps each channel within its input range, so Join's
            // masks cut nothing off: five taps of 31 give 31 again for any row. The division
            // rounds down.
            Channels out{{sum[0] / total, sum[1] / total, sum[2] / total}};
            *PixelAt(to, x, y) = Join(out, is16);
        }
}

} // namespace

// Only the pointer is kept, so the source must outlive its use here. Passing null brings back the
// resource source that GetCursorSource falls back on.
void VXThreadedInput::SetCursorSource(VXCursorSource* source)
{
    std::lock_guard<platform::CriticalSection> cursor(s_cursorLock);
    s_source = source;
}

VXCursorSource* VXThreadedInput::GetCursorSource()
{
    static VXResourceCursorSource resources;
    return s_source ? s_source : &resources;
}

// Choosing the current cursor again updates only s_animate; the frame and its clock run on, so
// repeated calls do not restart the animation.
bool VXThreadedInput::SetCursor(u16 cursorId, bool animate)
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    s_animate = animate ? 1 : 0;
    // A cursor the data lacks shows the arrow: a pointer that vanishes leaves the player lost.
    VXCursorSource* lookup = GetCursorSource();
    if (cursorId != s_cursorId && cursorId != kStartCursor && lookup &&
        lookup->GetFrameCount(cursorId) == 0 && lookup->GetFrameCount(kStartCursor) != 0)
        cursorId = kStartCursor;
    if (cursorId != s_cursorId)
    {
        // The id is stored first because GameClockFrame reads s_cursorId to find the frame count
        // and delay.
        s_cursorId = cursorId;
        s_frameIndex = s_gameClock && s_animate == 1 ? GameClockFrame() : 0;
        s_frameClock = platform::Clock::TickCount();
        VXCursorSource* source = GetCursorSource();
        VXGeoVector2D hotspot = source ? source->GetHotspot(cursorId) : VXGeoVector2D();
        // The hotspot was fetched before this lock is taken, so s_positionLock is held only for
        // the assignment and not during a call into the source.
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_hotspot = hotspot;
    }
    return true;
}

VXGeoPoint2D VXThreadedInput::GetCursorPosition()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    return s_position;
}

VXGeoVector2D VXThreadedInput::GetCursorHotspot()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    return s_hotspot;
}

// The inner scope releases s_positionLock before ClampCursor takes it again; std::mutex is not
// recursive, so calling it with the lock held would deadlock.
bool VXThreadedInput::SetCursorArea(const VXGeoBoundingBox2D& area)
{
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_area = area;
    }
    return ClampCursor();
}

VXGeoBoundingBox2D VXThreadedInput::GetCursorArea()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    return s_area;
}

// The area's max edges are exclusive: with x running from 0 to 640, a position of 640 or more
// becomes 639, while 639.5 stays as it is.
bool VXThreadedInput::ClampCursor()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    VXGeoPoint2D& p = s_position;
    if (p.x < s_area.min.x)
        p.x = s_area.min.x;
    if (p.x >= s_area.max.x)
        p.x = s_area.max.x - 1.0f;
    if (p.y < s_area.min.y)
        p.y = s_area.min.y;
    if (p.y >= s_area.max.y)
        p.y = s_area.max.y - 1.0f;
    return true;
}

// Events are cleared only on the change from off to on, so enabling an already tracked cursor
// keeps the records waiting in the queue.
void VXThreadedInput::EnableThreadCursor(bool on)
{
    if (on && !s_threadTracked)
        ClearEvents(); // records gathered while the cursor was elsewhere are dropped
    s_threadTracked = on ? 1 : 0;
}

void VXThreadedInput::SetShadowParameters(u16 percent, u16 tint)
{
    s_shadowPercent = percent;
    s_shadowTint = tint;
}

// A tick length of 0 turns following off, and also keeps GameClockFrame from dividing by zero.
void VXThreadedInput::FollowGameClock(u32 ticks, u32 msPerTick)
{
    s_gameClock = msPerTick != 0 ? 1 : 0;
    s_gameTicks = ticks;
    s_msPerTick = msPerTick;
    // The frame drawn next is the clock's, also on the first draw after a load.
    if (s_gameClock && s_animate == 1)
        s_frameIndex = GameClockFrame();
}

// s_frameClock is not updated while the game clock is followed, so it is restarted here; otherwise
// the first AnimateCursor could find the delay long past and skip ahead at once.
void VXThreadedInput::LeaveGameClock()
{
    s_gameClock = 0;
    s_frameClock = platform::Clock::TickCount();
}

u16 VXThreadedInput::GameClockFrame()
{
    VXCursorSource* source = GetCursorSource();
    const u32 count = source ? source->GetFrameCount(s_cursorId) : 0;
    if (count == 0 || s_msPerTick == 0)
        return 0;
    // A frame lasts until the first whole tick past its delay, as "more than the delay" of the
    // tick count has it at that tick length.
    const u32 ticksPerFrame = source->GetFrameDelay(s_cursorId) * 25u / s_msPerTick + 1u;
    // With a delay of 4 (100 ms) and 30 ms per tick, a frame lasts 100 / 30 + 1 = 4 ticks; at tick
    // 10 a cursor of three frames shows frame 2, and at tick 12 it is back at frame 0. The added 1
    // also keeps the divisor above zero.
    return static_cast<u16>(s_gameTicks / ticksPerFrame % count);
}

void VXThreadedInput::AnimateCursor()
{
    VXCursorSource* source = GetCursorSource();
    if (!source)
        return;
    if (s_gameClock)
    {
        s_frameIndex = GameClockFrame();
        return;
    }
    u32 now = platform::Clock::TickCount();
    // The unsigned subtraction stays right when the tick count wraps round. However late the call
    // comes, the index moves by one frame only.
    if (now - s_frameClock > source->GetFrameDelay(s_cursorId) * 25)
    {
        ++s_frameIndex;
        s_frameClock = now;
        if (s_frameIndex >= source->GetFrameCount(s_cursorId))
            s_frameIndex = 0;
    }
}

// Succeeds only with a nonzero surface id, so callers can use the result without testing it for 0.
bool VXThreadedInput::GetFrameSurface(u32& surfaceId)
{
    VXCursorSource* source = GetCursorSource();
    if (!source || source->GetFrameCount(s_cursorId) == 0)
        return false;
    return source->GetFrameSurface(s_cursorId, s_frameIndex, surfaceId) && surfaceId != 0;
}

VXGeoVector2D VXThreadedInput::GetCursorFrameSize()
{
    u32 surface = 0;
    if (!s_drawManager || !GetFrameSurface(surface))
        return VXGeoVector2D();
    return VXGeoVector2D(s_drawManager->GetSurfaceWidth(surface), s_drawManager->GetSurfaceHeight(surface));
}

u16 VXThreadedInput::GetCursorFrameHeight()
{
    return static_cast<u16>(GetCursorFrameSize().y);
}

// With the boxes reset, RestoreCursorBackground finds no valid area to put back until DrawCursor
// records one. The draw count is kept, so the alternation of the two slots goes on.
void VXThreadedInput::ResetCursorBackgrounds()
{
    m_screenBoxA = VXGeoBoundingBox2D();
    m_screenBoxB = VXGeoBoundingBox2D();
}

// Callers must have checked s_drawManager and the frame surface. The hotspot lies on the position:
// at (100, 80) with hotspot (4, 6), a 32 by 32 frame covers (96, 74) to (128, 106) before
// clipping.
bool VXThreadedInput::GetFrameBoxes(u32 surfaceId, VXGeoBoundingBox2D& source, VXGeoBoundingBox2D& screen)
{
    float width = s_drawManager->GetSurfaceWidth(surfaceId);
    float height = s_drawManager->GetSurfaceHeight(surfaceId);
    source = VXGeoBoundingBox2D(0.0f, 0.0f, width, height);
    VXGeoVector2D offset;
    {
        // Position and hotspot are read under one lock so that they belong to the same moment.
        std::lock_guard<std::mutex> guard(s_positionLock);
        offset = VXGeoVector2D(s_position.x - s_hotspot.x, s_position.y - s_hotspot.y);
    }
    screen = source + offset;
    s_drawManager->ClipToScreen(screen, source);
    return true;
}

// Moves the level by 10 per call, up to 100 and back to 0, so a full pulse takes 20 calls.
// DrawShadowOrGlow calls it in shadow mode too.
void VXThreadedInput::StepGlowLevel()
{
    if (s_glowRising)
    {
        s_glowLevel = static_cast<u16>(s_glowLevel + 10);
        if (s_glowLevel >= 100)
            s_glowRising = 0;
    }
    else
    {
        s_glowLevel = s_glowLevel >= 10 ? static_cast<u16>(s_glowLevel - 10) : 0;
        if (s_glowLevel == 0)
            s_glowRising = 1;
    }
}

// The picture is put together on the first work surface: the screen area is copied in, the frame
// is added with its shadow or glow, and the result goes back in one blit, so the target never
// holds a half-finished cursor.
void VXThreadedInput::DrawShadowOrGlow(u32 frame, const VXGeoBoundingBox2D& source,
                                       const VXGeoBoundingBox2D& screen)
{
    VXDrawManager* dm = s_drawManager;
    u32 work = static_cast<u32>(s_surfaces[kWork1]);
    dm->Blit(s_targetSurface, &screen, work, &source, 0);
    if (!s_glowMode)
    {
        dm->ShadowBlit(frame, &source, work, &source, s_shadowValue, s_shadowPercent, s_shadowTint,
                       kBlitColorKey);
    }
    else
    {
        dm->Blit(frame, &source, work, &source, kBlitColorKey);
        VXViewport view;
        if (dm->GetViewport(work, view, 0))
        {
            u32 g = std::min<u32>(s_glowLevel, 100);
            bool is16 = view.bitDepth == 16;
            // The channels scale with the level. At level 50 the 16-bit colour is red 15, green
            // 30, blue 9 and the 15-bit one is 15, 15, 11; green peaks at 60 or 30 because it has
            // six bits in one format and five in the other.
            u16 glow =
                is16 ? static_cast<u16>(((31 * g / 100) << 11) | ((60 * g / 100) << 5) | (19 * g / 100))
                     : static_cast<u16>(((31 * g / 100) << 10) | ((30 * g / 100) << 5) | (23 * g / 100));
            i32 x0 = static_cast<i32>(source.min.x), x1 = static_cast<i32>(source.max.x);
            i32 y0 = static_cast<i32>(source.min.y), y1 = static_cast<i32>(source.max.y);
            // The loops cover the source box cut to the viewport. A pixel of exactly 31, full blue
            // without red or green, marks a place that takes the glow colour.
            for (i32 y = std::max(y0, 0); y < std::min<i32>(y1, view.height); ++y)
                for (i32 x = std::max(x0, 0); x < std::min<i32>(x1, view.width); ++x)
                    if (*PixelAt(view, x, y) == 31)
                        *PixelAt(view, x, y) = glow;
            dm->ReleaseViewport(view);
        }
    }
    dm->Blit(work, &source, s_targetSurface, &screen, kBlitColorKey);
    StepGlowLevel();
}

// A move of more than 3 pixels on either axis since the previous call sets level 6. The first
// quieter call arms the delay, and then every third call makes one step: up to 11, then 10 and
// down to 0, where it rests until the next large move.
void VXThreadedInput::StepLensLevel()
{
    VXGeoPoint2D position = GetCursorPosition();
    float moved =
        std::max(std::fabs(position.x - s_lensPosition.x), std::fabs(position.y - s_lensPosition.y));
    if (moved > 3.0f)
    {
        s_lensLevel = 6;
        s_lensRising = 1;
        s_lensSettled = 0;
    }
    else if (!s_lensSettled)
    {
        s_lensSettled = 1;
        s_lensDelay = 2;
    }
    else if (s_lensLevel != 0)
    {
        if (s_lensDelay == 0)
        {
            if (s_lensRising)
            {
                if (++s_lensLevel == 12)
                {
                    // Level 12 has no kernel row, so the turn goes from 11 straight to 10.
                    s_lensLevel = 10;
                    s_lensRising = 0;
                }
            }
            else
            {
                --s_lensLevel;
            }
            s_lensDelay = 2;
        }
        else
        {
            --s_lensDelay;
        }
    }
    s_lensPosition = position;
}

// Relies on DrawSoftwareCursor having just copied the uncovered screen area into the background
// surface. That copy is magnified into the first work surface, filtered through the second and
// back, blended with the frame and then blitted to the target.
void VXThreadedInput::DrawLens(u32 frame, const VXGeoBoundingBox2D& source, const VXGeoBoundingBox2D& screen)
{
    VXDrawManager* dm = s_drawManager;
    StepLensLevel();
    u32 background = static_cast<u32>(s_surfaces[kBackground]);
    u32 work1 = static_cast<u32>(s_surfaces[kWork1]);
    u32 work2 = static_cast<u32>(s_surfaces[kWork2]);
    VXViewport bg, w1, w2;
    if (!dm->GetViewport(background, bg, 0))
        return;
    if (!dm->GetViewport(work1, w1, 0))
    {
        // Each failure path gives back the viewports already taken, so none stays held after an
        // early return.
        dm->ReleaseViewport(bg);
        return;
    }
    if (!dm->GetViewport(work2, w2, 0))
    {
        dm->ReleaseViewport(w1);
        dm->ReleaseViewport(bg);
        return;
    }
    bool is16 = w1.bitDepth == 16;
    i32 x0 = std::max(static_cast<i32>(source.min.x), 0);
    i32 y0 = std::max(static_cast<i32>(source.min.y), 0);
    i32 x1 = std::min<i32>(static_cast<i32>(source.max.x), std::min<i32>(w1.width, w2.width));
    i32 y1 = std::min<i32>(static_cast<i32>(source.max.y), std::min<i32>(w1.height, w2.height));
    i32 width = x1 - x0, height = y1 - y0;
    if (width > 0 && height > 0)
    {
        // Twice magnified middle of the background.
        i32 readX = x0 + width / 4, readY = y0 + height / 4;
        // Each pixel of the middle half becomes a 2 by 2 block: for a 32-pixel width starting at
        // 0, columns 8 to 23 are read and columns 0 to 31 written.
        for (i32 j = 0; j < height / 2; ++j)
            for (i32 i = 0; i < width / 2; ++i)
            {
                i32 sx = readX + i, sy = readY + j;
                if (sx >= bg.width || sy >= bg.height)
                    continue;
                u16 p = *PixelAt(bg, sx, sy);
                for (i32 dy = 0; dy < 2; ++dy)
                    for (i32 dx = 0; dx < 2; ++dx)
                        *PixelAt(w1, x0 + 2 * i + dx, y0 + 2 * j + dy) = p;
            }
        const u32* kernel = kLensKernels[std::min<u32>(s_lensLevel, 11)];
        // The blur is split into a vertical and a horizontal pass. Each needs a separate
        // destination, since writing in place would feed already filtered pixels to later taps.
        FilterPass(w1, w2, x0, y0, x1, y1, true, kernel, is16);
        FilterPass(w2, w1, x0, y0, x1, y1, false, kernel, is16);
    }
    dm->ReleaseViewport(w2);
    dm->ReleaseViewport(w1);
    dm->ReleaseViewport(bg);
    dm->BlendBlit(frame, &source, work1, &source, 31, 0, 0);
    dm->Blit(work1, &source, s_targetSurface, &screen, kBlitColorKey);
}

// True does not mean that something was drawn: a call from the thread, or one without tracking or
// a draw manager, returns true once a frame exists.
bool VXThreadedInput::DrawSoftwareCursor(bool fromThread)
{
    u32 frame = 0;
    if (!GetFrameSurface(frame))
        return false;
    if (fromThread || !s_threadTracked || !s_drawManager)
        return true;
    // A negative entry is a surface that is not available. All entries are required, even those
    // the chosen effect does not use.
    for (i32 surface : s_surfaces)
        if (surface < 0)
            return false;
    VXCursorSource* source = GetCursorSource();
    VXGeoBoundingBox2D sourceBox, screenBox;
    GetFrameBoxes(frame, sourceBox, screenBox);
    // The copy has to come before any drawing, because DrawLens reads it as the picture beneath
    // the cursor.
    s_drawManager->Blit(s_targetSurface, &screenBox, static_cast<u32>(s_surfaces[kBackground]), &sourceBox,
                        0);
    switch (source->GetDrawMode(s_cursorId) & 0x0F)
    {
    case kEffectPlain:
        s_drawManager->Blit(frame, &sourceBox, s_targetSurface, &screenBox, 0);
        break;
    case kEffectShadow:
        DrawShadowOrGlow(frame, sourceBox, screenBox);
        break;
    case kEffectLens:
        DrawLens(frame, sourceBox, screenBox);
        break;
    default:
        break;
    }
    // The frame advances after drawing, so a new index shows on the next call.
    if (s_animate == 1)
        AnimateCursor();
    return true;
}

// Odd counts record boxes and background in slot B, even counts in slot A, so the last two cursor
// places stay known. RestoreCursorBackground depends on this pairing.
void VXThreadedInput::DrawCursor()
{
    u32 frame = 0;
    if (!s_drawManager || !GetFrameSurface(frame))
        return;
    VXGeoBoundingBox2D sourceBox, screenBox;
    GetFrameBoxes(frame, sourceBox, screenBox);
    ++m_drawCount;
    i32 save;
    if (m_drawCount & 1)
    {
        m_screenBoxB = screenBox;
        m_sourceBoxB = sourceBox;
        save = s_surfaces[kSaveB];
    }
    else
    {
        m_screenBoxA = screenBox;
        m_sourceBoxA = sourceBox;
        save = s_surfaces[kSaveA];
    }
    float width = screenBox.max.x - screenBox.min.x;
    float height = screenBox.max.y - screenBox.min.y;
    // The background must be saved before the blend below covers it. A box clipped to nothing is
    // not saved.
    if (save >= 0 && width > 0.0f && height > 0.0f)
        s_drawManager->Blit(0, &screenBox, static_cast<u32>(save), &sourceBox, 0);
    s_drawManager->BlendBlit(frame, &sourceBox, 0, &screenBox, 31, 50, 1);
}

void VXThreadedInput::RestoreCursorBackground(bool toFront)
{
    if (!s_drawManager)
        return;
    u32 flags = toFront ? kBlitFrontDestination : 0;
    // After a swap the back buffer is the one drawn before the last, under the pointer drawn before
    // the last. A window's flip leaves the buffer just drawn in place, its pointer still on it: that
    // pointer's background is the one to put back, or each place the pointer rested keeps a copy.
    bool even = (m_drawCount & 1) == 0;
    // After draw 6, slot A holds draw 6 and slot B draw 5. With swapped buffers B is restored;
    // without a swap the choice turns to A.
    if (!s_drawManager->FlipSwapsBuffers())
        even = !even;
    const VXGeoBoundingBox2D& screen = even ? m_screenBoxB : m_screenBoxA;
    const VXGeoBoundingBox2D& source = even ? m_sourceBoxB : m_sourceBoxA;
    i32 save = s_surfaces[even ? kSaveB : kSaveA];
    if (save < 0 || !screen.IsValid())
        return;
    if (screen.max.x - screen.min.x > 0.0f && screen.max.y - screen.min.y > 0.0f)
        s_drawManager->Blit(static_cast<u32>(save), &source, 0, &screen, flags);
}

void VXThreadedInput::ShakeMouse()
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
}
