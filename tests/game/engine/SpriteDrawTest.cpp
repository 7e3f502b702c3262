/*
 * Checks how a sprite's frame becomes pixels: cutting by masks, outlines, click tests, view boxes
 * at different zooms, saved state, and drawing straight into the screen. Each fixture builds a
 * draw manager, then a data folder that writes its own frames and scripts, then sprites that use
 * both, and takes them down in reverse. Most tests draw once first, because the frame's size, mask
 * flag and outline come from that drawing. The last test runs two equal sprites down two drawing
 * paths and demands the same screen and the same leftover state. Masks reach a sprite through the
 * global hook TFSpriteLevel::collectMasks, which must be cleared after use.
 */
#include "game/engine/TFSprite.h"

#include "SpriteTestData.h"

#include "TempDir.h"

#include "VXLibNG/VXDrawManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// The value a hidden pixel takes in these Rgb565 images. Expected rows use it to show where a mask
// cut the frame.
constexpr u16 K = 0x07C0;
constexpr u16 C = 0x1234;
constexpr u16 Shadow = 0x2964; // the default level shadow colour

// A viewport over plain memory.
struct Image
{
    Image(u16 w, u16 h, std::vector<u16> p) : pixels(std::move(p))
    {
        view.width = w;
        view.height = h;
        // The pitch counts bytes, and a 16-bit pixel takes two.
        view.pitch = w * 2;
        view.bitDepth = 16;
        // The view points into this object's own vector, so the vector must not be resized, and a
        // copied Image would have a view onto the pixels of the one it came from.
        view.pixels = pixels.data();
    }
    std::vector<u16> pixels;
    VXViewport view;
};

// Frame 8: 16 x 2 opaque; frame 9: 3 x 1 {colour, shadow, transparent}.
void DrawFrames(TFSpriteBankWriter& writer)
{
    writer.AddSpanFrame(TFSpriteImage{16, 2, std::vector<u16>(32, C)});
    writer.AddSpanFrame(TFSpriteImage{3, 1, {C, TFSpriteImage::kShadow, TFSpriteImage::kTransparent}});
}

class SpriteDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The format is global and is set before the manager and the frames are made, since K and
        // the other expected values belong to Rgb565.
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
        data = std::make_unique<SpriteDataFolder>(dir.Path(), 8, DrawFrames);
        data->holder.SetDrawManager(manager.get());
        // Frames 8 and 9 are the two from DrawFrames: animation 3 shows the opaque block,
        // animation 4 the three-pixel row. The profile's maxWidth of 16 matches the wider one.
        TFSpriteScriptProfile p = DirectionalProfile("Hero", {Sequence(3, 8, 1, 0), Sequence(4, 9, 1, 0)});
        p.maxWidth = 16;
        data->Script("Data\\Characters\\hero.tfs", {p});
        data->Script("Data\\Characters\\blip00.tfs", {DirectionalProfile("Blip 00", {Sequence(3, 1, 1, 5)})});
        sprite = std::make_unique<TFSprite>();
        sprite->SetScriptProfile(0, "hero", "Hero", 0);
    }
    void TearDown() override
    {
        // The hook outlives the test, so it is cleared first. The data folder's holder was given a
        // raw pointer to the manager, so the manager goes last.
        TFSpriteLevel::collectMasks = nullptr;
        sprite.reset();
        data.reset();
        manager.reset();
    }
    void Place(float x, float y)
    {
        // SetMapPoint changes only one form of the position; Validate then brings the rest into
        // line before anything draws or tests against it.
        sprite->GetPosition().SetMapPoint(VXGeoPoint2D(x, y));
        sprite->GetPosition().Validate();
    }

    TempDir dir;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<SpriteDataFolder> data;
    std::unique_ptr<TFSprite> sprite;
};

} // namespace

