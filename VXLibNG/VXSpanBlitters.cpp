/*
 * Blends, alpha-mixes, tints and unpacks rows of 16-bit pixels in a 5-6-5 or a 5-5-5 layout. The
 * public routines mostly fix template arguments: blends pass through Blend, alpha routines through
 * AlphaBlitSpans and a chain of switches, and both end in Run, which walks the rows and asks an
 * operation object about each pixel. Colour spans and sprite rows have loops of their own. Nothing
 * is kept between calls. Steps and pitches are in bytes, and for Run their meaning depends on the
 * geometry: Plain adds them after a row's pixels, while X2 and Half take them as the whole
 * distance between rows.
 */
#include "VXLibNG/VXSpanBlitters.h"

#include <algorithm>

namespace
{

// Channel layout and transparent key, chosen at compile time. The general template has no body, so
// both layouts must be spelled out below.
template <bool F16> struct Format;

// Red in bits 11 to 15, green in 5 to 10, blue in 0 to 4. The key is green 62 without red or blue,
// one step below full green.
template <> struct Format<true>
{
    static constexpr u16 kKey = 0x07C0;
    static u16 R(u16 p) { return static_cast<u16>(p >> 11); }
    static u16 G(u16 p) { return static_cast<u16>((p >> 5) & 0x3F); }
    static u16 B(u16 p) { return static_cast<u16>(p & 0x1F); }
    // Nothing is masked here: a red or blue above 31 or a green above 63 would spill out of its
    // field, so the operations keep their results in range.
    static u16 Pack(u16 r, u16 g, u16 b) { return static_cast<u16>((r << 11) | (g << 5) | b); }
};

// Five bits for each channel. The top bit is ignored when reading and comes out as 0 from Pack;
// the key is full green, 31.
template <> struct Format<false>
{
    static constexpr u16 kKey = 0x03E0;
    static u16 R(u16 p) { return static_cast<u16>((p >> 10) & 0x1F); }
    static u16 G(u16 p) { return static_cast<u16>((p >> 5) & 0x1F); }
    static u16 B(u16 p) { return static_cast<u16>(p & 0x1F); }
    static u16 Pack(u16 r, u16 g, u16 b) { return static_cast<u16>((r << 10) | (g << 5) | b); }
};

// Moves a pixel pointer by bytes rather than by pixels, keeping its constness. A negative count
// moves it back.
template <class T> T* Advance(T* pointer, i32 bytes)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const u8, u8>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(pointer) + bytes);
}

// Runs a per-pixel operation over one of the three geometries. The operation says whether a source
// pixel leaves the destination alone (Skip) and otherwise what to write (Value, given the source,
// alpha and destination pixels).
template <VXSpanGeometry G, class Op>
inline void Run(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h, i32 sourceStep,
                i32 destinationStep, i32 alphaStep, const Op op)
{
    if constexpr (G == VXSpanGeometry::Plain)
    {
        // Width and height count destination pixels in all three geometries; an empty or negative
        // size draws nothing.
        if (w <= 0 || h <= 0)
            return;
        for (i32 y = 0; y < h; ++y)
        {
            // __restrict promises that the destination row overlaps neither input row. Source and
            // alpha may be the same row, as Blend passes them, because both are only read.
            const u16* __restrict s = source;
            const u16* __restrict a = alpha;
            u16* __restrict d = destination;
            for (i32 x = 0; x < w; ++x)
            {
                // Computed for every pixel and then chosen, so the loop has no branch to vectorise around.
                const u16 dv = d[x];
                const u16 sv = s[x];
                const u16 v = op.Value(sv, a[x], dv);
                // A skipped pixel gets its old value written back, so every destination pixel of
                // the rectangle is stored to, even under transparent source pixels.
                d[x] = op.Skip(sv) ? dv : v;
            }
            // The step covers only what lies beyond the drawn pixels: 100 pixels of a row with a
            // pitch of 1280 bytes need a step of 1280 - 200 = 1080.
            source = Advance(source, w * 2 + sourceStep);
            alpha = Advance(alpha, w * 2 + alphaStep);
            destination = Advance(destination, w * 2 + destinationStep);
        }
    }
    else if constexpr (G == VXSpanGeometry::X2)
    {
        // The source is half the destination size each way. An odd size loses its last column or
        // row: w = 7 reads 3 source pixels and writes 6, leaving the seventh untouched.
        const i32 sw = w / 2, sh = h / 2;
        if (sw <= 0 || sh <= 0)
            return;
        for (i32 y = 0; y < sh; ++y)
        {
            u16* top = destination;
            u16* bottom = Advance(destination, destinationStep);
            for (i32 x = 0; x < sw; ++x)
            {
                const u16 sv = source[x];
                if (op.Skip(sv))
                    continue;
                // The top left pixel of each 2 x 2 block stands for the whole block's background,
                // so all four get the same result and the other three old values do not count.
                const u16 v = op.Value(sv, alpha[x], top[2 * x]);
                top[2 * x] = v;
                top[2 * x + 1] = v;
                bottom[2 * x] = v;
                bottom[2 * x + 1] = v;
            }
            // Whole pitches here, without the w * 2 of the plain case; the destination moves down
            // two rows for each source row.
            source = Advance(source, sourceStep);
            alpha = Advance(alpha, alphaStep);
            destination = Advance(destination, 2 * destinationStep);
        }
    }
    else
    {
        if (w <= 0 || h <= 0)
            return;
        for (i32 y = 0; y < h; ++y)
        {
            // Every second source row and every second pixel in it is taken, with no averaging.
            // Row offsets are worked out from the start each time, so the steps must be whole
            // pitches.
            const u16* s = Advance(source, 2 * y * sourceStep);
            const u16* a = Advance(alpha, 2 * y * alphaStep);
            u16* d = Advance(destination, y * destinationStep);
            for (i32 x = 0; x < w; ++x)
            {
                const u16 sv = s[2 * x];
                const u16 dv = d[x];
                d[x] = op.Skip(sv) ? dv : op.Value(sv, a[2 * x], dv);
            }
        }
    }
}

