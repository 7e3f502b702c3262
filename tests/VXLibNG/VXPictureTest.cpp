/*
 * Checks how pictures change pixel format, travel through the game's own 16-bit records and Targa
 * files, and get resized, filtered, cut and copied. In these tests format 2 is 5-5-5, 3 is 5-6-5
 * and 4 is 24-bit. The helpers at the top turn lists of numbers into pixel buffers that a picture
 * takes over, and build file bytes by hand. Expected values therefore do not depend on the code
 * under test. Malformed files are made with the same helpers, and a failed load must leave the
 * picture empty.
 */
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXPicture16.h"
#include "VXLibNG/VXPictureTGA.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <bzlib.h>
#include <zlib.h>

namespace
{

std::unique_ptr<u8[]> Bytes(const std::vector<u8>& bytes)
{
    std::unique_ptr<u8[]> out(new u8[bytes.size()]);
    std::memcpy(out.get(), bytes.data(), bytes.size());
    return out;
}

// Lays each word out low byte first, whatever the machine's own order: 0x1234 becomes 0x34, 0x12.
std::unique_ptr<u8[]> Words(const std::vector<u16>& words)
{
    std::vector<u8> bytes;
    for (u16 w : words)
    {
        bytes.push_back(static_cast<u8>(w));
        bytes.push_back(static_cast<u8>(w >> 8));
    }
    return Bytes(bytes);
}

// The reverse of Words, for 16-bit pictures. The i + 1 test keeps an odd last byte from being read
// as half a word.
std::vector<u16> WordsOf(const VXPicture& picture)
{
    std::vector<u16> out;
    const u8* p = picture.GetPixels();
    for (u32 i = 0; i + 1 < picture.GetDataSize(); i += 2)
        out.push_back(static_cast<u16>(p[i] | (p[i + 1] << 8)));
    return out;
}

std::vector<u8> BytesOf(const VXPicture& picture)
{
    return std::vector<u8>(picture.GetPixels(), picture.GetPixels() + picture.GetDataSize());
}

// The buffer is exactly as long as 'words', and nothing here compares that with the size, so
// callers must pass width * height words.
template <class Picture>
void Fill(Picture& picture, u32 format, u16 width, u16 height, const std::vector<u16>& words)
{
    picture.SetPixels(format, width, height, Words(words));
}

// A picture of gentle gradients that every compressor shrinks.
std::vector<u16> Gradient(u16 width, u16 height)
{
    // Meant for small sizes: at 64 x 48, x / 4 reaches 15 and y / 4 reaches 11, which fit the 5
    // bits of red and 6 of green. From a width of 129 on, the cast would cut off the top of red.
    std::vector<u16> words;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            words.push_back(static_cast<u16>(((x / 4) << 11) | ((y / 4) << 5) | ((x + y) / 8 & 0x1F)));
    return words;
}

// Built from a character list and not a C string, so zero bytes stay in.
std::string U16(u16 v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string U32(u32 v)
{
    return U16(static_cast<u16>(v)) + U16(static_cast<u16>(v >> 16));
}

// Builds a 12-byte header of width, height, compression and data size, followed by the data. The
// size is passed apart from the data so that a test can make the two disagree.
std::string Record(u16 width, u16 height, u32 compression, const std::string& data, u32 size)
{
    return U16(width) + U16(height) + U32(compression) + U32(size) + data;
}

// Goes through Read on an open file, the way a record inside a larger file is read, where Load
// would take a path.
bool ReadRecord(VXPicture16& picture, const std::string& path)
{
    VXFile file;
    EXPECT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
    return picture.Read(&file);
}

} // namespace

TEST(VXPicture, NewRecordPictureHasNoPixelsAndConvertsNothing)
{
    VXPicture16 picture;
    EXPECT_EQ(picture.GetFormat(), 65535u);
    EXPECT_EQ(picture.GetCompression(), 2u);
    EXPECT_FALSE(picture.HasData());
    // Without pixels there is nothing to convert, so each target format is refused.
    for (u32 format : {0u, 1u, 2u, 3u, 4u, 5u})
        EXPECT_FALSE(picture.ConvertTo(format));
}

TEST(VXPicture, ConvertsBetween15And16And24Bits)
{
    struct Case
    {
        u32 from;
        std::vector<u16> words; // 16-bit source words (unused for 24-bit sources)
        std::vector<u8> rgb;    // 24-bit source or expected bytes
        u32 to;
        std::vector<u16> expectWords;
    };
    const std::vector<Case> cases = {
        // 16 -> 15 drops the lowest green bit; 15 -> 16 gains a zero bit there.
        {3, {0xFFFF, 0x0020, 0x07E0, 0x8410}, {}, 2, {0x7FFF, 0x0000, 0x03E0, 0x4210}},
        {2, {0x7FFF, 0x03E0, 0x4210, 0x001F}, {}, 3, {0xFFDF, 0x07C0, 0x8410, 0x001F}},
        // 24 -> 16 and 24 -> 15 keep the top bits of each channel.
        {4, {}, {255, 255, 255, 8, 4, 248, 0x80, 0x40, 0x20}, 3, {0xFFFF, 0x083F, 0x8204}},
        {4, {}, {255, 255, 255, 8, 8, 248, 0x80, 0x40, 0x20}, 2, {0x7FFF, 0x043F, 0x4104}},
    };
    // Two cases by hand: 0x8410 has red 16, green 32 and blue 16; halving green to 16 gives
    // 0x4210. The bytes 8, 4, 248 give red 8 / 8 = 1, green 4 / 4 = 1 and blue 248 / 8 = 31, which
    // is 0x083F.
    for (const Case& c : cases)
    {
        VXPicture picture;
        if (c.from == 4)
            picture.SetPixels(4, static_cast<u16>(c.rgb.size() / 3), 1, Bytes(c.rgb));
        else
            Fill(picture, c.from, static_cast<u16>(c.words.size()), 1, c.words);
        ASSERT_TRUE(picture.ConvertTo(c.to));
        EXPECT_EQ(picture.GetFormat(), c.to);
        EXPECT_EQ(picture.GetPitch(), picture.GetWidth() * 2);
        EXPECT_EQ(WordsOf(picture), c.expectWords) << "from " << c.from << " to " << c.to;
    }

    VXPicture white;
    Fill(white, 3, 2, 1, {0xFFFF, 0x1234});
    ASSERT_TRUE(white.ConvertTo(4));
    EXPECT_EQ(white.GetDataSize(), 6u);
    EXPECT_EQ(white.GetPitch(), 6);
    // Channels are shifted up and the low bits stay zero, so white becomes 248, 252, 248 and not
    // 255. 0x1234 has red 2, green 17 and blue 20, which give 16, 68 and 160.
    EXPECT_EQ(BytesOf(white), (std::vector<u8>{248, 252, 248, 0x10, 0x44, 0xA0}));
    ASSERT_TRUE(white.ConvertTo(3));
    // Going back loses nothing, since the bits dropped are the zeros added on the way up.
    EXPECT_EQ(WordsOf(white), (std::vector<u16>{0xFFFF, 0x1234}));

    VXPicture fifteen;
    Fill(fifteen, 2, 1, 1, {0x7C1F});
    ASSERT_TRUE(fifteen.ConvertTo(4));
    EXPECT_EQ(BytesOf(fifteen), (std::vector<u8>{248, 0, 248}));
    // Converting to the format a picture already has returns false, so a caller cannot read false
    // as lost pixels.
    EXPECT_FALSE(fifteen.ConvertTo(4));
    EXPECT_FALSE(fifteen.ConvertTo(5));
}

TEST(VXPicture, RecordRoundTripsThroughEveryCompression)
{
    TempDir dir;
    const std::vector<u16> pixels = Gradient(64, 48);
    for (u32 compression : {0u, 1u, 2u})
    {
        const std::string path = dir / ("pic" + std::to_string(compression) + ".p16");
        VXPicture16 out;
        Fill(out, 3, 64, 48, pixels);
        out.SetCompression(compression);
        ASSERT_TRUE(out.Save(path));
        const std::string bytes = TempDir::Read(path);
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(bytes.substr(4, 4), U32(compression));
        // The stored size covers the data after the 12-byte header, so it is the packed size when
        // compression is on.
        EXPECT_EQ(bytes.size(), 12u + out.GetStoredSize());
        if (compression != 0)
        {
            EXPECT_LT(out.GetStoredSize(), 64u * 48 * 2);
        }

        VXPicture16 in;
        // Differs from the compression of two of the three files, so a reader that took over the
        // file's setting would be noticed.
        in.SetCompression(1);
        ASSERT_TRUE(in.Load(path)) << compression;
        EXPECT_EQ(in.GetFormat(), 3u);
        EXPECT_EQ(in.GetWidth(), 64);
        EXPECT_EQ(in.GetHeight(), 48);
        EXPECT_EQ(in.GetPitch(), 128);
        EXPECT_EQ(in.GetCompression(), 1u); // reading leaves the write setting alone
        EXPECT_EQ(WordsOf(in), pixels);

        const VXPictureInfo& info = in.ReadInfo(path);
        EXPECT_EQ(info.width, 64);
        EXPECT_EQ(info.height, 48);
        EXPECT_EQ(info.bitsPerPixel, 16);
        // This is the size of the unpacked pixels, 6144 bytes, even when the file stores fewer.
        EXPECT_EQ(info.byteSize, 64u * 48 * 2);
    }
}

TEST(VXPicture, RawRecordLayoutAndConversionBeforeWriting)
{
    TempDir dir;
    VXPicture16 out;
    Fill(out, 2, 2, 1, {0x7FFF, 0x001F}); // 5-5-5 is written as 5-6-5
    out.SetCompression(0);
    ASSERT_TRUE(out.Save(dir / "raw.p16"));
    // The header reads width 2, height 1, compression 0 and 4 bytes of data. The explicit length
    // of 12 is needed because the literal contains zero bytes. White comes out as 0xFFDF because
    // the added green bit is zero.
    EXPECT_EQ(TempDir::Read(dir / "raw.p16"),
              std::string("\x02\x00\x01\x00\x00\x00\x00\x00\x04\x00\x00\x00", 12) + U16(0xFFDF) +
                  U16(0x001F));
    // Save converts the picture itself, not a copy, so the caller holds 5-6-5 pixels afterwards.
    EXPECT_EQ(out.GetFormat(), 3u);
}

TEST(VXPicture, IncompressiblePixelsAreStoredRaw)
{
    TempDir dir;
    // The fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    std::vector<u16> noise(32 * 32);
    for (u16& w : noise)
        w = static_cast<u16>(random());
    for (u32 compression : {1u, 2u})
    {
        VXPicture16 out;
        Fill(out, 3, 32, 32, noise);
        out.SetCompression(compression);
        const std::string path = dir / "noise.p16";
        ASSERT_TRUE(out.Save(path));
        const std::string bytes = TempDir::Read(path);
        // When packing does not make the data smaller, the header says compression 0 and gives the
        // raw size of 2048 bytes, so a reader needs no special case.
        EXPECT_EQ(bytes.substr(4, 8), U32(0) + U32(32 * 32 * 2));
        VXPicture16 in;
        ASSERT_TRUE(in.Load(path));
        EXPECT_EQ(WordsOf(in), noise);
    }
}

TEST(VXPicture, BadRecordsFailToLoad)
{
    TempDir dir;
    std::string pixels4 = U16(1) + U16(2) + U16(3) + U16(4);
    std::vector<u8> big(2 * 2 * 2 * 4, 0x11); // twice the pixels a 2 x 2 picture holds
    // compress takes the room available in packedSize and returns the length used in it, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(big.size());
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, big.data(), big.size()), Z_OK);
    packed.resize(packedSize);
    std::string garbage(40, 'x');

    // A good raw 2 x 2 record has 8 bytes of data, as pixels4 does, and each entry departs from
    // what a record needs in one way. In the last one, a width of 0x8000 would need a pitch of
    // 65536 bytes, one more than 16 bits can hold.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown compression", Record(2, 2, 3, pixels4, 8)},
        {"raw size larger than the picture", Record(2, 2, 0, pixels4 + pixels4, 16)},
        {"raw size smaller than the picture", Record(2, 2, 0, pixels4.substr(0, 4), 4)},
        {"raw data cut short", Record(2, 2, 0, pixels4.substr(0, 6), 8)},
        {"header cut short", Record(2, 2, 0, "", 8).substr(0, 9)},
        {"zlib stream too long for the picture", Record(2, 2, 1, packed, static_cast<u32>(packed.size()))},
        {"zlib size past the end of the file", Record(2, 2, 1, packed, 1000)},
        {"corrupt zlib stream", Record(2, 2, 1, garbage, 40)},
        {"corrupt bzip2 stream", Record(2, 2, 2, garbage, 40)},
        {"compressed empty picture", Record(0, 5, 2, garbage, 40)},
        {"wider than a pitch holds", Record(0x8000, 1, 2, garbage, 40)},
    };
    for (const auto& [what, bytes] : cases)
    {
        const std::string path = dir.Write("bad.p16", bytes);
        VXPicture16 picture;
        // The picture starts with a pixel of its own, so the checks below also show that a failed
        // read drops the old contents.
        Fill(picture, 3, 1, 1, {0x1234});
        EXPECT_FALSE(ReadRecord(picture, path)) << what;
        EXPECT_FALSE(picture.HasData()) << what;
        EXPECT_EQ(picture.GetPixels(), nullptr) << what;
    }
}

