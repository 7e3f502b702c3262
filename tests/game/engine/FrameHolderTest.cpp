/*
 * Builds small sprite banks with a writer, loads them through a frame holder, draws the frames
 * into plain memory and compares the pixels. Frames take two forms: direct colour, stored as spans
 * per row, and dictionary frames, stored as codes for blocks of four colours. The fixture tests
 * run once with a mapped bank and once with a streamed one; the tests of decoding, size limits and
 * the console report load their own banks. The shadow colour, the default display format and the
 * console are shared by the whole process, so a test that changes one of them puts it back or
 * destroys it.
 */
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteBankWriter.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/start/TFConsole.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXViewport.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// K serves on both sides: it marks a transparent pixel in a source image and is also what a 16-bit
// target holds there after drawing. S appears in sources alone, since drawing replaces it with the
// shadow colour, black or the flat colour.
constexpr u16 K = TFSpriteImage::kTransparent;
constexpr u16 S = TFSpriteImage::kShadow;

// Pixels run row by row from the top, so the list must hold w times h values.
TFSpriteImage Image(u16 w, u16 h, std::vector<u16> pixels)
{
    return TFSpriteImage{w, h, std::move(pixels)};
}

// A viewport over plain memory, filled with a marker value that no decoder writes.
struct Canvas
{
    // The view points into this object's own vector, so a copied Canvas would still draw into the
    // memory of the one it was copied from. Pass it by reference.
    Canvas(u16 w, u16 h, u16 depth = 16) : pixels(size_t(w) * h, 0xABCD)
    {
        view.width = w;
        view.height = h;
        // The pitch counts bytes, and a pixel takes two of them at depth 15 as well as at 16.
        view.pitch = w * 2;
        view.bitDepth = depth;
        view.colorKey = depth == 16 ? 0x07C0 : 0x03E0;
        view.pixels = pixels.data();
    }
    // Cuts the row out by width alone, which works because the constructor leaves no padding
    // between rows. The row number is not checked and must be below the height.
    std::vector<u16> Row(u16 y) const
    {
        return std::vector<u16>(pixels.begin() + y * view.width, pixels.begin() + (y + 1) * view.width);
    }
    std::vector<u16> pixels;
    VXViewport view;
};

// Sets the global shadow colour for as long as the object lives. The old value is taken in the
// initialiser list, before the body overwrites it, and the destructor puts it back even when a
// failed assertion leaves the test early.
struct ShadowColour
{
    explicit ShadowColour(u16 c) : old(TFSpriteLevel::shadowColour) { TFSpriteLevel::shadowColour = c; }
    ~ShadowColour() { TFSpriteLevel::shadowColour = old; }
    u16 old;
};

// The parameter goes to the holder as the last argument of Load: true gives a mapped bank, false a
// streamed one.
class FrameHolderTest : public testing::TestWithParam<bool>
{
protected:
    bool Load(const TFSpriteBankWriter& writer)
    {
        EXPECT_TRUE(writer.Write(bank, index));
        return holder.Load(bank, index, GetParam());
    }
    // Takes raw bytes so that a test can damage them first. The paths stay the same, so each call
    // replaces the files of the call before and loads them into the same holder.
    bool LoadBytes(const std::vector<u8>& indexBytes, const std::vector<u8>& bankBytes)
    {
        dir.Write("bank.bks", std::string(bankBytes.begin(), bankBytes.end()));
        dir.Write("index.dic", std::string(indexBytes.begin(), indexBytes.end()));
        return holder.Load(bank, index, GetParam());
    }

    // The order of these members matters: both paths are built from dir, so it has to come first.
    // Destruction runs backwards, so the holder goes before the shadow colour is restored and
    // before the folder is removed.
    TempDir dir;
    std::string bank = dir / "bank.bks";
    std::string index = dir / "index.dic";
    ShadowColour shadow{0x1111};
    TFFrameHolder holder;
};

} // namespace

