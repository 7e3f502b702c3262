/*
 * Blends 16-bit pixels in software for the draw manager: through an alpha picture, at one opacity,
 * as a tinted shadow, or weighted by a key value. The four public methods take the same path: map
 * the ids, lock the views through BlitLocks, build a Region from the rectangles, compare sizes to
 * find the scale, then draw. Drawing is done either by loops here, built on Expand, BlendPixel and
 * Pack, or by the span routines. ClipRegion must succeed before a row pointer is formed, except in
 * ForwardStretch, which does its own clipping. Pixel pointers come from the locked views, so
 * drawing has to end before Unlock.
 */
#include "VXLibNG/VXDrawManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXSpanBlitters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// How destination pixels relate to source pixels in the software blits.
enum class Scale
{
    One,    // 1:1
    Double, // each source pixel covers 2 x 2 destination pixels
    Halve,  // each destination pixel reads every second source pixel
};

// Clips one axis of a software blit: destination run [d0, d0 + n) inside [0, dLimit), the source
// positions it reads inside [0, sLimit). For Double, n stays even so whole blocks are drawn.
bool ClipAxis(Scale scale, i32& d0, i32& n, i32& s0, i32 dLimit, i32 sLimit)
{
    // Both origins move together by the same shift, otherwise the picture would slide against its
    // destination when it is cut at the left or top. At 1:1, d0 = -3, n = 10, s0 = 0 gives shift
    // 3, so the run starts at destination 0 and source 3 with at most 7 pixels left.
    switch (scale)
    {
    case Scale::One:
    {
        const i32 shift = std::max({0, -d0, -s0});
        d0 += shift;
        s0 += shift;
        n = std::min({n - shift, dLimit - d0, sLimit - s0});
        break;
    }
    case Scale::Halve:
    {
        // The source moves two pixels per destination pixel, so a negative s0 is rounded up to
        // whole steps: s0 = -3 needs shift 2 and lands on 1, not on -1. The +1 in the length below
        // counts a last odd position too: sLimit 5 from s0 = 0 gives 3 pixels, read at 0, 2 and 4.
        const i32 shift = std::max({0, -d0, (-s0 + 1) / 2});
        d0 += shift;
        s0 += 2 * shift;
        n = std::min({n - shift, dLimit - d0, (sLimit - s0 + 1) / 2});
        break;
    }
    case Scale::Double:
    {
        // Counted in blocks of two destination pixels, so an odd n loses its last pixel. A block
        // that straddles the left edge is dropped whole: d0 = -3 gives shift 2, the destination
        // starts at 1 and the source moves on by 2.
        i32 blocks = n / 2;
        const i32 shift = std::max({0, (-d0 + 1) / 2, -s0});
        d0 += 2 * shift;
        s0 += shift;
        blocks = std::min({blocks - shift, (dLimit - d0) / 2, sLimit - s0});
        n = 2 * blocks;
        break;
    }
    }
    // A run that lies wholly outside ends with n zero or negative. The origins have been shifted
    // by then, so they mean nothing once this returns false.
    return n > 0;
}

// A software blit's region after clipping: destination origin and size, source origin.
struct Region
{
    i32 dx = 0, dy = 0, w = 0, h = 0, sx = 0, sy = 0;
};

// The source limits are the readable size of the surface, not the source rectangle: the
// destination size decides how many pixels are read. When x fails, y is not clipped at all, so the
// region may be used only after a true result.
bool ClipRegion(Scale scale, Region& r, const VXViewport& destination, i32 sourceWidth, i32 sourceHeight)
{
    return ClipAxis(scale, r.dx, r.w, r.sx, destination.width, sourceWidth) &&
           ClipAxis(scale, r.dy, r.h, r.sy, destination.height, sourceHeight);
}

// Adds x in pixels with no check of its own. Callers come here after ClipRegion has succeeded,
// which keeps the position inside the view.
const u16* PixelAt(const VXViewport& view, i32 x, i32 y)
{
    return view.Row(y) + x;
}

// 8-bit channels of a pixel and back, as the translucent and shadow blits blend them.
struct Channels
{
    // Held as i32 so that a product with a weight of up to 256 fits before it is shifted back
    // down.
    i32 r, g, b;
};