// A short bzip2 stream of zeros that decodes to more pixels than any picture of the game holds is
// refused from its header, before anything is allocated or decoded.
TEST(VXPicture, RecordsBeyondTheSizeBoundAreRefusedFromTheirHeader)
{
    const u32 width = 8200, height = 8200;
    bz_stream stream{};
    ASSERT_EQ(BZ2_bzCompressInit(&stream, 9, 0, 0), BZ_OK);
    // One block of zeros is fed again and again, so the test never holds the full 134,480,000
    // bytes that the stream decodes to.
    std::vector<char> zeros(1 << 20, 0);
    std::string packed(4096, '\0');
    u64 fed = 0;
    const u64 total = u64(width) * height * 2;
    int status = BZ_RUN_OK;
    do
    {
        // New input is handed over only when the last block is used up. After the final block
        // nothing is added, as bzip2 requires once finishing has begun.
        if (stream.avail_in == 0 && fed < total)
        {
            stream.next_in = zeros.data();
            stream.avail_in = static_cast<unsigned>(std::min<u64>(zeros.size(), total - fed));
            fed += stream.avail_in;
        }
        // Output continues where the last call stopped; the low half of the counter is enough for
        // a 4096-byte buffer.
        stream.next_out = packed.data() + stream.total_out_lo32;
        stream.avail_out = static_cast<unsigned>(packed.size() - stream.total_out_lo32);
        // As soon as the last block has been handed over, the action changes to BZ_FINISH, which
        // is repeated until BZ_STREAM_END.
        status = BZ2_bzCompress(&stream, fed < total ? BZ_RUN : BZ_FINISH);
    } while (status == BZ_RUN_OK || status == BZ_FINISH_OK);
    ASSERT_EQ(status, BZ_STREAM_END);
    packed.resize(stream.total_out_lo32);
    BZ2_bzCompressEnd(&stream);
    ASSERT_LT(packed.size(), 1000u);

    TempDir dir;
    VXPicture16 picture;
    // The stream is complete and its stored size is right, so the dimensions in the header are the
    // one reason to refuse it.
    EXPECT_FALSE(ReadRecord(picture, dir.Write("bomb.p16", Record(width, height, 2, packed, u32(packed.size())))));
    EXPECT_FALSE(picture.HasData());
}

