// TFSprite: decoding into the sprite's surface, masks, outline, click test and saving.

#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char* kSource = "TFSprite";

i32 Trunc(float v)
{
    return static_cast<i32>(v);
}

} // namespace

VXGeoPoint2D TFSprite::FrameOrigin() const
{
    const VXGeoPoint2D hot = GetCurrentFrameHotSpot();
    return VXGeoPoint2D(m_position.drawOrigin.x + hot.x, m_position.drawOrigin.y + hot.y);
}

bool TFSprite::Draw(const TFSpriteDrawParams& params)
{
    if (!m_drawManager || !m_frameHolder)
        return false;
    VXViewport view;
    if (!m_drawManager->GetViewport(params.surface, view))
        return false;
    const u32 frame = GetFrameIdAt(m_sequence, static_cast<u16>(m_frame + (params.flags & 1)));
    m_frameWidth = m_frameHolder->GetFrameWidth(frame);
    m_frameHeight = m_frameHolder->GetFrameHeight(frame);
    if (params.flags & 2)
        m_frameHolder->DrawFrameShadowBlack(view, frame, params.dictionarySet);
    else if (params.flags & 8)
        m_frameHolder->DrawFrameFlat(view, frame, params.dictionarySet, params.flatColour);
    else
        m_frameHolder->DrawFrame(view, frame, params.dictionarySet);
    m_frameDecoded = 1;
    m_frameMasked = 0;
    if ((params.flags & 4) && frame != m_outlineFrame)
    {
        BuildOutline(view, VXGeoVector2D(m_frameWidth, m_frameHeight));
        m_outlineFrame = frame;
    }
    if (params.applyMasks == 1 && TFSpriteLevel::collectMasks)
    {
        std::vector<TFSpriteMask> masks;
        TFSpriteLevel::collectMasks(*this, params.maskQuery, masks);
        if (!masks.empty())
            m_frameMasked = 1;
        const VXGeoPoint2D origin = FrameOrigin();
        for (const TFSpriteMask& mask : masks)
        {
            if (params.edgeMode == 1)
                ApplyMaskEdges(mask, view, origin, params.edgeColour);
            else
                ApplyMask(mask, view, origin);
        }
    }
    m_drawManager->ReleaseViewport(view);
    return true;
}

bool TFSprite::ComputeFrameBox(const VXGeoBoundingBox2D& box, float)
{
    if ((m_position.positionFlags & TFSpritePosition::kDrawValid) == 0)
        m_position.Validate();
    UpdateFrameBox();
    return m_frameBox.Intersects(box);
}

bool TFSprite::UpdateFrameBox()
{
    const VXGeoPoint2D origin = FrameOrigin();
    m_frameBox = VXGeoBoundingBox2D(origin.x, origin.y, origin.x + GetCurrentFrameWidth(),
                                    origin.y + GetCurrentFrameHeight());
    return m_frameBox.IsCoherent();
}

bool TFSprite::ComputeBlitBoxes(const VXGeoPoint2D& origin, float width, float height,
                                const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                                VXGeoBoundingBox2D& destination) const
{
    const VXGeoBoundingBox2D frame(origin.x, origin.y, origin.x + width, origin.y + height);
    const VXGeoBoundingBox2D clipped = frame.GetIntersection(view);
    if (!clipped.IsValid() || clipped.max.x <= clipped.min.x || clipped.max.y <= clipped.min.y)
        return false;
    const float sx = clipped.min.x - origin.x;
    const float sy = clipped.min.y - origin.y;
    if (zoom == 0.5f)
    {
        // Whole source pixel pairs: an odd start moves one pixel right on both sides.
        i32 x0 = Trunc(clipped.min.x - view.min.x), y0 = Trunc(clipped.min.y - view.min.y);
        i32 x1 = Trunc(clipped.max.x - view.min.x), y1 = Trunc(clipped.max.y - view.min.y);
        float fx = std::floor(sx), fy = std::floor(sy);
        if (x0 & 1)
        {
            ++x0;
            fx += 1;
        }
        if (y0 & 1)
        {
            ++y0;
            fy += 1;
        }
        if (!(x1 & 1))
            --x1;
        if (!(y1 & 1))
            --y1;
        destination = VXGeoBoundingBox2D(float(x0 >> 1), float(y0 >> 1), float(x1 >> 1), float(y1 >> 1));
        source = VXGeoBoundingBox2D(fx, fy, fx + 2 * (destination.max.x - destination.min.x),
                                    fy + 2 * (destination.max.y - destination.min.y));
    }
    else
    {
        source = VXGeoBoundingBox2D(sx, sy, sx + (clipped.max.x - clipped.min.x), sy + (clipped.max.y - clipped.min.y));
        destination = VXGeoBoundingBox2D(clipped.min.x - view.min.x, clipped.min.y - view.min.y,
                                         clipped.max.x - view.min.x, clipped.max.y - view.min.y);
        if (zoom == 2.0f)
            destination.Scale(2.0f);
    }
    return source.IsCoherent() && destination.IsCoherent();
}