// A mask row starts with the number of bytes that follow it. Next comes a control byte: n means n
// literal bytes, 0x80 | n means the next byte repeated n times. The highest bit is the leftmost
// pixel, and a set bit hides. So 2, 0x82, 0xFF hides 16 pixels.
TEST_F(SpriteDrawTest, MasksCutTheFrame)
{
    sprite->SetAnimation(3, 0);
    sprite->Draw(TFSpriteDrawParams{}); // sizes the frame: 16 x 2
    struct Case
    {
        const char* name;
        VXGeoBoundingBox2D box;
        std::vector<u8> data;
        std::vector<u16> row0, row1;
    };
    const std::vector<u16> full(16, C);
    // Builds an expected row: all C, with K in the given column ranges. Both ends are included, so
    // {0, 15} covers the whole row.
    auto row = [](std::initializer_list<std::pair<int, int>> keyed)
    {
        std::vector<u16> r(16, C);
        for (auto [a, b] : keyed)
            for (int x = a; x <= b; ++x)
                r[size_t(x)] = K;
        return r;
    };
    // For "left part outside" the box starts at -4, and 0x0F, 0xF0 set mask columns 4 to 11, which
    // land on frame columns 0 to 7. In "top part outside" the first row lies above the frame but
    // its bytes must still be stepped over to reach 0x0F, which hides columns 4 to 7. The last
    // case claims 40 bytes where two remain: the first row is cut and the second left whole.
    const std::vector<Case> cases = {
        {"repeated 0xFF over 16 pixels", {0, 0, 16, 1}, {2, 0x82, 0xFF}, row({{0, 15}}), full},
        {"fully right of the frame", {17, 0, 25, 1}, {2, 0x81, 0xFF}, full, full},
        {"fully below the frame", {0, 2, 8, 3}, {2, 0x81, 0xFF}, full, full},
        {"left part outside", {-4, 0, 12, 1}, {3, 0x02, 0x0F, 0xF0}, row({{0, 7}}), full},
        {"right part outside", {10, 0, 26, 1}, {2, 0x82, 0xFF}, row({{10, 15}}), full},
        {"top part outside", {0, -1, 8, 1}, {2, 0x01, 0xFF, 2, 0x01, 0x0F}, row({{4, 7}}), full},
        {"rows longer than the data", {0, 0, 16, 2}, {40, 0x82, 0xFF}, row({{0, 15}}), full},
    };
    for (const Case& c : cases)
    {
        // ApplyMask writes into the pixels, so each case starts from a fresh opaque image.
        Image image(16, 2, std::vector<u16>(32, C));
        sprite->ApplyMask(TFSpriteMask{c.box, c.data.data(), c.data.size()}, image.view, VXGeoPoint2D(0, 0));
        EXPECT_EQ(std::vector<u16>(image.pixels.begin(), image.pixels.begin() + 16), c.row0) << c.name;
        EXPECT_EQ(std::vector<u16>(image.pixels.begin() + 16, image.pixels.end()), c.row1) << c.name;
    }

    // Edges: what the mask hides keeps a line where the figure meets its background.
    Image edges(16, 2, std::vector<u16>(32, C));
    edges.pixels[0] = K;
    edges.pixels[1] = Shadow;
    // 0xF0 covers columns 0 to 3. Column 0 is already background and stays K, column 1 is the
    // first figure pixel beside it and takes the edge colour even though it is shadow, columns 2
    // and 3 become K, and column 4 lies outside the set bits.
    const std::vector<u8> cover = {2, 0x81, 0xF0};
    sprite->ApplyMaskEdges(TFSpriteMask{{0, 0, 8, 1}, cover.data(), cover.size()}, edges.view, VXGeoPoint2D(0, 0),
                           0x0F0F);
    EXPECT_EQ(std::vector<u16>(edges.pixels.begin(), edges.pixels.begin() + 5),
              (std::vector<u16>{K, 0x0F0F, K, K, C}));
}

