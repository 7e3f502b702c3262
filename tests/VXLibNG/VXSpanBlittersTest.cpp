/*
 * Checks 16-bit pixel routines against formulas worked out separately here, pixel by pixel. The
 * SpanFormats tests run once for 5-5-5 and once for 5-6-5 pixels: Layout splits and packs
 * channels, Pixels supplies a repeatable stream, and Block holds a padded surface. Tests with a
 * blended destination copy it before the call, because the expected values depend on its old
 * pixels. The SpriteRows tests need no layout and check how packed rows are unpacked, converted
 * and refused when malformed.
 */
#include "VXLibNG/VXSpanBlitters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Channel access written straight from the pixel layouts, independent of the code under test.
struct Layout
{
    // True for 5-6-5, false for 5-5-5, where bit 15 is unused.
    bool is16;
    u32 R(u16 p) const { return is16 ? p >> 11 : (p >> 10) & 0x1F; }
    u32 G(u16 p) const { return is16 ? (p >> 5) & 0x3F : (p >> 5) & 0x1F; }
    u32 B(u16 p) const { return p & 0x1F; }
    u16 Pack(u32 r, u32 g, u32 b) const
    {
        // Channels are not masked, so a value above its range would spill into the next channel.
        // For 5-6-5, (15, 31, 15) gives 0x7800 | 0x03E0 | 0x000F = 0x7BEF.
        return static_cast<u16>(is16 ? (r << 11) | (g << 5) | b : (r << 10) | (g << 5) | b);
    }
    // Pure green in both layouts: 62 of 63 in 5-6-5, 31 of 31 in 5-5-5.
    u16 Key() const { return is16 ? 0x07C0 : 0x03E0; }
};

// Small deterministic pixel source; some pixels are the format's key so that keying is exercised.
struct Pixels
{
    // The fixture makes a new generator for each test, so the pixels repeat from run to run.
    // Blocks of one test draw from the same stream, so changing their order or size changes the
    // contents of later ones.
    u32 state = 12345;
    u16 Next(const Layout& f)
    {
        state = state * 1103515245U + 12345U;
        // The low bits of such a generator repeat after short cycles, so the pixel is taken from
        // bit 12 upwards.
        const u16 p = static_cast<u16>(state >> 12);
        if ((state >> 8) % 7 == 0)
            return f.Key();
        // Bit 15 is cleared for 5-5-5 because Pack never sets it there; a stray top bit would make
        // blended results differ from the expected ones.
        return f.is16 ? p : p & 0x7FFF;
    }
};

// A w x h block of pixels with a padded pitch, so skips are not zero.
struct Block
{
    // pitchWords counts pixels, while Pitch and Skip give bytes.
    i32 w, h, pitchWords;
    std::vector<u16> data;
    Block(i32 width, i32 height, Pixels& gen, const Layout& f) : w(width), h(height), pitchWords(width + 3)
    {
        // The padding gets pixels too, so a routine that writes past the row's width changes
        // something a test can compare.
        data.resize(static_cast<size_t>(pitchWords) * h);
        for (auto& p : data)
            p = gen.Next(f);
    }
    u16& At(i32 x, i32 y) { return data[static_cast<size_t>(y) * pitchWords + x]; }
    i32 Pitch() const { return pitchWords * 2; }
    // Bytes from the end of one row's pixels to the start of the next. A 5-wide block has a pitch
    // of 8 pixels, so the skip is 16 - 10 = 6.
    i32 Skip(i32 width) const { return Pitch() - 2 * width; }
};

// Opacity from 0 to 63 out of the pixel's top eight colour bits, which hold red and the upper
// green bits. 5-5-5 is shifted left by one first to line up, and the mask drops its unused bit.
// The doubled value saturates: 0x40 gives 128 >> 2 = 32, and anything from 0x80 up gives 63.
u32 RedRule(u16 q, const Layout& f)
{
    const u32 h = f.is16 ? q >> 8 : ((static_cast<u32>(q) << 1) >> 8) & 0xFF;
    return std::min<u32>(2 * h, 255) >> 2;
}
// Opacity from the blue channel, in even steps from 0 to 62, so a full 64 is never reached.
u32 BlueRule(u16 q)
{
    return 2 * (q & 0x1F);
}