// The bits a channel lacks stay zero instead of being filled from its top bits, so 0xFFFF becomes
// 248, 252, 248 at 16 bits. The 15-bit form ignores the top bit of the pixel.
Channels Expand(u16 p, bool format16)
{
    if (format16)
        return {(p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3};
    return {(p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3};
}

// Cuts each channel to the bits of the format. A channel above 255 would lose its high bits here
// and come out dark rather than saturate, so callers must keep their sums within 8 bits.
u16 Pack(const Channels& c, bool format16)
{
    if (format16)
        return static_cast<u16>(((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | ((c.b & 0xF8) >> 3));
    return static_cast<u16>(((c.r & 0xF8) << 7) | ((c.g & 0xF8) << 2) | ((c.b & 0xF8) >> 3));
}

// The source has weight a and the destination 256 - a, with a in 0..256; as the weights add up to
// 256, a sum cannot exceed the larger channel. With maskTerms each product is cut to the format's
// bits before the addition, which can lose one step: 248 over 248 at a = 128 gives 120 + 120 =
// 240, but 124 + 124 = 248 without it.
u16 BlendPixel(u16 s, u16 d, i32 a, bool format16, bool maskTerms)
{
    const Channels S = Expand(s, format16), D = Expand(d, format16);
    const i32 b = 256 - a;
    const i32 mr = maskTerms ? 0xF8 : 0xFFFF, mg = maskTerms ? (format16 ? 0xFC : 0xF8) : 0xFFFF;
    return Pack({(((D.r * b) >> 8) & mr) + (((S.r * a) >> 8) & mr),
                 (((D.g * b) >> 8) & mg) + (((S.g * a) >> 8) & mg),
                 (((D.b * b) >> 8) & mr) + (((S.b * a) >> 8) & mr)},
                format16);
}

// A null destination rectangle means the whole surface from its origin, and a null source
// rectangle starts reading at 0, 0. Nothing is clipped yet, and the source size is left out, so
// callers compare it with w and h themselves to detect a stretch.
Region StartRegion(const platform::SurfaceRect* sourceRect, const platform::SurfaceRect* destinationRect,
                   const VXViewport& destination)
{
    Region r;
    if (destinationRect)
    {
        r.dx = destinationRect->left;
        r.dy = destinationRect->top;
        r.w = destinationRect->Width();
        r.h = destinationRect->Height();
    }
    else
    {
        r.w = destination.width;
        r.h = destination.height;
    }
    if (sourceRect)
    {
        r.sx = sourceRect->left;
        r.sy = sourceRect->top;
    }
    return r;
}

// The span routines stretch by 2 or by 0.5 only: any other factor is reported and draws nothing.
bool SpanScale(bool halve, float scaleX, float scaleY, Scale& scale)
{
    // Whether to halve is the caller's decision; the factors are examined here only for doubling.
    // The exact comparison with 2.0f works because a size divided by its half gives exactly 2, and
    // both axes must agree.
    if (halve)
        scale = Scale::Halve;
    else if (scaleX == 2.0f && scaleY == 2.0f)
        scale = Scale::Double;
    else
    {
        ReportError(0, __FILE__, __LINE__,
                    "This method is not supported for stretching factors different of 2 or 0.5 !");
        // Leaves scale as it was. The callers return at once, and the destructor of their
        // BlitLocks does the unlocking.
        return false;
    }
    return true;
}

// Locks the viewports of a software blit and unlocks them on every way out. A surface named twice
// (source, alpha or destination) is locked once and its view shared. Failures are reported in the
// blit's own words: lock texts with or without the surface id, release texts as viewports
// ("Cannot release ... viewport", destination first) or as surfaces ("Release of the ... failed",
// source first).
class BlitLocks
{
public:
    enum class Words
    {
        Viewports,
        Surfaces,
    };

    BlitLocks(VXDrawManager& manager, VXSurfaceId source, VXSurfaceId alpha, VXSurfaceId destination,
              bool lockTextsWithIds, Words releaseWords)
        : m_manager(manager), m_words(releaseWords)
    {
        if (!manager.GetViewport(source, this->source))
        {
            Report(lockTextsWithIds, "source", source);
            return;
        }
        // An alpha id of VXSURFACE_INVALID means the blit has no alpha picture. The own flags
        // record which views took a lock themselves, so that a view copied from another is not
        // unlocked a second time.
        m_ownAlpha = alpha != VXSURFACE_INVALID && alpha != source;
        if (alpha == source)
            this->alpha = this->source;
        else if (m_ownAlpha && !manager.GetViewport(alpha, this->alpha))
        {
            // The source has to be unlocked by hand here: m_locked is still false, so the
            // destructor will release nothing. The failure of the destination lock below undoes
            // the earlier locks for the same reason.
            manager.UnlockSurface(this->source.id);
            ReportError(0, __FILE__, __LINE__, "Cannot get alpha surface viewport");
            return;
        }
        // Sharing with the alpha view is considered only when alpha has its own lock; if alpha is
        // the source too, the comparison with source already covers the destination.
        m_ownDestination = destination != source && !(m_ownAlpha && destination == alpha);
        if (destination == source)
            this->destination = this->source;
        else if (!m_ownDestination)
            this->destination = this->alpha;
        else if (!manager.GetViewport(destination, this->destination))
        {
            manager.UnlockSurface(this->source.id);
            if (m_ownAlpha)
                manager.UnlockSurface(this->alpha.id);
            Report(lockTextsWithIds, "destination", destination);
            return;
        }
        // Set last, once every view needed is held. Callers must test IsLocked before they touch a
        // view.
        m_locked = true;
    }
    ~BlitLocks() { Unlock(); }
    // A copy would release the same locks again in its own destructor.
    BlitLocks(const BlitLocks&) = delete;
    BlitLocks& operator=(const BlitLocks&) = delete;

    bool IsLocked() const { return m_locked; }
    // Changes the texts and the order of the coming release, not which surfaces are released.
    void SetReleaseWords(Words words) { m_words = words; }

    // Unlocks each locked surface once; false when one of them fails (each failure reported).
    bool Unlock()
    {
        if (!m_locked)
            return true;
        // Cleared before the releases, so an explicit Unlock followed by the destructor unlocks
        // once, and a release that failed is not tried again. A repeated call returns true.
        m_locked = false;
        bool ok = true;
        auto release = [&](bool own, VXSurfaceId id, const char* text)
        {
            // A failure is noted and the remaining surfaces are still released, so one bad unlock
            // does not leave the others locked.
            if (own && !m_manager.UnlockSurface(id))
            {
                ReportError(0, __FILE__, __LINE__, "%s", text);
                ok = false;
            }
        };
        if (m_words == Words::Viewports)
        {
            release(m_ownDestination, destination.id, "Cannot release destination surface viewport");
            release(m_ownAlpha, alpha.id, "Cannot release alpha surface viewport");
            release(true, source.id, "Cannot release source surface viewport");
        }
        else
        {
            release(true, source.id, "Release of the source surface failed");
            release(m_ownAlpha, alpha.id, "Release of the alpha surface failed");
            release(m_ownDestination, destination.id, "Release of the destination surface failed");
        }
        return ok;
    }

    VXViewport source;
    VXViewport alpha;
    VXViewport destination;

private:
    static void Report(bool withId, const char* which, VXSurfaceId id)
    {
        if (withId)
            ReportError(0, __FILE__, __LINE__, "Cannot get %s surface viewport id = %d", which,
                        static_cast<int>(id));
        else
            ReportError(0, __FILE__, __LINE__, "Cannot get %s surface viewport", which);
    }

    VXDrawManager& m_manager;
    Words m_words;
    bool m_locked = false;
    // True when the view holds a lock of its own, false when it is unused or a copy of a view
    // locked before it.
    bool m_ownAlpha = false;
    bool m_ownDestination = false;
};

// The opacity rules of the portable alpha routines, on a 0..256 scale.
enum class PortableRule
{
    // The key belongs to no portable routine, and AlphaBlitRect goes on to the span routines.
    None,
    Red16,                 // (q >> 8) & 0xF8
    Red15,                 // ((q >> 10) & 0x1F) x 8
    Green16,               // (q >> 3) & 0xFC
    Green16Stretched,      // (q >> 3) & 0xF8
    Green16KeyedStretched, // ((q >> 6) & 0x1F) x 16, at most 255
    Green15,               // ((q >> 5) & 0x1F) x 16, at most 255
};

// Turns a pixel of the alpha picture into the source weight for BlendPixel. No rule reaches 256,
// so even a full channel keeps a trace of the destination: full red gives 248, which leaves the
// destination a weight of 8.
i32 PortableOpacity(PortableRule rule, u16 q)
{
    switch (rule)
    {
    case PortableRule::Red16:
        return (q >> 8) & 0xF8;
    case PortableRule::Red15:
        return ((q >> 10) & 0x1F) * 8;
    case PortableRule::Green16:
        return (q >> 3) & 0xFC;
    case PortableRule::Green16Stretched:
        return (q >> 3) & 0xF8;
    case PortableRule::Green16KeyedStretched:
        // Multiplying by 16 instead of 8 makes the opacity rise twice as fast and reach its cap
        // halfway: a channel value of 8 gives 128, 15 gives 240, and 16 or more gives 255.
        return std::min(((q >> 6) & 0x1F) * 16, 255);
    case PortableRule::Green15:
        return std::min(((q >> 5) & 0x1F) * 16, 255);
    case PortableRule::None:
        break;
    }
    return 0;
}

// The alpha-blit keys drawn by portable routines rather than span routines. The unkeyed red and
// green keys of format 15 have no routine of their own; they take their siblings' rules so that
// every plausible flag set draws.
PortableRule PortableRuleOf(u32 key)
{
    // The key is compared as a whole, format code and flags together, so one additional flag bit
    // changes the answer: 0x20100 has a rule here, 0x20101 has none. The caller must strip the
    // front-surface flags first, or they would prevent a match.
    switch (key)
    {
    case 0x20100:
    case 0x28100:
        return PortableRule::Red16;
    case 0x20200:
    case 0x20201:
        return PortableRule::Green16;
    case 0x28200:
        return PortableRule::Green16Stretched;
    case 0x28201:
        return PortableRule::Green16KeyedStretched;
    case 0x10100:
    case 0x18100:
        return PortableRule::Red15;
    case 0x10200:
    case 0x10201:
    case 0x18201:
        return PortableRule::Green15;
    default:
        return PortableRule::None;
    }
}

// Forward nearest-neighbour stretch of the portable routines, at any scale. A cursor walks the
// destination: each source pixel is blended over the pixel under it, then the column accumulator
// grows by the scale and, for each whole pixel it passes, the cursor moves on and the value is
// repeated. A shrink skips a source pixel while the cursor stands where the last one was written.
// Rows advance in the same way; a source row that covers several destination rows writes its
// pixels into each of them (skipped pixels stay untouched in every row). Source pixels outside the
// readable size count as transparent and destination pixels outside the surface are not written.
template <class OpacityAt, class Transparent>
void ForwardStretch(const VXViewport& source, i32 readableWidth, i32 readableHeight, VXViewport& destination,
                    const Region& r, float scaleX, float scaleY, bool format16, OpacityAt opacityAt,
                    Transparent transparent)
{
    // Written as negations so that a NaN is refused along with zero and negative factors.
    // TranslucentBlitRect passes zero for an empty source rectangle, and the divisions below need
    // a positive scale.
    if (!(scaleX > 0.0f) || !(scaleY > 0.0f))
        return;
    // The number of source rows to walk: those that fit the destination height (30 rows at scale
    // 1.5 need 20), but no more than the source has from r.sy on. A negative r.sy raises that
    // limit, because the rows before 0 are still walked and merely not drawn.
    const i64 rows = std::min<i64>(static_cast<i64>(std::floor(static_cast<float>(r.h) / scaleY)),
                                   std::max(0, readableHeight - r.sy));
    const i64 cols = std::min<i64>(static_cast<i64>(std::floor(static_cast<float>(r.w) / scaleX)),
                                   std::max(0, readableWidth - r.sx));
    const i32 xEnd = std::min<i32>(destination.width, r.dx + r.w);
    const i32 yEnd = std::min<i32>(destination.height, r.dy + r.h);
    // A value the cursor does not hold, so the first row and the first column pass the test
    // against the last one written.
    const i32 nowhere = std::numeric_limits<i32>::min();

    float rowAccumulator = 0.0f;
    i32 y = r.dy, lastRow = nowhere;
    for (i64 row = 0; row < rows && y < yEnd; ++row)
    {
        const float nextRow = rowAccumulator + scaleY;
        const i32 sy = r.sy + static_cast<i32>(row);
        // When shrinking, several source rows meet the same y and the first readable one wins. At
        // scale 0.5 row 0 is drawn, row 1 finds y unchanged and is skipped, then the accumulator
        // reaches 1 and row 2 goes to the next line.
        if (y != lastRow && sy >= 0)
        {
            lastRow = y;
            // Covers as many rows as the cursor will move, so an enlargement leaves no gaps. At
            // scale 1.5 the first source row has nextRow 1.5 and fills one row; the second has 2.0
            // and fills two, which makes 3 destination rows from 2 source rows.
            const i32 lastY =
                std::min(yEnd - 1, y + (nextRow >= 1.0f ? static_cast<i32>(nextRow - 1.0f) : 0));
            const i32 firstY = std::max(y, 0);
            const u16* in = source.Row(sy);
            float columnAccumulator = 0.0f;
            i32 x = r.dx, lastColumn = nowhere;
            for (i64 column = 0; column < cols && x < xEnd; ++column)
            {
                const float nextColumn = columnAccumulator + scaleX;
                const i32 sx = r.sx + static_cast<i32>(column);
                // A transparent pixel does not set lastColumn, so in a shrink the next source
                // pixel may still fill the same column. The sx test must come before the read of
                // in[sx], as a negative r.sx starts left of the row.
                if (x != lastColumn && sx >= 0 && !transparent(in[sx]))
                {
                    lastColumn = x;
                    const i32 lastX = std::min(
                        xEnd - 1, x + (nextColumn >= 1.0f ? static_cast<i32>(nextColumn - 1.0f) : 0));
                    const i32 firstX = std::max(x, 0);
                    // Blocks wholly left of or above the surface end before they begin; without
                    // this test std::fill would be given a reversed range.
                    if (firstX <= lastX && firstY <= lastY)
                    {
                        // Blended against the first pixel of its block that is on the surface.
                        const u16 value = BlendPixel(in[sx], destination.Row(firstY)[firstX],
                                                     opacityAt(sx, sy), format16, true);
                        for (i32 yy = firstY; yy <= lastY; ++yy)
                            std::fill(destination.Row(yy) + firstX, destination.Row(yy) + lastX + 1, value);
                    }
                }
                // Advances for skipped pixels as well, so that transparent or unreadable ones keep
                // their place in the destination. Only the whole part is taken off below, and the
                // fraction carries over to the next pixel.
                columnAccumulator = nextColumn;
                if (columnAccumulator >= 1.0f)
                {
                    const i32 whole = static_cast<i32>(columnAccumulator);
                    x += whole;
                    columnAccumulator -= static_cast<float>(whole);
                }
            }
        }
        rowAccumulator = nextRow;
        if (rowAccumulator >= 1.0f)
        {
            const i32 whole = static_cast<i32>(rowAccumulator);
            y += whole;
            rowAccumulator -= static_cast<float>(whole);
        }
    }
}

} // namespace

// Returns false when a surface cannot be locked or the destination rectangle is empty. An
// incompatible flag set or an unsupported stretch is reported and draws nothing, but returns true,
// as does a failed unlock.
bool VXDrawManager::AlphaBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                  VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                  VXSurfaceId alpha, u32 flags)
{
    // The front-surface flags do not reach the locks: id 0 is the back buffer here.
    source = MapId(source, false);
    destination = MapId(destination, false);
    alpha = MapId(alpha, false);
    // The upper half of the key is the format code and the lower half the flags, which is why
    // flags with upper bits set are refused further down. A flag set that names no channel reads
    // its alpha from blue.
    u32 key = m_formatCode | flags;
    if (!(key & (VXBLIT_ALPHARED | VXBLIT_ALPHAGREEN | VXBLIT_ALPHABLUE | VXBLIT_ALPHACHANNEL)))
        key |= VXBLIT_ALPHABLUE;

    BlitLocks locks(*this, source, alpha, destination, false, BlitLocks::Words::Viewports);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    const VXViewport& alphaView = locks.alpha;
    VXViewport& destinationView = locks.destination;

    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    if (region.w <= 0 || region.h <= 0)
        return false;
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    float scaleX = 1.0f, scaleY = 1.0f;
    // The stretching flag follows from the sizes, so callers need not pass it. Once the width
    // shrinks, both factors become 0.5 whatever the true ratio: 60 pixels from 100 is treated as
    // 0.5, not 0.6.
    if (region.w != sourceWidth || region.h != sourceHeight)
    {
        key |= VXBLIT_STRETCHING;
        scaleX = sourceWidth > 0 ? static_cast<float>(region.w) / sourceWidth : 0.0f;
        scaleY = sourceHeight > 0 ? static_cast<float>(region.h) / sourceHeight : 0.0f;
        if (scaleX < 1.0f)
            scaleX = scaleY = 0.5f;
    }

    // Every flag set that has a routine draws, the flag set only picking the rule and the
    // variant. The inverse and shadow variants without the colour key have none (the 15-bit
    // green inverse stretch aside), nor has the unkeyed green stretch of the 15-bit format, nor
    // a shadow read from the red or green channel.
    const u32 channelBits = key & (VXBLIT_ALPHARED | VXBLIT_ALPHAGREEN | VXBLIT_ALPHABLUE);
    const u32 known = VXBLIT_SOURCECOLORKEY | VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT | VXBLIT_ALPHARED |
                      VXBLIT_ALPHAGREEN | VXBLIT_ALPHABLUE | VXBLIT_ALPHAINVERSE | VXBLIT_ALPHASHADOW |
                      VXBLIT_STRETCHING;
    const bool inverse = (key & VXBLIT_ALPHAINVERSE) != 0, shadow = (key & VXBLIT_ALPHASHADOW) != 0;
    // The front-surface flags choose no routine, so they are removed before the key is compared
    // with whole values.
    const u32 routineKey = key & ~static_cast<u32>(VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT);
    const bool noRoutine = (routineKey == 0x18200) ||
                           ((inverse || shadow) && !(key & VXBLIT_SOURCECOLORKEY) && routineKey != 0x19200) ||
                           (shadow && channelBits != VXBLIT_ALPHABLUE);
    // The channel bits must equal exactly one of the three flags, so two channels together are
    // refused. The surfaces are locked by now, and the destructor unlocks them on this return.
    if (((key & 0xFFFF) & ~known) || (flags & 0xFFFF0000U) || (inverse && shadow) || noRoutine ||
        (channelBits != VXBLIT_ALPHARED && channelBits != VXBLIT_ALPHAGREEN &&
         channelBits != VXBLIT_ALPHABLUE) ||
        (m_formatCode != 0x10000 && m_formatCode != 0x20000))
    {
        ReportError(0, __FILE__, __LINE__, "Incompatible flag in the blit");
        return true;
    }
    const bool format16 = m_formatCode == 0x20000;
    const bool keyed = (flags & VXBLIT_SOURCECOLORKEY) != 0;
    const u16 colourKey = sourceView.colorKey;
    const bool stretching = (key & VXBLIT_STRETCHING) != 0;

    // The alpha picture is read at the source's positions, so it bounds the source as well.
    const i32 readableWidth = std::min<i32>(sourceView.width, inverse ? sourceView.width : alphaView.width);
    const i32 readableHeight =
        std::min<i32>(sourceView.height, inverse ? sourceView.height : alphaView.height);

    const PortableRule rule = PortableRuleOf(routineKey);
    if (rule != PortableRule::None)
    {
        auto opacityAt = [&](i32 x, i32 y) { return PortableOpacity(rule, alphaView.Row(y)[x]); };
        auto transparent = [&](u16 s) { return keyed && s == colourKey; };
        // The region is passed unclipped, because ClipRegion knows only the ratios 1, 2 and 0.5
        // while ForwardStretch clips at any scale. The 1:1 loop below blends without masked terms,
        // so its rounding can differ by a step from the stretched one.
        if (stretching)
            ForwardStretch(sourceView, readableWidth, readableHeight, destinationView, region, scaleX, scaleY,
                           format16, opacityAt, transparent);
        else if (ClipRegion(Scale::One, region, destinationView, readableWidth, readableHeight))
        {
            for (i32 y = 0; y < region.h; ++y)
            {
                const u16* in = PixelAt(sourceView, region.sx, region.sy + y);
                u16* out = destinationView.Row(region.dy + y) + region.dx;
                for (i32 x = 0; x < region.w; ++x)
                    if (!transparent(in[x]))
                        out[x] = BlendPixel(in[x], out[x], opacityAt(region.sx + x, region.sy + y), format16,
                                            false);
            }
        }
        locks.Unlock();
        return true;
    }

    Scale scale = Scale::One;
    if (stretching && !SpanScale(scaleX == 0.5f, scaleX, scaleY, scale))
        return true;
    const VXAlphaChannel channel = channelBits == VXBLIT_ALPHARED     ? VXAlphaChannel::Red
                                   : channelBits == VXBLIT_ALPHAGREEN ? VXAlphaChannel::Green
                                                                      : VXAlphaChannel::Blue;
    const VXAlphaVariant variant =
        inverse ? VXAlphaVariant::Inverse : (shadow ? VXAlphaVariant::Shadow : VXAlphaVariant::Alpha);
    if (ClipRegion(scale, region, destinationView, readableWidth, readableHeight))
    {
        const VXSpanGeometry geometry = scale == Scale::One      ? VXSpanGeometry::Plain
                                        : scale == Scale::Double ? VXSpanGeometry::X2
                                                                 : VXSpanGeometry::Half;
        const bool plain = geometry == VXSpanGeometry::Plain;
        // Pitches are in bytes and pixels take two. The plain routines get the gap from the end of
        // one row to the start of the next, so a pitch of 1280 with 100 pixels gives 1080; the
        // stretching ones get the full pitch.
        const i32 sourceStep = plain ? sourceView.pitch - 2 * region.w : sourceView.pitch;
        const i32 destinationStep = plain ? destinationView.pitch - 2 * region.w : destinationView.pitch;
        const i32 alphaStep = plain ? alphaView.pitch - 2 * region.w : alphaView.pitch;
        AlphaBlitSpans(format16, channel, variant, keyed, colourKey, geometry,
                       PixelAt(sourceView, region.sx, region.sy), destinationView.Row(region.dy) + region.dx,
                       PixelAt(alphaView, region.sx, region.sy), region.w, region.h, sourceStep,
                       destinationStep, alphaStep);
    }
    locks.Unlock();
    return true;
}

bool VXDrawManager::TranslucentBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                        VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                        u16 percent, u32 flags)
{
    // The percentage is the opacity of the source: 100 gives 256, 50 gives 128 and 33 gives 84. It
    // must not exceed 100, or the destination's weight 256 - a turns negative.
    const i32 a = (static_cast<i32>(percent) * 256) / 100;
    source = MapId(source, false);
    destination = MapId(destination, false);
    BlitLocks locks(*this, source, VXSURFACE_INVALID, destination, true, BlitLocks::Words::Surfaces);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    VXViewport& destinationView = locks.destination;
    const u16 key = sourceView.colorKey;
    const bool format16 = destinationView.bitDepth == 16;

    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    const bool stretch = region.w != sourceWidth || region.h != sourceHeight;
    // A stretch needs an explicit source rectangle. With a null one, differing sizes are reported
    // and nothing is drawn.
    if (stretch && !sourceRect)
    {
        ReportError(0, __FILE__, __LINE__, "Source surface has a different size from the destination one");
        locks.Unlock();
        return false;
    }
    if (stretch)
    {
        // The format's green key is always see-through when stretching, whatever the flags.
        const u16 green = format16 ? 0x07C0 : 0x03E0;
        const float scaleX = sourceWidth > 0 ? static_cast<float>(region.w) / sourceWidth : 0.0f;
        const float scaleY = sourceHeight > 0 ? static_cast<float>(region.h) / sourceHeight : 0.0f;
        ForwardStretch(
            sourceView, sourceView.width, sourceView.height, destinationView, region, scaleX, scaleY,
            format16, [a](i32, i32) { return a; }, [green](u16 s) { return s == green; });
    }
    else if (flags != VXBLIT_NODRAW &&
             ClipRegion(Scale::One, region, destinationView, sourceView.width, sourceView.height))
    {
        const bool keyed = (flags & VXBLIT_SOURCECOLORKEY) != 0;
        for (i32 y = 0; y < region.h; ++y)
        {
            const u16* in = PixelAt(sourceView, region.sx, region.sy + y);
            u16* out = destinationView.Row(region.dy + y) + region.dx;
            for (i32 x = 0; x < region.w; ++x)
            {
                const u16 s = in[x];
                // Equal pixels are skipped because blending them would not always give the same
                // pixel back. At 33 percent, 248 over 248 is 81 + 166 = 247, which packs to 240,
                // so an unchanged area would darken by a step.
                if ((keyed && s == key) || s == out[x])
                    continue;
                out[x] = BlendPixel(s, out[x], a, format16, false);
            }
        }
    }
    return locks.Unlock();
}

// Sorts source pixels three ways: shadowValue tints the destination beneath it, the format's green
// key leaves it alone, and any other pixel is copied as it is. The shadow test comes first, so a
// shadowValue equal to the green key still casts a shadow.
bool VXDrawManager::ShadowBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                   VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                   u16 shadowValue, u16 percent, u16 tint, u32 flags)
{
    // Here the percentage is the weight of the tint, and a is what remains of the destination: 40
    // percent gives a = 153 and b = 103. Taking b as 256 - a, not from its own division, keeps the
    // sum at exactly 256.
    const i32 a = ((100 - static_cast<i32>(percent)) * 256) / 100;
    const i32 b = 256 - a;
    source = MapId(source, false);
    destination = MapId(destination, false);
    BlitLocks locks(*this, source, VXSURFACE_INVALID, destination, false, BlitLocks::Words::Surfaces);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    VXViewport& destinationView = locks.destination;
    const bool format16 = destinationView.bitDepth == 16;
    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    // A size mismatch is reported but does not stop the blit: it goes on at 1:1 over the
    // destination's size, clipped to both surfaces.
    if (region.w != sourceWidth || region.h != sourceHeight)
        ReportError(0, __FILE__, __LINE__, "Source surface has a different size from the destination one");

    const Channels t = Expand(tint, format16);
    const i32 mg = format16 ? 0xFC : 0xF8;
    // The tint's share is the same for every shadow pixel, so it is worked out once before the
    // loop, with its low bits cut just like the destination's share.
    const Channels weighted{((t.r * b) >> 8) & 0xF8, ((t.g * b) >> 8) & mg, ((t.b * b) >> 8) & 0xF8};
    const u16 green = format16 ? 0x07C0 : 0x03E0;
    // VXBLIT_NODRAW is compared as a whole value, so it suppresses drawing only when no other flag
    // comes with it.
    if (flags != VXBLIT_NODRAW &&
        ClipRegion(Scale::One, region, destinationView, sourceView.width, sourceView.height))
    {
        for (i32 y = 0; y < region.h; ++y)
        {
            const u16* in = PixelAt(sourceView, region.sx, region.sy + y);
            u16* out = destinationView.Row(region.dy + y) + region.dx;
            for (i32 x = 0; x < region.w; ++x)
            {
                const u16 s = in[x];
                if (s == shadowValue)
                {
                    const Channels d = Expand(out[x], format16);
                    out[x] =
                        Pack({(((d.r * a) >> 8) & 0xF8) + weighted.r, (((d.g * a) >> 8) & mg) + weighted.g,
                              (((d.b * a) >> 8) & 0xF8) + weighted.b},
                             format16);
                }
                else if (s != green)
                    out[x] = s;
            }
        }
    }
    return locks.Unlock();
}