TEST_F(SpriteDrawTest, OutlineJoinsGapsAndDropsLonePixels)
{
    Image image(8, 2, {C, C, K, C, C, K, K, K, /**/ K, C, K, K, C, C, C, C});
    sprite->BuildOutline(image.view, VXGeoVector2D(8, 2));
    const std::vector<u16>& o = sprite->GetOutline();
    // Row 0 has pixels at 0, 1, 3 and 4; the one-pixel gap is joined, giving the pair 0, 4. Row 1
    // loses its lone pixel at 1 and keeps the run from 4, giving 4, 8. An end inside the row is
    // the last opaque column, while a run that reaches the right side ends at the width, 8, and
    // not at 7.
    EXPECT_EQ(std::vector<u16>(o.begin(), o.begin() + 8), (std::vector<u16>{2, 8, 2, 0, 4, 2, 4, 8}));
    EXPECT_EQ(sprite->GetOutlineLeft(), 0);
    EXPECT_EQ(sprite->GetOutlineRight(), 4);

    // Four columns wider than the image, so that lines to the right of a run have room.
    const VXSurfaceId surface = manager->CreateSurface(12, 2);
    // Reads the surface as text, row after row, and then blanks it, so each check sees one
    // DrawOutline call only.
    auto marked = [&]
    {
        VXViewport v;
        EXPECT_TRUE(manager->GetViewport(surface, v));
        std::string out;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 12; ++x)
                out += v.At(x, y) == 0x7777 ? '#' : '.';
        manager->ReleaseViewport(v);
        manager->FillRect(surface, nullptr, 0);
        return out;
    };
    manager->FillRect(surface, nullptr, 0);
    VXGeoVector2D offset;
    EXPECT_TRUE(sprite->DrawOutline(surface, 0x7777, 2, offset, 0));
    // Lines are two pixels wide and lie outside the run. Row 0 (0, 4) gets columns 5 and 6, its
    // left line falling off the surface; row 1 (4, 8) gets 2, 3 and 9, 10.
    EXPECT_EQ(marked(), ".....##....." "..##.....##.");
    EXPECT_TRUE(sprite->DrawOutline(surface, 0x7777, 2, offset, 1)); // shifted clear of the left edge
    // The shift is handed back to the caller: two columns, just enough to bring row 0's left line
    // to columns 0 and 1. Row 1's right line then loses its last column at the surface edge.
    EXPECT_EQ(offset, VXGeoVector2D(2, 0));
    EXPECT_EQ(marked(), "##.....##..." "....##.....#");
    // With 3 in place of 2 the surface must stay blank.
    sprite->DrawOutline(surface, 0x7777, 3, offset, 0);
    EXPECT_EQ(marked(), std::string(24, '.'));
}

TEST_F(SpriteDrawTest, HitTestSeesShadowsAndHiddenParts)
{
    const VXSurfaceId surface = manager->CreateSurface(16, 4);
    sprite->SetAnimation(4, 0);
    Place(10, 20);
    TFSpriteDrawParams params;
    params.surface = surface;
    params.applyMasks = 1;
    TFSpriteLevel::collectMasks = [](const TFSprite&, u32, std::vector<TFSpriteMask>& masks)
    {
        // TFSpriteMask is given a pointer to these bytes, so they are static to outlive the
        // callback. The eight set bits cover the whole three-pixel frame.
        static const u8 cover[] = {2, 0x81, 0xFF};
        masks.push_back(TFSpriteMask{{10, 20, 18, 21}, cover, sizeof cover});
    };
    ASSERT_TRUE(sprite->Draw(params));
    EXPECT_TRUE(sprite->IsFrameMasked());
    struct Case
    {
        float x, y;
        u8 shadow;
        bool hit;
    };
    // The frame lies at x 10 to 12 on row 20. The colour pixel is hit although the mask hides it,
    // the shadow pixel only when shadows count, and the transparent pixel never. The last two
    // points fall just right of and just below the frame.
    for (const Case& c : {Case{10, 20, 0, true}, Case{11, 20, 0, false}, Case{11, 20, 1, true},
                          Case{12, 20, 1, false}, Case{13, 20, 1, false}, Case{10, 21, 1, false}})
        EXPECT_EQ(sprite->HitTest(VXGeoPoint2D(c.x, c.y), surface, c.shadow), c.hit) << c.x << " " << int(c.shadow);

    // Drawn straight into the screen, the frame never reached the sprite's surface: the click test
    // decodes it there.
    TFSpriteLevel::collectMasks = nullptr;
    // Wipes the frame decoded by the first half; otherwise the hits below could come from those
    // old pixels.
    manager->FillRect(surface, nullptr, manager->GetColorKey(surface));
    params.applyMasks = 0;
    ASSERT_TRUE(sprite->DrawInView(params, VXSURFACE_BACKBUFFER, VXGeoBoundingBox2D(0, 0, 64, 48), 1.0f));
    EXPECT_FALSE(sprite->IsFrameMasked());
    EXPECT_TRUE(sprite->HitTest(VXGeoPoint2D(10, 20), surface, 0));
    EXPECT_TRUE(sprite->HitTest(VXGeoPoint2D(11, 20), surface, 1));
}