// Weighs source against destination in 64ths and rounds down per channel. With a = 0 the
// destination comes back exactly, with a = 64 the source does; a must not exceed 64, or 64 - a
// wraps around.
u16 AlphaMix(u16 s, u16 d, u32 a, const Layout& f)
{
    return f.Pack((f.R(s) * a + f.R(d) * (64 - a)) / 64, (f.G(s) * a + f.G(d) * (64 - a)) / 64,
                  (f.B(s) * a + f.B(d) * (64 - a)) / 64);
}

class SpanFormats : public ::testing::TestWithParam<bool>
{
protected:
    Layout f{GetParam()};
    Pixels gen;
};

INSTANTIATE_TEST_SUITE_P(Formats, SpanFormats, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rgb565" : "Rgb555"; });

// A source pixel equal to keyValue is not drawn but scales the destination by weight / 256. The
// other pixels are copied, except that the transparent routines skip the format's key.
TEST_P(SpanFormats, BlendRoutinesDarkenKeyValuePixelsAndCopyTheRest)
{
    const bool is16 = GetParam();
    auto plain = is16 ? BlendBlit16 : BlendBlit15;
    auto keyed = is16 ? BlendBlitTransparent16 : BlendBlitTransparent15;
    // Pure blue in both layouts, and different from either format's key.
    const u16 keyValue = 0x001F;
    // The ends of the range matter: 0 turns the destination black and 256 leaves it as it was.
    for (u32 weight : {0U, 128U, 200U, 256U})
    {
        for (bool transparent : {false, true})
        {
            Block src(5, 3, gen, f), dst(5, 3, gen, f);
            // Placed by hand so that both special values occur whatever the generator gives.
            src.At(0, 0) = keyValue;
            src.At(1, 1) = keyValue;
            src.At(2, 2) = f.Key();
            Block before = dst;
            (transparent ? keyed : plain)(src.data.data(), dst.data.data(), 5, 3, src.Skip(5), dst.Skip(5),
                                          weight, keyValue);
            for (i32 y = 0; y < 3; ++y)
                for (i32 x = 0; x < 5; ++x)
                {
                    const u16 s = src.At(x, y), d = before.At(x, y);
                    u16 expected = s;
                    // Only the transparent routines treat the key as a hole; the plain ones copy
                    // it like any other colour.
                    if (transparent && s == f.Key())
                        expected = d;
                    else if (s == keyValue)
                        expected =
                            f.Pack(f.R(d) * weight / 256, f.G(d) * weight / 256, f.B(d) * weight / 256);
                    ASSERT_EQ(dst.At(x, y), expected) << "weight " << weight << " at " << x << "," << y;
                }
            // Nothing past the row's width is touched.
            EXPECT_EQ(dst.At(5, 0), before.At(5, 0));
        }
    }
    if (is16)
    {
        // White at half weight, worked by hand: 31 * 128 / 256 = 15 and 63 * 128 / 256 = 31, which
        // pack to 0x7BEF.
        u16 s = keyValue, d = 0xFFFF;
        BlendBlit16(&s, &d, 1, 1, 0, 0, 128, keyValue);
        EXPECT_EQ(d, 0x7BEF);
    }
}

// The stretching routines take the size of the destination and whole pitches in bytes, where the
// unscaled ones take skips.
TEST_P(SpanFormats, BlendX2AndHalfGeometry)
{
    const bool is16 = GetParam();
    // X2 with an odd size: 2 x 1 source pixels fill 4 x 2, the last column and row stay.
    Block src(3, 3, gen, f), dst(5, 3, gen, f);
    // The mask keeps bit 15 clear in 5-5-5; the value is neither the key nor the blend value, so
    // it must be copied.
    src.At(0, 0) = 0x1234 & (is16 ? 0xFFFF : 0x7FFF);
    src.At(1, 0) = f.Key();
    Block before = dst;
    (is16 ? BlendBlitTransparentStretching16X2 : BlendBlitTransparentStretching15X2)(
        src.data.data(), dst.data.data(), 5, 3, src.Pitch(), dst.Pitch(), 256, 0x001F);
    for (i32 y = 0; y < 2; ++y)
    {
        EXPECT_EQ(dst.At(0, y), src.At(0, 0));
        EXPECT_EQ(dst.At(1, y), src.At(0, 0));
        EXPECT_EQ(dst.At(2, y), before.At(2, y)); // keyed source pixel: the whole block stays
        EXPECT_EQ(dst.At(3, y), before.At(3, y));
        EXPECT_EQ(dst.At(4, y), before.At(4, y));
    }
    for (i32 x = 0; x < 5; ++x)
        EXPECT_EQ(dst.At(x, 2), before.At(x, 2));

    // Half reads only even source columns and rows.
    Block big(6, 4, gen, f), small(3, 2, gen, f);
    // Pixels in odd columns or rows get a fixed value, so reading one by mistake shows up in the
    // small block.
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 6; ++x)
            if (x % 2 || y % 2)
                big.At(x, y) = 0x001F;
    (is16 ? BlendBlitStretching16Half : BlendBlitStretching15Half)(big.data.data(), small.data.data(), 3, 2,
                                                                   big.Pitch(), small.Pitch(), 0, 0x7777);
    // Expects plain copies, key pixels included, since this routine has no transparency.
    for (i32 y = 0; y < 2; ++y)
        for (i32 x = 0; x < 3; ++x)
            EXPECT_EQ(small.At(x, y), big.At(2 * x, 2 * y));
}