bool VXDrawManager::BlendBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                  VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                  u16 keyValue, u16 percent, u32 flags)
{
    // The weight falls as the percentage rises: 0 gives 256, 25 gives 192 and 100 gives 0. The
    // percentage must stay within 100, since a negative result would wrap in the unsigned type.
    const u16 weight = static_cast<u16>(((100 - static_cast<i32>(percent)) * 256) / 100);
    source = MapId(source, false);
    destination = MapId(destination, false);
    BlitLocks locks(*this, source, VXSURFACE_INVALID, destination, false, BlitLocks::Words::Surfaces);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    VXViewport& destinationView = locks.destination;
    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    if (region.w <= 0 || region.h <= 0)
    {
        // The unlock itself is left to the destructor; this makes it use the viewport texts and
        // release the destination first.
        locks.SetReleaseWords(BlitLocks::Words::Viewports);
        return false;
    }
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    const bool format16 = destinationView.bitDepth == 16;
    const bool keyed = (flags & VXBLIT_SOURCECOLORKEY) != 0;
    Scale scale = Scale::One;
    if (region.w != sourceWidth || region.h != sourceHeight)
    {
        const float scaleX = sourceWidth > 0 ? static_cast<float>(region.w) / sourceWidth : 0.0f;
        const float scaleY = sourceHeight > 0 ? static_cast<float>(region.h) / sourceHeight : 0.0f;
        // A shrink on either axis asks for halving, while an enlargement has to be exactly 2 on
        // both. An unsupported factor is reported by SpanScale, and this still returns true.
        if (!SpanScale(scaleX < 1.0f || scaleY < 1.0f, scaleX, scaleY, scale))
            return true;
    }
    if ((scale != Scale::One || flags != VXBLIT_NODRAW) &&
        ClipRegion(scale, region, destinationView, sourceView.width, sourceView.height))
    {
        const u16* from = PixelAt(sourceView, region.sx, region.sy);
        u16* to = destinationView.Row(region.dy) + region.dx;
        if (scale == Scale::One)
        {
            const i32 ss = sourceView.pitch - 2 * region.w, ds = destinationView.pitch - 2 * region.w;
            // The four routines share one signature, so the unkeyed ones are handed keyValue too.
            // The source surface's own colour key is not passed to any of them.
            auto routine = format16 ? (keyed ? BlendBlitTransparent16 : BlendBlit16)
                                    : (keyed ? BlendBlitTransparent15 : BlendBlit15);
            routine(from, to, region.w, region.h, ss, ds, weight, keyValue);
        }
        else if (scale == Scale::Double)
        {
            // The width and height handed over are those of the destination after clipping, and
            // both are even here because ClipAxis kept whole 2 x 2 blocks.
            auto routine = format16 ? (keyed ? BlendBlitTransparentStretching16X2 : BlendBlitStretching16X2)
                                    : (keyed ? BlendBlitTransparentStretching15X2 : BlendBlitStretching15X2);
            routine(from, to, region.w, region.h, sourceView.pitch, destinationView.pitch, weight, keyValue);
        }
        else
        {
            auto routine = format16
                               ? (keyed ? BlendBlitTransparentStretching16Half : BlendBlitStretching16Half)
                               : (keyed ? BlendBlitTransparentStretching15Half : BlendBlitStretching15Half);
            routine(from, to, region.w, region.h, sourceView.pitch, destinationView.pitch, weight, keyValue);
        }
    }
    // Unlike AlphaBlitRect, a failed unlock makes the result false even though the pixels have
    // been drawn.
    return locks.Unlock();
}
