// The cone's occlusion mask: per screen pixel, the layer of the map mask (tree crowns, roofs,
// arches) in front of it, painted straight from the masks' run-length pictures. The span writers
// leave a pixel alone where a mask of the surface's layer or a higher one lies in front.
//
// Picture data, row after row: u8 L, then L bytes of runs. A run's header byte: bit 7 set for a
// uniform run (one value byte: 0 clear, 255 covered, else an 8-pixel pattern), clear for a bit
// run (that many bytes, bit 7 first); bits 0-6 the length in 8-pixel units. Level data is not
// trusted: runs stop at the end of their row, of the data, of the box and of the buffer.

#include "game/world/TFShadowPolygon.h"

#include "game/world/TFFastFindGrid.h"
#include "game/world/TFMask.h"
#include "game/world/TFSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace
{

i32 MaskWhole(float v)
{
    return v > -1e9f && v < 1e9f ? static_cast<i32>(v) : (v > 0.0f ? 1000000000 : -1000000000);
}

// Walks one picture row from byte `pos` (its length byte): visits, for j = 0 .. count - 1, the
// pixel at column dx + j * stride with whether it is covered. Returns the next row's position.
template <typename Visit>
size_t MaskWalkRow(const std::vector<u8>& data, size_t pos, i32 dx, i32 count, i32 stride, Visit visit)
{
    const size_t size = data.size();
    if (pos >= size)
        return size;
    const size_t rowEnd = std::min(size, pos + 1 + data[pos]);
    size_t p = pos + 1;
    i64 runStart = 0;
    i64 wanted = dx; // the next picture column to visit
    i32 visited = 0;
    while (p < rowEnd && visited < count)
    {
        const u8 header = data[p];
        const bool uniform = (header & 0x80) != 0;
        const i64 length = static_cast<i64>(header & 0x7f) * 8;
        const size_t bytes = uniform ? 1 : static_cast<size_t>(header & 0x7f);
        if (p + 1 + bytes > rowEnd)
            break; // the run claims more than its row holds
        while (visited < count && wanted < runStart + length)
        {
            const i64 i = wanted - runStart;
            const u8 bit = static_cast<u8>(0x80u >> (i & 7));
            const u8 value = uniform ? data[p + 1] : data[p + 1 + static_cast<size_t>(i >> 3)];
            visit(visited, uniform && (value == 0 || value == 255) ? value == 255 : (value & bit) != 0);
            ++visited;
            wanted += stride;
        }
        runStart += length;
        p += 1 + bytes;
    }
    return rowEnd;
}

} // namespace

void TFShadowPolygon::BuildOcclusionMask()
{
    if (!m_visibleBox.IsValid() || !m_visibleBox.Intersects(m_viewBox) || m_mask.empty())
        return;
    auto u16Whole = [](float v) { return static_cast<float>(std::clamp(MaskWhole(v), 0, 65535)); };
    VXGeoBoundingBox2D widened(u16Whole(m_visibleBox.min.x), u16Whole(m_visibleBox.min.y),
                               u16Whole(m_visibleBox.max.x) + 1.0f, u16Whole(m_visibleBox.max.y) + 1.0f);
    const VXGeoBoundingBox2D paint = widened.GetIntersection(m_viewBox);
    if (!paint.IsValid())
        return;
    const VXGeoVector2D topLeft(m_viewBox.min.x, m_viewBox.min.y);
    VXGeoBoundingBox2D cleared = paint - topLeft;
    if (m_zoom < 1.0f)
        cleared = VXGeoBoundingBox2D(static_cast<float>(MaskWhole(cleared.min.x) / 2),
                                     static_cast<float>(MaskWhole(cleared.min.y) / 2),
                                     static_cast<float>(MaskWhole(cleared.max.x) / 2),
                                     static_cast<float>(MaskWhole(cleared.max.y) / 2));
    ClearMaskBox(cleared);
    if (!m_grid)
        return;
    bool first = true;
    u16 previous = 0;
    for (const std::unique_ptr<TFConeSurface>& surface : m_surfaces)
    {
        const u16 layer = surface->obstacle ? surface->obstacle->layer : 0;
        if (!first && layer == previous)
            continue;
        first = false;
        previous = layer;
        TFIndexedList<TFMask*> masks;
        m_grid->CollectMasksInBox(masks, layer, paint);
        for (TFMask* mask : masks)
        {
            VXGeoBoundingBox2D clip = mask->box.GetIntersection(paint);
            if (!clip.IsValid())
                continue;
            const u16 dx = static_cast<u16>(std::clamp(MaskWhole(clip.min.x - mask->box.min.x), 0, 65535));
            const u16 dy = static_cast<u16>(std::clamp(MaskWhole(clip.min.y - mask->box.min.y), 0, 65535));
            clip -= topLeft;
            const u8 value = static_cast<u8>(std::min<u16>(layer, 127));
            if (m_zoom < 1.0f)
                PaintMaskHalf(*mask, clip, dx, dy, value);
            else
                PaintMask(*mask, clip, dx, dy, value);
        }
    }
}