using AlphaRoutine = void (*)(const u16*, u16*, const u16*, i32, i32, i32, i32, i32);
using InverseRoutine = void (*)(const u16*, u16*, i32, i32, i32, i32);

// The three routines share one rule for the key and differ in the formula: opacity from red,
// opacity from blue, or a shadow that scales the destination.
TEST_P(SpanFormats, AlphaRoutinesFollowTheirFormulas)
{
    const bool is16 = GetParam();
    struct Case
    {
        AlphaRoutine routine;
        // std::function rather than a plain pointer, because the lambdas capture the layout.
        std::function<u16(u16 s, u16 q, u16 d)> expected;
    };
    const Case cases[] = {
        {is16 ? BlitRedAlphaTransparent16 : BlitRedAlphaTransparent15,
         [&](u16 s, u16 q, u16 d) { return AlphaMix(s, d, RedRule(q, f), f); }},
        {is16 ? BlitBlueAlphaTransparent16 : BlitBlueAlphaTransparent15,
         [&](u16 s, u16 q, u16 d) { return AlphaMix(s, d, BlueRule(q), f); }},
        {is16 ? BlitBlueAlphaShadow16 : BlitBlueAlphaShadow15,
         [&](u16, u16 q, u16 d)
         {
             // The source colour does not enter the result, yet a key pixel in the source still
             // leaves the destination alone. Alpha blue 31 gives 62, so such a shadow darkens very
             // little, and blue 0 gives black.
             const u32 a = BlueRule(q);
             return f.Pack(f.R(d) * a / 64, f.G(d) * a / 64, f.B(d) * a / 64);
         }},
    };
    for (const Case& c : cases)
    {
        Block src(7, 4, gen, f), alpha(7, 4, gen, f), dst(7, 4, gen, f);
        // The two extremes of the alpha plane are forced into the first row, over source pixels
        // that are not the key, so they really are blended.
        alpha.At(0, 0) = 0;
        alpha.At(1, 0) = 0xFFFF;
        src.At(0, 0) = src.At(1, 0) = 0x0421;
        Block before = dst;
        c.routine(src.data.data(), dst.data.data(), alpha.data.data(), 7, 4, src.Skip(7), dst.Skip(7),
                  alpha.Skip(7));
        for (i32 y = 0; y < 4; ++y)
            for (i32 x = 0; x < 7; ++x)
            {
                const u16 s = src.At(x, y);
                const u16 expected =
                    s == f.Key() ? before.At(x, y) : c.expected(s, alpha.At(x, y), before.At(x, y));
                ASSERT_EQ(dst.At(x, y), expected) << x << "," << y;
            }
    }
    // An alpha pixel of 0 leaves the destination; all ones gives 63 (red) or 62 (blue) sixty-fourths.
    EXPECT_EQ(RedRule(0xFFFF, f), 63U);
    // One pixel with alpha 0: a black source must leave white exactly white, with no rounding
    // loss.
    u16 s = 0, d = 0xFFFF & (is16 ? 0xFFFF : 0x7FFF), q = 0;
    (is16 ? BlitBlueAlphaTransparent16 : BlitBlueAlphaTransparent15)(&s, &d, &q, 1, 1, 0, 0, 0);
    EXPECT_EQ(d, is16 ? 0xFFFF : 0x7FFF);
}