TEST_P(FrameHolderTest, RoundTripDedupesDictionariesAndCountsPaging)
{
    TFSpriteBankWriter writer;
    const u32 spans = writer.AddSpanFrame(Image(3, 2, {K, 0x1234, S, K, K, K}));
    writer.BeginDictionary();
    // 0x07E0 is read as the key; five pixels wide pads to eight.
    const u32 coded = writer.AddDictionaryFrame(Image(5, 1, {0x07E0, 2, 3, 4, 5}));
    writer.EndDictionary();
    writer.BeginDictionary();
    // The same pixels as the frame before, in a dictionary of their own: after loading, both
    // frames report dictionary 0.
    const u32 twin = writer.AddDictionaryFrame(Image(5, 1, {0x07E0, 2, 3, 4, 5}));
    writer.EndDictionary();
    const u16 empty = writer.AddEmptyDictionary();
    // The words of a span row are its first column, its last column and then the pixels between
    // them, both ends included: 0, 1, 0x4321, 0x5678 fills columns 0 and 1. Although the frame
    // names the empty dictionary, it reads back as direct colour.
    const u32 plain = writer.AddRawFrame(2, 1, {0, 1, 0x4321, 0x5678}, empty);
    ASSERT_TRUE(Load(writer));

    EXPECT_EQ(holder.IsStreamed(), !GetParam());
    EXPECT_EQ(holder.GetBankStamp(), writer.GetStamp());
    EXPECT_EQ(holder.GetFrameCount(), 4u);
    EXPECT_EQ(holder.GetDictionaryCount(0), 1u);
    EXPECT_EQ(holder.GetDictionaryIndex(coded), 0);
    EXPECT_EQ(holder.GetDictionaryIndex(twin), 0);
    EXPECT_EQ(holder.GetDictionaryIndex(plain), TFFrameHolder::kDirectColour);
    EXPECT_EQ(holder.GetDictionary(spans), nullptr);
    EXPECT_EQ(holder.GetFrameWidth(coded), 8);

    Canvas a(8, 2);
    holder.DrawFrame(a.view, spans, 0);
    // The frame is three wide: its transparent pixel is written as K, S takes the fixture's
    // 0x1111, and columns 3 to 7 keep the marker. Row 1 has no visible pixel, yet its three
    // columns are still filled with K.
    EXPECT_EQ(a.Row(0), (std::vector<u16>{K, 0x1234, 0x1111, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD}));
    EXPECT_EQ(a.Row(1), (std::vector<u16>{K, K, K, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD}));
    holder.DrawFrame(a.view, coded, 0);
    EXPECT_EQ(a.Row(0), (std::vector<u16>{K, 2, 3, 4, 5, K, K, K}));
    holder.DrawFrame(a.view, plain, 0);
    EXPECT_EQ(a.Row(0)[0], 0x4321);
    EXPECT_EQ(a.Row(0)[1], 0x5678);

    // Three frames have been drawn once each, which makes three page-ins and no hit. The twin has
    // not been touched and is the one frame the statistics count as not loaded.
    EXPECT_EQ(holder.GetPageInCount(), 3u);
    EXPECT_EQ(holder.GetHitCount(), 0u);
    holder.DrawFrame(a.view, spans, 0);
    EXPECT_EQ(holder.GetHitCount(), 1u);
    TFFrameStatistics stats;
    holder.GetStatistics(stats);
    EXPECT_EQ(stats.loadedCount, 3u);
    EXPECT_EQ(stats.notLoadedCount, 1u);
    // Paging out drops the data but not the counters, so fetching the same frame again makes the
    // fourth page-in.
    holder.PageOutAll();
    EXPECT_FALSE(holder.IsInMemory(spans));
    holder.GetFrameData(spans);
    EXPECT_EQ(holder.GetPageInCount(), 4u);
}

