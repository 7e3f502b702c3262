// TFSprite: decoding into the sprite's surface, masks, outline, click test and saving.

#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFSpriteLevel.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFMask.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr const char* kSource = "TFSprite";

// Rounds toward zero, so 2.9 gives 2 and -0.5 gives 0.
i32 Trunc(float v)
{
    return static_cast<i32>(v);
}

// A mask's walk down the image rows it covers: the columns and rows it reaches in the image (frame
// pixels) and its read position in the run-length rows.
struct MaskWalk
{
    const TFSpriteMask* mask = nullptr;
    i32 imageColumn = 0; // first image column covered
    i32 maskColumn = 0;  // the mask column over it
    i32 count = 0;       // columns
    i32 maskWidth = 0;
    i32 row = 0;         // the image row whose mask row starts at `at`
    i32 endRow = 0;      // first image row past the mask
    size_t at = 0;
};

// Places a mask over a frame of fw x fh pixels whose top-left lies at `origin`; false when it
// covers nothing. Every read below stays inside the mask data.
bool StartMaskWalk(const TFSpriteMask& mask, const VXGeoPoint2D& origin, i32 fw, i32 fh, MaskWalk& walk)
{
    const i32 dx = Trunc(mask.box.min.x - origin.x);
    const i32 dy = Trunc(mask.box.min.y - origin.y);
    const i32 mw = Trunc(mask.box.max.x - mask.box.min.x);
    const i32 mh = Trunc(mask.box.max.y - mask.box.min.y);
    walk = MaskWalk{};
    walk.mask = &mask;
    walk.maskWidth = mw;
    if (dx > 0)
    {
        if (dx > fw)
            return false;
        walk.imageColumn = dx;
        walk.count = std::min(mw, fw - dx);
    }
    else
    {
        walk.maskColumn = -dx;
        if (-dx > mw)
            return false;
        walk.count = std::min(mw + dx, fw);
    }
    i32 maskRow = 0, rows = 0;
    if (dy > 0)
    {
        if (dy >= fh)
            return false;
        walk.row = dy;
        rows = std::min(mh, fh - dy);
    }
    else
    {
        maskRow = -dy;
        if (-dy >= mh)
            return false;
        rows = std::min(mh + dy, fh);
    }
    // Also catches a mask that only touches the frame's left or right side, which the column tests
    // above let through with a count of 0.
    if (walk.count <= 0 || rows <= 0)
        return false;
    walk.endRow = walk.row + rows;
    // Each mask row starts with a byte giving the length of what follows, so a row is skipped by
    // that length plus one. Rows above the frame have to be walked this way because their sizes
    // differ.
    for (i32 r = 0; r < maskRow && walk.at < mask.size; ++r)
        walk.at += size_t(mask.data[walk.at]) + 1;
    return true;
}