// Copies source pixels, except that a source pixel equal to keyValue darkens the destination
// instead. Transparent also leaves the destination alone under the format's key; Run gives that
// skip precedence, so a keyValue equal to the format's key darkens nothing in the transparent
// routines.
template <bool F16, bool Transparent> struct BlendOp
{
    u16 weight; // 0..256: a channel times it stays within 16 bits
    u16 keyValue;
    bool Skip(u16 s) const { return Transparent && s == Format<F16>::kKey; }
    // At weight 256 a channel keeps its value, at 0 it turns black, and at 128 it halves, rounding
    // down: 31 * 128 = 3968, shifted to 15.
    static u16 Scale(u16 c, u16 w) { return static_cast<u16>(static_cast<u16>(c * w) >> 8); }
    u16 Value(u16 s, u16, u16 d) const
    {
        using F = Format<F16>;
        // Worked out even when the source pixel is copied, which leaves a plain choice between two
        // values in the loop.
        const u16 darkened = F::Pack(Scale(F::R(d), weight), Scale(F::G(d), weight), Scale(F::B(d), weight));
        return s == keyValue ? darkened : s;
    }
};

template <bool F16, bool Transparent, VXSpanGeometry G>
void Blend(const u16* source, u16* destination, i32 w, i32 h, i32 sourceStep, i32 destinationStep, u32 weight,
           u32 keyValue)
{
    // A weight above 256 is cut to 256, so darkening can never brighten a channel or push it out
    // of its field.
    const BlendOp<F16, Transparent> op{static_cast<u16>(std::min<u32>(weight, 256)),
                                       static_cast<u16>(keyValue)};
    Run<G>(source, destination, source, w, h, sourceStep, destinationStep, sourceStep, op);
}

// The opacity 0..63 a channel rule reads from a pixel.
template <bool F16, VXAlphaChannel C> inline u32 AlphaOf(u32 q)
{
    // Only 6-bit green covers the full 0 to 63. The 5-bit green and blue are doubled and stop at
    // 62, so at least 2/64 of the other weight remains with them.
    if constexpr (C == VXAlphaChannel::Red)
    {
        // Brings red to the top of a byte in either layout; the upper three green bits fall in
        // below it. The 5-5-5 pixel is first shifted up by one to drop its unused bit.
        const u32 high = F16 ? (q >> 8) : (((q << 1) >> 8) & 0xFF);
        // Doubling makes the opacity full from half red upwards. Red 8 without green gives high =
        // 64, then 128, then 32; red 16 gives 256, held at 255, then 63.
        return std::min<u32>(2 * high, 255) >> 2;
    }
    else if constexpr (C == VXAlphaChannel::Green)
        return F16 ? ((q >> 5) & 0x3F) : 2 * ((q >> 5) & 0x1F);
    else
        return 2 * (q & 0x1F);
}

