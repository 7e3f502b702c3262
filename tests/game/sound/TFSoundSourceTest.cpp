// The level's sound sources: chunk 'LOUD' written by our level writer, the manager's slots and the
// noise the NPCs hear.

#include "TempDir.h"

#include "VXLibNG/VXFile.h"
#include "game/sound/TFSound.h"
#include "game/sound/TFSoundSource.h"
#include "game/sound/TFSoundSourceManager.h"
#include "RecordingSoundLibrary.h"
#include "tools/ChunkWriter.h"
#include "tools/LevelWriter.h"

#include <gtest/gtest.h>

namespace
{

class SoundSourceTest : public ::testing::Test
{
protected:
    void Load(const std::vector<level::SoundSourceRecord>& records, u32 ambiance)
    {
        ChunkWriter w;
        level::WriteLoud(w, records);
        ASSERT_TRUE(w.SaveTo(dir / "loud.bin"));
        VXFile file;
        ASSERT_EQ(file.Open(dir / "loud.bin", VXFILE_READ), VXFILE_OK);
        ids.clear();
        manager.LoadChunk(file, ambiance, ids);
    }

    TempDir dir;
    TFSound sound{nullptr, std::make_unique<RecordingSoundLibrary>()};
    TFSoundSourceManager manager{&sound};
    std::set<u32> ids;
};

level::SoundSourceRecord Record(u32 id, u32 mask)
{
    level::SoundSourceRecord r;
    r.soundId = id;
    r.points = {{10, 20}};
    r.nearDistance = 50;
    r.farDistance = 400;
    r.ambianceMask = mask;
    return r;
}

} // namespace

// Records of other ambiances leave their slots empty, so that ids keep the file's order.
TEST_F(SoundSourceTest, AmbiancesFilterTheSlots)
{
    Load({Record(5, 1), Record(6, 4), Record(7, 5)}, 4);
    ASSERT_EQ(manager.GetSlotCount(), 3u);
    EXPECT_EQ(manager.GetSource(0), nullptr);
    EXPECT_EQ(manager.GetSource(1)->soundId, 6u);
    EXPECT_EQ(manager.GetSource(2)->soundId, 7u);
    EXPECT_EQ(ids, std::set<u32>({6, 7}));
}

// What a record holds: volumes in percent (capped at 100) to 0-255, the random delay's steps plus
// one, and a global record without distances, points, volumes or noise radius.
TEST_F(SoundSourceTest, RecordsReadAsWritten)
{
    level::SoundSourceRecord loud = Record(1, 1), soft = Record(2, 1), random = Record(3, 1), everywhere;
    loud.nearVolume = 150;
    loud.farVolume = 10;
    soft.nearVolume = 50;
    soft.points = {{-5, 7}, {100, -200}, {300, 40}};
    random.playMode = 2;
    random.randomMinimum = 20;
    random.randomMaximum = 90;
    random.randomSteps = 4;
    everywhere.soundId = 4;
    everywhere.global = 1;
    everywhere.altitude = 2;
    everywhere.ambianceMask = 1;
    Load({loud, soft, random, everywhere}, 1);
    const TFSoundSource& a = *manager.GetSource(0);
    EXPECT_EQ(a.nearVolume, 255);
    EXPECT_EQ(a.farVolume, 25);
    EXPECT_EQ(manager.GetSource(1)->nearVolume, 127);
    EXPECT_EQ(manager.GetSource(1)->points,
              std::vector<VXGeoPoint2D>({VXGeoPoint2D(-5, 7), VXGeoPoint2D(100, -200), VXGeoPoint2D(300, 40)}));
    const TFSoundSource& r = *manager.GetSource(2);
    EXPECT_EQ(r.randomMinimum, 20);
    EXPECT_EQ(r.randomMaximum, 90);
    EXPECT_EQ(r.randomSteps, 5);
    const TFSoundSource& g = *manager.GetSource(3);
    EXPECT_EQ(g.global, 1);
    EXPECT_TRUE(g.points.empty());
    EXPECT_EQ(g.altitude, 2u);
}

