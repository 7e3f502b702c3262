#include "RecordBytes.h"
#include "game/characters/TFNoiseRecord.h"
#include "game/characters/TFTimedSilhouette.h"
#include "game/world/TFSector.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{

TEST(TimedSilhouette, AlphaRampsOverTheFramesAndTheEndFadesOut)
{
    TFTimedSilhouette s;
    s.Start(0, 0.04f);
    EXPECT_FALSE(s.IsRunning()); // under one frame: no silhouette
    s.Start(0, 1.0f);
    EXPECT_EQ(s.framesTotal, 20u);
    s.Advance();
    EXPECT_EQ(s.alpha, 43);
    for (int i = 0; i < 18; ++i)
        s.Advance();
    EXPECT_EQ(s.alpha, 97);
    s.Advance(); // the last frame keeps the alpha and turns the next mark into a fade-out
    EXPECT_EQ(std::tuple(s.IsRunning(), s.alpha, s.fading, s.seconds), std::tuple(false, u16(97), u8(1), 1.0f));

    s.Start(1, 0.5f); // fading out: 10 frames, falling towards 40
    s.Advance();
    EXPECT_EQ(s.alpha, 40 + 9 * 60 / 10);
}

// A saved silhouette counts down within its run: one with more frames left than its run has
// (damaged bytes) is refused, not divided by on its next frame.
TEST(TimedSilhouette, ASavedCountPastItsRunIsRefused)
{
    TempDir dir;
    TFTimedSilhouette saved;
    saved.Start(0, 1.0f);
    saved.Advance();
    const std::string bytes = SaveToBytes(dir, [&](VXFile& file) { return saved.Serialize(file); });
    TFTimedSilhouette read;
    ASSERT_TRUE(LoadFromBytes(dir, bytes, [&](VXFile& file) { return read.Serialize(file); }));
    EXPECT_EQ(std::tuple(read.framesLeft, read.framesTotal), std::tuple(saved.framesLeft, saved.framesTotal));

    std::string damaged = bytes;
    const u32 none = 0;
    damaged.replace(4, 4, reinterpret_cast<const char*>(&none), 4); // a run of no frames, 19 left
    EXPECT_FALSE(LoadFromBytes(dir, damaged, [&](VXFile& file) { return read.Serialize(file); }));
}

TEST(NoiseRecord, RadiusFollowsTheOrderAndTheGround)
{
    struct Case
    {
        u32 code, material;
        u16 want;
        TFNoiseRecord::RadiusRule rule;
    };
    const Case cases[] = {
        {20, 5, 200, TFNoiseRecord::kSetWithBox},  // table 1 on material 5
        {10, 5, 400, TFNoiseRecord::kSetWithBox},  // table 2
        {127, 10, 50, TFNoiseRecord::kSetWithBox}, // table 3 knows material 10
        {20, 10, 77, TFNoiseRecord::kUnchanged},   // table 1 does not
        {20, 11, 77, TFNoiseRecord::kUnchanged},   // nor a material past the tables
        {1, 0, 15, TFNoiseRecord::kSetKeepingBox},
        {30, 0, 80, TFNoiseRecord::kSetWithBox},
        {65, 0, 200, TFNoiseRecord::kSetWithBox},
        {TFNoiseRecord::kNoOrder, 0, 0, TFNoiseRecord::kSetWithBox},
    };
    for (const Case& c : cases)
    {
        u16 radius = 77;
        EXPECT_EQ(TFNoiseRecord::RadiusForOrder(c.code, c.material, radius), c.rule) << c.code;
        EXPECT_EQ(radius, c.want) << c.code << " on " << c.material;
    }
}

TEST(NoiseRecord, UpdateSetsTheBoxUnlessSilentOrKeeping)
{
    TFNoiseRecord noise;
    VXGeoBoundingBox2D box;
    noise.Update(VXGeoPoint2D(500, 400), nullptr, 2, 12.7f, true, 20, 0, box); // radius 20
    EXPECT_EQ(std::tuple(noise.radius, noise.height, noise.layer), std::tuple(u16(20), u16(12), u16(2)));
    EXPECT_EQ(std::tuple(box.min.x, box.max.x), std::tuple(380.f, 620.f));
    EXPECT_FLOAT_EQ(box.max.y, 400 + 20 * 0.57357645f + 100);

    const VXGeoBoundingBox2D before = box;
    noise.Update(VXGeoPoint2D(500, 400), nullptr, 2, 0, true, 1, 0, box); // code 1: 15, box kept
    EXPECT_EQ(noise.radius, 15);
    EXPECT_EQ(box.min.x, before.min.x);

    TFSector building(0x2000);
    noise.Update(VXGeoPoint2D(10, 10), &building, 0, 0, true, 20, 0, box);
    EXPECT_EQ(noise.radius, 0);
    EXPECT_EQ(box.min.x, before.min.x);
    noise.Update(VXGeoPoint2D(10, 10), nullptr, 0, 0, false, 20, 0, box); // not active
    EXPECT_EQ(noise.radius, 0);
}

TEST(NoiseRecord, SavesTwentyEightBytesWithoutTheSector)
{
    TFSector sector(0);
    TFNoiseRecord noise;
    noise.point = VXGeoPoint2D(1.5f, -2.0f);
    noise.sector = &sector;
    noise.layer = 3;
    noise.radius = 150;
    noise.height = 9;
    TempDir dir;
    const std::string bytes = SaveToBytes(dir, [&noise](VXFile& f) { return noise.Serialize(f); });
    RecordBytes want;
    want.Put(1.5f).Put(-2.0f).U32(0).U16(3).U16(0).U32(3).U16(150).U16(9).U32(0);
    EXPECT_EQ(bytes, want.Bytes());
    ASSERT_EQ(bytes.size(), TFNoiseRecord::kSavedSize);

    // Whatever the sector bytes hold, a loaded record has no sector until the next update.
    std::string stale = bytes;
    stale[8] = '\x7F';
    TFNoiseRecord loaded;
    loaded.sector = &sector;
    ASSERT_TRUE(LoadFromBytes(dir, stale, [&loaded](VXFile& f) { return loaded.Serialize(f); }));
    EXPECT_EQ(std::tuple(loaded.sector, loaded.layer, loaded.radius, loaded.point.y),
              std::tuple(static_cast<TFSector*>(nullptr), u16(3), u16(150), -2.0f));
    EXPECT_FALSE(LoadFromBytes(dir, bytes.substr(0, 27), [&loaded](VXFile& f) { return loaded.Serialize(f); }));
}

} // namespace