// Mixes source and destination by an opacity read from a pixel. The variant decides which pixel
// that is and what the weights apply to; it is a template argument, so the loop carries only one
// formula.
template <bool F16, VXAlphaChannel C, VXAlphaVariant V, bool Transparent> struct AlphaOp
{
    // Given at run time, unlike BlendOp's fixed format key, because AlphaBlitSpans accepts a key
    // from its caller.
    u16 key;
    bool Skip(u16 s) const { return Transparent && s == key; }
    // Every product fits 16 bits (a channel of at most 63 times at most 64), which lets the compiler
    // work on eight pixels at once.
    static u16 Mix(u16 x, u16 wx, u16 y, u16 wy)
    {
        // The two weights sum to 64, so equal inputs come back unchanged: (31 * 32 + 31 * 32) >> 6
        // = 31. Other sums round down, as 31 over 0 at half opacity gives 992 >> 6 = 15.
        return static_cast<u16>(static_cast<u16>(x * wx + y * wy) >> 6);
    }
    u16 Value(u16 s, u16 q, u16 d) const
    {
        using F = Format<F16>;
        if constexpr (V == VXAlphaVariant::Alpha)
        {
            // The opacity ends at 63, so b is at least 1 and the destination never vanishes
            // completely: 31 over 0 at opacity 63 gives 1953 >> 6 = 30.
            const u16 a = static_cast<u16>(AlphaOf<F16, C>(q)), b = static_cast<u16>(64 - a);
            return F::Pack(Mix(F::R(s), a, F::R(d), b), Mix(F::G(s), a, F::G(d), b),
                           Mix(F::B(s), a, F::B(d), b));
        }
        else if constexpr (V == VXAlphaVariant::Inverse)
        {
            // The opacity comes from the source pixel itself and q goes unused. The weights are
            // swapped, so a stronger channel shows more of the destination: blue 31 gives a = 62
            // and leaves the source 2/64.
            const u16 a = static_cast<u16>(AlphaOf<F16, C>(s)), b = static_cast<u16>(64 - a);
            return F::Pack(Mix(F::R(s), b, F::R(d), a), Mix(F::G(s), b, F::G(d), a),
                           Mix(F::B(s), b, F::B(d), a));
        }
        else
        {
            // The source colour plays no part beyond the key test in Skip. The destination is
            // scaled by a / 64, so opacity 0 gives black and higher values keep more of the
            // background.
            const u16 a = static_cast<u16>(AlphaOf<F16, C>(q));
            return F::Pack(Mix(F::R(d), a, 0, 0), Mix(F::G(d), a, 0, 0), Mix(F::B(d), a, 0, 0));
        }
    }
};

// Last link of a chain that turns run-time choices into template arguments, one at a time: format,
// channel, variant, transparency, then geometry. The choices are made once per call, and each of
// the 108 combinations has its own loop without them. A new choice therefore multiplies the
// generated code.
template <bool F16, VXAlphaChannel C, VXAlphaVariant V, bool T>
void AlphaGeometry(u16 key, VXSpanGeometry geometry, const u16* source, u16* destination, const u16* alpha,
                   i32 w, i32 h, i32 sourceStep, i32 destinationStep, i32 alphaStep)
{
    const AlphaOp<F16, C, V, T> op{key};
    // There is no default here or in the switches below: a value without a case draws nothing.
    switch (geometry)
    {
    case VXSpanGeometry::Plain:
        Run<VXSpanGeometry::Plain>(source, destination, alpha, w, h, sourceStep, destinationStep, alphaStep,
                                   op);
        break;
    case VXSpanGeometry::X2:
        Run<VXSpanGeometry::X2>(source, destination, alpha, w, h, sourceStep, destinationStep, alphaStep, op);
        break;
    case VXSpanGeometry::Half:
        Run<VXSpanGeometry::Half>(source, destination, alpha, w, h, sourceStep, destinationStep, alphaStep,
                                  op);
        break;
    }
}

