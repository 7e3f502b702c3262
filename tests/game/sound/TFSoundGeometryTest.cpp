// How requests are heard: audibility, volume, pan, depth and priority from the listener and zoom.

#include "game/sound/TFSoundGeometry.h"
#include "game/sound/TFSoundRequest.h"
#include "game/sound/TFSoundSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Checks how a request becomes channel parameters: whether it is heard, then volume, pan, depth
// and priority, and last the units and position for the sound library. Most tests run tables of
// hand-computed rows. Compute takes its ranges from the geometry's zoom and its loudness from the
// factors, so those are set before the call. Vertical distances are stretched by 1.7434468, the
// inverse of 0.57357645, before they are measured.
TFSoundRequest At(u32 kind, float x, float y)
{
    TFSoundRequest r;
    r.kind = kind;
    r.point = VXGeoPoint2D(x, y);
    return r;
}

} // namespace

TEST(SoundGeometry, TheZoomSetsTheDistances)
{
    struct Case
    {
        // Up to zoom 1 the rows fit a far distance of 1600 - 800 x zoom (0.25 gives 1400), at zoom
        // 2 it is 800 / 2. Speech reaches 0.8 of that, and both kinds share one near distance.
        float zoom, effectsFar, effectsNear, speechFar;
    } cases[] = {{1.0f, 800, 240, 640}, {0.5f, 1200, 360, 960}, {2.0f, 400, 160, 320}, {0.25f, 1400, 420, 1120}};
    for (const Case& c : cases)
    {
        TFSoundGeometry g;
        g.SetZoom(c.zoom);
        EXPECT_FLOAT_EQ(g.effectsFar, c.effectsFar) << c.zoom;
        EXPECT_FLOAT_EQ(g.effectsNear, c.effectsNear) << c.zoom;
        EXPECT_FLOAT_EQ(g.speechFar, c.speechFar) << c.zoom;
        EXPECT_FLOAT_EQ(g.speechNear, c.effectsNear) << c.zoom;
    }
}