TEST_F(SpriteDrawTest, ViewBoxesAtEachZoom)
{
    sprite->SetAnimation(3, 0);
    // IsInView works from the size of the drawn frame, so a draw has to come first.
    sprite->Draw(TFSpriteDrawParams{}); // 16 x 2
    Place(3, 0);
    const VXGeoBoundingBox2D view(0, 0, 100, 100);
    struct Case
    {
        float zoom;
        VXGeoBoundingBox2D source, destination;
    };
    // Position and size both scale: at zoom 2, x 3 becomes 6 and 16 columns become 32, ending at
    // 38. At zoom 0.5, 14 source columns (1 to 15) fill 7 on the screen (2 to 9).
    for (const Case& c : {Case{1.0f, {0, 0, 16, 2}, {3, 0, 19, 2}}, Case{2.0f, {0, 0, 16, 2}, {6, 0, 38, 4}},
                          // An odd start column moves one right on both sides.
                          Case{0.5f, {1, 0, 15, 0}, {2, 0, 9, 0}}})
    {
        VXGeoBoundingBox2D s, d;
        EXPECT_TRUE(sprite->IsInView(view, c.zoom, s, d)) << c.zoom;
        EXPECT_EQ(s.min, c.source.min) << c.zoom;
        EXPECT_EQ(s.max, c.source.max) << c.zoom;
        EXPECT_EQ(d.min, c.destination.min) << c.zoom;
        EXPECT_EQ(d.max, c.destination.max) << c.zoom;
    }
    VXGeoBoundingBox2D s, d;
    EXPECT_FALSE(sprite->IsInView(VXGeoBoundingBox2D(40, 40, 60, 60), 1.0f, s, d));
}