template <bool F16, VXAlphaChannel C, VXAlphaVariant V>
void AlphaKeyed(bool transparent, u16 key, VXSpanGeometry g, const u16* s, u16* d, const u16* a, i32 w, i32 h,
                i32 ss, i32 ds, i32 as)
{
    // With false, Skip is constantly false and the key is never compared, so key-coloured pixels
    // are mixed like others.
    if (transparent)
        AlphaGeometry<F16, C, V, true>(key, g, s, d, a, w, h, ss, ds, as);
    else
        AlphaGeometry<F16, C, V, false>(key, g, s, d, a, w, h, ss, ds, as);
}

template <bool F16, VXAlphaChannel C>
void AlphaVariant(VXAlphaVariant variant, bool transparent, u16 key, VXSpanGeometry g, const u16* s, u16* d,
                  const u16* a, i32 w, i32 h, i32 ss, i32 ds, i32 as)
{
    // All variants receive the same planes, though Inverse does not use the alpha values. Run
    // still reads them, so the alpha pointer must be readable for that variant too.
    switch (variant)
    {
    case VXAlphaVariant::Alpha:
        AlphaKeyed<F16, C, VXAlphaVariant::Alpha>(transparent, key, g, s, d, a, w, h, ss, ds, as);
        break;
    case VXAlphaVariant::Inverse:
        AlphaKeyed<F16, C, VXAlphaVariant::Inverse>(transparent, key, g, s, d, a, w, h, ss, ds, as);
        break;
    case VXAlphaVariant::Shadow:
        AlphaKeyed<F16, C, VXAlphaVariant::Shadow>(transparent, key, g, s, d, a, w, h, ss, ds, as);
        break;
    }
}

template <bool F16>
void AlphaChannelOf(VXAlphaChannel channel, VXAlphaVariant variant, bool transparent, u16 key,
                    VXSpanGeometry g, const u16* s, u16* d, const u16* a, i32 w, i32 h, i32 ss, i32 ds,
                    i32 as)
{
    // The channel is read from the alpha plane by Alpha and Shadow, but from the source by
    // Inverse.
    switch (channel)
    {
    case VXAlphaChannel::Red:
        AlphaVariant<F16, VXAlphaChannel::Red>(variant, transparent, key, g, s, d, a, w, h, ss, ds, as);
        break;
    case VXAlphaChannel::Green:
        AlphaVariant<F16, VXAlphaChannel::Green>(variant, transparent, key, g, s, d, a, w, h, ss, ds, as);
        break;
    case VXAlphaChannel::Blue:
        AlphaVariant<F16, VXAlphaChannel::Blue>(variant, transparent, key, g, s, d, a, w, h, ss, ds, as);
        break;
    }
}

// One colour channel of a colour span: the source keeps weight / 256, the colour byte k enters at
// k / 8 (5-bit channels) or k / 4 (the 6-bit green).
template <bool F16> struct ColorOp
{
    u16 r, g, b; // the colour's contribution, already scaled to the channel, times 256
    u16 weight;  // with a channel of at most 63 and weight at most 256, the sums stay within 16 bits
    // Takes the colour as 0x00RRGGBB, red in the higher byte. Byte 255 becomes 255 * 32 = 8160 for
    // a 5-bit channel, which shifts down to 31, and 255 * 64 = 16320 for the 6-bit green, which
    // shifts down to 63.
    ColorOp(u32 colour, u32 w)
        : r(static_cast<u16>(((colour >> 16) & 0xFF) * 32)),
          g(static_cast<u16>(((colour >> 8) & 0xFF) * (F16 ? 64 : 32))),
          b(static_cast<u16>((colour & 0xFF) * 32)), weight(static_cast<u16>(std::min<u32>(w, 256)))
    {
    }
    static u16 Channel(u16 c, u16 w, u16 k, u16 mask)
    {
        // Channel 31 at weight 128 with colour byte 64 gives 3968 + 2048 = 6016, shifted to 23.
        // The colour is added in full, not scaled by 256 - weight, and the mask keeps a larger sum
        // from reaching the neighbouring channel.
        return static_cast<u16>(static_cast<u16>(c * w + k) >> 8) & mask;
    }
    u16 operator()(u16 s) const
    {
        using F = Format<F16>;
        // There is no key test: each source pixel is tinted, those in the format's key colour
        // included.
        return F::Pack(Channel(F::R(s), weight, r, 0x1F), Channel(F::G(s), weight, g, F16 ? 0x3F : 0x1F),
                       Channel(F::B(s), weight, b, 0x1F));
    }
};

