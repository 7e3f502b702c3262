// The cone's span writers: one vertical run of rows at a time, the background picture blended
// with the tint at a weight that changes linearly along the run, written to the target except
// where the occlusion mask holds a layer at least as high as the surface's. Ten writers: zoom 1
// and 2, full or stippled (every second pixel), and zoom 0.5, each in 5-6-5 and 5-5-5.
//
// Blend of one 8-bit channel: s (1 - t) + c t with t = intensity / 2^24, computed as
// v = ((bits x (2^24 - I)) >> (13, or 14 for the 6-bit green)) + ((c x I) >> 16), which is 256
// times the 8-bit value; its top five bits are written back (green's lowest bit is 0 in 5-6-5).

#include "game/world/TFShadowPolygon.h"

#include "VXLibNG/VXDrawManager.h"

#include <algorithm>

u16 TFShadowPolygon::Blend(u16 source, bool format565, u32 intensity, u16 red, u16 green, u16 blue)
{
    const u64 weight = std::min<u32>(intensity, 16777216u);
    const u64 rest = 16777216u - weight;
    const u64 r = format565 ? source >> 11 : (source >> 10) & 31;
    const u64 g = format565 ? (source >> 5) & 63 : (source >> 5) & 31;
    const u64 b = source & 31;
    const u64 vr = ((r * rest) >> 13) + ((red * weight) >> 16);
    const u64 vg = ((g * rest) >> (format565 ? 14 : 13)) + ((green * weight) >> 16);
    const u64 vb = ((b * rest) >> 13) + ((blue * weight) >> 16);
    const u16 r5 = static_cast<u16>((vr >> 11) & 31), g5 = static_cast<u16>((vg >> 11) & 31),
              b5 = static_cast<u16>((vb >> 11) & 31);
    return format565 ? static_cast<u16>(r5 << 11 | g5 << 6 | b5) : static_cast<u16>(r5 << 10 | g5 << 5 | b5);
}

template <bool Format565, int Zoom, bool Stippled>
void TFShadowPolygon::WriteSpan(i8 layer, i32 x, i32 first, i32 last, u32 intensity, i32 step)
{
    if (last <= first || !m_target.pixels || !m_source.pixels || m_mask.empty())
        return;
    i64 weight = intensity;
    i32 y = first;
    i32 rowStep = 1;
    i64 weightStep = step;
    if (Stippled)
    {
        // Only pixels whose x + y is even.
        if ((x + first) & 1)
            ++y, weight += step;
        rowStep = 2;
        weightStep = 2 * static_cast<i64>(step);
    }
    if (Zoom == 0)
    {
        rowStep = 2;
        weightStep = 2 * static_cast<i64>(step);
    }
    const i32 maskX = Zoom == 0 ? x / 2 : x;
    // Reads and writes stay inside the mask, the source and the target.
    if (x < 0 || maskX >= static_cast<i32>(m_maskWidth))
        return;
    i32 sourceX = m_sourceX + x + (Zoom == 0 ? 1 : 0);
    sourceX = std::min(sourceX, static_cast<i32>(m_source.width) - 1);
    if (sourceX < 0)
        return;
    const i32 targetX = Zoom == 2 ? 2 * x : Zoom == 0 ? x / 2 : x;
    const i32 targetWidth = m_target.width, targetHeight = m_target.height;
    if (targetX >= targetWidth)
        return;
    for (; y <= last; y += rowStep, weight += weightStep)
    {
        if (y < 0)
            continue;
        const i32 maskY = Zoom == 0 ? y / 2 : y;
        if (maskY >= static_cast<i32>(m_maskHeight))
            break;
        if (static_cast<i8>(m_mask[static_cast<size_t>(maskY) * m_maskWidth + static_cast<size_t>(maskX)]) >= layer)
            continue; // a map mask of this layer or a higher one stands in front
        i32 sourceY = m_sourceY + y + (Zoom == 0 ? 1 : 0);
        sourceY = std::min(sourceY, static_cast<i32>(m_source.height) - 1);
        if (sourceY < 0)
            continue;
        const u32 clamped = static_cast<u32>(std::clamp<i64>(weight, 0, 16777216));
        const u16 pixel = Blend(m_source.At(sourceX, sourceY), Format565, clamped, tintRed, tintGreen, tintBlue);
        if (Zoom == 2)
        {
            for (i32 dy = 0; dy < 2; ++dy)
                for (i32 dx = 0; dx < 2; ++dx)
                    if (targetX + dx < targetWidth && 2 * y + dy < targetHeight)
                        m_target.At(targetX + dx, 2 * y + dy) = pixel;
        }
        else
        {
            const i32 targetY = Zoom == 0 ? y / 2 : y;
            if (targetY >= targetHeight)
                break;
            m_target.At(targetX, targetY) = pixel;
        }
    }
}

void TFShadowPolygon::WriteSpan16(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<true, 1, false>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanStippled16(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<true, 1, true>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpan15(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<false, 1, false>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanStippled15(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<false, 1, true>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanDouble16(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<true, 2, false>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanDoubleStippled16(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<true, 2, true>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanDouble15(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<false, 2, false>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanDoubleStippled15(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<false, 2, true>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanHalf16(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<true, 0, false>(l, x, f, t, i, s); }
void TFShadowPolygon::WriteSpanHalf15(i8 l, i32 x, i32 f, i32 t, u32 i, i32 s) { WriteSpan<false, 0, false>(l, x, f, t, i, s); }

void TFShadowPolygon::SelectSpanWriters(u8 stippleOption)
{
    const bool stippled = stippleOption == 1;
    const bool format565 = !m_draw || m_draw->GetBitDepth() != 15;
    if (format565)
    {
        m_writer1 = stippled ? &TFShadowPolygon::WriteSpanStippled16 : &TFShadowPolygon::WriteSpan16;
        m_writer2 = stippled ? &TFShadowPolygon::WriteSpanDoubleStippled16 : &TFShadowPolygon::WriteSpanDouble16;
        m_writerHalf = &TFShadowPolygon::WriteSpanHalf16;
    }
    else
    {
        m_writer1 = stippled ? &TFShadowPolygon::WriteSpanStippled15 : &TFShadowPolygon::WriteSpan15;
        m_writer2 = stippled ? &TFShadowPolygon::WriteSpanDoubleStippled15 : &TFShadowPolygon::WriteSpanDouble15;
        m_writerHalf = &TFShadowPolygon::WriteSpanHalf15;
    }
}