TEST_F(SpriteDrawTest, SaveRoundTripWithTheReplacementActive)
{
    TFSprite saved;
    // With 16 directions per animation, direction 3 plays the fourth sequence of animation 3, so a
    // load that fell back to sequence 0 would be noticed.
    saved.GetPosition().direction = 3;
    // Moved on the map with the world point not yet worked out.
    saved.GetPosition().SetMapPoint(VXGeoPoint2D(40.0f, 30.0f));
    saved.SetScriptProfile(TFSpriteScriptor::kCharactersWithBlip, "hero", "Hero", 0);
    saved.AddReplacement(4, 3);
    saved.PlayAnimation(nullptr, 3, 1, 0);
    const std::string path = dir / "sprite.sav";
    {
        // The inner block ends the file object's life before the bytes are read back from disk.
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(saved.Serialize(file));
    }
    const std::string bytes = TempDir::Read(path);
    auto load = [&](const std::string& stored, TFSprite& into)
    {
        const std::string name = dir / "load.sav";
        dir.Write("load.sav", stored);
        VXFile file;
        EXPECT_EQ(file.Open(name, VXFILE_READ), VXFILE_OK);
        return into.Serialize(file);
    };
    TFSprite loaded;
    // The target gets both profiles before loading, the blip in slot 1 as the replacement. The
    // record's active replacement needs those tables, as the refusal at the end of the test shows.
    loaded.SetScriptProfile(TFSpriteScriptor::kCharacters, "hero", "Hero", 0);
    loaded.SetScriptProfile(TFSpriteScriptor::kCharacters, "blip00", "Blip 00", 1);
    ASSERT_TRUE(load(bytes, loaded));
    EXPECT_TRUE(loaded.IsReplacementActive());
    EXPECT_EQ(loaded.GetSequence(), saved.GetSequence());
    EXPECT_EQ(loaded.GetFrameIdAt(loaded.GetSequence(), 0), 1u); // the blip's frame
    EXPECT_EQ(loaded.GetReplacedAnimations(), (std::vector<u32>{4}));
    EXPECT_EQ(loaded.GetReplacingAnimations(), (std::vector<u32>{3}));
    EXPECT_EQ(loaded.GetPosition().direction, 3);
    // The sprite was saved with its world point still pending. The load must keep that state, so
    // that Validate works from the map point and leaves it at 40, 30.
    loaded.GetPosition().Validate();
    EXPECT_EQ(loaded.GetPosition().mapPoint, VXGeoPoint2D(40.0f, 30.0f));

    // Damaged records are refused. Offsets: signature 16, sequence 16, frame 18, animation 26,
    // replacement flag 31, pair count 75, first pair 79.
    struct Case
    {
        const char* name;
        size_t at;
        std::string value;
    };
    // Values are stored low byte first: \x1c\x01 is 284 and \xe7\x03 is 999. The lengths are
    // passed explicitly because a zero byte would otherwise end the string. The playing animation
    // is tried with 284, but a pair already fails at 283.
    for (const Case& c : {Case{"animation past 283", 26, std::string("\x1c\x01\0\0", 4)},
                          Case{"sequence past the table", 16, std::string("\xe7\x03", 2)},
                          Case{"frame past the sequence", 18, std::string("\x05\0", 2)},
                          Case{"pair count past the file", 75, std::string("\xff\xff\0\0", 4)},
                          Case{"pair animation 283", 79, std::string("\x1b\x01\0\0", 4)}})
    {
        std::string damaged = bytes;
        // Replaces as many bytes as it inserts, so the record keeps its length and the later
        // offsets stay true.
        damaged.replace(c.at, c.value.size(), c.value);
        TFSprite target;
        // The target has both profiles, like the saved sprite, so only the damaged field can cause
        // the refusal.
        target.SetScriptProfile(TFSpriteScriptor::kCharactersWithBlip, "hero", "Hero", 0);
        EXPECT_FALSE(load(damaged, target)) << c.name;
    }
    TFSprite plain; // no replacement tables for an active replacement
    plain.SetScriptProfile(TFSpriteScriptor::kCharacters, "hero", "Hero", 0);
    EXPECT_FALSE(load(bytes, plain));
}