bool TFSprite::IsInView(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                        VXGeoBoundingBox2D& destination) const
{
    return ComputeBlitBoxes(FrameOrigin(), m_frameWidth, m_frameHeight, view, zoom, source, destination);
}

bool TFSprite::ComputeOutlineBlitBoxes(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                                       VXGeoBoundingBox2D& destination, const VXGeoVector2D& offset) const
{
    const VXGeoPoint2D hot = GetCurrentFrameHotSpot();
    const VXGeoPoint2D origin(m_position.drawOrigin.x - offset.x + hot.x, m_position.drawOrigin.y - offset.y + hot.y);
    return ComputeBlitBoxes(origin, m_frameWidth + offset.x + 3, m_frameHeight + offset.y, view, zoom, source,
                            destination);
}

void TFSprite::BuildOutline(const VXViewport& image, const VXGeoVector2D& size)
{
    const i32 w = std::min<i32>(Trunc(size.x), image.width);
    const i32 h = std::min<i32>(Trunc(size.y), image.height);
    // Sized by the width: a row holds at most w / 2 + 1 spans of two values and its count.
    m_outline.assign(2 + size_t(std::max(h, 0)) * size_t(w + 3), 0);
    m_outlineLeft = static_cast<u16>(std::max(w, 0));
    m_outlineRight = 0;
    m_outline[0] = static_cast<u16>(std::max(h, 0));
    size_t pos = 2;
    const u16 key = ColourKey(image);
    const u16 shadow = TFSpriteLevel::shadowColour;
    for (i32 y = 0; y < h; ++y)
    {
        const u16* row = image.Row(y);
        const size_t countSlot = pos++;
        u16 n = 0;
        bool inSpan = false;
        for (i32 x = 0; x < w; ++x)
        {
            const bool transparent = row[x] == key || row[x] == shadow;
            if (!inSpan && !transparent)
            {
                inSpan = true;
                if (n > 0 && i32(m_outline[pos - 1]) == x - 2)
                {
                    --pos; // a one-pixel gap: the previous span goes on
                    --n;
                }
                else
                {
                    m_outline[pos++] = static_cast<u16>(x);
                    ++n;
                    m_outlineLeft = std::min<u16>(m_outlineLeft, static_cast<u16>(x));
                }
            }
            else if (inSpan && transparent)
            {
                inSpan = false;
                if (i32(m_outline[pos - 1]) == x - 1)
                {
                    --pos; // a lone pixel makes no span
                    --n;
                }
                else
                {
                    m_outline[pos++] = static_cast<u16>(x - 1);
                    ++n;
                    m_outlineRight = std::max<u16>(m_outlineRight, static_cast<u16>(x - 1));
                }
            }
        }
        if (inSpan)
        {
            m_outline[pos++] = static_cast<u16>(w);
            ++n;
        }
        m_outline[countSlot] = n;
    }
    m_outline[1] = static_cast<u16>(pos);
    m_outlineValid = 1;
}

bool TFSprite::DrawOutline(u32 surface, u16 colour, u16 thickness, VXGeoVector2D& offset, u8 flags)
{
    m_outlineValid = 0;
    if (!m_drawManager)
        return false;
    VXViewport view;
    if (!m_drawManager->GetViewport(surface, view))
        return false;
    i32 shift = 0;
    if ((flags & 1) && thickness > m_outlineLeft)
        shift = thickness;
    offset = VXGeoVector2D(static_cast<float>(shift), 0.0f);
    if (thickness == 2 && m_outline.size() >= 2)
    {
        auto mark = [&](i32 x, i32 y)
        {
            x += shift;
            if (x >= 0 && x < view.width && y < view.height)
                view.At(x, y) = colour;
        };
        size_t pos = 2;
        const i32 rows = m_outline[0];
        for (i32 y = 0; y < rows && pos < m_outline.size(); ++y)
        {
            const u16 n = m_outline[pos++];
            for (u16 i = 0; i < n && pos < m_outline.size(); ++i, ++pos)
            {
                const i32 value = m_outline[pos];
                if ((i & 1) == 0)
                {
                    mark(value - 2, y);
                    mark(value - 1, y);
                }
                else
                {
                    mark(value + 1, y);
                    mark(value + 2, y);
                }
            }
        }
    }
    return m_drawManager->ReleaseViewport(view);
}