// No alpha plane here: the source's own blue says how much of the destination is kept.
TEST_P(SpanFormats, InverseRoutinesTakeOpacityFromTheSource)
{
    const bool is16 = GetParam();
    InverseRoutine routine = is16 ? BlitBlueAlphaInvTransparent16 : BlitBlueAlphaInvTransparent15;
    Block src(6, 3, gen, f), dst(6, 3, gen, f);
    src.At(0, 0) = 0x0400; // no blue: copied exactly
    src.At(1, 0) = 0x001F; // blue 31: keeps 62/64 of the destination
    Block before = dst;
    routine(src.data.data(), dst.data.data(), 6, 3, src.Skip(6), dst.Skip(6));
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 6; ++x)
        {
            const u16 s = src.At(x, y), d = before.At(x, y);
            const u32 a = BlueRule(s);
            // The weight of the source is 64 - a. Blue 31 gives a = 62, so 2/64 of the source is
            // added to 62/64 of the destination; blue 0 gives the source unchanged.
            const u16 expected = s == f.Key() ? d : AlphaMix(s, d, 64 - a, f);
            ASSERT_EQ(dst.At(x, y), expected);
        }
    EXPECT_EQ(dst.At(0, 0), 0x0400);
}

// Scaling picks which source and alpha pixels are used; the mix itself is the same as in the
// unscaled routines.
TEST_P(SpanFormats, AlphaX2AndHalfMembersScaleTheSameFormula)
{
    const bool is16 = GetParam();
    Block src(3, 2, gen, f), alpha(3, 2, gen, f), dst(7, 5, gen, f);
    Block before = dst;
    (is16 ? BlitBlueAlphaTransparentStretching16X2 : BlitBlueAlphaTransparentStretching15X2)(
        src.data.data(), dst.data.data(), alpha.data.data(), 7, 5, src.Pitch(), dst.Pitch(), alpha.Pitch());
    for (i32 y = 0; y < 5; ++y)
        for (i32 x = 0; x < 7; ++x)
        {
            u16 expected = before.At(x, y);
            // 7 x 5 holds three by two whole 2 x 2 blocks, so column 6 and row 4 keep their old
            // pixels.
            if (x < 6 && y < 4)
            {
                const u16 s = src.At(x / 2, y / 2);
                // One mix is made per block, from the old destination pixel at its top left, and
                // written four times. Pixel (3, 1) uses source and alpha (1, 0) and the old
                // destination (2, 0).
                if (s != f.Key())
                    expected = AlphaMix(s, before.At(x & ~1, y & ~1), BlueRule(alpha.At(x / 2, y / 2)), f);
            }
            ASSERT_EQ(dst.At(x, y), expected) << x << "," << y;
        }

    Block big(8, 6, gen, f), bigAlpha(8, 6, gen, f), small(4, 3, gen, f);
    Block smallBefore = small;
    (is16 ? BlitRedAlphaTransparentStretching16Half
          : BlitRedAlphaTransparentStretching15Half)(big.data.data(), small.data.data(), bigAlpha.data.data(),
                                                     4, 3, big.Pitch(), small.Pitch(), bigAlpha.Pitch());
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 4; ++x)
        {
            // Source and alpha are read at the same doubled position: (3, 2) takes both from (6,
            // 4).
            const u16 s = big.At(2 * x, 2 * y);
            const u16 expected =
                s == f.Key() ? smallBefore.At(x, y)
                             : AlphaMix(s, smallBefore.At(x, y), RedRule(bigAlpha.At(2 * x, 2 * y), f), f);
            ASSERT_EQ(small.At(x, y), expected);
        }
}