template <bool F16> void ColorSpan(const u16* source, u16* destination, i32 count, u32 colour, u32 weight)
{
    // The colour is scaled once here, before the loop, so a pixel costs only the multiply, add and
    // shift.
    const ColorOp<F16> op(colour, weight);
    // A pixel is read before its own place is written, so source and destination may be the same
    // row. A count of zero or less does nothing.
    for (i32 i = 0; i < count; ++i)
        destination[i] = op(source[i]);
}

template <bool F16>
void ColorSpanX2(const u16* source, u16* destination, i32 pitch, i32 count, u32 colour, u32 weight)
{
    const ColorOp<F16> op(colour, weight);
    // The pitch is the whole distance in bytes to the second row; both rows must have room for 2 *
    // count pixels.
    u16* below = Advance(destination, pitch);
    // The count is in source pixels, unlike the destination sizes that Run takes.
    for (i32 i = 0; i < count; ++i)
    {
        const u16 v = op(source[i]);
        destination[2 * i] = v;
        destination[2 * i + 1] = v;
        below[2 * i] = v;
        below[2 * i + 1] = v;
    }
}

template <bool F16> void ColorSpanHalf(const u16* source, u16* destination, i32 count, u32 colour, u32 weight)
{
    const ColorOp<F16> op(colour, weight);
    // The count is again in source pixels, so half as many are written. With count = 7, source
    // pixels 0, 2 and 4 fill destination pixels 0 to 2.
    for (i32 i = 0; i < count / 2; ++i)
        destination[i] = op(source[2 * i]);
}

// Selects how Unpack rewrites a stored pixel. The columns it fills around a run do not go through
// this conversion.
enum class Conversion
{
    Copy,
    Clearing,
    Silhouette,
    MarkingShadow,
};

// Copy uses none of the extra values. Clearing turns value into 0. Silhouette paints everything in
// colour except pixels equal to value or fill. The last form turns 0x001F into value and moves
// pixels that already held value to value + 1, so the two stay distinct: with value 0x0020, a
// stored 0x0020 becomes 0x0021.
template <Conversion K> inline u16 Convert(u16 p, u16 fill, u16 value, u16 colour)
{
    if constexpr (K == Conversion::Copy)
        return p;
    else if constexpr (K == Conversion::Clearing)
        return p == value ? 0 : p;
    else if constexpr (K == Conversion::Silhouette)
        return p == value || p == fill ? p : colour;
    else
        return p == 0x001F ? value : (p == value ? static_cast<u16>(value + 1) : p);
}

// Each packed row is a first and a last column followed by the pixels between them, both ends
// included. With width 8, the words 2, 4, p, q, r fill columns 0 and 1, put p, q, r in columns 2
// to 4 and fill 5 to 7, and the next row starts five words on. Returns false when a row does not
// fit the width or the words left.
template <Conversion K>
bool Unpack(const u16* packed, u16* destination, i32 destinationSkip, u16 width, u16 height, u16 fill,
            u16 value, u16 colour, size_t packedWords)
{
    // Counts words, not bytes. It moves only over words already checked, so it never passes
    // packedWords and the unsigned subtractions below cannot wrap.
    size_t read = 0;
    for (u16 row = 0; row < height; ++row)
    {
        // Both header words must be present before either is read.
        bool valid = packedWords - read >= 2;
        u16 first = 0, last = 0;
        if (valid)
        {
            first = packed[read];
            last = packed[read + 1];
            // A last column of 0xFFFF marks an empty row whatever the first column holds; a
            // first column of 0xFFFF with a run would have no start.
            if (last == 0xFFFF)
                valid = true;
            else if (first == 0xFFFF)
                valid = false;
            else
                valid = last < width && first <= static_cast<u32>(last) + 1 &&
                        packedWords - read - 2 >= static_cast<size_t>(last + 1 - first);
        }
        if (!valid)
        {
            // The rest of the frame cannot be trusted: where the next row starts is unknown.
            for (; row < height; ++row)
            {
                // The inner loop continues with the outer row counter, so the bad row and all
                // after it are filled while the rows above keep their pixels. The destination is
                // thus fully written even on failure.
                std::fill_n(destination, width, fill);
                destination = Advance(destination, width * 2 + destinationSkip);
            }
            return false;
        }
        // The header is consumed for empty rows too; they have no pixel words after it.
        read += 2;
        if (last == 0xFFFF)
        {
            std::fill_n(destination, width, fill);
        }
        else
        {
            // The checks above keep first within 0 to width, so this fill stays inside the row.
            std::fill_n(destination, first, fill);
            // May be 0 when first is last + 1, for example 5 and 4: no pixel words follow, and the
            // two fills together cover the whole row.
            const i32 count = last + 1 - first;
            const u16* in = packed + read;
            u16* out = destination + first;
            for (i32 i = 0; i < count; ++i)
                out[i] = Convert<K>(in[i], fill, value, colour);
            read += count;
            // Nothing is left to fill when last is width - 1; last < width keeps the count from
            // going negative.
            std::fill_n(destination + last + 1, width - (last + 1), fill);
        }
        // Like a plain step, the skip counts only the bytes beyond the row's own pixels.
        destination = Advance(destination, width * 2 + destinationSkip);
    }
    return true;
}

} // namespace

