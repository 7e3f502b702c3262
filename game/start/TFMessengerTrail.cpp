// The messenger's drag trail: its colour ramp, its drawing and the gestures read from it.

#include "game/start/TFMessenger.h"

#include "game/start/TFGameServices.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXViewport.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Whether four trail indices rise (or, with 'falling', fall) cyclically from 'start'.
bool CyclicMonotone(const u32 (&x)[4], int start, bool falling)
{
    // Equal indices pass. {5, 9, 2, 3} from start 2 reads 2, 3, 5, 9 and counts as rising; the
    // step from 9 back to 2 is not tested.
    for (int step = 0; step < 3; ++step)
    {
        u32 a = x[(start + step) % 4];
        u32 b = x[(start + step + 1) % 4];
        if (falling ? b > a : b < a)
            return false;
    }
    return true;
}

} // namespace

// The first matching test wins. A trail that crosses itself is tried as a cross, then as a loop;
// any other as a loop, an arc, a stroke along the facing and a stroke across it. A trail that
// matches none, or has just two points, is a plain stroke if it is large enough.
TFGestureCode TFMessenger::RecognizeGesture(const VXGeoPoint2D& /*actorPosition*/,
                                            const VXGeoVector2D& facing) const
{
    u32 n = trail.GetCount();
    if (n < 2)
        return GestureNone;

    const VXGeoPoint2D a = trail.GetAt(0);
    const VXGeoPoint2D b = trail.GetAt(n - 1);
    const VXGeoVector2D chord = b - a;

    float minX = a.x, maxX = a.x, minY = a.y, maxY = a.y;
    for (const VXGeoPoint2D& q : trail)
    {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }

    if (n > 2)
    {
        const VXGeoVector2D normal = chord.GetNormalized(1.0f).GetRotated90(true, 1.0f);
        u32 iMinS = 0, iMaxS = 0, iMaxT = 0, iMinT = 0;
        float minS = 1e9f, maxS = -1e9f, maxT = -1e9f, minT = 1e9f;
        float above = 0.0f, below = 0.0f;
        u32 i = 0;
        for (const VXGeoPoint2D& q : trail)
        {
            // Screen y grows downward, so the smallest and largest s mark the trail's top left and
            // bottom right extremes, and the largest and smallest t its top right and bottom left
            // ones. The strict comparisons keep the first index that reaches each.
            float s = q.x + q.y;
            float t = q.x - q.y;
            float d = (q - a).DotProduct(normal);
            if (s < minS)
            {
                minS = s;
                iMinS = i;
            }
            if (s > maxS)
            {
                maxS = s;
                iMaxS = i;
            }
            if (t > maxT)
            {
                maxT = t;
                iMaxT = i;
            }
            if (t < minT)
            {
                minT = t;
                iMinT = i;
            }
            if (d > 0 && d > above)
                above = d;
            if (d < 0 && -d > below)
                below = -d;
            ++i;
        }
        const VXGeoPoint2D centre((minX + maxX) * 0.5f, (minY + maxY) * 0.5f);

        auto crossTest = [&]() -> TFGestureCode
        {
            // Lists the two ends of one diagonal, then those of the other. Indices {0, 20, 30, 50}
            // rise from the first and make a cross; a trail drawn the opposite way has falling
            // indices and is read from its largest.
            const u32 x[4] = {iMinS, iMaxS, iMaxT, iMinT};
            bool rising = iMinS < iMaxS;
            int start = 0;
            for (int k = 1; k < 4; ++k)
            {
                if (rising ? x[k] < x[start] : x[k] > x[start])
                    start = k;
            }
            return CyclicMonotone(x, start, !rising) ? GestureCross : GestureNone;
        };
        auto loopTest = [&]() -> TFGestureCode
        {
            float angle = (centre - a).GetAngle(centre - b, 1.0f);
            // Seen from the centre of the bounding box, the two ends must lie less than 90 degrees
            // apart, or the shape is too open for a loop.
            if (std::fabs(angle) >= kPi / 2)
                return GestureNone;
            // The corners run clockwise from the top left. Indices {10, 30, 50, 0} rise from start
            // 3, so that loop is clockwise; an order that rises from none of the four starts
            // becomes GestureLoopOther.
            const u32 y[4] = {iMinS, iMaxT, iMaxS, iMinT};
            for (int start = 0; start < 4; ++start)
            {
                if (CyclicMonotone(y, start, false))
                    return GestureLoopClockwise;
            }
            return GestureLoopOther;
        };
        auto arcTest = [&]() -> TFGestureCode
        {
            float length = chord.GetLength(1.0f);
            // The bulge is measured against the distance between the ends: with 100 between them,
            // 40 to one side and 10 to the other give 0.4 and 0.1, an arc. Bulging past 0.3 on
            // both sides is no arc.
            bool low = below / length > 0.3f;
            bool high = above / length > 0.3f;
            if (low && !high)
                return GestureArcA;
            if (high && !low)
                return GestureArcB;
            return GestureNone;
        };
        auto alongTest = [&]() -> TFGestureCode
        {
            // Reversing both vectors leaves the angle between the facing and the stroke unchanged:
            // under 45 degrees is ahead, over 135 is back.
            float angle = std::fabs((-facing).GetAngle(a - b, 1.0f));
            if (angle < kPi / 4)
                return GestureStrokeAhead;
            if (angle > 3 * kPi / 4)
                return GestureStrokeBack;
            return GestureNone;
        };
        auto sideTest = [&]() -> TFGestureCode
        {
            float angle = (-facing).GetAngle(b - a, 1.0f);
            if (angle > kPi / 4 && angle < 3 * kPi / 4)
                return GestureSideStrokeB;
            if (angle > -3 * kPi / 4 && angle < -kPi / 4)
                return GestureSideStrokeA;
            return GestureNone;
        };

        if (trail.IsSelfIntersecting())
        {
            if (TFGestureCode code = crossTest())
                return code;
            if (TFGestureCode code = loopTest())
                return code;
        }
        else
        {
            if (TFGestureCode code = loopTest())
                return code;
            if (TFGestureCode code = arcTest())
                return code;
            if (TFGestureCode code = alongTest())
                return code;
            if (TFGestureCode code = sideTest())
                return code;
        }
    }

    // Size counts only once no shape has matched: 9 by 9 is nothing, 3 by 12 is a stroke.
    if (maxX - minX < 10.0f && maxY - minY < 10.0f)
        return GestureNone;
    return GestureStroke;
}