// The span routines mix a source row with one colour and do not read the destination as a blend
// input. The caller multiplies the colour by alpha beforehand and passes 256 - alpha as the
// weight.
TEST_P(SpanFormats, ColourSpansBlendAPremultipliedColour)
{
    const bool is16 = GetParam();
    const u32 alpha = 96, colour = 0x00C08040;
    // With alpha 96 the channels become 192 * 96 / 256 = 72, 48 and 24, that is 0x483018, and the
    // weight is 160.
    const u32 premultiplied =
        (((0xC0 * alpha) >> 8) << 16) | (((0x80 * alpha) >> 8) << 8) | ((0x40 * alpha) >> 8);
    const u32 weight = 256 - alpha;
    auto expected = [&](u16 s)
    {
        const u32 kr = (premultiplied >> 16) & 0xFF, kg = (premultiplied >> 8) & 0xFF,
                  kb = premultiplied & 0xFF;
        // The 8-bit colour is brought to channel scale by 32, or by 64 for 6-bit green, and added
        // before the one division, so fractions are not lost twice. Red 31 gives (31 * 160 + 72 *
        // 32) / 256 = 28. The key gets no special treatment.
        return f.Pack((f.R(s) * weight + kr * 32) / 256, (f.G(s) * weight + kg * (is16 ? 64 : 32)) / 256,
                      (f.B(s) * weight + kb * 32) / 256);
    };
    (void)colour;
    Block src(9, 1, gen, f), dst(9, 1, gen, f);
    (is16 ? BlendColorSpan16 : BlendColorSpan15)(src.data.data(), dst.data.data(), dst.Pitch(), 9,
                                                 premultiplied, weight);
    for (i32 x = 0; x < 9; ++x)
        ASSERT_EQ(dst.At(x, 0), expected(src.At(x, 0)));

    // In place, as the polygon fill uses it on one surface.
    Block same = src;
    (is16 ? BlendColorSpan16 : BlendColorSpan15)(same.data.data(), same.data.data(), same.Pitch(), 9,
                                                 premultiplied, weight);
    // Compared with the untouched src: drawing onto itself must give the same result as drawing to
    // another row.
    for (i32 x = 0; x < 9; ++x)
        ASSERT_EQ(same.At(x, 0), expected(src.At(x, 0)));

    // The count of 4 is in source pixels: 8 columns are written on two rows, with the pitch
    // leading to the second. Columns 8 and 9 stay.
    Block wide(10, 2, gen, f), wideBefore = wide;
    (is16 ? BlendColorSpan16X2 : BlendColorSpan15X2)(src.data.data(), wide.data.data(), wide.Pitch(), 4,
                                                     premultiplied, weight);
    for (i32 x = 0; x < 10; ++x)
        for (i32 y = 0; y < 2; ++y)
            ASSERT_EQ(wide.At(x, y), x < 8 ? expected(src.At(x / 2, 0)) : wideBefore.At(x, y));

    // Here too the count is in source pixels: 9 gives 9 / 2 = 4 written pixels, and the odd one is
    // dropped. The pitch can be 0 as one row is written.
    Block half(9, 1, gen, f), halfBefore = half;
    (is16 ? BlendColorSpan16Half : BlendColorSpan15Half)(src.data.data(), half.data.data(), 0, 9,
                                                         premultiplied, weight);
    for (i32 x = 0; x < 9; ++x)
        ASSERT_EQ(half.At(x, 0), x < 4 ? expected(src.At(2 * x, 0)) : halfBefore.At(x, 0));

    // Nothing for empty counts.
    (is16 ? BlendColorSpan16Half : BlendColorSpan15Half)(src.data.data(), half.data.data(), 0, 1, 0, 0);
    // A count of 1 halves to 0. Had a pixel been written, colour 0 with weight 0 would have made
    // it black.
    EXPECT_EQ(half.At(0, 0), expected(src.At(0, 0)));
}