bool TFSprite::HitTest(const VXGeoPoint2D& point, u32 surface, u8 includeShadow)
{
    const VXGeoPoint2D origin = FrameOrigin();
    const float w = GetCurrentFrameWidth();
    const float h = GetCurrentFrameHeight();
    if (point.x < origin.x || point.y < origin.y || point.x > origin.x + w - 1 || point.y > origin.y + h - 1)
        return false;
    if (!m_drawManager || !m_frameHolder)
        return false;
    VXViewport view;
    if (!m_drawManager->GetViewport(surface, view))
        return false;
    if (m_frameMasked == 1)
        m_frameHolder->DrawFrame(view, GetFrameIdAt(m_sequence, m_frame), 0);
    const i32 x = Trunc(point.x - origin.x);
    const i32 y = Trunc(point.y - origin.y);
    bool hit = false;
    if (x >= 0 && y >= 0 && x < view.width && y < view.height)
    {
        const u16 p = view.At(x, y);
        hit = p != ColourKey(view) && (p != TFSpriteLevel::shadowColour || includeShadow);
    }
    m_drawManager->ReleaseViewport(view);
    return hit;
}

template <bool Edges>
void TFSprite::MaskPixels(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin,
                          u16 edgeColour)
{
    const i32 fw = std::min<i32>(m_frameWidth, image.width);
    const i32 fh = std::min<i32>(m_frameHeight, image.height);
    const i32 dx = Trunc(mask.box.min.x - origin.x);
    const i32 dy = Trunc(mask.box.min.y - origin.y);
    const i32 mw = Trunc(mask.box.max.x - mask.box.min.x);
    const i32 mh = Trunc(mask.box.max.y - mask.box.min.y);
    i32 imageColumn = 0, maskColumn = 0, count = 0;
    if (dx > 0)
    {
        if (dx > fw)
            return;
        imageColumn = dx;
        count = std::min(mw, fw - dx);
    }
    else
    {
        maskColumn = -dx;
        if (-dx > mw)
            return;
        count = std::min(mw + dx, fw);
    }
    i32 imageRow = 0, maskRow = 0, rows = 0;
    if (dy > 0)
    {
        if (dy >= fh)
            return;
        imageRow = dy;
        rows = std::min(mh, fh - dy);
    }
    else
    {
        maskRow = -dy;
        if (-dy >= mh)
            return;
        rows = std::min(mh + dy, fh);
    }
    if (count <= 0 || rows <= 0)
        return;

    // Every read stays inside the mask data and inside its row.
    size_t at = 0;
    for (i32 r = 0; r < maskRow && at < mask.size; ++r)
        at += size_t(mask.data[at]) + 1;
    const u16 key = ColourKey(image);
    const u16 shadow = TFSpriteLevel::shadowColour;
    std::vector<u8> bits;
    for (i32 r = 0; r < rows && at < mask.size; ++r)
    {
        const size_t length = mask.data[at];
        const size_t end = std::min(mask.size, at + 1 + length);
        size_t p = at + 1;
        at += 1 + length;
        // Expand the row's runs into plain bytes.
        bits.clear();
        while (p < end)
        {
            const u8 header = mask.data[p++];
            const u8 n = header & 0x7F;
            if (header & 0x80)
            {
                if (p >= end)
                    break;
                bits.insert(bits.end(), n, mask.data[p++]);
            }
            else
            {
                const size_t take = std::min<size_t>(n, end - p);
                bits.insert(bits.end(), mask.data + p, mask.data + p + take);
                p += take;
            }
        }
        u16* row = image.Row(imageRow + r);
        for (i32 c = 0; c < count; ++c)
        {
            const i32 m = maskColumn + c;
            if (m >= mw || size_t(m >> 3) >= bits.size())
                break;
            if (!((bits[size_t(m >> 3)] >> (7 - (m & 7))) & 1))
                continue;
            u16& pixel = row[imageColumn + c];
            if constexpr (Edges)
            {
                const bool last = c == count - 1;
                const u16 a = pixel == shadow ? key : pixel;
                const u16 b = last ? a : (row[imageColumn + c + 1] == shadow ? key : row[imageColumn + c + 1]);
                pixel = !last && a != b && (a == key || b == key) ? edgeColour : key;
            }
            else
                pixel = key;
        }
    }
}