TEST(VXPicture, TargaWriteLeavesThePicture15BitAndReadsBack)
{
    TempDir dir;
    VXPictureTGA out;
    Fill(out, 3, 3, 2, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410});
    ASSERT_TRUE(out.Save(dir / "shot.tga"));
    // Saving converts the picture in place from 5-6-5 to 5-5-5, so the green bit it drops is gone
    // from the caller's picture too.
    EXPECT_EQ(out.GetFormat(), 2u);
    const std::string bytes = TempDir::Read(dir / "shot.tga");
    ASSERT_EQ(bytes.size(), 18u + 12u);
    // Type 2 is uncompressed true colour and 0x10 means 16 bits per pixel. In the descriptor 0x21,
    // bit 0x20 puts the origin at the top left and the 1 declares one attribute bit.
    EXPECT_EQ(bytes.substr(0, 18),
              std::string("\0\0\2\0\0\0\0\0\0\0\0\0", 12) + U16(3) + U16(2) + "\x10\x21");
    // Top row first under a top-left origin, every pixel's attribute (opacity) bit set.
    EXPECT_EQ(bytes.substr(18, 2), U16(0xFFFF));
    // Offset 18 + 2 * 2 is the third pixel: green 0x07E0 becomes 0x03E0 in 5-5-5, and the
    // attribute bit 0x8000 makes it 0x83E0.
    EXPECT_EQ(bytes.substr(22, 2), U16(0x83E0));
    EXPECT_EQ(bytes.substr(24, 2), U16(0x801F));
    EXPECT_EQ(bytes.substr(28, 2), U16(0xC210));

    VXPictureTGA in;
    ASSERT_TRUE(in.Load(dir / "shot.tga"));
    EXPECT_EQ(in.GetFormat(), 2u);
    EXPECT_EQ(in.GetPitch(), 6);
    EXPECT_EQ(WordsOf(in), WordsOf(out));
    const VXPictureInfo& info = in.ReadInfo(dir / "shot.tga");
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.byteSize, 12u);

    VXPictureTGA rgb;
    rgb.SetPixels(4, 2, 2, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(rgb.Save(dir / "rgb.tga"));
    VXPictureTGA rgbIn;
    ASSERT_TRUE(rgbIn.Load(dir / "rgb.tga"));
    EXPECT_EQ(rgbIn.GetFormat(), 4u);
    // A 24-bit picture is not reduced to 15 bits on writing, so its bytes return unchanged.
    EXPECT_EQ(BytesOf(rgbIn), BytesOf(rgb));

    VXPictureTGA grey;
    grey.SetPixels(1, 2, 1, Bytes({1, 2}));
    // Format 1 has no Targa form here, so Save must refuse it.
    EXPECT_FALSE(grey.Save(dir / "grey.tga"));
}

