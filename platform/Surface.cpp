/*
 * Stores 16-bit pictures in plain memory and fills, swaps and copies them on the CPU. Blit checks
 * and clips its rectangles, then takes one of four routes: whole rows, cached runs of visible
 * pixels, row by row with care for overlap, or nearest-pixel stretching. The run cache belongs to
 * the source and holds for one change count and one colour key, so code that writes pixels has to
 * void the cache of the surface it writes to.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace platform
{

uint16_t GreenMask(PixelFormat format)
{
    return format == PixelFormat::Rgb565 ? 0x07E0 : 0x03E0;
}

namespace
{

// Rows are padded to 8 bytes, so callers meet a pitch that is not always twice the width.
int32_t PitchFor(uint16_t width)
{
    // Adding 7 and clearing the low three bits rounds up: width 5 needs 10 bytes and gets 16,
    // width 4 gets 8.
    return (static_cast<int32_t>(width) * 2 + 7) & ~7;
}

// Two separate rows: the compiler turns this into vector selects (the store is unconditional).
void CopyRowKeyed(uint16_t* __restrict destination, const uint16_t* __restrict source, int32_t count,
                  uint16_t key)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const uint16_t s = source[i];
        destination[i] = s == key ? destination[i] : s;
    }
}

// One row onto itself: walk against the shift so every source pixel is read before it is overwritten.
void CopyRowKeyedOverlapping(uint16_t* destination, const uint16_t* source, int32_t count, uint16_t key)
{
    if (destination > source)
    {
        // With A B C moved right by one, starting at the left would spread A over the whole row.
        for (int32_t i = count - 1; i >= 0; --i)
            if (source[i] != key)
                destination[i] = source[i];
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            if (source[i] != key)
                destination[i] = source[i];
    }
}

// Half-open ranges: rows that merely touch do not overlap. Both pointers must lie in one buffer
// for the comparison to have a meaning, so Blit asks this just for a surface copied onto itself.
bool Overlaps(const uint16_t* a, int32_t countA, const uint16_t* b, int32_t countB)
{
    return a < b + countB && b < a + countA;
}

} // namespace

// m_bytes is sized from m_pitch, so the class has to declare m_pitch first: members are
// initialised in declaration order. The pixels start as zero.
Surface::Surface(uint16_t width, uint16_t height, PixelFormat format, SurfaceMemory memory)
    : m_width(width), m_height(height), m_pitch(PitchFor(width)), m_format(format), m_memory(memory),
      m_bytes(static_cast<size_t>(m_pitch) * height + 8, 0)
{
}

// Gives a direct pointer to one holder at a time; until Unlock a second call gets SurfaceBusy. On
// failure 'pixels' and 'pitch' are not set.
uint32_t Surface::Lock(uint16_t*& pixels, int32_t& pitch)
{
    if (m_lost)
        return SurfaceResult::SurfaceLost;
    if (m_locked)
        return SurfaceResult::SurfaceBusy;
    m_locked = true;
    pixels = Row(0); // the holder may write: the keyed runs are void
    pitch = m_pitch;
    return SurfaceResult::Ok;
}

uint32_t Surface::Unlock()
{
    if (!m_locked)
        return SurfaceResult::NotLocked;
    m_locked = false;
    return SurfaceResult::Ok;
}

uint32_t Surface::Restore()
{
    m_keyedRuns.Forget();
    m_lost = false;
    if (m_attached)
        m_attached->m_lost = false;
    return SurfaceResult::Ok;
}

bool Surface::SwapPixels(Surface& other)
{
    // Just the byte buffers change places; sizes, format and pitch stay with their objects and so
    // have to be equal.
    if (other.m_width != m_width || other.m_height != m_height || other.m_format != m_format ||
        other.m_pitch != m_pitch)
        return false;
    m_bytes.swap(other.m_bytes);
    m_keyedRuns.Forget();
    other.m_keyedRuns.Forget();
    return true;
}

// Copies the visible pixels of a keyed blit run by run; false sends Blit to its pixel-by-pixel
// loop. The area must already be clipped to both surfaces, and these must differ: no bounds are
// checked here and memcpy allows no overlap.
bool Surface::CopyKeyedRuns(Surface& destination, int32_t dx, int32_t dy, const Surface& source, int32_t sx,
                            int32_t sy, int32_t w, int32_t h)
{
    KeyedRunCache& cache = source.m_keyedRuns;
    const uint16_t key = source.m_colorKey;
    // Held to the end, so that another copy from this source cannot clear the runs while they are
    // read.
    std::lock_guard<std::mutex> guard(cache.m_mutex);
    const uint32_t changes = cache.m_changes.load(std::memory_order_relaxed);
    if (cache.m_madeAt != changes || cache.m_key != key)
    {
        cache.m_madeAt = changes;
        cache.m_key = key;
        cache.m_copies = 0;
        cache.m_rowStart.clear();
        cache.m_runs.clear();
    }
    // The first keyed copy after a change returns false and the second builds the runs, so a
    // source that changes before each copy is not scanned for nothing.
    if (cache.m_copies < 2)
        ++cache.m_copies;
    if (cache.m_copies < 2)
        return false;
    // Empty means not built: a finished table has height + 1 entries, the last one closing the
    // final row.
    if (cache.m_rowStart.empty())
    {
        cache.m_rowStart.reserve(static_cast<size_t>(source.m_height) + 1);
        for (int32_t y = 0; y < source.m_height; ++y)
        {
            cache.m_rowStart.push_back(static_cast<uint32_t>(cache.m_runs.size()));
            const uint16_t* row = source.Row(y);
            for (int32_t x = 0; x < source.m_width;)
            {
                // With key K, the row K A B K C gives the runs 1..3 and 4..5, ends exclusive.
                while (x < source.m_width && row[x] == key)
                    ++x;
                const int32_t start = x;
                while (x < source.m_width && row[x] != key)
                    ++x;
                if (x > start)
                    cache.m_runs.push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(x)});
            }
        }
        cache.m_rowStart.push_back(static_cast<uint32_t>(cache.m_runs.size()));
    }
    // The rows are reached through the raw bytes: the destination's runs are voided once below.
    uint8_t* out = destination.m_bytes.data();
    const uint8_t* in = source.m_bytes.data();
    for (int32_t row = 0; row < h; ++row)
    {
        const int32_t y = sy + row;
        auto* to = reinterpret_cast<uint16_t*>(out + static_cast<size_t>(dy + row) * destination.m_pitch) + dx;
        const auto* from = reinterpret_cast<const uint16_t*>(in + static_cast<size_t>(y) * source.m_pitch) + sx;
        for (uint32_t i = cache.m_rowStart[y]; i < cache.m_rowStart[y + 1]; ++i)
        {
            // Cuts the run to the wanted columns: with sx 2 and w 3, the runs 1..3 and 4..5 become
            // 2..3 and 4..5 and land at offsets 0 and 2.
            const int32_t start = std::max<int32_t>(cache.m_runs[i].start, sx);
            const int32_t end = std::min<int32_t>(cache.m_runs[i].end, sx + w);
            if (end > start)
                std::memcpy(to + (start - sx), from + (start - sx), static_cast<size_t>(end - start) * 2);
        }
    }
    destination.m_keyedRuns.Forget();
    return true;
}

uint32_t Surface::Fill(const SurfaceRect* rect, uint16_t colour)
{
    if (m_lost)
        return SurfaceResult::SurfaceLost;
    SurfaceRect r = rect ? *rect : Bounds();
    // Tested before clipping, because clipping can cross the edges of a valid rectangle: 700..800
    // on a width of 640 becomes 700..640, which is nothing to fill and no error.
    if (r.right < r.left || r.bottom < r.top)
        return SurfaceResult::InvalidParams;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min<int32_t>(r.right, m_width);
    r.bottom = std::min<int32_t>(r.bottom, m_height);
    if (r.IsEmpty())
        return SurfaceResult::Ok;
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::fill_n(Row(y) + r.left, r.Width(), colour);
    NotifyChanged();
    return SurfaceResult::Ok;
}

uint32_t Surface::Blit(Surface& destination, const SurfaceRect* destinationRect, const Surface& source,
                       const SurfaceRect* sourceRect, bool useSourceKey)
{
    if (destination.m_lost || source.m_lost)
        return SurfaceResult::SurfaceLost;
    if (destination.m_format != source.m_format)
        return SurfaceResult::InvalidParams;
    const SurfaceRect d = destinationRect ? *destinationRect : destination.Bounds();
    const SurfaceRect s = sourceRect ? *sourceRect : source.Bounds();
    if (d.right < d.left || d.bottom < d.top || s.right < s.left || s.bottom < s.top)
        return SurfaceResult::InvalidParams;
    if (d.IsEmpty() || s.IsEmpty())
        return SurfaceResult::Ok;
    const uint16_t key = source.m_colorKey;
    const bool same = &destination == &source;

    if (d.Width() == s.Width() && d.Height() == s.Height())
    {
        // Clip both rectangles; the other one moves by the same amount so pixels stay paired.
        const int32_t shiftX = std::max({0, -d.left, -s.left});
        const int32_t shiftY = std::max({0, -d.top, -s.top});
        const int32_t dx = d.left + shiftX, dy = d.top + shiftY;
        const int32_t sx = s.left + shiftX, sy = s.top + shiftY;
        // With d.left -10, s.left 0 and width 50, shiftX is 10: destination column 0 takes source
        // column 10 and at most 40 pixels remain. Zero or less means that nothing is visible.
        const int32_t w = std::min({d.Width() - shiftX, destination.m_width - dx, source.m_width - sx});
        const int32_t h = std::min({d.Height() - shiftY, destination.m_height - dy, source.m_height - sy});
        if (w <= 0 || h <= 0)
            return SurfaceResult::Ok;
        if (!useSourceKey && !same)
        {
            // Matching formats, no key, no stretch: rows are copied whole, and rows that span both
            // surfaces with one pitch are one block (the padding between rows goes along).
            const size_t rowBytes = static_cast<size_t>(w) * 2;
            auto* out = reinterpret_cast<uint8_t*>(destination.Row(dy) + dx);
            const auto* in = reinterpret_cast<const uint8_t*>(source.Row(sy) + sx);
            // The block ends with the last row's pixels, without its padding: width 5, pitch 16
            // and 3 rows make 2 * 16 + 10 = 42 bytes.
            if (dx == 0 && sx == 0 && w == destination.m_width && w == source.m_width &&
                destination.m_pitch == source.m_pitch)
                std::memcpy(out, in, static_cast<size_t>(h - 1) * destination.m_pitch + rowBytes);
            else
                for (int32_t row = 0; row < h; ++row)
                    std::memcpy(out + static_cast<size_t>(row) * destination.m_pitch,
                                in + static_cast<size_t>(row) * source.m_pitch, rowBytes);
            destination.NotifyChanged();
            return SurfaceResult::Ok;
        }
        // When this returns false, nothing has been copied yet and the loop below does the work.
        if (useSourceKey && !same && CopyKeyedRuns(destination, dx, dy, source, sx, sy, w, h))
        {
            destination.NotifyChanged();
            return SurfaceResult::Ok;
        }
        // On one surface, rows are walked upwards when the copy moves down (memmove order).
        const bool upwards = same && dy > sy;
        for (int32_t i = 0; i < h; ++i)
        {
            const int32_t row = upwards ? h - 1 - i : i;
            uint16_t* out = destination.Row(dy + row) + dx;
            const uint16_t* in = source.Row(sy + row) + sx;
            // Without a key, just copies within one surface come this far, and memmove copes with
            // a row shifted onto itself.
            if (!useSourceKey)
                std::memmove(out, in, static_cast<size_t>(w) * 2);
            else if (same && Overlaps(out, w, in, w))
                CopyRowKeyedOverlapping(out, in, w, key);
            else
                CopyRowKeyed(out, in, w, key);
        }
        destination.NotifyChanged();
        return SurfaceResult::Ok;
    }

    // Stretching: every destination pixel takes the nearest source pixel at or before its position.
    // A surface stretched onto itself reads from a copy.
    std::unique_ptr<Surface> copy;
    const Surface* from = &source;
    if (same)
    {
        copy = std::make_unique<Surface>(source);
        from = copy.get();
    }
    // This clips the loop limits alone. The mapping still starts at d.left and uses the full
    // sizes, so a partly hidden stretch keeps its scale.
    const int32_t x0 = std::max(d.left, 0), x1 = std::min<int32_t>(d.right, destination.m_width);
    const int32_t y0 = std::max(d.top, 0), y1 = std::min<int32_t>(d.bottom, destination.m_height);
    if (x0 >= x1 || y0 >= y1)
        return SurfaceResult::Ok;
    // The source column of each target column, worked out once for all rows. Three source pixels
    // over six give the offsets 0 0 1 1 2 2; the 64-bit product keeps large rectangles from
    // overflowing.
    std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
    for (int32_t x = x0; x < x1; ++x)
        columns[x - x0] =
            s.left + static_cast<int32_t>(static_cast<int64_t>(x - d.left) * s.Width() / d.Width());
    for (int32_t y = y0; y < y1; ++y)
    {
        const int32_t sy =
            s.top + static_cast<int32_t>(static_cast<int64_t>(y - d.top) * s.Height() / d.Height());
        // The source rectangle is not clipped: where it reaches outside, here or in the columns
        // below, the destination pixels stay as they were.
        if (sy < 0 || sy >= from->m_height)
            continue;
        const uint16_t* in = from->Row(sy);
        uint16_t* out = destination.Row(y);
        for (int32_t x = x0; x < x1; ++x)
        {
            const int32_t sx = columns[x - x0];
            if (sx < 0 || sx >= from->m_width)
                continue;
            const uint16_t p = in[sx];
            if (!useSourceKey || p != key)
                out[x] = p;
        }
    }
    destination.NotifyChanged();
    return SurfaceResult::Ok;
}

} // namespace platform