TEST_F(SoundSourceTest, SlotsAreNeverCompacted)
{
    Load({Record(1, 1), Record(2, 1), Record(3, 1), Record(4, 1), Record(5, 1)}, 1);
    TFSoundSource* third = manager.GetSource(3);
    EXPECT_TRUE(manager.Remove(third));
    EXPECT_EQ(manager.GetSource(3), nullptr);
    auto* moving = new TFSoundSource;
    moving->active = 1;
    EXPECT_TRUE(manager.Add(moving));
    EXPECT_EQ(manager.IndexOf(moving), 5);
    EXPECT_EQ(moving->active, 0);
    // Twice is refused; a stranger cannot be removed; null can.
    EXPECT_FALSE(manager.Add(moving));
    TFSoundSource stranger;
    EXPECT_FALSE(manager.Remove(&stranger));
    EXPECT_TRUE(manager.Remove(nullptr));
}

// An NPC 30 units beside an active point source of radius 100 hears 70; at 100 or more, nothing;
// an inactive source is silent; a line is as near as its nearest edge.
TEST_F(SoundSourceTest, NoiseLevels)
{
    TFSoundSource s;
    s.noiseRadius = 100;
    s.active = 1;
    s.points = {VXGeoPoint2D(0, 0)};
    struct Case
    {
        float x, y, z;
        u16 noise;
    } cases[] = {{30, 0, 0, 70}, {100, 0, 0, 0}, {150, 0, 0, 0}, {0, 10, 0, 83}, {0, 20, 10, 83}};
    for (const Case& c : cases)
        EXPECT_EQ(s.GetNoiseLevelAt(c.x, c.y, c.z), c.noise) << c.x << "," << c.y << "," << c.z;
    s.points = {VXGeoPoint2D(-100, 0), VXGeoPoint2D(100, 0)};
    EXPECT_EQ(s.GetNoiseLevelAt(50, 10, 0), 83);
    // A slanted edge: the foot lies along the quarter turn with y x 0.57357645, at (36.45, 36.45)
    // from (100, 0), 89.87 away; the nearest point of the edge would be 86.74 away.
    s.points = {VXGeoPoint2D(0, 0), VXGeoPoint2D(100, 100)};
    EXPECT_EQ(s.GetNoiseLevelAt(100, 0, 0), 11);
    // Past the ends of the edge only the vertices count.
    EXPECT_EQ(s.GetNoiseLevelAt(-30, -30, 0), 100 - 60);
    s.global = 1;
    EXPECT_EQ(s.GetNoiseLevelAt(5000, 5000, 0), 100);
    s.active = 0;
    EXPECT_EQ(s.GetNoiseLevelAt(0, 0, 0), 0);
}

// A random source whose shortest delay is above its longest is read like any other, and plays
// again after delays that lie between its two bounds.
TEST_F(SoundSourceTest, AReversedDelayRangeLoadsAndStaysBetweenItsBounds)
{
    level::SoundSourceRecord reversed = Record(3, 1);
    reversed.playMode = 2;
    reversed.randomMinimum = 200;
    reversed.randomMaximum = 40;
    reversed.randomSteps = 4;
    Load({reversed}, 1);
    ASSERT_EQ(manager.GetSlotCount(), 1u);
    const TFSoundSource& r = *manager.GetSource(0);
    EXPECT_EQ(r.WhyUnplayable(), nullptr);
    EXPECT_EQ(r.NextRandomDelay(0), 200);
    EXPECT_EQ(r.NextRandomDelay(32767), 40);
    for (const i32 random : {1, 5000, 16383, 30000, 32766})
    {
        const u16 delay = r.NextRandomDelay(random);
        EXPECT_GE(delay, 40) << random;
        EXPECT_LE(delay, 200) << random;
    }
}