namespace
{

// Frames 8 to 11 of the straight-drawing comparison: span frames with holes, shadows, pixels in
// the level's shadow colour and in the other format's key, empty rows; a dictionary frame; a
// one-pixel frame.
u16 PatternPixel(int x, int y)
{
    // Row 2 is wholly empty, and rows 3 and 6 start with as many empty pixels as their row number.
    if (y == 2 || (y % 3 == 0 && x < y))
        return TFSpriteImage::kTransparent;
    // 7 and 11 share no factor, so 11 neighbouring columns meet each remainder once and a wide row
    // mixes all the kinds. On row 0, column 0 is transparent, column 2 gives 14 % 11 = 3, and
    // column 8 gives 56 % 11 = 1, a shadow.
    switch ((x * 7 + y * 13) % 11)
    {
    case 0:
        return TFSpriteImage::kTransparent;
    case 1:
        return TFSpriteImage::kShadow;
    case 2:
        // An ordinary pixel that merely has the shadow's colour, as opposed to the kShadow marker
        // above.
        return Shadow;
    case 3:
        return 0x03E0;
    default:
        return TFSpriteImage::KeepOpaque(static_cast<u16>(0x1000 + x * 37 + y * 101));
    }
}

TFSpriteImage Pattern(u16 w, u16 h)
{
    TFSpriteImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.push_back(PatternPixel(x, y));
    return image;
}

// The order of the calls fixes the ids 8 to 11, which the hero script plays as frames 0 to 3. The
// largest frame, 16 x 9, sets the profile's maximum and the size of the sprite surface.
void ComparisonFrames(TFSpriteBankWriter& writer)
{
    writer.AddSpanFrame(Pattern(13, 7));
    writer.BeginDictionary();
    writer.AddDictionaryFrame(Pattern(12, 5));
    writer.EndDictionary();
    writer.AddSpanFrame(TFSpriteImage{1, 1, {0x4321}});
    writer.AddSpanFrame(Pattern(16, 9));
}

// Run-length rows of a mask: literal runs on even rows, a repeated byte on odd ones.
std::vector<u8> MaskData(int w, int h, u8 seed)
{
    std::vector<u8> data;
    const int bytes = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
    {
        if (y % 2)
        {
            data.insert(data.end(), {2, static_cast<u8>(0x80 | bytes), static_cast<u8>(seed ^ (y * 0x35))});
            continue;
        }
        data.push_back(static_cast<u8>(1 + bytes));
        data.push_back(static_cast<u8>(bytes));
        for (int i = 0; i < bytes; ++i)
            data.push_back(static_cast<u8>(seed * (i + 3) + y * 29));
    }
    return data;
}

class SpriteDrawInViewTest : public testing::TestWithParam<platform::PixelFormat>
{
protected:
    void SetUp() override
    {
        platform::DisplayDevice::SetDefaultFormat(GetParam());
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(64, 48, 1));
        data = std::make_unique<SpriteDataFolder>(dir.Path(), 8, ComparisonFrames);
        data->holder.SetDrawManager(manager.get());
        data->holder.CreateNightDictionaries();
        data->holder.CreateFogDictionaries();
        TFSpriteScriptProfile p = DirectionalProfile("Hero", {Sequence(3, 8, 4, 1, 0)});
        p.maxWidth = 16;
        p.maxHeight = 9;
        data->Script("Data\\Characters\\hero.tfs", {p});
        // Both sprites are set up alike, so a difference in the results can only come from the way
        // they are drawn.
        for (auto* sprite : {&before, &after})
        {
            *sprite = std::make_unique<TFSprite>();
            (*sprite)->SetScriptProfile(0, "hero", "Hero", 0);
            (*sprite)->SetAnimation(3, 0);
        }
        surface = manager->CreateSurface(16, 9);
    }
    void TearDown() override
    {
        TFSpriteLevel::collectMasks = nullptr;
        before.reset();
        after.reset();
        data.reset();
        manager.reset();
        // The default format is global, so the Rgb555 run must not leave it changed for later
        // tests.
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
    }
    std::vector<u16> Screen()
    {
        VXViewport v;
        EXPECT_TRUE(manager->GetViewport(VXSURFACE_BACKBUFFER, v));
        std::vector<u16> pixels;
        // Copies row by row, which holds even where a row's pitch is larger than its visible
        // width.
        for (int y = 0; y < v.height; ++y)
            pixels.insert(pixels.end(), v.Row(y), v.Row(y) + v.width);
        manager->ReleaseViewport(v);
        return pixels;
    }

    TempDir dir;
    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<SpriteDataFolder> data;
    std::unique_ptr<TFSprite> before, after;
    VXSurfaceId surface = 0;
};

} // namespace