void AlphaBlitSpans(bool format16, VXAlphaChannel channel, VXAlphaVariant variant, bool transparent, u16 key,
                    VXSpanGeometry geometry, const u16* source, u16* destination, const u16* alpha, i32 w,
                    i32 h, i32 sourceStep, i32 destinationStep, i32 alphaStep)
{
    // Without an alpha plane the source supplies its own opacity. Its step must come along, or the
    // two pointers would drift apart after the first row.
    if (!alpha)
    {
        alpha = source;
        alphaStep = sourceStep;
    }
    if (format16)
        AlphaChannelOf<true>(channel, variant, transparent, key, geometry, source, destination, alpha, w, h,
                             sourceStep, destinationStep, alphaStep);
    else
        AlphaChannelOf<false>(channel, variant, transparent, key, geometry, source, destination, alpha, w, h,
                              sourceStep, destinationStep, alphaStep);
}

// Blend routines.
void BlendBlit16(const u16* s, u16* d, i32 w, i32 h, i32 ss, i32 ds, u32 weight, u32 key)
{
    // ss and ds are the bytes left after each row, not pitches.
    Blend<true, false, VXSpanGeometry::Plain>(s, d, w, h, ss, ds, weight, key);
}
// sp and dp are whole pitches, and w and h the enlarged destination size.
void BlendBlitStretching16X2(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight, u32 key)
{
    Blend<true, false, VXSpanGeometry::X2>(s, d, w, h, sp, dp, weight, key);
}
// Here w and h are the reduced size, so the source must reach about twice as far each way.
void BlendBlitStretching16Half(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight, u32 key)
{
    Blend<true, false, VXSpanGeometry::Half>(s, d, w, h, sp, dp, weight, key);
}
// Pixels of the key 0x07C0 leave the destination alone; the key argument is a different thing, the
// source value that darkens.
void BlendBlitTransparent16(const u16* s, u16* d, i32 w, i32 h, i32 ss, i32 ds, u32 weight, u32 key)
{
    Blend<true, true, VXSpanGeometry::Plain>(s, d, w, h, ss, ds, weight, key);
}
void BlendBlitTransparentStretching16X2(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight,
                                        u32 key)
{
    Blend<true, true, VXSpanGeometry::X2>(s, d, w, h, sp, dp, weight, key);
}
void BlendBlitTransparentStretching16Half(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight,
                                          u32 key)
{
    Blend<true, true, VXSpanGeometry::Half>(s, d, w, h, sp, dp, weight, key);
}
// From here the same six forms for 5-5-5 pixels. Using one on 5-6-5 data would split the channels
// at the wrong bits.
void BlendBlit15(const u16* s, u16* d, i32 w, i32 h, i32 ss, i32 ds, u32 weight, u32 key)
{
    Blend<false, false, VXSpanGeometry::Plain>(s, d, w, h, ss, ds, weight, key);
}
void BlendBlitStretching15X2(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight, u32 key)
{
    Blend<false, false, VXSpanGeometry::X2>(s, d, w, h, sp, dp, weight, key);
}
void BlendBlitStretching15Half(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight, u32 key)
{
    Blend<false, false, VXSpanGeometry::Half>(s, d, w, h, sp, dp, weight, key);
}
// The skipped colour is 0x03E0 in this layout.
void BlendBlitTransparent15(const u16* s, u16* d, i32 w, i32 h, i32 ss, i32 ds, u32 weight, u32 key)
{
    Blend<false, true, VXSpanGeometry::Plain>(s, d, w, h, ss, ds, weight, key);
}
void BlendBlitTransparentStretching15X2(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight,
                                        u32 key)
{
    Blend<false, true, VXSpanGeometry::X2>(s, d, w, h, sp, dp, weight, key);
}
void BlendBlitTransparentStretching15Half(const u16* s, u16* d, i32 w, i32 h, i32 sp, i32 dp, u32 weight,
                                          u32 key)
{
    Blend<false, true, VXSpanGeometry::Half>(s, d, w, h, sp, dp, weight, key);
}

