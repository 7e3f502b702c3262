/*
 * Checks the 16-bit software surfaces and the display device and window built on them. The surface
 * tests run once per pixel format: pictures written as rows of letters are painted into surfaces,
 * copied, filled or locked, then read back as letters and compared. Keyed copies are repeated from
 * one source, because later copies may take another path than the first. The device test works
 * with injected faults and a default format that are static, so it sets them at its start and
 * resets them at its end. The window tests depend on whether a video driver is present.
 */
#include "platform/Surface.h"
#include "platform/DisplayDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using u16 = uint16_t;
using u32 = uint32_t;
using platform::PixelFormat;
using platform::Surface;
using platform::SurfaceRect;
namespace Result = platform::SurfaceResult;

// Surfaces are written and read through rows of characters: each letter stands for a pixel value,
// '.' for the key. Small pictures make the expected pixels readable in the tests.
u16 ValueOf(char c, u16 key)
{
    // 'a' is 0x61 and becomes 0x0161. Read takes the 0x0100 off again, so a picture survives the
    // round trip as long as no letter's value equals the key.
    return c == '.' ? key : static_cast<u16>(0x0100 + c);
}

void Paint(Surface& s, const std::vector<std::string>& rows)
{
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            s.At(static_cast<int>(x), static_cast<int>(y)) = ValueOf(rows[y][x], s.GetColorKey());
}

// Dots are judged by the surface's own current key. A key pixel copied opaquely into a surface
// with the same key therefore reads as '.', while one skipped by a keyed copy leaves the ground
// letter.
std::vector<std::string> Read(const Surface& s)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s.Height(); ++y)
    {
        std::string row;
        for (int x = 0; x < s.Width(); ++x)
        {
            const u16 p = s.At(x, y);
            row += p == s.GetColorKey() ? '.' : static_cast<char>(p - 0x0100);
        }
        rows.push_back(row);
    }
    return rows;
}