// Applies the mask to image row y (`row` holds that row's pixels from column 0); rows are taken in
// increasing order, and rows in between are passed over. A set bit turns the pixel into the key,
// or with Edges into the edge colour where the figure meets its background; the pixels so coloured.
template <bool Edges>
u32 MaskRow(MaskWalk& walk, i32 y, u16* row, u16 key, u16 shadow, u16 edgeColour, std::vector<u8>& bits)
{
    const TFSpriteMask& mask = *walk.mask;
    // Rows are passed over when drawing starts below the frame's top or a reduced view leaves out
    // source rows. The read position must still move on, or later rows would take the wrong mask
    // data.
    while (walk.row < y && walk.row < walk.endRow)
    {
        if (walk.at < mask.size)
            walk.at += size_t(mask.data[walk.at]) + 1;
        ++walk.row;
    }
    // A row above or below the mask, or one past the end of its data, stays as it is. The same
    // holds for a row already taken, since the walk then stands on the next one.
    if (walk.row != y || y >= walk.endRow || walk.at >= mask.size)
        return 0;
    const size_t length = mask.data[walk.at];
    // The row's end is held to the data, so a length byte that promises too much cannot lead the
    // reads outside it.
    const size_t end = std::min(mask.size, walk.at + 1 + length);
    size_t p = walk.at + 1;
    walk.at += 1 + length;
    ++walk.row;
    // Expand the row's runs into plain bytes.
    bits.clear();
    while (p < end)
    {
        // The low seven bits count bytes, not pixels. With the top bit set the next byte is
        // repeated: 83 FF gives three bytes of FF, or 24 covered pixels. Without it that many
        // bytes follow as they are: 02 F0 0F gives F0 0F.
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
    const i32 count = walk.count;
    u16* image = row + walk.imageColumn;
    u32 edges = 0;
    for (i32 c = 0; c < count; ++c)
    {
        const i32 m = walk.maskColumn + c;
        // Columns for which the row has no bits count as uncovered.
        if (m >= walk.maskWidth || size_t(m >> 3) >= bits.size())
            break;
        // The leftmost pixel is the highest bit: mask column 10 is bit 5 of byte 1.
        if (!((bits[size_t(m >> 3)] >> (7 - (m & 7))) & 1))
            continue;
        u16& pixel = image[c];
        if constexpr (Edges)
        {
            const bool last = c == count - 1;
            // Shadow counts as background here, so no edge is drawn between a shadow and empty
            // ground.
            const u16 a = pixel == shadow ? key : pixel;
            // The right neighbour still has its own colour because the row is worked from left to
            // right. With K for the key, F for figure and E for the edge colour, a fully covered K
            // F F K becomes E K E K.
            const u16 b = last ? a : (image[c + 1] == shadow ? key : image[c + 1]);
            // An edge needs exactly one of the two to be background. The last covered column has
            // no neighbour to compare with and becomes the key.
            const bool edge = !last && a != b && (a == key || b == key);
            pixel = edge ? edgeColour : key;
            edges += edge ? 1 : 0;
        }
        else
            pixel = key;
    }
    return edges;
}

// Integer rectangle of a blit box, truncated as the draw manager's blit truncates it.
struct Rect
{
    i32 left, top, right, bottom;
    explicit Rect(const VXGeoBoundingBox2D& box)
        : left(Trunc(box.min.x)), top(Trunc(box.min.y)), right(Trunc(box.max.x)), bottom(Trunc(box.max.y))
    {
    }
    i32 Width() const { return right - left; }
    i32 Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The row the straight drawing decodes into: one per thread, as wide as the widest frame drawn.
std::vector<u16>& RowBuffer()
{
    thread_local std::vector<u16> buffer;
    return buffer;
}

// Keeps its memory between drawings, so expanding mask rows seldom has to allocate.
std::vector<u8>& MaskBits()
{
    thread_local std::vector<u8> bits;
    return bits;
}

// Bit 1 wins over bit 3 when both are set, the same order in which Draw tests them.
TFFrameDecode DecodeMode(u32 flags)
{
    if (flags & 2)
        return TFFrameDecode::ShadowBlack;
    if (flags & 8)
        return TFFrameDecode::Flat;
    return TFFrameDecode::Normal;
}

} // namespace

// Appends to `masks` without clearing it. The search uses m_frameBox, which therefore has to be up
// to date for the sprite's present place and frame.
void TFSprite::CollectMasks(u32 query, std::vector<TFSpriteMask>& masks) const
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!grid)
    {
        if (TFSpriteLevel::collectMasks)
            TFSpriteLevel::collectMasks(*this, query, masks);
        return;
    }
    // Query 0: what the ground point stands behind on the sprite's layer; 1 and 2: the world point
    // on the grid's extra layer, 2 with the top plane.
    TFIndexedList<TFMask*> found;
    const VXGeoBoundingBox2D box = m_frameBox;
    if (query == 0)
        grid->CollectMasksForPoint(found, m_position.layer, box, m_position.mapPoint);
    else
        grid->CollectMasksForPoint3D(found, grid->GetLayerCount(), box, m_position.worldPoint, query == 2);
    // The entries only point at the grid's mask data and own nothing, so they are good for the
    // current drawing and must not be kept beyond it.
    for (TFMask* mask : found)
        masks.push_back(TFSpriteMask{mask->box, mask->data.data(), mask->data.size()});
}