void TFShadowPolygon::ClearMaskBox(const VXGeoBoundingBox2D& box)
{
    if (m_maskWidth == 0 || m_maskHeight == 0)
        return;
    const i32 x1 = std::max(MaskWhole(box.min.x), 0);
    const i32 x2 = std::min(MaskWhole(box.max.x), static_cast<i32>(m_maskWidth) - 1);
    const i32 y1 = std::max(MaskWhole(box.min.y), 0);
    const i32 y2 = std::min(MaskWhole(box.max.y), static_cast<i32>(m_maskHeight) - 1);
    if (x2 < x1)
        return;
    for (i32 y = y1; y <= y2; ++y)
        std::fill_n(m_mask.begin() + static_cast<std::ptrdiff_t>(y) * m_maskWidth + x1, x2 - x1 + 1, u8{255});
}

void TFShadowPolygon::PaintMask(const TFMask& mask, const VXGeoBoundingBox2D& box, u16 dx, u16 dy, u8 layer)
{
    const i32 width = MaskWhole(box.max.x - box.min.x);
    const i32 height = MaskWhole(box.max.y - box.min.y);
    const i32 x0 = MaskWhole(box.min.x), y0 = MaskWhole(box.min.y);
    if (width <= 0 || height <= 0)
        return;
    const std::vector<u8>& data = mask.data;
    size_t pos = 0;
    for (u32 r = 0; r < dy && pos < data.size(); ++r)
        pos += 1 + static_cast<size_t>(data[pos]);
    for (i32 row = 0; row < height && pos < data.size(); ++row)
    {
        const i32 y = y0 + row;
        if (y < 0 || y >= static_cast<i32>(m_maskHeight))
        {
            pos += 1 + static_cast<size_t>(data[pos]);
            continue;
        }
        u8* line = m_mask.data() + static_cast<size_t>(y) * m_maskWidth;
        pos = MaskWalkRow(data, pos, dx, width, 1, [&](i32 j, bool covered) {
            const i32 x = x0 + j;
            if (covered && x >= 0 && x < static_cast<i32>(m_maskWidth))
                line[x] = layer;
        });
    }
}

void TFShadowPolygon::PaintMaskHalf(const TFMask& mask, const VXGeoBoundingBox2D& box, u16 dx, u16 dy, u8 layer)
{
    i32 x1 = MaskWhole(box.min.x), y1 = MaskWhole(box.min.y);
    i32 width = MaskWhole(box.max.x) - x1, height = MaskWhole(box.max.y) - y1;
    if (width <= 0 || height <= 0)
        return;
    // Sampling starts on even map coordinates.
    i32 column = dx, pictureRow = dy;
    if (x1 & 1)
        ++x1, ++column, --width;
    if (y1 & 1)
        ++y1, ++pictureRow, --height;
    const i32 bytes = (width + 1) / 2;
    const std::vector<u8>& data = mask.data;
    size_t pos = 0;
    for (i32 r = 0; r < pictureRow && pos < data.size(); ++r)
        pos += 1 + static_cast<size_t>(data[pos]);
    for (i32 row = 0; row < height && pos < data.size(); row += 2)
    {
        const i32 y = y1 / 2 + row / 2;
        if (y >= 0 && y < static_cast<i32>(m_maskHeight))
        {
            u8* line = m_mask.data() + static_cast<size_t>(y) * m_maskWidth;
            pos = MaskWalkRow(data, pos, column, bytes, 2, [&](i32 j, bool covered) {
                const i32 x = x1 / 2 + j;
                if (covered && x >= 0 && x < static_cast<i32>(m_maskWidth))
                    line[x] = layer;
            });
        }
        else
            pos += 1 + static_cast<size_t>(data[pos]);
        // The picture row in between is skipped.
        if (pos < data.size())
            pos += 1 + static_cast<size_t>(data[pos]);
    }
}