class SurfaceFormats : public ::testing::TestWithParam<PixelFormat>
{
protected:
    // Both keys lie above 0x017F, the highest value an ASCII character can get from ValueOf, so no
    // letter passes for the key.
    u16 Key() const { return GetParam() == PixelFormat::Rgb565 ? 0x07C0 : 0x03E0; }
    Surface Make(const std::vector<std::string>& rows)
    {
        Surface s(static_cast<u16>(rows[0].size()), static_cast<u16>(rows.size()), GetParam());
        // The key has to be set before Paint, which asks the surface for it to fill in the dots.
        s.SetColorKey(Key());
        Paint(s, rows);
        return s;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceFormats, ::testing::Values(PixelFormat::Rgb565, PixelFormat::Rgb555),
                         [](const auto& info)
                         { return info.param == PixelFormat::Rgb565 ? "Rgb565" : "Rgb555"; });

TEST_P(SurfaceFormats, PitchIsEvenAndCoversTheRow)
{
    for (u16 w : {1, 3, 8, 1023})
    {
        Surface s(w, 2, GetParam());
        EXPECT_EQ(s.Pitch() % 2, 0);
        EXPECT_GE(s.Pitch(), 2 * w);
        // Pitch counts bytes while Row gives pointers to 16-bit pixels, hence the halving. An odd
        // pitch could not be stepped in whole pixels.
        EXPECT_EQ(s.Row(1) - s.Row(0), s.Pitch() / 2);
    }
}

struct BlitCase
{
    const char* name;
    std::vector<std::string> source;
    std::vector<std::string> destination;
    bool sourceRectGiven;
    SurfaceRect sourceRect;
    bool destinationRectGiven;
    SurfaceRect destinationRect;
    bool keyed;
    std::vector<std::string> expected;
};

// Each case gives the source, the ground, optional rectangles and the picture expected. Rectangles
// exclude their right and bottom edges, so {1, 1, 4, 4} is three pixels wide and high. In
// stretched cases the source column is x * source width / destination width, rounded down: "ab"
// over five columns gives 0, 0, 0, 1, 1, so "aaabb".
TEST_P(SurfaceFormats, BlitGoldenPixels)
{
    // For "clipped left and top", the target {-1, -2, 2, 1} leaves columns 0 and 1 of row 0
    // visible. They take columns 1 and 2 of the sprite's last row, ".e"; the key pixel is skipped,
    // which gives "wewww".
    const std::vector<std::string> sprite = {"a.b", ".c.", "d.e"};
    const std::vector<std::string> ground = {"wwwww", "wwwww", "wwwww", "wwwww"};
    // clang-format off
    const BlitCase cases[] = {
        {"opaque at 1,1", sprite, ground, false, {}, true, {1, 1, 4, 4}, false, {"wwwww", "wa.bw", "w.c.w", "wd.ew"}},
        {"keyed at 1,1", sprite, ground, false, {}, true, {1, 1, 4, 4}, true, {"wwwww", "wawbw", "wwcww", "wdwew"}},
        {"part of the source", sprite, ground, true, {1, 1, 3, 3}, true, {0, 0, 2, 2}, false,
         {"c.www", ".ewww", "wwwww", "wwwww"}},
        {"clipped left and top", sprite, ground, false, {}, true, {-1, -2, 2, 1}, true,
         {"wewww", "wwwww", "wwwww", "wwwww"}},
        {"clipped right and bottom", sprite, ground, false, {}, true, {3, 2, 6, 5}, false,
         {"wwwww", "wwwww", "wwwa.", "www.c"}},
        {"source rectangle beyond the source", sprite, ground, true, {-1, 0, 2, 1}, true, {0, 0, 3, 1}, false,
         {"wa.ww", "wwwww", "wwwww", "wwwww"}},
        {"doubled", {"ab", "cd"}, ground, false, {}, true, {0, 0, 4, 4}, false, {"aabbw", "aabbw", "ccddw", "ccddw"}},
        {"doubled and keyed", {"a.", ".d"}, ground, false, {}, true, {1, 0, 5, 4}, true,
         {"waaww", "waaww", "wwwdd", "wwwdd"}},
        {"halved", {"abcd", "efgh", "ijkl", "mnop"}, ground, false, {}, true, {0, 0, 2, 2}, false,
         {"acwww", "ikwww", "wwwww", "wwwww"}},
        {"doubled off the right edge", {"ab", "cd"}, ground, false, {}, true, {3, 2, 7, 6}, false,
         {"wwwww", "wwwww", "wwwaa", "wwwaa"}},
        {"whole onto whole, stretched", {"ab"}, ground, false, {}, false, {}, false,
         {"aaabb", "aaabb", "aaabb", "aaabb"}},
        // Whole rows of equal surfaces go as one block; padded rows keep to their own row.
        {"whole onto whole", {"abcde", "fghij", "klmno", "pqrst"}, ground, false, {}, false, {}, false,
         {"abcde", "fghij", "klmno", "pqrst"}},
        {"whole source into a wider surface", {"abc", "def"}, ground, false, {}, true, {0, 1, 3, 3}, false,
         {"wwwww", "abcww", "defww", "wwwww"}},
    };
    // clang-format on
    for (const BlitCase& c : cases)
    {
        // Built once per case, outside the copy loop, so that its copies are repeats of one
        // unchanged picture.
        Surface src = Make(c.source);
        // A picture copied again unchanged is copied by its keyed runs from the second copy on:
        // every copy gives the same pixels.
        for (int copy = 0; copy < 3; ++copy)
        {
            Surface dst = Make(c.destination);
            // A null rectangle stands for the whole surface, on either side.
            const u32 result = Surface::Blit(dst, c.destinationRectGiven ? &c.destinationRect : nullptr, src,
                                             c.sourceRectGiven ? &c.sourceRect : nullptr, c.keyed);
            EXPECT_EQ(result, Result::Ok) << c.name << ", copy " << copy;
            EXPECT_EQ(Read(dst), c.expected) << c.name << ", copy " << copy;
        }
    }
}

TEST_P(SurfaceFormats, KeyedCopiesFollowEveryChangeOfThePicture)
{
    // Copied to column 1 of a five-pixel ground, "ab.." shows as "wabww": the first 'w' lies
    // outside the target, the last two show through the key.
    Surface src = Make({"ab..", "..cd"});
    const SurfaceRect at{1, 0, 5, 2};
    auto copy = [&]
    {
        Surface dst = Make({"wwwww", "wwwww"});
        EXPECT_EQ(Surface::Blit(dst, &at, src, nullptr, true), Result::Ok);
        return Read(dst);
    };
    // The result is dropped here and in the later bare calls: they only make the checked copy a
    // repeat of an unchanged picture.
    copy();
    EXPECT_EQ(copy(), (std::vector<std::string>{"wabww", "wwwcd"}));
    // A pixel written, a fill, a locked write, another key: each is seen by the next copy.
    src.At(2, 0) = ValueOf('e', Key());
    EXPECT_EQ(copy(), (std::vector<std::string>{"wabew", "wwwcd"}));
    EXPECT_EQ(copy(), (std::vector<std::string>{"wabew", "wwwcd"}));
    // One column wide, x = 3, over both rows: "abe." becomes "abef" and "..cd" becomes "..cf".
    const SurfaceRect right{3, 0, 4, 2};
    ASSERT_EQ(src.Fill(&right, ValueOf('f', Key())), Result::Ok);
    copy();
    EXPECT_EQ(copy(), (std::vector<std::string>{"wabef", "wwwcf"}));
    u16* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(src.Lock(pixels, pitch), Result::Ok);
    // Written through the locked pointer, not through At or Fill. The 'a' turns into a key pixel,
    // so the ground shows at column 1.
    pixels[0] = Key();
    ASSERT_EQ(src.Unlock(), Result::Ok);
    EXPECT_EQ(copy(), (std::vector<std::string>{"wwbef", "wwwcf"}));
    EXPECT_EQ(copy(), (std::vector<std::string>{"wwbef", "wwwcf"}));
    // Now 'b' is transparent and the former key is an ordinary value. The ground has to stay at
    // (2, 0), and the old key value has to be drawn at (1, 1).
    src.SetColorKey(ValueOf('b', Key()));
    copy();
    Surface dst = Make({"wwwww", "wwwww"});
    ASSERT_EQ(Surface::Blit(dst, &at, src, nullptr, true), Result::Ok);
    EXPECT_EQ(dst.At(2, 0), ValueOf('w', Key()));
    EXPECT_EQ(dst.At(1, 1), Key());
}

TEST_P(SurfaceFormats, BlitsWhollyOutsideDrawNothing)
{
    Surface src = Make({"ab", "cd"});
    Surface dst = Make({"www", "www"});
    // Each rectangle just touches an edge: {-2, 0, 0, 2} ends at column 0, which it excludes, so
    // no pixel is shared.
    for (SurfaceRect r : {SurfaceRect{-2, 0, 0, 2}, SurfaceRect{3, 0, 5, 2}, SurfaceRect{0, -2, 2, 0},
                          SurfaceRect{0, 2, 2, 4}})
    {
        EXPECT_EQ(Surface::Blit(dst, &r, src, nullptr, false), Result::Ok);
        EXPECT_EQ(Read(dst), (std::vector<std::string>{"www", "www"}));
    }
    // A right edge left of the left edge is a bad argument, unlike a valid rectangle that misses
    // the surface.
    const SurfaceRect reversed{2, 0, 0, 2};
    EXPECT_EQ(Surface::Blit(dst, &reversed, src, nullptr, false), Result::InvalidParams);
}

// The order of copying matters when the areas overlap. In the first case, going from the top down
// would overwrite row 1 with "fabcd" before it is read, and row 2 would become "kfabc" instead of
// "kfghi". The opposite move needs the opposite order, and moves within the same rows raise the
// same question for columns.
TEST_P(SurfaceFormats, SelfBlitOverlapsLikeMemmove)
{
    struct Case
    {
        SurfaceRect from, to;
        bool keyed;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> start = {"abcde", "fghij", "klmno", "pq.st"};
    // clang-format off
    const Case cases[] = {
        {{0, 0, 4, 3}, {1, 1, 5, 4}, false, {"abcde", "fabcd", "kfghi", "pklmn"}}, // down and right
        {{1, 1, 5, 4}, {0, 0, 4, 3}, false, {"ghije", "lmnoj", "q.sto", "pq.st"}}, // up and left
        {{0, 0, 4, 4}, {1, 0, 5, 4}, true, {"aabcd", "ffghi", "kklmn", "ppqss"}},  // same rows, keyed
        {{1, 0, 5, 4}, {0, 0, 4, 4}, true, {"bcdee", "ghijj", "lmnoo", "qqstt"}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        Surface s = Make(start);
        EXPECT_EQ(Surface::Blit(s, &c.to, s, &c.from, c.keyed), Result::Ok);
        EXPECT_EQ(Read(s), c.expected);
    }
    // Stretching within one surface reads the pixels as they were.
    Surface s = Make({"ab..", "cd..", "....", "...."});
    // The target covers the source: column 1 receives 'a' while columns 2 and 3 still need the 'b'
    // that stood there.
    const SurfaceRect from{0, 0, 2, 2}, to{0, 0, 4, 4};
    EXPECT_EQ(Surface::Blit(s, &to, s, &from, false), Result::Ok);
    EXPECT_EQ(Read(s), (std::vector<std::string>{"aabb", "aabb", "ccdd", "ccdd"}));
}

TEST_P(SurfaceFormats, FillClipsAndLockFollowsTheLostState)
{
    Surface s = Make({"aaaa", "aaaa", "aaaa"});
    // Clipped to columns 0 and 1 and rows 1 and 2 of the 4 by 3 surface.
    const SurfaceRect r{-1, 1, 2, 9};
    EXPECT_EQ(s.Fill(&r, ValueOf('z', Key())), Result::Ok);
    EXPECT_EQ(Read(s), (std::vector<std::string>{"aaaa", "zzaa", "zzaa"}));

    u16* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(s.Lock(pixels, pitch), Result::Ok);
    EXPECT_EQ(pixels, s.Row(0));
    // Locks don't nest: a second one is refused until Unlock, and an Unlock without a lock is an
    // error too.
    EXPECT_EQ(s.Lock(pixels, pitch), Result::SurfaceBusy);
    EXPECT_EQ(s.Unlock(), Result::Ok);
    EXPECT_EQ(s.Unlock(), Result::NotLocked);

    s.SetLost(true);
    EXPECT_EQ(s.Lock(pixels, pitch), Result::SurfaceLost);
    EXPECT_EQ(s.Fill(nullptr, 0), Result::SurfaceLost);
    // The destination is in order, so the error can come only from the lost source.
    Surface other = Make({"b"});
    EXPECT_EQ(Surface::Blit(other, nullptr, s, nullptr, false), Result::SurfaceLost);
    EXPECT_EQ(s.Restore(), Result::Ok);
    EXPECT_EQ(s.Lock(pixels, pitch), Result::Ok);
}

TEST(DisplayDevice, FaultsAndVideoMemory)
{
    platform::DisplayDevice::ClearFaults();
    platform::DisplayDevice::SetDefaultFormat(PixelFormat::Rgb555);
    platform::DisplayDevice device(nullptr);
    EXPECT_EQ(device.GetGreenMask(), 0x03E0);
    std::shared_ptr<Surface> s;
    // Room for exactly one surface of 8 * 4 pixels at two bytes each. The second request fails,
    // and system memory isn't charged to this limit.
    platform::DisplayDevice::InjectedFaults().videoMemoryBytes = 64;
    EXPECT_EQ(device.CreateSurface(8, 4, platform::SurfaceMemory::Video, s), Result::Ok);
    EXPECT_EQ(device.CreateSurface(8, 4, platform::SurfaceMemory::Video, s), Result::OutOfVideoMemory);
    EXPECT_EQ(device.CreateSurface(8, 4, platform::SurfaceMemory::System, s), Result::Ok);

    // The list holds one result, which the first restore uses up; the second then succeeds and
    // clears the lost state.
    platform::DisplayDevice::InjectedFaults().restoreAll = {Result::WrongMode};
    device.LoseAllSurfaces();
    EXPECT_TRUE(s->IsLost());
    EXPECT_EQ(device.RestoreAllSurfaces(), Result::WrongMode);
    EXPECT_EQ(device.RestoreAllSurfaces(), Result::Ok);
    EXPECT_FALSE(s->IsLost());

    std::shared_ptr<Surface> primary, back;
    ASSERT_EQ(device.CreatePrimarySurface(4, 2, true, primary), Result::Ok);
    ASSERT_EQ(device.GetAttachedBackBuffer(*primary, back), Result::Ok);
    ASSERT_EQ(back->Fill(nullptr, 0x1234), Result::Ok);
    EXPECT_EQ(device.Flip(*primary), Result::Ok);
    // The last pixel of the 4 by 2 primary shows the value filled into the back buffer, so the
    // flip brought the whole picture forward.
    EXPECT_EQ(primary->At(3, 1), 0x1234);
    platform::DisplayDevice::ClearFaults();
    platform::DisplayDevice::SetDefaultFormat(PixelFormat::Rgb565);
}

TEST(Window, ShowsFramesInTheirPixelFormat)
{
    platform::Window window("VXDRAW", "Title", false, 8, 4, nullptr, nullptr);
    if (!window.HasVideo())
        GTEST_SKIP() << "no video driver";
    struct Case
    {
        PixelFormat format;
        u16 pixel;
        uint32_t rgb;
    };
    // Each pixel has one channel at full strength. Green tells the formats apart: six bits,
    // 0x07E0, in Rgb565 and five, 0x03E0, in Rgb555.
    const Case cases[] = {
        {PixelFormat::Rgb565, 0xF800, 0xFF0000}, {PixelFormat::Rgb565, 0x07E0, 0x00FF00},
        {PixelFormat::Rgb565, 0x001F, 0x0000FF}, {PixelFormat::Rgb555, 0x7C00, 0xFF0000},
        {PixelFormat::Rgb555, 0x03E0, 0x00FF00}, {PixelFormat::Rgb555, 0x001F, 0x0000FF},
    };
    for (const Case& c : cases)
    {
        Surface frame(8, 4, c.format);
        ASSERT_EQ(frame.Fill(nullptr, c.pixel), Result::Ok);
        ASSERT_TRUE(window.Present(frame));
        uint32_t rgb = 0;
        ASSERT_TRUE(window.ReadShownPixel(3, 2, rgb));
        // Channels are widened by the display; compare their top bits.
        EXPECT_EQ(rgb & 0xE0E0E0, c.rgb & 0xE0E0E0) << std::hex << c.pixel;
    }
}

TEST(Window, PresentsHeadless)
{
    platform::Window window("VXDRAW", "Title", false, 32, 16, nullptr, nullptr);
    Surface frame(32, 16, PixelFormat::Rgb555);
    ASSERT_EQ(frame.Fill(nullptr, 0x7C00), Result::Ok);
    // With the dummy driver the frame goes through the whole path; without any video nothing fails.
    EXPECT_EQ(window.Present(frame), window.HasVideo());
    EXPECT_EQ(window.SendMessage(1, 2, 3), 0);
    EXPECT_EQ(window.GetClassName(), "VXDRAW");
}

} // namespace