// A screenshot as another program sees it: ImageMagick's decoder, which keeps a bottom-left
// origin's rows as stored and reads the attribute bit as opacity, shows it upright and opaque.
TEST(VXPicture, TargaOpensUprightAndOpaqueInImageMagick)
{
    // The shell gives the result of grep, so another program that is also called convert leads to
    // a skip and not to a failure.
    if (std::system("convert -version 2>/dev/null | grep -q ImageMagick") != 0)
        GTEST_SKIP() << "ImageMagick is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    VXPictureTGA shot;
    // Top row red and green, bottom row blue and white, as the screen gives them (5-6-5).
    Fill(shot, 3, 2, 2, {0xF800, 0x07E0, 0x001F, 0xFFFF});
    ASSERT_TRUE(shot.Save(dir / "shot.tga"));
    // The rgba output has no header, just four 8-bit channels per pixel, so 2 x 2 pixels make
    // exactly 16 bytes. The quotes keep a path with spaces in one piece.
    const std::string command = "convert '" + (dir / "shot.tga") + "' -depth 8 rgba:'" + (dir / "shot.rgba") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string rgba = TempDir::Read(dir / "shot.rgba");
    ASSERT_EQ(rgba.size(), 16u);
    auto Pixel = [&](size_t i) { return std::vector<u8>(rgba.begin() + i * 4, rgba.begin() + i * 4 + 4); };
    // Rows come top first, so pixels 0 and 1 are red and green. The fourth byte is the opacity,
    // 255 because the attribute bit was set.
    EXPECT_EQ(Pixel(0), std::vector<u8>({255, 0, 0, 255}));
    EXPECT_EQ(Pixel(1), std::vector<u8>({0, 255, 0, 255}));
    EXPECT_EQ(Pixel(2), std::vector<u8>({0, 0, 255, 255}));
    EXPECT_EQ(Pixel(3), std::vector<u8>({255, 255, 255, 255}));
}