// Alpha routines.
#define VX_ALPHA_ROUTINE(name, f16, channel, variant, geometry)                                              \
    void name(const u16* s, u16* d, const u16* a, i32 w, i32 h, i32 ss, i32 ds, i32 as)                      \
    {                                                                                                        \
        AlphaBlitSpans(f16, VXAlphaChannel::channel, VXAlphaVariant::variant, true, f16 ? 0x07C0 : 0x03E0,   \
                       VXSpanGeometry::geometry, s, d, a, w, h, ss, ds, as);                                 \
    }
// Inverse takes its opacity from the source, so these routines have no alpha parameter and pass
// the source and its step twice.
#define VX_INVERSE_ROUTINE(name, f16, geometry)                                                              \
    void name(const u16* s, u16* d, i32 w, i32 h, i32 ss, i32 ds)                                            \
    {                                                                                                        \
        AlphaBlitSpans(f16, VXAlphaChannel::Blue, VXAlphaVariant::Inverse, true, f16 ? 0x07C0 : 0x03E0,      \
                       VXSpanGeometry::geometry, s, d, s, w, h, ss, ds, ss);                                 \
    }

// Each line defines one public function. The f16 argument picks both layout and key, so it must
// agree with the 16 or 15 in the name. The named routines always skip the key and read only red or
// blue; green, another key or no transparency needs AlphaBlitSpans directly.
VX_ALPHA_ROUTINE(BlitRedAlphaTransparent16, true, Red, Alpha, Plain)
VX_ALPHA_ROUTINE(BlitRedAlphaTransparentStretching16X2, true, Red, Alpha, X2)
VX_ALPHA_ROUTINE(BlitRedAlphaTransparentStretching16Half, true, Red, Alpha, Half)
VX_ALPHA_ROUTINE(BlitBlueAlphaTransparent16, true, Blue, Alpha, Plain)
VX_ALPHA_ROUTINE(BlitBlueAlphaTransparentStretching16X2, true, Blue, Alpha, X2)
VX_ALPHA_ROUTINE(BlitBlueAlphaTransparentStretching16Half, true, Blue, Alpha, Half)
VX_INVERSE_ROUTINE(BlitBlueAlphaInvTransparent16, true, Plain)
VX_INVERSE_ROUTINE(BlitBlueAlphaInvTransparentStretching16X2, true, X2)
VX_INVERSE_ROUTINE(BlitBlueAlphaInvTransparentStretching16Half, true, Half)
VX_ALPHA_ROUTINE(BlitBlueAlphaShadow16, true, Blue, Shadow, Plain)
VX_ALPHA_ROUTINE(BlitBlueAlphaShadowStretching16X2, true, Blue, Shadow, X2)
VX_ALPHA_ROUTINE(BlitBlueAlphaShadowStretching16Half, true, Blue, Shadow, Half)
VX_ALPHA_ROUTINE(BlitRedAlphaTransparent15, false, Red, Alpha, Plain)
VX_ALPHA_ROUTINE(BlitRedAlphaTransparentStretching15X2, false, Red, Alpha, X2)
VX_ALPHA_ROUTINE(BlitRedAlphaTransparentStretching15Half, false, Red, Alpha, Half)
VX_ALPHA_ROUTINE(BlitBlueAlphaTransparent15, false, Blue, Alpha, Plain)
VX_ALPHA_ROUTINE(BlitBlueAlphaTransparentStretching15X2, false, Blue, Alpha, X2)
VX_ALPHA_ROUTINE(BlitBlueAlphaTransparentStretching15Half, false, Blue, Alpha, Half)
VX_INVERSE_ROUTINE(BlitBlueAlphaInvTransparent15, false, Plain)
VX_INVERSE_ROUTINE(BlitBlueAlphaInvTransparentStretching15X2, false, X2)
VX_INVERSE_ROUTINE(BlitBlueAlphaInvTransparentStretching15Half, false, Half)
VX_ALPHA_ROUTINE(BlitBlueAlphaShadow15, false, Blue, Shadow, Plain)
VX_ALPHA_ROUTINE(BlitBlueAlphaShadowStretching15X2, false, Blue, Shadow, X2)
VX_ALPHA_ROUTINE(BlitBlueAlphaShadowStretching15Half, false, Blue, Shadow, Half)