// Point requests: effects, clashes and speech at zoom 1 with full factors, listener at the origin.
TEST(SoundGeometry, PointRequests)
{
    struct Case
    {
        const char* what;
        TFSoundRequest request;
        bool low;
        bool audible;
        // Point requests peak at 0.5 and fade linearly from near to far: at 520, (520 - 240) / 560
        // = 0.5 of the range is used up, leaving 0.25. Normal priority is 128 + 126 x volume
        // truncated, here 159.
        float volume, pan, depth;
        u16 priority;
    } cases[] = {
        {"520 to the right", At(2, 520, 0), false, true, 0.25f, 0.5f, 0.0f, 159},
        {"520 to the left, low priority", At(2, -520, 0), true, true, 0.25f, -0.5f, 0.0f, 15},
        {"520 below: 906.6 stretched", At(2, 0, 520), false, false, 0, 0, 0, 0},
        {"240 away: full volume", At(3, 240, 0), false, true, 0.5f, 0.0f, 0.0f, 191},
        {"exactly 800 away: silent", At(2, 800, 0), false, false, 0, 0, 0, 0},
        {"speech 440 right", At(5, 440, 0), false, true, 0.25f, 0.5f, 0.0f, 159},
        {"a stream kind takes no factor", At(8, 0, 0), false, true, 0.5f, 0.0f, 0.0f, 191},
        {"depth from the stretched y", At(2, 0, 300), false, true, 0.5f * (1 - (300 * 1.7434468f - 240) / 560), 0.0f,
         (300 * 1.7434468f - 240) / 560, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TFSoundGeometry g;
        TFSoundChannelParams p;
        // The result is checked first because the parameters of an inaudible request are not
        // compared. A mismatch ends the whole test, so later rows do not run.
        ASSERT_EQ(g.Compute(c.request, p, c.low), c.audible);
        if (!c.audible)
            continue;
        EXPECT_NEAR(p.volume, c.volume, 1e-5);
        EXPECT_NEAR(p.pan, c.pan, 1e-5);
        EXPECT_NEAR(p.depth, c.depth, 1e-5);
        // A priority of 0 in a row means it is not checked.
        if (c.priority)
            EXPECT_EQ(p.priority, c.priority);
    }
}

TEST(SoundGeometry, FactorsScaleByKind)
{
    TFSoundGeometry g;
    g.effectsFactor = 0.5f;
    g.speechFactor = 0.25f;
    TFSoundChannelParams p;
    ASSERT_TRUE(g.Compute(At(4, 0, 0), p, false));
    EXPECT_FLOAT_EQ(p.volume, 0.25f);
    ASSERT_TRUE(g.Compute(At(5, 0, 0), p, false));
    EXPECT_FLOAT_EQ(p.volume, 0.125f);
    // A factor of 0 silences its kind.
    g.effectsFactor = 0.0f;
    // The request lies at the listener, so only the factor can make it inaudible.
    EXPECT_FALSE(g.Compute(At(2, 0, 0), p, false));
}

// Altitude modes by zoom; a volume above 1 (mode 2 below zoom 0.5) is clamped to 1.
TEST(SoundGeometry, AltitudeModes)
{
    struct Case
    {
        float zoom;
        u32 mode;
        // The rows fit zoom / 2 for mode 0, a constant 0.5 for mode 1, 0.5 / zoom for mode 2 and 1
        // for mode 3. Mode 7 gives 0.
        float volume;
    } cases[] = {{1.0f, 0, 0.5f}, {2.0f, 0, 1.0f}, {1.0f, 3, 1.0f}, {0.5f, 1, 0.5f}, {0.5f, 2, 1.0f},
                 {2.0f, 2, 0.25f}, {2.0f, 1, 0.5f}, {0.5f, 7, 0.0f}, {0.25f, 2, 1.0f}};
    for (const Case& c : cases)
    {
        TFSoundGeometry g;
        g.SetZoom(c.zoom);
        TFSoundSource source;
        source.global = 1;
        source.altitude = c.mode;
        TFSoundRequest r;
        r.kind = 1;
        r.source = &source;
        TFSoundChannelParams p;
        // A global source counts as audible even at volume 0, as the mode 7 row shows; its
        // priority is then 64.
        ASSERT_TRUE(g.Compute(r, p, false));
        EXPECT_FLOAT_EQ(p.volume, c.volume) << "zoom " << c.zoom << " mode " << c.mode;
        EXPECT_EQ(p.priority, 64 + static_cast<int>(63 * c.volume));
    }
}

TEST(SoundGeometry, SourcesAreMeasuredByVerticesAndEdges)
{
    TFSoundGeometry g;
    TFSoundSource source;
    // Mode 3 has volume 1 at any tested zoom, so distance alone decides the volume here.
    source.altitude = 3;
    source.nearDistance = 150;
    source.farDistance = 600;
    source.nearVolume = 255;
    source.farVolume = 0;
    TFSoundRequest r;
    r.kind = 1;
    r.source = &source;
    TFSoundChannelParams p;
    // A line whose edge passes 100 from the listener: inside the sound, pan and depth 0.
    source.points = {VXGeoPoint2D(-400, 100 * 0.57357645f), VXGeoPoint2D(400, 100 * 0.57357645f)};
    ASSERT_TRUE(g.Compute(r, p, false));
    // The ends of the line are about 412 away, so 100 can only come from the edge. It is under the
    // near distance of 150, hence full volume.
    EXPECT_NEAR(g.minimumDistance, 100.0f, 1e-3);
    EXPECT_FLOAT_EQ(p.volume, 1.0f);
    EXPECT_FLOAT_EQ(p.pan, 0.0f);
    EXPECT_FLOAT_EQ(p.depth, 0.0f);
    // A polygon to the right: the pan is the weighted mean of its vertices and edge feet.
    source.points = {VXGeoPoint2D(300, -50), VXGeoPoint2D(500, 0), VXGeoPoint2D(300, 50)};
    ASSERT_TRUE(g.Compute(r, p, false));
    EXPECT_GT(p.pan, 0.0f);
    EXPECT_LT(p.pan, 1.0f);
    // The nearest vertices are 300 across and 50 x 1.7434468 = 87.2 down or up, which makes 312.4.
    EXPECT_NEAR(g.minimumDistance, std::hypot(300.0f, 50 * 1.7434468f), 1e-2);
    // Out of reach.
    source.points = {VXGeoPoint2D(2000, 0)};
    EXPECT_FALSE(g.Compute(r, p, false));
}

TEST(SoundGeometry, LibraryUnits)
{
    struct Case
    {
        // Pan and depth map from -1..1 to 0..255, truncated: 0.5 gives 191 and 0 gives 127. The
        // nearly silent first row gets 128 for both and a position 10000 away instead. Volume 3 is
        // capped at 255.
        float volume, pan, depth;
        u16 volume255, pan255, depth255;
        float x, y, z;
    } cases[] = {{0.01f, 0.9f, 0.9f, 0, 128, 128, 0, 10000, 0},
                 {1.0f, -1.0f, 0.0f, 255, 0, 127, 1, 0, 0},
                 {0.5f, 0.5f, 0.0f, 127, 191, 127, -0.5f, 0.5f, 0},
                 {3.0f, 1.0f, 1.0f, 255, 255, 255, -1, 1 - std::sqrt(2.0f), 1}};
    for (const Case& c : cases)
    {
        TFSoundChannelParams p;
        p.volume = c.volume;
        p.pan = c.pan;
        p.depth = c.depth;
        TFSoundGeometry::To3DPosition(p);
        EXPECT_EQ(p.volume255, c.volume255) << c.volume;
        EXPECT_EQ(p.pan255, c.pan255) << c.volume;
        EXPECT_EQ(p.depth255, c.depth255) << c.volume;
        EXPECT_FLOAT_EQ(p.x, c.x);
        // In the audible rows x is the negated pan, z the depth, and y is 1 minus the length of
        // (x, z), so volume plays no part in the position.
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(p.z, c.z);
    }
}

TEST(SoundGeometry, StreamVolumes)
{
    TFSoundGeometry g;
    EXPECT_EQ(g.GetMusicVolume(true), 105u);
    // Half of 255, truncated. Passing true lowers it at zoom 1 but not at zoom 0.5.
    EXPECT_EQ(g.GetMusicVolume(false), 127u);
    g.SetZoom(0.5f);
    EXPECT_EQ(g.GetMusicVolume(true), 127u);
    g.effectsFactor = 0.5f;
    g.dialogueFactor = 0.0f;
    EXPECT_EQ(g.GetJingleVolume(), 127u);
    // After the jingle's volume is read, its factor equals the effects factor set above.
    EXPECT_FLOAT_EQ(g.jingleFactor, 0.5f);
    EXPECT_EQ(g.GetDialogueVolume(), 0u);
}