TEST(VXPicture, TargaReadHonoursIdFieldColourMapAndOrigin)
{
    TempDir dir;
    // Rows as the picture shows them, top first.
    const std::vector<u8> top = {1, 2, 3, 4, 5, 6};
    const std::vector<u8> bottom = {7, 8, 9, 10, 11, 12};
    auto Row = [](const std::vector<u8>& r) { return std::string(r.begin(), r.end()); };
    // Builds the 18-byte header of a 2 x 2 picture with 24 bits per pixel (0x18). The colour map
    // entry size is 24 when there is a map and 0 otherwise.
    auto Header = [](u8 idLength, u8 mapType, u8 type, u16 mapLength, u8 descriptor)
    {
        return std::string{static_cast<char>(idLength), static_cast<char>(mapType), static_cast<char>(type)} +
               U16(0) + U16(mapLength) + std::string(1, mapLength ? 24 : 0) + U16(0) + U16(0) + U16(2) +
               U16(2) + "\x18" + std::string(1, static_cast<char>(descriptor));
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Six files of the same picture. Descriptor bit 0x20 stores the top row first and 0x10 stores
    // rows right to left, which is why the last case swaps the pixels within each row. The ID text
    // and the 2 * 3 colour map bytes lie before the pixels and must be skipped.
    const std::vector<Case> cases = {
        {"bottom-left origin", Header(0, 0, 2, 0, 0x00) + Row(bottom) + Row(top)},
        {"top-left origin", Header(0, 0, 2, 0, 0x20) + Row(top) + Row(bottom)},
        {"ID field, bottom-left", Header(5, 0, 2, 0, 0x00) + "hello" + Row(bottom) + Row(top)},
        {"ID field, top-left", Header(3, 0, 2, 0, 0x20) + "abc" + Row(top) + Row(bottom)},
        {"colour map before the pixels",
         Header(2, 1, 2, 2, 0x20) + "id" + std::string(6, '\x7f') + Row(top) + Row(bottom)},
        {"top-right origin", Header(0, 0, 2, 0, 0x30) + Row({4, 5, 6, 1, 2, 3}) + Row({10, 11, 12, 7, 8, 9})},
    };
    std::vector<u8> expected = top;
    expected.insert(expected.end(), bottom.begin(), bottom.end());
    for (const Case& c : cases)
    {
        VXPictureTGA picture;
        ASSERT_TRUE(picture.Load(dir.Write("in.tga", c.bytes))) << c.what;
        EXPECT_EQ(picture.GetFormat(), 4u);
        EXPECT_EQ(BytesOf(picture), expected) << c.what;
    }

    // Type 10 is run-length coded. The second file has 6 of its 12 pixel bytes, and the third
    // claims an ID of 200 bytes where just 12 follow the header.
    const std::vector<Case> refused = {
        {"run-length encoded", Header(0, 0, 10, 0, 0) + Row(top) + Row(bottom)},
        {"pixels cut short", Header(0, 0, 2, 0, 0) + Row(top)},
        {"ID field past the end", Header(200, 0, 2, 0, 0) + Row(top) + Row(bottom)},
    };
    for (const Case& c : refused)
    {
        VXPictureTGA picture;
        EXPECT_FALSE(picture.Load(dir.Write("bad.tga", c.bytes))) << c.what;
        EXPECT_FALSE(picture.HasData()) << c.what;
    }
}

TEST(VXPicture, ResizeAveragesBlocksWithoutOverflowAndEnlargesWithoutHoles)
{
    // 4 x 4 blocks of one colour each average to that colour.
    std::vector<u16> words(8 * 4);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            words[y * 8 + x] = x < 4 ? 0xF800 : 0x001F;
    VXPicture blocks;
    Fill(blocks, 3, 8, 4, words);
    // Mode 1 averages: going from 8 x 4 to 2 x 1 gives each new pixel a block of 4 x 4, all red on
    // the left and all blue on the right.
    ASSERT_TRUE(blocks.Resize(VXGeoPoint2D(2, 1), 1));
    EXPECT_EQ(blocks.GetWidth(), 2);
    EXPECT_EQ(blocks.GetPitch(), 4);
    EXPECT_EQ(WordsOf(blocks), (std::vector<u16>{0xF800, 0x001F}));

    // A 64 x 64 block of white: 4096 pixels whose 16-bit channel sums would wrap.
    for (u32 format : {2u, 3u})
    {
        VXPicture white;
        // 4096 pixels of value 31 add up to 126,976, well over the 65,535 a 16-bit sum can hold.
        Fill(white, format, 64, 64, std::vector<u16>(64 * 64, format == 3 ? 0xFFFF : 0x7FFF));
        ASSERT_TRUE(white.Resize(VXGeoPoint2D(1, 1), 1));
        // In 5-6-5 the average comes back with the lowest green bit clear, 0xFFDF for white, while
        // 5-5-5 white returns unchanged.
        EXPECT_EQ(WordsOf(white), std::vector<u16>{static_cast<u16>(format == 3 ? 0xFFDF : 0x7FFF)});
    }

    VXPicture small;
    Fill(small, 3, 2, 2, {1, 2, 3, 4});
    ASSERT_TRUE(small.Resize(VXGeoPoint2D(4, 4), 0));
    // Mode 0 copies single pixels: at twice the size each one fills a 2 x 2 block.
    EXPECT_EQ(WordsOf(small), (std::vector<u16>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    VXPicture shrink;
    Fill(shrink, 3, 4, 1, {1, 2, 3, 4});
    ASSERT_TRUE(shrink.Resize(VXGeoPoint2D(2, 1), 0));
    // When shrinking by two, the second pixel of each pair is kept, so 1, 2, 3, 4 gives 2 and 4.
    EXPECT_EQ(WordsOf(shrink), (std::vector<u16>{2, 4}));

    VXPicture rgb;
    rgb.SetPixels(4, 1, 1, Bytes({1, 2, 3}));
    // Resizing works on 16-bit words, so a 24-bit picture is refused, as is an unknown mode below.
    EXPECT_FALSE(rgb.Resize(VXGeoPoint2D(2, 2), 0));
    EXPECT_FALSE(small.Resize(VXGeoPoint2D(2, 2), 2));
}

TEST(VXPicture, MedianFilterRemovesALoneBrightPixel)
{
    std::vector<u16> words(5 * 5, 0x8410);
    // The bright pixel sits in the centre, where the 3 x 3 window lies fully inside the picture:
    // eight greys outvote it, and the fifth of the nine sorted values is grey.
    words[2 * 5 + 2] = 0xFFFF;
    VXPicture picture;
    Fill(picture, 3, 5, 5, words);
    ASSERT_TRUE(picture.MedianFilter(3, 3));
    const std::vector<u16> out = WordsOf(picture);
    EXPECT_EQ(out[2 * 5 + 2], 0x8410);
    // Outside positions count as black: a corner sees five of them, an edge only three.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0x8410);
}

TEST(VXPicture, SubPictureCopiesTheClippedRectangle)
{
    std::vector<u16> words(640 * 80);
    // Multiplying by the odd number 7 gives 51,200 different words, so a copy from the wrong place
    // cannot match by chance.
    for (u32 i = 0; i < words.size(); ++i)
        words[i] = static_cast<u16>(i * 7);
    VXPicture picture;
    Fill(picture, 3, 640, 80, words);

    // GetSubPicture returns a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<VXPicture> part(picture.GetSubPicture(VXGeoPoint2D(10, 20), VXGeoPoint2D(100, 50)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetWidth(), 100);
    EXPECT_EQ(part->GetHeight(), 50);
    EXPECT_EQ(part->GetPitch(), 200);
    EXPECT_EQ(part->GetDataSize(), 10000u);
    // The part remembers the size of the whole picture it was cut from, not its own.
    EXPECT_EQ(part->GetSourceSize().x, 640.0f);
    EXPECT_EQ(part->GetSourceSize().y, 80.0f);
    // A source row is 640 * 2 = 1280 bytes. Column 10 starts at byte 20 and the first row is 20;
    // the last row of the part is 20 + 49 = 69.
    EXPECT_EQ(0, std::memcmp(part->GetPixels(), picture.GetPixels() + 20 + 1280 * 20, 200));
    EXPECT_EQ(0, std::memcmp(part->GetPixels() + 200 * 49, picture.GetPixels() + 20 + 1280 * 69, 200));

    std::unique_ptr<VXPicture> corner(picture.GetSubPicture(VXGeoPoint2D(600, 60), VXGeoPoint2D(100, 50)));
    ASSERT_TRUE(corner);
    // 640 - 600 leaves 40 columns and 80 - 60 leaves 20 rows; the size is cut and the corner does
    // not move.
    EXPECT_EQ(corner->GetWidth(), 40);
    EXPECT_EQ(corner->GetHeight(), 20);
    EXPECT_EQ(0, std::memcmp(corner->GetPixels() + 80 * 19, picture.GetPixels() + 1200 + 1280 * 79, 80));

    std::unique_ptr<VXPicture> before(picture.GetSubPicture(VXGeoPoint2D(-5, -5), VXGeoPoint2D(10, 10)));
    ASSERT_TRUE(before);
    // A negative corner loses the part outside: of 10 columns from -5, five remain, and they start
    // at column 0.
    EXPECT_EQ(before->GetWidth(), 5);
    EXPECT_EQ(WordsOf(*before)[0], words[0]);

    std::unique_ptr<VXPicture> outside(picture.GetSubPicture(VXGeoPoint2D(700, 0), VXGeoPoint2D(10, 10)));
    ASSERT_TRUE(outside);
    // A rectangle fully outside gives a picture without pixels and not a null pointer, so callers
    // have to check HasData.
    EXPECT_FALSE(outside->HasData());
}

TEST(VXPicture, AssignCopiesDeeply)
{
    VXPicture16 source;
    Fill(source, 3, 2, 1, {5, 6});
    VXPicture copy;
    // The target already has pixels of another format and size, so Assign has to replace them and
    // not just fill an empty picture.
    Fill(copy, 2, 1, 1, {9});
    ASSERT_TRUE(copy.Assign(source));
    // Changing the source after the copy would show up in the checks below if the two shared a
    // buffer.
    source.ConvertTo(4);
    EXPECT_EQ(copy.GetFormat(), 3u);
    EXPECT_EQ(copy.GetPitch(), 4);
    EXPECT_EQ(WordsOf(copy), (std::vector<u16>{5, 6}));
}