// Damaged indexes and banks: counts past the file refuse the load; a damaged frame draws nothing
// and the rest still draw.
TEST_P(FrameHolderTest, CorruptInputs)
{
    TFSpriteBankWriter good;
    good.AddSpanFrame(Image(2, 1, {0x1234, 0x2345}));
    good.AddRawDictionary({1, 2, 3, 4});
    const std::vector<u8> goodIndex = good.EncodeIndex();
    const std::vector<u8> goodBank = good.GetBank();

    struct LoadCase
    {
        const char* name;
        size_t at;
        std::vector<u8> bytes;
    };
    // Layout: stamp 0-3, D 4-5, entry 6-7 + 8 bytes, F 16-19, frame 20-33.
    for (const LoadCase& c : std::vector<LoadCase>{{"dictionary count", 4, {0xFF, 0xFF}},
                                                   {"block count", 6, {0xFF, 0x7F}},
                                                   {"frame count", 16, {0x00, 0x00, 0x01, 0x00}}})
    {
        // Each case starts from a fresh copy of the sound index, so just one count is wrong at a
        // time. The index holds one dictionary of one block and one frame, far less than any of
        // the patched counts asks for.
        std::vector<u8> bytes = goodIndex;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.at);
        EXPECT_FALSE(LoadBytes(bytes, goodBank)) << c.name;
    }

    struct FrameCase
    {
        const char* name;
        u16 width, height;
        std::vector<u16> words;
        u16 ordinal;
    };
    // The bank gets one dictionary with one block, so ordinal 7 and code 1 are both out of range.
    // An 8 x 2 frame needs two codes a row, four in all, and has one. The span 0 to 5 brings all
    // six of its pixels, so its fault is the width of 2 and not missing data. The last frame has
    // words for one of its three rows.
    const std::vector<FrameCase> frames = {
        {"ordinal past the dictionaries", 4, 1, {0}, 7},
        {"code reaches the block count", 4, 1, {1}, 0},
        {"short dictionary data", 8, 2, {0}, 0},
        {"span past the width", 2, 1, {0, 5, 1, 1, 1, 1, 1, 1}, 0xFFFF},
        {"short span data", 2, 3, {0, 1, 7, 7}, 0xFFFF},
    };
    TFSpriteBankWriter writer;
    writer.AddRawDictionary({1, 2, 3, 4});
    for (const FrameCase& c : frames)
        writer.AddRawFrame(c.width, c.height, c.words, c.ordinal);
    // Added after the damaged frames, so it also shows that they do not upset the place of the
    // data behind them.
    const u32 fine = writer.AddRawFrame(1, 1, {0, 0, 0x4444}, 0xFFFF);
    // A frame whose data passes the end of the bank.
    std::vector<u8> index = writer.EncodeIndex();
    // The local index holds bytes and hides the fixture's path of the same name; LoadBytes still
    // uses the path. Unlike a wrong count, damaged frames do not make the load fail.
    ASSERT_TRUE(LoadBytes(index, writer.GetBank()));
    for (u32 f = 0; f < frames.size(); ++f)
    {
        // Broken span rows are found while decoding; from then on the frame draws nothing.
        Canvas first(8, 3);
        // What this first drawing leaves is not compared: the frame with short span data has one
        // sound row before its words run out, and that row may already have been written.
        holder.DrawFrame(first.view, f, 0);
        Canvas again(8, 3);
        holder.DrawFrame(again.view, f, 0);
        EXPECT_EQ(again.pixels, std::vector<u16>(24, 0xABCD)) << frames[f].name;
    }
    Canvas ok(1, 1);
    holder.DrawFrame(ok.view, fine, 0);
    EXPECT_EQ(ok.pixels[0], 0x4444);

    std::vector<u8> truncatedBank = writer.GetBank();
    // Two bytes are one word, the single pixel of the frame added last. The index is unchanged and
    // still describes the full frame, so the load succeeds and the fault shows when the data is
    // fetched.
    truncatedBank.resize(truncatedBank.size() - 2);
    ASSERT_TRUE(LoadBytes(index, truncatedBank));
    Canvas cut(1, 1);
    holder.DrawFrame(cut.view, fine, 0);
    EXPECT_EQ(cut.pixels[0], 0xABCD);
    EXPECT_EQ(holder.GetFrameData(fine), nullptr);
}