void TFMessenger::LoadTrailRamp()
{
    constexpr u32 kTrailPicture = 70;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXSurfaceId surface = VXSURFACE_INVALID;
    if (!resources || !drawManager || !resources->HasPicture(kTrailPicture) ||
        !resources->GetPictureSurface(kTrailPicture, 0, surface))
        return;
    VXViewport picture;
    if (!drawManager->GetViewport(surface, picture))
        return;
    // Copied out so that the surface can be released before the ramp is built.
    std::vector<u16> column(picture.height);
    for (u16 row = 0; row < picture.height; ++row)
        column[row] = picture.width ? picture.At(0, row) : 0;
    u16 depth = picture.bitDepth;
    drawManager->ReleaseViewport(picture);
    BuildTrailRamp(column.data(), static_cast<u16>(column.size()), depth);
}

void TFMessenger::BuildTrailRamp(const u16* column, u16 height, u16 bitDepth)
{
    rampHeight = height;
    rampDepth = bitDepth;
    rampProfile.assign(height, 0);
    // Holds 32 strengths of 'height' entries each; strength s starts at (s - 1) * height, the
    // layout that Stamp indexes.
    rampColours.assign(static_cast<size_t>(height) * 32, 0);
    for (u16 r = 0; r < height; ++r)
        rampProfile[r] = static_cast<u16>(31 - (column[r] & 31));
    for (u32 s = 1; s <= 32; ++s)
    {
        for (u16 r = 0; r < height; ++r)
        {
            // The profile is the inverted low five bits of the picture's pixel, so 0 there becomes
            // 31. At s = 32 that gives v = 31, red 30 and green 34 of 63 in the 16-bit format, or
            // green 17 of 31 in the other; blue stays 0. At s = 16, v is 15.
            u32 v = (rampProfile[r] * s) >> 5;
            u32 colour = bitDepth == 16 ? (((v * 31) << 6) & 0xF800) | (((v * 9) << 2) & 0x07E0)
                                        : (((v * 31) << 5) & 0x7C00) | (((v * 9) << 1) & 0x03E0);
            rampColours[(s - 1) * height + r] = static_cast<u16>(colour);
        }
    }
}