// Packs rows as the frame holder stores them.
std::vector<u16> PackRows(const std::vector<std::vector<u16>>& rows)
{
    // Rows follow each other with no length or separator. Each starts with its first and last
    // column, and the last - first + 1 pixels that follow decide where the next row begins.
    std::vector<u16> out;
    for (const auto& r : rows)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Columns outside a row's run get the fill value; the run is copied. A last column of 0xFFFF marks
// an empty row, which is two words long.
TEST(SpriteRows, UnpackRunsAndFill)
{
    const u16 fill = 0x07C0;
    const std::vector<u16> packed = PackRows({
        {3, 5, 0x1111, 0x2222, 0x3333}, // 3 fill, 3 copied, 2 fill
        {0, 1, 0x4444, 0x001F},         // from column 0
        {0xFFFF, 0xFFFF},               // empty row
        {0, 0xFFFF},                    // empty row as the frame writer stores it
        {3, 0xFFFF},                    // empty row whatever the first column
        {7, 7, 0x0100},                 // last column
    });
    // 0xDEAD stands in the two padding words of each row and must survive. The skip passed below
    // is those two words in bytes, 4, while the packed size is given in words.
    std::vector<u16> out(10 * 6, 0xDEAD); // pitch 10 words, width 8
    ASSERT_TRUE(UnpackSpriteRows(packed.data(), out.data(), 4, 8, 6, fill, 0, 0, packed.size()));
    // clang-format off
    const std::vector<u16> expected = {
        fill,   fill,   fill, 0x1111, 0x2222, 0x3333, fill, fill,   0xDEAD, 0xDEAD,
        0x4444, 0x001F, fill, fill,   fill,   fill,   fill, fill,   0xDEAD, 0xDEAD,
        fill,   fill,   fill, fill,   fill,   fill,   fill, fill,   0xDEAD, 0xDEAD,
        fill,   fill,   fill, fill,   fill,   fill,   fill, fill,   0xDEAD, 0xDEAD,
        fill,   fill,   fill, fill,   fill,   fill,   fill, fill,   0xDEAD, 0xDEAD,
        fill,   fill,   fill, fill,   fill,   fill,   fill, 0x0100, 0xDEAD, 0xDEAD,
    };
    // clang-format on
    EXPECT_EQ(out, expected);
}

TEST(SpriteRows, ConversionsOfTheCopiedPixels)
{
    // v is the value some routines look for or write, and t is the silhouette's colour; the plain
    // routine uses neither.
    const u16 fill = 0x07C0, v = 0x0500, t = 0x7777;
    const std::vector<u16> packed = {0, 3, v, fill, 0x001F, 0x1234};
    struct Case
    {
        decltype(&UnpackSpriteRows) routine;
        std::vector<u16> expected;
    };
    // Clearing turns v into 0. Silhouette keeps v and fill and paints the rest with t.
    // MarkingShadow turns v into v + 1 and 0x001F into v, so pixels that were v already stay
    // distinct from new marks.
    const Case cases[] = {
        {UnpackSpriteRows, {v, fill, 0x001F, 0x1234}},
        {UnpackSpriteRowsClearing, {0, fill, 0x001F, 0x1234}},
        {UnpackSpriteRowsSilhouette, {v, fill, t, t}},
        {UnpackSpriteRowsMarkingShadow, {v + 1, fill, v, 0x1234}},
    };
    for (const Case& c : cases)
    {
        std::vector<u16> out(4, 0);
        EXPECT_TRUE(c.routine(packed.data(), out.data(), 0, 4, 1, fill, v, t, packed.size()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(SpriteRows, BrokenRowsAreRefused)
{
    const u16 fill = 0x07C0;
    // With width 8 the last valid column is 7. The final case announces 6 pixels but supplies 2,
    // which the packed size must reveal before anything past the end is read.
    const std::vector<std::vector<u16>> broken = {
        {0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9}, // last column past the width
        {5, 2},                            // first > last + 1
        {0xFFFF, 2, 1, 2, 3},              // empty marker with a run
        {0, 5, 1, 2},                      // data ends inside the run
    };
    for (const auto& row : broken)
    {
        // A good first row, then the broken one, then a row that must not be read.
        std::vector<u16> packed = {0, 0, 0x1234};
        packed.insert(packed.end(), row.begin(), row.end());
        std::vector<u16> out(8 * 3, 0xDEAD);
        EXPECT_FALSE(UnpackSpriteRows(packed.data(), out.data(), 0, 8, 3, fill, 0, 0, packed.size()));
        EXPECT_EQ(out[0], 0x1234);
        // Rows unpacked before the broken one stay. From the broken row on, the output is all
        // fill, with neither partial pixels nor old contents left.
        for (size_t i = 8; i < out.size(); ++i)
            ASSERT_EQ(out[i], fill) << "row starting " << row[0] << "," << row[1];
    }
    // A row of first = last + 1 holds no pixel but is well formed.
    const std::vector<u16> none = {4, 3};
    // The run length is 3 - 4 + 1 = 0, so the row is accepted and comes out as fill.
    std::vector<u16> out(8, 0);
    EXPECT_TRUE(UnpackSpriteRows(none.data(), out.data(), 0, 8, 1, fill, 0, 0, none.size()));
    EXPECT_EQ(out, std::vector<u16>(8, fill));
}

} // namespace