// A frame larger than the viewport writes only inside it, for both kinds.
TEST_P(FrameHolderTest, DecodingClipsToTheViewport)
{
    TFSpriteBankWriter writer;
    const u32 spans = writer.AddSpanFrame(Image(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    writer.BeginDictionary();
    const u32 coded = writer.AddDictionaryFrame(Image(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    writer.EndDictionary();
    ASSERT_TRUE(Load(writer));
    for (u32 frame : {spans, coded})
    {
        std::vector<u16> memory(3 * 4, 0xABCD); // a 3 x 1 viewport inside a 3 x 4 buffer
        VXViewport view;
        view.width = 3;
        view.height = 1;
        view.pitch = 6;
        view.bitDepth = 16;
        view.pixels = memory.data();
        holder.DrawFrame(view, frame, 0);
        // The fourth pixel of the buffer catches both kinds of overrun: with a pitch of three
        // pixels, column 3 of row 0 and column 0 of row 1 would land there.
        EXPECT_EQ(std::vector<u16>(memory.begin(), memory.begin() + 4), (std::vector<u16>{1, 2, 3, 0xABCD}));
    }
}

INSTANTIATE_TEST_SUITE_P(MappedAndStreamed, FrameHolderTest, testing::Values(true, false));

namespace
{

// A bank of one direct-colour frame of w x h whose rows are empty but the last, which holds a
// run of four pixels at its right end.
TFSpriteBankWriter TallFrame(u16 w, u16 h)
{
    // The width must be at least 4, or the first column of the run would wrap around. For 2049 x 1
    // there are no empty rows and the words are 2045, 2048, 1, 2, 3, 4; for 4 x 65535 there are
    // 65534 empty rows before the run 0 to 3.
    std::vector<u16> words;
    for (u32 y = 0; y + 1 < h; ++y)
        words.insert(words.end(), {0xFFFF, 0xFFFF});
    words.insert(words.end(), {static_cast<u16>(w - 4), static_cast<u16>(w - 1), 1, 2, 3, 4});
    TFSpriteBankWriter writer;
    writer.AddRawFrame(w, h, words, 0xFFFF);
    return writer;
}

// The file names are relative, so the files land in the folder the parent test starts the process
// in. The result of Load is not looked at, because the process is expected to end inside it.
void LoadTallFrame(u16 w, u16 h)
{
    ASSERT_TRUE(TallFrame(w, h).Write("b.bks", "i.dic"));
    TFFrameHolder holder;
    holder.Load("b.bks", "i.dic");
}

} // namespace

// The DISABLED_ prefix keeps this out of an ordinary run, where the refused bank would end the
// whole test program. The bounds test below starts it by name in a process of its own.
TEST(FrameHolderChild, DISABLED_LoadsAFrameTooWide)
{
    LoadTallFrame(2049, 1);
}

TEST(FrameHolderChild, DISABLED_LoadsAFrameTooHigh)
{
    LoadTallFrame(4, 65535);
}

// A frame record larger than any screen would make its sprite's surface (and once the decoder's
// buffer) gigabytes large: the bank is refused as a missing one. The largest frame allowed loads
// and decodes clipped, its last row reached without decoding the others.
TEST(FrameHolderBoundsTest, FramesLargerThanAnyScreenAreTheMissingBankReport)
{
    for (const char* child : {"DISABLED_LoadsAFrameTooWide", "DISABLED_LoadsAFrameTooHigh"})
    {
        TempDir folder;
        std::string errors;
        // An exit code alone could come from some other failure, so the message on the error
        // output is checked as well.
        EXPECT_EQ(RunTestInFolder(folder.Path(), std::string("FrameHolderChild.") + child, &errors), 255) << child;
        EXPECT_NE(errors.find("No Sprite Bank Found !!"), std::string::npos) << child << ": " << errors;
    }

    TempDir dir;
    constexpr u16 side = TFFrameHolder::kMaxFrameSide;
    ASSERT_TRUE(TallFrame(side, side).Write(dir / "b.bks", dir / "i.dic"));
    TFFrameHolder holder;
    ASSERT_TRUE(holder.Load(dir / "b.bks", dir / "i.dic"));
    Canvas corner(8, 8);
    holder.DrawFrame(corner.view, 0, 0);
    // The top left corner lies in the empty rows, so all 64 pixels become K.
    EXPECT_EQ(corner.pixels, std::vector<u16>(64, K));
    TFFrameHolder::RowDecoder rows;
    ASSERT_TRUE(holder.OpenRows(rows, 0, TFFrameDecode::Normal, 0, 0, 16));
    // Seek picks the row and Decode takes a range of columns whose end is excluded. The run starts
    // at side - 4, so asking for side - 6 up to side gives two transparent pixels and then 1, 2,
    // 3, 4.
    rows.Seek(side - 1);
    std::vector<u16> last(6);
    rows.Decode(last.data(), side - 6, side);
    EXPECT_EQ(last, (std::vector<u16>{K, K, 1, 2, 3, 4}));
}

// Goldens of the span decoders at both depths: shadow marking, the night tint, the 555
// conversion, black shadows and the flat colour.
TEST(FrameDecodeTest, GoldensAt15And16Bits)
{
    TempDir dir;
    ShadowColour shadow(0x0841);
    TFSpriteBankWriter writer;
    // The last pixel has the same value as the shadow colour on purpose: default drawing must move
    // it to 0x0842, so that it can still be told from a real shadow.
    const u32 frame = writer.AddSpanFrame(Image(4, 1, {K, 0xF800, S, 0x0841}));
    ASSERT_TRUE(writer.Write(dir / "b.bks", dir / "i.dic"));
    TFFrameHolder holder;
    ASSERT_TRUE(holder.Load(dir / "b.bks", dir / "i.dic"));

    struct Case
    {
        const char* name;
        u16 depth;
        int kind; // 0 DrawFrame, 1 shadow black, 2 flat
        u32 set;
        std::vector<u16> expected;
    };
    const u16 red555 = 0x7C00;
    // At 15 bits the moved pixel 0x0842, channels 1, 2, 2, becomes 1, 1, 2, which is 0x0422, while
    // the shadow is written as it stands. At night the pixel is moved first and tinted after, and
    // the shadow is not tinted. The expected tints come from the same helper, so these rows fix
    // which pixels are tinted and in what order. Flat drawing leaves the pixel that equals the
    // shadow colour alone.
    const std::vector<Case> cases = {
        {"16 default", 16, 0, 0, {K, 0xF800, 0x0841, 0x0842}},
        {"15 default", 15, 0, 0, {0x03E0, red555, 0x0841, 0x0422}},
        // Red (31, 0, 0) half toward (0, 7, 7) in 5-6-5 channel steps: (15, 6 & 62 = 6 -> 3 << 1, 3).
        {"16 night", 16, 0, 1, {K, TintColour565(0xF800, 50, 0x00E7), 0x0841, TintColour565(0x0842, 50, 0x00E7)}},
        {"16 shadow black", 16, 1, 0, {K, 0xF800, 0, 0x0841}},
        {"15 shadow black", 15, 1, 0, {0x03E0, 0xF800, 0, 0x0841}},
        {"16 flat", 16, 2, 0, {K, 0x1234, 0x1234, 0x0841}},
    };
    for (const Case& c : cases)
    {
        Canvas canvas(4, 1, c.depth);
        if (c.kind == 0)
            holder.DrawFrame(canvas.view, frame, c.set);
        else if (c.kind == 1)
            holder.DrawFrameShadowBlack(canvas.view, frame, c.set);
        else
            holder.DrawFrameFlat(canvas.view, frame, c.set, 0x1234);
        EXPECT_EQ(canvas.Row(0), c.expected) << c.name;
    }
}

// A whole frame drawn into a wider target is unpacked row by row with the target's row skip; its
// pixels are those of the clipped row decoder, and nothing right of the frame is touched.
TEST(FrameDecodeTest, WholeFramesUnpackAsTheClippedRowsDecode)
{
    TempDir dir;
    ShadowColour shadow(0x0841);
    TFSpriteBankWriter writer;
    // Row 0 starts at column 0, row 1 is empty, row 2 has a run in the middle.
    const u32 frame =
        writer.AddSpanFrame(Image(4, 3, {0xF800, S, 0x0841, K, K, K, K, K, K, 0x001E, S, K}));
    ASSERT_TRUE(writer.Write(dir / "b.bks", dir / "i.dic"));
    TFFrameHolder holder;
    ASSERT_TRUE(holder.Load(dir / "b.bks", dir / "i.dic"));

    struct Case
    {
        const char* name;
        int kind; // 0 DrawFrame, 1 shadow black, 2 flat
        std::vector<u16> rows; // 4 x 3
    };
    const std::vector<Case> cases = {
        {"marked", 0, {0xF800, 0x0841, 0x0842, K, K, K, K, K, K, 0x001E, 0x0841, K}},
        {"shadow black", 1, {0xF800, 0, 0x0841, K, K, K, K, K, K, 0x001E, 0, K}},
        {"flat", 2, {0x1234, 0x1234, 0x0841, K, K, K, K, K, K, 0x1234, 0x1234, K}},
    };
    auto draw = [&](const Case& c, Canvas& canvas)
    {
        if (c.kind == 0)
            holder.DrawFrame(canvas.view, frame, 0);
        else if (c.kind == 1)
            holder.DrawFrameShadowBlack(canvas.view, frame, 0);
        else
            holder.DrawFrameFlat(canvas.view, frame, 0, 0x1234);
    };
    for (const Case& c : cases)
    {
        // Two columns and one row larger than the frame, so a wrong row skip would show in the
        // spare pixels. The narrow canvas below is one column short, which forces clipping.
        Canvas wide(6, 4);
        draw(c, wide);
        Canvas narrow(3, 3); // smaller than the frame: the clipped rows
        draw(c, narrow);
        for (u16 y = 0; y < 3; ++y)
        {
            const std::vector<u16> expected(c.rows.begin() + y * 4, c.rows.begin() + y * 4 + 4);
            std::vector<u16> row = wide.Row(y);
            EXPECT_EQ(std::vector<u16>(row.begin(), row.begin() + 4), expected) << c.name << " row " << y;
            EXPECT_EQ(row[4], 0xABCD) << c.name;
            EXPECT_EQ(row[5], 0xABCD) << c.name;
            EXPECT_EQ(narrow.Row(y), std::vector<u16>(expected.begin(), expected.begin() + 3)) << c.name;
        }
        // The frame has three rows, so the fourth must still hold the marker.
        EXPECT_EQ(wide.Row(3), std::vector<u16>(6, 0xABCD)) << c.name;
    }
}

// On a 15-bit screen the dictionaries are converted when they are read.
TEST(FrameDecodeTest, DictionariesConvertTo555OnA15BitScreen)
{
    // The format has to be set before the manager is initialised. The inner block ends the manager
    // and the holder before the format is set back.
    platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb555);
    {
        VXDrawManager manager(false);
        ASSERT_TRUE(manager.Initialize(32, 24, 1));
        TempDir dir;
        TFSpriteBankWriter writer;
        writer.BeginDictionary();
        const u32 frame = writer.AddDictionaryFrame(Image(4, 1, {K, 0xF800, 0x001F, 0xFFFF}));
        writer.EndDictionary();
        ASSERT_TRUE(writer.Write(dir / "b.bks", dir / "i.dic"));
        TFFrameHolder holder;
        // The manager must be handed over before Load, because the dictionaries are converted
        // while they are read.
        holder.SetDrawManager(&manager);
        ASSERT_TRUE(holder.Load(dir / "b.bks", dir / "i.dic"));
        Canvas canvas(4, 1, 15);
        holder.DrawFrame(canvas.view, frame, 0);
        // Green loses its lowest bit and red moves down by one: 0xF800 becomes 0x7C00 and 0xFFFF
        // becomes 0x7FFF. Blue keeps its place, so 0x001F is unchanged.
        EXPECT_EQ(canvas.Row(0), (std::vector<u16>{0x03E0, 0x7C00, 0x001F, 0x7FFF}));
    }
    platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
}

TEST(FrameDictionaryTest, ShadowColourAndTint)
{
    TFFrameDictionary d;
    d.colours = {31, 0x0100, 0x0200, TFFrameDictionary::kKey565};
    d.blockCount = 1;
    // Entry 0 already holds 31, so no colour changes, but the dictionary still counts as marked.
    d.SetShadowColour(31);
    EXPECT_EQ(d.colours, (std::vector<u16>{31, 0x0100, 0x0200, TFFrameDictionary::kKey565}));
    EXPECT_TRUE(d.shadowApplied);
    // The new value moves up by one before the old shadows take it.
    d.SetShadowColour(0x0100);
    // The old 0x0100 became 0x0101 and then 31 became 0x0100. In the other order both entries
    // would end as 0x0101 and the shadow could no longer be told from the colour.
    EXPECT_EQ(d.colours, (std::vector<u16>{0x0100, 0x0101, 0x0200, TFFrameDictionary::kKey565}));
    d.Tint(50, 0);
    const std::vector<u16> once = d.colours;
    EXPECT_EQ(once[0], 0x0100); // the shadow stays
    EXPECT_EQ(once[3], TFFrameDictionary::kKey565);
    EXPECT_NE(once[2], 0x0200);
    // Tinting again with the same values must change nothing; a tint that added up would darken
    // the colours at each call.
    d.Tint(50, 0);
    EXPECT_EQ(d.colours, once);
}

TEST(FrameBlockPoolTest, CompactMergesNeighbours)
{
    TFFrameBlockPool pool;
    EXPECT_EQ(pool.GetPhysicalSize(), 2097152u);
    EXPECT_EQ(pool.GetAllocatedSize(), 0u);
    EXPECT_EQ(TFFrameBlockPool::SizeClass(31), 0u);
    EXPECT_EQ(TFFrameBlockPool::SizeClass(64), 2u);
    EXPECT_EQ(TFFrameBlockPool::SizeClass(2097152), 16u);
    // Each block starts where the one before ends: 3000000 + 64 = 3000064, and 64 more is 3000128.
    // Two merges turn 64 + 64 + 128 into one block of 256, which leaves class 2, that of the
    // 64-byte blocks, empty.
    pool.AddFree({3000000, 64, 1});
    pool.AddFree({3000064, 64, 1});
    pool.AddFree({3000128, 128, 1});
    EXPECT_EQ(pool.Compact(), 2u);
    EXPECT_EQ(pool.GetFreeCount(TFFrameBlockPool::SizeClass(256)), 1u);
    EXPECT_EQ(pool.GetFreeCount(2), 0u);
}

TEST(FrameHolderConsoleTest, FrameCacheReport)
{
    TempDir dir;
    TFSpriteBankWriter writer;
    writer.AddSpanFrame(Image(2, 1, {1, 2}));
    writer.AddSpanFrame(Image(2, 1, {1, 2}));
    ASSERT_TRUE(writer.Write(dir / "b.bks", dir / "i.dic"));
    TFFrameHolder holder;
    ASSERT_TRUE(holder.Load(dir / "b.bks", dir / "i.dic"));
    // The first fetch is a miss and the second a hit, while frame 1 is left alone. That gives the
    // ratio of 50 % and the one frame that is not paged.
    holder.GetFrameData(0);
    holder.GetFrameData(0);

    std::vector<std::string> lines;
    TFConsole::Output output;
    output.print = [&](const char* line) { lines.emplace_back(line); };
    // The handler takes its words as char pointers that are not const, which string literals
    // cannot supply, so they are writable arrays.
    char status[] = "STATUS", framecache[] = "FRAMECACHE";
    char* words[] = {status, framecache};
    // A game's console goes with its game: the next one answers as well.
    for (int game = 0; game < 2; ++game)
    {
        lines.clear();
        // Destroy at the end of each round makes this a new console, so its output has to be set
        // again. The holder was loaded once, before either console, and must be reported by both.
        TFConsole* console = TFConsole::Instance();
        console->SetOutput(output);
        console->RunHandlerOf("STATUS FRAMECACHE", 2, words);
        TFConsole::Destroy();
        EXPECT_EQ(lines.size(), 13u) << "game " << game;
    }
    // Each frame takes 8 bytes: first column, last column and two pixels, four words of two bytes.
    // The lines compared are those of the second round, as each round clears them first.
    const std::vector<std::string> expected = {std::string(67, '='),
                                               "Current status of frame cache.",
                                               "",
                                               "Physically allocated ram 2097152, Logically allocated 0",
                                               "Cache hit 1, Cache Miss 1, Hit Ratio 50.000000 %",
                                               "",
                                               "Number of paged frame 1",
                                               "Amount of memory used by paged frame 8",
                                               "",
                                               "Number of unpageable frame 0",
                                               "Number of non paged frame 1",
                                               "Amount of memory used by non paged frame 8",
                                               ""};
    EXPECT_EQ(lines, expected);
}