#undef VX_ALPHA_ROUTINE
#undef VX_INVERSE_ROUTINE

// Colour spans.
void BlendColorSpan16(const u16* s, u16* d, i32, i32 count, u32 colour, u32 weight)
{
    // The unnamed parameter is the pitch, unused with a single output row; it gives all the colour
    // spans one signature.
    ColorSpan<true>(s, d, count, colour, weight);
}
void BlendColorSpan16X2(const u16* s, u16* d, i32 pitch, i32 count, u32 colour, u32 weight)
{
    // The one geometry that needs the pitch, because it writes a second row.
    ColorSpanX2<true>(s, d, pitch, count, colour, weight);
}
void BlendColorSpan16Half(const u16* s, u16* d, i32, i32 count, u32 colour, u32 weight)
{
    ColorSpanHalf<true>(s, d, count, colour, weight);
}
void BlendColorSpan15(const u16* s, u16* d, i32, i32 count, u32 colour, u32 weight)
{
    ColorSpan<false>(s, d, count, colour, weight);
}
void BlendColorSpan15X2(const u16* s, u16* d, i32 pitch, i32 count, u32 colour, u32 weight)
{
    // As in the 5-6-5 form, but the green byte is scaled to five bits.
    ColorSpanX2<false>(s, d, pitch, count, colour, weight);
}
void BlendColorSpan15Half(const u16* s, u16* d, i32, i32 count, u32 colour, u32 weight)
{
    ColorSpanHalf<false>(s, d, count, colour, weight);
}

// Sprite rows.
bool UnpackSpriteRows(const u16* packed, u16* destination, i32 destinationSkip, u16 width, u16 height,
                      u16 fill, u16 value, u16 colour, size_t packedWords)
{
    // Only fill matters here; value and colour are accepted so that the four unpackers can be
    // called alike.
    return Unpack<Conversion::Copy>(packed, destination, destinationSkip, width, height, fill, value, colour,
                                    packedWords);
}
bool UnpackSpriteRowsClearing(const u16* packed, u16* destination, i32 destinationSkip, u16 width, u16 height,
                              u16 fill, u16 value, u16 colour, size_t packedWords)
{
    // Only stored pixels equal to value become 0; the columns around a run still get fill, even if
    // fill equals value. The colour is unused.
    return Unpack<Conversion::Clearing>(packed, destination, destinationSkip, width, height, fill, value,
                                        colour, packedWords);
}
bool UnpackSpriteRowsSilhouette(const u16* packed, u16* destination, i32 destinationSkip, u16 width,
                                u16 height, u16 fill, u16 value, u16 colour, size_t packedWords)
{
    // The only unpacker that uses colour. Stored pixels equal to value or fill survive, so they
    // stay distinct from the painted shape.
    return Unpack<Conversion::Silhouette>(packed, destination, destinationSkip, width, height, fill, value,
                                          colour, packedWords);
}
bool UnpackSpriteRowsMarkingShadow(const u16* packed, u16* destination, i32 destinationSkip, u16 width,
                                   u16 height, u16 fill, u16 value, u16 colour, size_t packedWords)
{
    // The colour is unused; fill serves only the columns outside the runs.
    return Unpack<Conversion::MarkingShadow>(packed, destination, destinationSkip, width, height, fill, value,
                                             colour, packedWords);
}