void TFMessenger::Stamp(VXViewport& target, u16 screenHeight, float x, float y, float life) const
{
    // Life becomes a strength of at most 32: 50 gives 16, 100 and more give 32, and below 4
    // nothing is drawn.
    i32 k = static_cast<i32>(life) * 32 / 100;
    if (k <= 0 || rampHeight == 0)
        return;
    k = std::min(k, 32);
    i32 column = static_cast<i32>(x);
    i32 top = static_cast<i32>(y);
    // Only pixels of the locked surface are touched, whatever the trail's positions.
    if (column < 0 || column >= target.width)
        return;
    i32 bottom = std::min<i32>({top + rampHeight, screenHeight, target.height});
    bool wide = target.bitDepth == 16;
    for (i32 row = std::max(top, 0); row < bottom; ++row)
    {
        u32 r = static_cast<u32>(row - top);
        u32 c = rampColours[static_cast<size_t>(k - 1) * rampHeight + r];
        // The share of the old pixel that is kept, in 32nds. It stays 32 while the scaled profile
        // is 16 or less and falls to 2 at 31, so the strongest part of the glow covers the
        // background instead of only adding to it.
        u32 f = std::min<u32>(32, 2 * (32 - ((rampProfile[r] * static_cast<u32>(k)) >> 5)));
        u16& pixel = target.At(column, row);
        u32 p = pixel;
        u32 red, green, blue, cr, cg, cb, maxGreen;
        if (wide)
        {
            red = p >> 11, green = (p >> 5) & 63, blue = p & 31;
            cr = c >> 11, cg = (c >> 5) & 63, cb = c & 31;
            maxGreen = 63;
        }
        else
        {
            red = (p >> 10) & 31, green = (p >> 5) & 31, blue = p & 31;
            cr = (c >> 10) & 31, cg = (c >> 5) & 31, cb = c & 31;
            maxGreen = 31;
        }
        // Each channel is capped before packing, since an overflow would spill into its
        // neighbour's bits.
        red = std::min<u32>(31, ((red * f) >> 5) + cr);
        green = std::min<u32>(maxGreen, ((green * f) >> 5) + cg);
        blue = std::min<u32>(31, ((blue * f) >> 5) + cb);
        pixel =
            static_cast<u16>(wide ? (red << 11) | (green << 5) | blue : (red << 10) | (green << 5) | blue);
    }
}

void TFMessenger::DrawTrail()
{
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    VXViewport viewport;
    if (!drawManager || !drawManager->GetViewport(VXSURFACE_SCREEN, viewport))
        return;
    DrawTrailOn(viewport, TFGameServices::Get().GetScreenHeight());
    drawManager->ReleaseViewport(viewport);
}

void TFMessenger::DrawTrailOn(VXViewport& target, u16 screenHeight)
{
    // Each call ages every point once, so the fade goes by draws, not by time. A life of 112.5
    // loses 1 in each of thirteen draws, then about 3, and from 10 it drops straight to 0. Spent
    // points stay in the list.
    u32 n = trail.GetCount();
    for (u32 i = 0; i < n; ++i)
    {
        const VXGeoPoint2D p = trail.GetAt(i);
        // A reference, aged only after the segment is drawn. The next point's life is not yet aged
        // then, so both ends belong to the same draw.
        float& life = *trailLife.GetAt(static_cast<i32>(i));
        bool last = i + 1 == n;
        VXGeoPoint2D q;
        float lifeQ = 0;
        if (!last)
        {
            q = trail.GetAt(i + 1);
            lifeQ = *trailLife.GetAt(static_cast<i32>(i + 1));
        }
        float dx = q.x - p.x;
        float dy = q.y - p.y;
        if (last || (std::fabs(dx) <= 1.0f && std::fabs(dy) <= 16.0f))
            Stamp(target, screenHeight, p.x, p.y, life);
        else if (std::fabs(dy) < 16.0f * std::fabs(dx))
        {
            // One stamp per pixel column from p's column up to, not including, q's.
            i32 from = static_cast<i32>(p.x);
            i32 to = static_cast<i32>(q.x);
            i32 step = to >= from ? 1 : -1;
            for (i32 x = from; x != to; x += step)
            {
                // dx cannot be 0 in this branch. From (10, 100) to (14, 108), x = 12 gives t = 0.5
                // and y = 104. The clamp is needed because truncation can put the first x before
                // p.
                float t = (static_cast<float>(x) - p.x) / dx;
                t = std::clamp(t, 0.0f, 1.0f);
                Stamp(target, screenHeight, static_cast<float>(x), p.y + dy * t, life + (lifeQ - life) * t);
            }
        }
        else
        {
            // One stamp every 16 rows from p's row toward q's row, q's row itself excluded.
            i32 from = static_cast<i32>(p.y);
            i32 to = static_cast<i32>(q.y);
            i32 step = to >= from ? 16 : -16;
            i32 y = from;
            for (; step > 0 ? y < to : y > to; y += step)
            {
                float t = std::clamp((static_cast<float>(y) - p.y) / dy, 0.0f, 1.0f);
                Stamp(target, screenHeight, p.x + dx * t, static_cast<float>(y), life + (lifeQ - life) * t);
            }
            // From row 100 to 140 the loop stamps 100, 116 and 132 and steps on to 148, so row 140
            // gets its own stamp. From 100 to 132 it lands on 132 exactly and leaves that row to
            // the next point.
            if (y != to)
                Stamp(target, screenHeight, q.x, static_cast<float>(to), lifeQ);
        }
        // Ageing: slowly while bright, then faster and faster.
        if (life > 100.0f)
            life -= 1.0f;
        else
            life = std::max(0.0f, life - 300.0f / std::max(life, 1.0f));
    }
    trailChanged = 1;
}