// Top-left corner of the current frame in drawing coordinates. The hot spot is added to the draw
// origin, so frames of different sizes keep their place while the element stands still.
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
    // IsInView, MaskPixels and the outline boxes read this stored size later, so it has to be set
    // before any of them is used.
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
    m_surfaceHoldsFrame = 1;
    // The outline must be taken before the masks are applied. It is kept by frame id, and one
    // taken from a masked surface would carry the scenery's gaps into later drawings of the same
    // frame.
    if ((params.flags & 4) && frame != m_outlineFrame)
    {
        BuildOutline(view, VXGeoVector2D(m_frameWidth, m_frameHeight));
        m_outlineFrame = frame;
    }
    if (params.applyMasks == 1)
    {
        std::vector<TFSpriteMask> masks;
        CollectMasks(params.maskQuery, masks);
        // Set as soon as a mask was found, even if it covers no pixel; HitTest then decodes the
        // frame again instead of relying on the surface.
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

// True says that the target was locked, not that something was drawn: a sprite outside the view
// also gives true.
bool TFSprite::DrawInView(const TFSpriteDrawParams& params, u32 target, const VXGeoBoundingBox2D& view, float zoom)
{
    if (!m_drawManager || !m_frameHolder)
        return false;
    VXViewport out;
    if (!m_drawManager->GetViewport(target, out))
        return false;
    DrawInView(params, out, view, zoom);
    m_drawManager->ReleaseViewport(out);
    return true;
}

void TFSprite::DrawInView(const TFSpriteDrawParams& params, const VXViewport& out, const VXGeoBoundingBox2D& view,
                          float zoom)
{
    if (!m_frameHolder)
        return;
    const u32 frame = GetFrameIdAt(m_sequence, static_cast<u16>(m_frame + (params.flags & 1)));
    // State and outline are brought up to date before the view test, so they are right for a
    // sprite out of view too. The size must come first in any case, because IsInView computes its
    // boxes from it.
    m_frameWidth = m_frameHolder->GetFrameWidth(frame);
    m_frameHeight = m_frameHolder->GetFrameHeight(frame);
    m_frameDecoded = 1;
    m_frameMasked = 0;
    // Tells HitTest that the sprite's own surface does not show this drawing and has to be decoded
    // before it is read.
    m_surfaceHoldsFrame = 0;
    if ((params.flags & 4) && frame != m_outlineFrame)
    {
        BuildOutlineFromRows(frame, params, out.bitDepth);
        m_outlineFrame = frame;
    }
    std::vector<TFSpriteMask> masks;
    if (params.applyMasks == 1)
    {
        CollectMasks(params.maskQuery, masks);
        if (!masks.empty())
            m_frameMasked = 1;
    }
    TFFrameHolder::RowDecoder rows;
    if (!m_frameHolder->OpenRows(rows, frame, DecodeMode(params.flags), params.dictionarySet, params.flatColour,
                                 out.bitDepth))
        return;
    VXGeoBoundingBox2D sourceBox, destinationBox;
    if (!IsInView(view, zoom, sourceBox, destinationBox))
        return;

    // The blit's geometry: equal sizes copy 1:1, others stretch, each destination pixel taking the
    // source pixel at or before its place; both clipped to the target and to the frame.
    const Rect s(sourceBox), d(destinationBox);
    if (s.IsEmpty() || d.IsEmpty())
        return;
    const i32 fw = m_frameWidth, fh = m_frameHeight;
    const bool stretch = s.Width() != d.Width() || s.Height() != d.Height();
    i32 x0, x1, y0, y1, sx0 = 0, sy0 = 0;
    if (!stretch)
    {
        // Source and destination are moved by the same amount, which keeps each pixel over its
        // place. With d.left = -5, s.left = 0 and a width of 32, drawing starts at target column 0
        // with frame column 5 and covers 27 columns.
        const i32 shiftX = std::max({0, -d.left, -s.left});
        const i32 shiftY = std::max({0, -d.top, -s.top});
        x0 = d.left + shiftX;
        y0 = d.top + shiftY;
        sx0 = s.left + shiftX;
        sy0 = s.top + shiftY;
        x1 = x0 + std::min({d.Width() - shiftX, out.width - x0, fw - sx0});
        y1 = y0 + std::min({d.Height() - shiftY, out.height - y0, fh - sy0});
    }
    else
    {
        // Only the destination is clipped here. The source place is worked out from the unclipped
        // box, so clipping does not shift the picture.
        x0 = std::max(d.left, 0);
        x1 = std::min<i32>(d.right, out.width);
        y0 = std::max(d.top, 0);
        y1 = std::min<i32>(d.bottom, out.height);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    // At double size, with s from 0 to 10 and d from 0 to 20, column 5 reads 5 * 10 / 20 = 2; at
    // half size, with s 20 wide and d 10 wide, column 3 reads 6. The product is taken in 64 bits
    // so that large boxes cannot overflow it.
    auto sourceColumn = [&](i32 x) { return s.left + static_cast<i32>(i64(x - d.left) * s.Width() / d.Width()); };
    auto sourceRow = [&](i32 y) { return s.top + static_cast<i32>(i64(y - d.top) * s.Height() / d.Height()); };

    // Masks have to change the decoded pixels before they reach the target, and stretching needs
    // single columns picked out, so both rule out this direct way.
    if (!stretch && masks.empty() && rows.CanDecodeKeyed())
    {
        // Nothing to do between decoding and drawing: the spans land keyed in the target.
        rows.Seek(static_cast<u16>(sy0));
        rows.DecodeKeyed(out.Row(y0) + x0, out.pitch, sx0, sx0 + (x1 - x0), y1 - y0);
        return;
    }

    // Columns of the frame that the drawing reads; masks read the whole row.
    i32 c0 = stretch ? std::max(sourceColumn(x0), 0) : sx0;
    i32 c1 = stretch ? std::min(sourceColumn(x1 - 1) + 1, fw) : sx0 + (x1 - x0);
    if (!masks.empty())
    {
        // A mask may start left of the drawn columns, and its edge test looks at the pixel to the
        // right. Without the whole row it would meet leftovers of an earlier row.
        c0 = 0;
        c1 = fw;
    }
    if (c0 >= c1)
        return;
    const u16 key = ColourKey(out);
    const u16 shadow = TFSpriteLevel::ShadowColour();
    // Each walk keeps its own read position from row to row and points into `masks`, which must
    // stay unchanged until the loop is done. Masks that miss the frame get no walk.
    std::vector<MaskWalk> walks;
    const VXGeoPoint2D origin = FrameOrigin();
    for (const TFSpriteMask& mask : masks)
    {
        MaskWalk walk;
        if (StartMaskWalk(mask, origin, fw, fh, walk))
            walks.push_back(walk);
    }
    std::vector<u16>& buffer = RowBuffer();
    if (buffer.size() < size_t(fw))
        buffer.resize(size_t(fw));
    std::vector<u8>& bits = MaskBits();
    i32 decoded = -1;
    for (i32 y = y0; y < y1; ++y)
    {
        const i32 sy = stretch ? sourceRow(y) : sy0 + (y - y0);
        if (sy < 0 || sy >= fh)
            continue;
        // At double size two target rows share one frame row. It is decoded once and the masked
        // result used again, since the walks have already moved past that row and could not mask
        // it a second time.
        if (sy != decoded)
        {
            rows.Seek(static_cast<u16>(sy));
            rows.Decode(buffer.data() + c0, c0, c1);
            for (MaskWalk& walk : walks)
            {
                if (params.edgeMode == 1)
                    MaskRow<true>(walk, sy, buffer.data(), key, shadow, params.edgeColour, bits);
                else
                    MaskRow<false>(walk, sy, buffer.data(), key, shadow, params.edgeColour, bits);
            }
            decoded = sy;
        }
        u16* target = out.Row(y);
        const u16* row = buffer.data();
        if (!stretch)
        {
            const u16* in = row + sx0;
            for (i32 x = x0; x < x1; ++x)
            {
                const u16 p = in[x - x0];
                // A key pixel puts the target's own value back, so the background shows through.
                target[x] = p == key ? target[x] : p;
            }
            continue;
        }
        for (i32 x = x0; x < x1; ++x)
        {
            const i32 sx = sourceColumn(x);
            if (sx < c0 || sx >= c1)
                continue;
            const u16 p = row[sx];
            if (p != key)
                target[x] = p;
        }
    }
}

// Opens its own decoder and reads every row from the top at full width, because the drawing itself
// may cover only part of the frame. No masks are applied, so the outline follows the whole figure.
void TFSprite::BuildOutlineFromRows(u32 frame, const TFSpriteDrawParams& params, u16 bitDepth)
{
    const i32 w = m_frameWidth, h = m_frameHeight;
    const u16 key = bitDepth == 16 ? 0x07C0 : 0x03E0;
    std::vector<u16>& buffer = RowBuffer();
    if (buffer.size() < size_t(w))
        buffer.resize(size_t(w));
    TFFrameHolder::RowDecoder rows;
    const bool open = m_frameHolder->OpenRows(rows, frame, DecodeMode(params.flags), params.dictionarySet,
                                              params.flatColour, bitDepth);
    if (!open)
        std::fill(buffer.begin(), buffer.begin() + w, key); // draws nothing: no spans
    BeginOutline(w, h);
    size_t pos = 2;
    const u16 shadow = TFSpriteLevel::ShadowColour();
    for (i32 y = 0; y < h; ++y)
    {
        // The rows are taken one after another without Seek: each Decode goes on where the last
        // one stopped.
        if (open)
            rows.Decode(buffer.data(), 0, w);
        pos = AddOutlineRow(pos, buffer.data(), w, key, shadow);
    }
    EndOutline(pos);
}

// The zoom has no part in the result. A stale draw origin is renewed first, since the box is built
// from it, and m_frameBox is left updated for the search for masks.
bool TFSprite::ComputeFrameBox(const VXGeoBoundingBox2D& box, float)
{
    if ((m_position.positionFlags & TFPositionInterface::kDrawValid) == 0)
        m_position.Validate();
    UpdateFrameBox();
    return m_frameBox.Intersects(box);
}

// Takes the size of the current frame from the tables, not the stored size of the frame last
// drawn, so it can run before the frame is decoded.
bool TFSprite::UpdateFrameBox()
{
    const VXGeoPoint2D origin = FrameOrigin();
    m_frameBox = VXGeoBoundingBox2D(origin.x, origin.y, origin.x + GetCurrentFrameWidth(),
                                    origin.y + GetCurrentFrameHeight());
    return m_frameBox.IsCoherent();
}

// Cuts the frame's rectangle to the view and gives the rest twice: `source` counted from the
// frame's corner, `destination` from the view's. Nothing left after the cut gives false, and the
// boxes are then not set.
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
    // Both zoom factors tested here are exact in floating point. A zoom other than 0.5 or 2 is
    // treated as 1.
    if (zoom == 0.5f)
    {
        // Whole source pixel pairs: an odd start moves one pixel right on both sides.
        i32 x0 = Trunc(clipped.min.x - view.min.x), y0 = Trunc(clipped.min.y - view.min.y);
        i32 x1 = Trunc(clipped.max.x - view.min.x), y1 = Trunc(clipped.max.y - view.min.y);
        float fx = std::floor(sx), fy = std::floor(sy);
        // A frame 20 wide at view column 3 covers columns 3 to 23. The start moves to 4 and the
        // source to 1, giving destination 2 to 11 and source 1 to 19, which is 18 source pixels
        // for 9 drawn.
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
        // An even end steps back by one before it is halved, so 22 becomes 21 and then 10.
        if (!(x1 & 1))
            --x1;
        if (!(y1 & 1))
            --y1;
        destination = VXGeoBoundingBox2D(float(x0 >> 1), float(y0 >> 1), float(x1 >> 1), float(y1 >> 1));
        // The source size is worked out from the destination, so it is exactly twice as large and
        // the stretch picks every second pixel.
        source = VXGeoBoundingBox2D(fx, fy, fx + 2 * (destination.max.x - destination.min.x),
                                    fy + 2 * (destination.max.y - destination.min.y));
    }
    else
    {
        source = VXGeoBoundingBox2D(sx, sy, sx + (clipped.max.x - clipped.min.x), sy + (clipped.max.y - clipped.min.y));
        destination = VXGeoBoundingBox2D(clipped.min.x - view.min.x, clipped.min.y - view.min.y,
                                         clipped.max.x - view.min.x, clipped.max.y - view.min.y);
        // Only the destination grows; the source stays in frame pixels.
        if (zoom == 2.0f)
            destination.Scale(2.0f);
    }
    return source.IsCoherent() && destination.IsCoherent();
}

// Uses the size stored by the last Draw or DrawInView, so one of them must have set it for the
// frame in question.
bool TFSprite::IsInView(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                        VXGeoBoundingBox2D& destination) const
{
    return ComputeBlitBoxes(FrameOrigin(), m_frameWidth, m_frameHeight, view, zoom, source, destination);
}

// `offset` is what DrawOutline gave back. The box goes left by the amount the marks were shifted
// right, so they line up with the figure again. The 3 extra columns make room on the right: a span
// closed with the width w is marked up to column w + 2.
bool TFSprite::ComputeOutlineBlitBoxes(const VXGeoBoundingBox2D& view, float zoom, VXGeoBoundingBox2D& source,
                                       VXGeoBoundingBox2D& destination, const VXGeoVector2D& offset) const
{
    const VXGeoPoint2D hot = GetCurrentFrameHotSpot();
    const VXGeoPoint2D origin(m_position.drawOrigin.x - offset.x + hot.x, m_position.drawOrigin.y - offset.y + hot.y);
    return ComputeBlitBoxes(origin, m_frameWidth + offset.x + 3, m_frameHeight + offset.y, view, zoom, source,
                            destination);
}

// Slot 0 holds the number of rows and slot 1 is filled by EndOutline, so the rows start at
// position 2. The left limit starts at the full width so that the first span can lower it.
void TFSprite::BeginOutline(i32 width, i32 height)
{
    const i32 w = std::max(width, 0), h = std::max(height, 0);
    // Sized by the width: a row holds at most w / 2 + 1 spans of two values and its count.
    m_outline.assign(2 + size_t(h) * size_t(w + 3), 0);
    m_outlineLeft = static_cast<u16>(w);
    m_outlineRight = 0;
    m_outline[0] = static_cast<u16>(h);
}

// Writes the row's count, then its values in pairs: first and last column of each span. The count
// is of values, not spans. With columns 1, 2, 4, 5 and 8 filled, the gap at 3 is closed and the
// lone 8 dropped, which leaves the count 2 and the values 1 and 5.
size_t TFSprite::AddOutlineRow(size_t pos, const u16* row, i32 w, u16 key, u16 shadow)
{
    const size_t countSlot = pos++;
    u16 n = 0;
    bool inSpan = false;
    for (i32 x = 0; x < w; ++x)
    {
        const bool transparent = row[x] == key || row[x] == shadow;
        if (!inSpan && !transparent)
        {
            inSpan = true;
            // Without the test of n, the value looked at would be the count slot, which is still
            // 0, and a first span starting at column 2 would be taken for the end of a gap.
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
            // Inside a span the last value is its start, so it equals x - 1 only when the span is
            // one pixel wide. After a closed gap it is the start of the earlier span, and the
            // joined span stays.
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
    // A span that reaches the row's end is closed with w, one past the last column, so DrawOutline
    // puts its marks at w + 1 and w + 2.
    if (inSpan)
    {
        m_outline[pos++] = static_cast<u16>(w);
        ++n;
    }
    m_outline[countSlot] = n;
    return pos;
}

// Slot 1 takes the position after the last value in use; the vector itself is usually longer.
void TFSprite::EndOutline(size_t pos)
{
    m_outline[1] = static_cast<u16>(pos);
    m_outlineValid = 1;
}

// Held to the image's size, so a frame larger than its surface is outlined only as far as it can
// be read. The image must still be locked and must not have been masked.
void TFSprite::BuildOutline(const VXViewport& image, const VXGeoVector2D& size)
{
    const i32 w = std::min<i32>(Trunc(size.x), image.width);
    const i32 h = std::min<i32>(Trunc(size.y), image.height);
    BeginOutline(w, h);
    size_t pos = 2;
    const u16 key = ColourKey(image);
    const u16 shadow = TFSpriteLevel::ShadowColour();
    for (i32 y = 0; y < h; ++y)
        pos = AddOutlineRow(pos, image.Row(y), w, key, shadow);
    EndOutline(pos);
}

// Adds the marks to whatever the surface already shows. The stored spans are left alone, so the
// same outline can be drawn again without being rebuilt.
bool TFSprite::DrawOutline(u32 surface, u16 colour, u16 thickness, VXGeoVector2D& offset, u8 flags)
{
    m_outlineValid = 0;
    if (!m_drawManager)
        return false;
    VXViewport view;
    if (!m_drawManager->GetViewport(surface, view))
        return false;
    i32 shift = 0;
    // With the figure starting at column 1 and a thickness of 2, the marks would fall on -1 and 0;
    // shifted they land on 1 and 2. Without flag bit 0 there is no shift and marks left of the
    // surface are dropped.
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
                // Values alternate between first and last column, so even ones are marked to the
                // left and odd ones to the right. A span from 5 to 9 gets marks at 3, 4, 10 and
                // 11, outside the figure itself.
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

// `surface` must be the one the sprite was drawn into, because a frame that is still held there is
// read without decoding it again.
bool TFSprite::HitTest(const VXGeoPoint2D& point, u32 surface, u8 includeShadow)
{
    const VXGeoPoint2D origin = FrameOrigin();
    const float w = GetCurrentFrameWidth();
    const float h = GetCurrentFrameHeight();
    // Points outside the frame are turned away before the surface is locked. The last column is w
    // - 1, so a frame of width 0 cannot be hit.
    if (point.x < origin.x || point.y < origin.y || point.x > origin.x + w - 1 || point.y > origin.y + h - 1)
        return false;
    if (!m_drawManager || !m_frameHolder)
        return false;
    VXViewport view;
    if (!m_drawManager->GetViewport(surface, view))
        return false;
    // A frame drawn straight into the view was never decoded into the surface.
    if (m_frameMasked == 1 || !m_surfaceHoldsFrame)
    {
        m_frameHolder->DrawFrame(view, GetFrameIdAt(m_sequence, m_frame), 0);
        // For a masked frame the flag stays 0: what the surface now shows is the bare frame, not
        // the masked picture last drawn.
        m_surfaceHoldsFrame = m_frameMasked == 0;
    }
    const i32 x = Trunc(point.x - origin.x);
    const i32 y = Trunc(point.y - origin.y);
    bool hit = false;
    if (x >= 0 && y >= 0 && x < view.width && y < view.height)
    {
        const u16 p = view.At(x, y);
        // The key never counts as a hit, and a shadow pixel does so only when asked for.
        hit = p != ColourKey(view) && (p != TFSpriteLevel::ShadowColour() || includeShadow);
    }
    m_drawManager->ReleaseViewport(view);
    return hit;
}

// Starts at the mask's first row in the image and takes each row once, in the order MaskRow needs.
// The area is the smaller of frame and image, so a small surface is not written past its end.
template <bool Edges>
u32 TFSprite::MaskPixels(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin,
                         u16 edgeColour)
{
    MaskWalk walk;
    if (!StartMaskWalk(mask, origin, std::min<i32>(m_frameWidth, image.width),
                       std::min<i32>(m_frameHeight, image.height), walk))
        return 0;
    const u16 key = ColourKey(image);
    const u16 shadow = TFSpriteLevel::ShadowColour();
    std::vector<u8> bits;
    u32 edges = 0;
    for (i32 y = walk.row; y < walk.endRow; ++y)
        edges += MaskRow<Edges>(walk, y, image.Row(y), key, shadow, edgeColour, bits);
    return edges;
}

void TFSprite::ApplyMask(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin)
{
    // The edge colour is not read in this form, so its value does not matter.
    MaskPixels<false>(mask, image, origin, 0);
}

void TFSprite::ApplyMaskEdges(const TFSpriteMask& mask, const VXViewport& image, const VXGeoPoint2D& origin,
                              u16 edgeColour)
{
    const u32 edges = MaskPixels<true>(mask, image, origin, edgeColour);
    // Reported for each mask, also when no edge was drawn and the number is 0. DrawInView masks
    // its rows itself and does not come through here.
    if (TFSpriteLevel::edgesDrawn)
        TFSpriteLevel::edgesDrawn(*this, edges);
}

// Reading and writing go through the same calls, so their order is the layout of the record.
// Values are read into copies and reach the members only after the checks, so a refusal up to that
// point leaves the sprite as it was. The tables must be attached before reading, since sequence
// and frame are checked against them.
bool TFSprite::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    auto failed = [&]
    {
        TFSaveFields(file).Failed("sprite");
        return false;
    };
    TFSaveFields f(file);
    if (!SerializeClassSignature(file, "TFSprite"))
        return failed();
    u16 sequence = m_sequence, frame = m_frame, tick = m_tick, frameHeight = m_frameHeight, frameWidth = m_frameWidth;
    u32 animation = m_animation;
    u8 decoded = m_frameDecoded, replacement = m_replacementActive, masked = m_frameMasked;
    float depth = m_depth;
    // These three fields only keep their places in the record: fixed values are written, and what
    // is read is dropped.
    u32 unused32 = 0;
    u8 unused8 = 0;
    u32 reference = 0xFFFFFFFF;
    u16 finishFrame = m_finishFrame, finishTick = m_finishTick, repeat = m_repeatCount, lastEvent = m_lastEvent;
    u32 orderSerial = m_orderSerial;
    VXGeoBoundingBox2D box = m_frameBox;
    // The sequence and frame are held to the sprite's table below; the frame's size only bounds
    // what is drawn of it.
    if (!f.Plain("TFSprite sequence", sequence) || !f.Plain("TFSprite frame", frame) ||
        !f.Plain("TFSprite tick", tick) || !f.Plain("TFSprite frameHeight", frameHeight) ||
        !f.Plain("TFSprite frameWidth", frameWidth) ||
        !f.Range("TFSprite animation", animation, 0u, kAnimationCount) ||
        !f.Flag("TFSprite frameDecoded", decoded) || !f.Flag("TFSprite replacementActive", replacement) ||
        !f.Flag("TFSprite frameMasked", masked) || !f.Coordinate("TFSprite depth", depth) ||
        !f.Plain("TFSprite unused", unused32) || !f.Plain("TFSprite unused", unused8) ||
        !f.Plain("TFSprite reference", reference) || !f.Plain("TFSprite finishFrame", finishFrame) ||
        !f.Plain("TFSprite finishTick", finishTick) || !f.Plain("TFSprite repeatCount", repeat) ||
        !f.Plain("TFSprite lastEvent", lastEvent) || !f.Plain("TFSprite orderSerial", orderSerial) ||
        !f.Coordinate("TFSprite frameBox", box.min.x) || !f.Coordinate("TFSprite frameBox", box.min.y) ||
        !f.Coordinate("TFSprite frameBox", box.max.x) || !f.Coordinate("TFSprite frameBox", box.max.y) ||
        !f.Flag("TFSprite frameBox", box.valid))
        return false;
    u32 pairs = static_cast<u32>(m_replaced.size());
    if (!f.Count("TFSprite replaced count", pairs, 8, kAnimationCount))
        return false;
    std::vector<u32> replaced = m_replaced;
    std::vector<u32> replacing = m_replacing;
    if (reading)
    {
        replaced.assign(pairs, 0);
        replacing.assign(pairs, 0);
    }
    for (u32 i = 0; i < pairs; ++i)
        if (!f.Range("TFSprite replaced", replaced[i], 0u, kAnimationCount - 1) ||
            !f.Range("TFSprite replacing", replacing[i], 0u, kAnimationCount - 1))
            return false;
    // When writing, the position closes the record here. When reading it comes last too, but only
    // after the checks below.
    if (!reading)
        return SerializePosition(file);

    if (replacement && (!m_replacementSequences || !m_replacementAnimations))
        return TFSaveFields::Refuse("TFSprite replacementActive",
                                    "a replacement the sprite has no tables for");
    // Checked against the table that will be in use after loading, which need not be the one in
    // use now. Without a table there is nothing to hold the values to.
    const TFSpriteSequenceTable* table = replacement ? m_replacementSequences : m_sequences;
    if (table && !table->empty())
    {
        if (sequence >= table->size())
            return TFSaveFields::Refuse("TFSprite sequence", "a sequence the sprite does not have");
        const u16 count = (*table)[sequence].GetFrameCount();
        // A sequence of 8 frames takes 0 to 7. An empty one has no valid frame, so only the
        // resting value 0 is let through.
        if (frame >= count && !(count == 0 && frame == 0))
            return TFSaveFields::Refuse("TFSprite frame", "a frame past its sequence");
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
    if (!SerializePosition(file))
        return false;
    // After the position: the sequence follows the table in the loaded direction.
    if (replacement != m_replacementActive)
        ToggleReplacement();
    return true;
}

// Works directly on the sprite's position, so when a check fails while reading, the fields before
// it already hold the loaded values.
bool TFSprite::SerializePosition(VXFile& file)
{
    TFPositionInterface& p = m_position;
    // The world point is what the file keeps: a placement moved on the map and not yet looked at
    // since would otherwise be saved where it stood before.
    if (!file.IsReading())
        p.ValidateWorldPosition();
    // The world point is where the element is drawn, heard and walked from: a point that is no
    // number or lies off the map, or a layer the level lacks, would play on with an element
    // nowhere (65535 is a thing in flight, above every layer). Directions are the sixteen
    // compass steps.
    TFSaveFields f(file);
    VXGeoVector3D& w = p.worldPoint;
    // The height is read before the map check because the map's y is the world's y less the
    // height: y 500 at height 40 is checked as 460.
    if (!f.Plain("position", w.x) || !f.Plain("position", w.y) || !f.Coordinate("position height", w.z) ||
        (file.IsReading() && !TFSaveFields::CheckMapPoint("position", w.x, w.y - w.z)) ||
        !f.Coordinate("draw offset", p.drawOffset.x) || !f.Coordinate("draw offset", p.drawOffset.y) ||
        !f.Range("direction", p.direction, u16(0), u16(15)) ||
        !f.Range("target direction", p.targetDirection, u16(0), u16(15)) || !f.Plain("layer", p.layer) ||
        (file.IsReading() && p.layer != 65535 && !TFSaveFields::CheckLayer("layer", p.layer)) ||
        !f.Coordinate("velocity", p.velocity.x) || !f.Coordinate("velocity", p.velocity.y) ||
        !f.Coordinate("velocity", p.velocity.z))
        return false;
    if (file.IsReading())
    {
        // Set outright, not added to the old flags: whatever was derived from the former place is
        // no longer good, and Validate works it out again from the loaded world point.
        p.positionFlags = TFPositionInterface::kWorldValid;
        p.Validate();
    }
    return true;
}