void TFSprite::ApplyMask(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin)
{
    MaskPixels<false>(mask, image, origin, 0);
}

void TFSprite::ApplyMaskEdges(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin,
                              u16 edgeColour)
{
    MaskPixels<true>(mask, image, origin, edgeColour);
}

bool TFSprite::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    auto failed = [&]
    {
        ReportError(0, kSource, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
        return false;
    };
    auto io = [&](void* p, u32 n) { return file.Serialize(p, n) == VXFILE_OK; };
    if (!SerializeClassSignature(file, "TFSprite"))
        return failed();
    u16 sequence = m_sequence, frame = m_frame, tick = m_tick, frameHeight = m_frameHeight, frameWidth = m_frameWidth;
    u32 animation = m_animation;
    u8 decoded = m_frameDecoded, replacement = m_replacementActive, masked = m_frameMasked;
    float depth = m_depth;
    u32 unused32 = 0;
    u8 unused8 = 0;
    u32 reference = 0xFFFFFFFF;
    u16 finishFrame = m_finishFrame, finishTick = m_finishTick, repeat = m_repeatCount, lastEvent = m_lastEvent;
    u32 orderSerial = m_orderSerial;
    VXGeoBoundingBox2D box = m_frameBox;
    if (!io(&sequence, 2) || !io(&frame, 2) || !io(&tick, 2) || !io(&frameHeight, 2) || !io(&frameWidth, 2) ||
        !io(&animation, 4) || !io(&decoded, 1) || !io(&replacement, 1) || !io(&masked, 1) || !io(&depth, 4) ||
        !io(&unused32, 4) || !io(&unused8, 1) || !io(&reference, 4) || !io(&finishFrame, 2) ||
        !io(&finishTick, 2) || !io(&repeat, 2) || !io(&lastEvent, 2) || !io(&orderSerial, 4) ||
        !box.Serialize(file))
        return failed();
    u32 pairs = static_cast<u32>(m_replaced.size());
    if (!io(&pairs, 4))
        return failed();
    std::vector<u32> replaced = m_replaced;
    std::vector<u32> replacing = m_replacing;
    if (reading)
    {
        // Outside bytes: counts and numbers are checked before use.
        const u32 left = file.GetSize() > file.GetPosition() ? file.GetSize() - file.GetPosition() : 0;
        if (pairs > left / 8)
            return false;
        replaced.assign(pairs, 0);
        replacing.assign(pairs, 0);
    }
    for (u32 i = 0; i < pairs; ++i)
        if (!io(&replaced[i], 4) || !io(&replacing[i], 4))
            return failed();
    if (!reading)
        return m_position.Serialize(file) || failed();

    if (animation > kAnimationCount)
        return false;
    for (u32 i = 0; i < pairs; ++i)
        if (replaced[i] >= kAnimationCount || replacing[i] >= kAnimationCount)
            return false;
    if (replacement && (!m_replacementSequences || !m_replacementAnimations))
        return false; // a replacement the sprite has no tables for
    const TFSpriteSequenceTable* table = replacement ? m_replacementSequences : m_sequences;
    if (table && !table->empty())
    {
        if (sequence >= table->size())
            return false;
        const u16 count = (*table)[sequence].GetFrameCount();
        if (frame >= count && !(count == 0 && frame == 0))
            return false;
    }
    m_sequence = sequence;
    m_frame = frame;
    m_tick = tick;
    m_frameHeight = frameHeight;
    m_frameWidth = frameWidth;
    m_animation = animation;
    m_frameDecoded = decoded;
    m_frameMasked = masked;
    m_depth = depth;
    m_finishFrame = finishFrame;
    m_finishTick = finishTick;
    m_repeatCount = repeat;
    m_lastEvent = lastEvent;
    m_orderSerial = orderSerial;
    m_frameBox = box;
    m_replaced = replaced;
    m_replacing = replacing;
    if (!m_position.Serialize(file))
        return failed();
    // After the position: the sequence follows the table in the loaded direction.
    if (replacement != m_replacementActive)
        ToggleReplacement();
    return true;
}