// Drawing straight into the screen gives the pixels of decoding into the sprite's surface and
// blitting it keyed: every frame kind and decoding, both masks, each zoom, and frames cut by every
// edge of the view and of the screen.
TEST_P(SpriteDrawInViewTest, SameAsDecodingAndBlitting)
{
    // The sizes must match the boxes built in the hook below: 12 x 4 and 9 x 20.
    const std::vector<u8> maskA = MaskData(12, 4, 0x5B), maskB = MaskData(9, 20, 0xC3);
    TFSpriteLevel::collectMasks = [&](const TFSprite& sprite, u32, std::vector<TFSpriteMask>& masks)
    {
        // The masks are placed from the frame's own box, so they follow it to every position. One
        // overhangs the left side, the other the top, and they overlap in columns 5 to 8. The
        // one-pixel frame lies outside both.
        const VXGeoPoint2D at = sprite.GetFrameBox().min;
        masks.push_back(TFSpriteMask{{at.x - 3, at.y + 1, at.x + 9, at.y + 5}, maskA.data(), maskA.size()});
        masks.push_back(TFSpriteMask{{at.x + 5, at.y - 2, at.x + 14, at.y + 18}, maskB.data(), maskB.size()});
    };
    struct Decoding
    {
        u32 flags, set;
    };
    const Decoding decodings[] = {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {8, 0}, {8, 1}, {4, 0}};
    // The second view starts at a fraction of a pixel to bring rounding into play; the third is
    // smaller than the screen, so frames are cut by the view where the screen goes on.
    const VXGeoBoundingBox2D views[] = {{0, 0, 64, 48}, {0.5f, 0.25f, 64.5f, 48.25f}, {10, 6, 40, 30}};
    const float xs[] = {-8, 0, 27, 55}, ys[] = {-4, 0, 21, 44};
    int cases = 0, drawn = 0;
    for (u16 frame = 0; frame < 4; ++frame)
        for (const Decoding& decoding : decodings)
            for (u8 masks = 0; masks < 3; ++masks)
                for (float zoom : {1.0f, 0.5f, 2.0f})
                    for (const VXGeoBoundingBox2D& view : views)
                        for (float x : xs)
                            for (float y : ys)
                            {
                                TFSpriteDrawParams params;
                                params.surface = surface;
                                params.flags = decoding.flags;
                                params.dictionarySet = decoding.set;
                                params.flatColour = 0x1357;
                                params.applyMasks = masks != 0;
                                params.edgeMode = masks == 2;
                                params.edgeColour = 0x0F0F;
                                for (auto* sprite : {&before, &after})
                                {
                                    (*sprite)->SetPlayPosition((*sprite)->GetSequence(), frame, 0);
                                    (*sprite)->GetPosition().SetMapPoint(VXGeoPoint2D(x, y));
                                    (*sprite)->GetPosition().Validate();
                                    (*sprite)->ComputeFrameBox(view, zoom);
                                }
                                // Both paths start from the same filled screen, so pixels that
                                // neither touches compare equal.
                                manager->FillRect(VXSURFACE_BACKBUFFER, nullptr, 0x5A5A);
                                const std::vector<u16> blank = Screen();
                                // What the decoders leave alone (a dictionary frame in shadow-black
                                // or flat mode) stays transparent.
                                manager->FillRect(surface, nullptr, manager->GetColorKey(surface));
                                ASSERT_TRUE(before->Draw(params));
                                VXGeoBoundingBox2D s, d;
                                // A frame out of view is not blitted and the expected screen stays
                                // blank; DrawInView must still return true for it.
                                if (before->IsInView(view, zoom, s, d))
                                    manager->Blit(surface, &s, VXSURFACE_BACKBUFFER, &d, VXBLIT_SOURCECOLORKEY);
                                const std::vector<u16> expected = Screen();
                                manager->FillRect(VXSURFACE_BACKBUFFER, nullptr, 0x5A5A);
                                ASSERT_TRUE(after->DrawInView(params, VXSURFACE_BACKBUFFER, view, zoom));
                                ++cases;
                                drawn += expected != blank;
                                ASSERT_EQ(Screen(), expected)
                                    << "frame " << frame << " flags " << decoding.flags << " set " << decoding.set
                                    << " masks " << int(masks) << " zoom " << zoom << " view " << view.min.x
                                    << " at " << x << "," << y;
                                // Straight drawing must also leave the same mask flag and outline
                                // behind, because callers read them after the draw.
                                ASSERT_EQ(after->IsFrameMasked(), before->IsFrameMasked());
                                ASSERT_EQ(after->GetOutline(), before->GetOutline()) << "frame " << frame;
                                ASSERT_EQ(after->GetOutlineLeft(), before->GetOutlineLeft());
                                ASSERT_EQ(after->GetOutlineRight(), before->GetOutlineRight());
                            }
    // Most placements show some of the frame.
    EXPECT_GT(drawn, cases / 4);
}

// Both formats are run because the key colour differs between them: a value that is the key in one
// is a plain colour in the other.
INSTANTIATE_TEST_SUITE_P(Formats, SpriteDrawInViewTest,
                         testing::Values(platform::PixelFormat::Rgb565, platform::PixelFormat::Rgb555));
