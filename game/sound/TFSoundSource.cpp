/*
 * Fills a sound emitter from a level record or a savegame, then answers how loud it is for an NPC
 * at a position and how long a random one waits before playing again. Load and Serialize read the
 * same kind of source in different layouts, and both end the random settings with WhyUnplayable,
 * one reporting and the other refusing a record without steps. NextRandomDelay falls back to the
 * minimum on the same check.
 */
#include "game/sound/TFSoundSource.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/world/TFHunkReader.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kStretch = 1.7434468f;
constexpr float kQuarterTurnY = 0.57357645f;

// Percent in the file, capped at 100, to 0-255.
u16 VolumeFromPercent(u16 percent)
{
    // The cast drops the fraction: 50 percent gives 127, while 100 and above give 255.
    return static_cast<u16>(static_cast<float>(std::min<u16>(percent, 100)) * 2.55f);
}

} // namespace

void TFSoundSource::Load(VXFile& file)
{
    TFHunkReader in(file);
    soundId = in.U32();
    active = in.U8();
    playMode = in.U8();
    if (playMode == PlayRandom)
    {
        randomMinimum = in.U16();
        randomMaximum = in.U16();
        // The file holds one less than the step count: 0 becomes 1, and 65535 wraps to 0, which
        // WhyUnplayable then reports.
        randomSteps = static_cast<u16>(in.U16() + 1);
    }
    global = in.U8();
    // A global record has no distances, points, volumes or noise radius, so these keep the values
    // the source already had.
    if (!global)
    {
        nearDistance = in.U16();
        farDistance = in.U16();
        in.U8();
        const u16 count = in.U16();
        in.CheckCount(count, 4, "sound source points");
        points.clear();
        for (u16 i = 0; i < count; ++i)
        {
            const float x = in.S16();
            const float y = in.S16();
            points.emplace_back(x, y);
        }
        in.U8();
        nearVolume = VolumeFromPercent(in.U16());
        farVolume = VolumeFromPercent(in.U16());
        noiseRadius = in.U16();
    }
    altitude = in.U8();
    ambianceMask = in.U32();
    if (const char* reason = WhyUnplayable())
        ReportError(1, __FILE__, __LINE__, "Broken level: %s (sound %u)", reason, soundId);
}

const char* TFSoundSource::WhyUnplayable() const
{
    if (playMode != PlayRandom)
        return nullptr;
    // A reversed range still plays: its delays run from the longest up to the shortest.
    if (randomSteps == 0)
        return "a random sound source without steps";
    return nullptr;
}

u16 TFSoundSource::NextRandomDelay(i32 random) const
{
    // An unplayable record never gets here (it is refused when read); should one be made in play,
    // it waits its shortest delay rather than computing from nothing.
    if (WhyUnplayable())
        return randomMinimum;
    // The step count cancels out, so only the random number and the range decide: from 1000 to
    // 3000, 0 gives 1000, 16384 about 2000 and 32767 about 3000.
    const float steps = randomSteps;
    const float span = static_cast<float>(randomMaximum) - static_cast<float>(randomMinimum);
    const float value =
        static_cast<float>(random) * steps * (1.0f / 32767.0f) * span / steps + static_cast<float>(randomMinimum);
    // Clamped before the cast, since converting a float outside the u16 range is undefined.
    return static_cast<u16>(std::clamp(value, 0.0f, 65535.0f));
}

bool TFSoundSource::Serialize(VXFile& file)
{
    SerializeClassSignature(file, "TFSoundSource");
    u8 mode = static_cast<u8>(playMode);
    u8 height = static_cast<u8>(altitude);
    u8 activeAgain = active;
    u8 reserved = 0;
    u16 count = static_cast<u16>(points.size());
    // The level's numbers for the source, taken as it gives them; a random one is held to its
    // steps below.
    TFSaveFields f(file);
    // The order here is the record's layout, and the chain stops at the first field that fails.
    // The active flag stands in it twice; when reading, the second goes to a local and is dropped.
    if (!f.Plain("TFSoundSource playMode", mode) ||
        !f.Range("TFSoundSource altitude", height, u8(0), u8(kAltitudeModes - 1)) ||
        !f.Plain("TFSoundSource soundId", soundId) || !f.Plain("TFSoundSource global", global) ||
        !f.Plain("TFSoundSource nearDistance", nearDistance) ||
        !f.Plain("TFSoundSource farDistance", farDistance) ||
        !f.Plain("TFSoundSource noiseRadius", noiseRadius) ||
        !f.Plain("TFSoundSource nearVolume", nearVolume) || !f.Plain("TFSoundSource farVolume", farVolume) ||
        !f.Plain("TFSoundSource randomMinimum", randomMinimum) ||
        !f.Plain("TFSoundSource randomMaximum", randomMaximum) ||
        !f.Plain("TFSoundSource randomSteps", randomSteps) || !f.Plain("TFSoundSource delay", delay) ||
        !f.Plain("TFSoundSource active", active) || !f.Plain("TFSoundSource active", activeAgain) ||
        !f.Plain("TFSoundSource reserved", reserved) || !f.Count("TFSoundSource points", count, 8))
        return false;
    if (file.IsReading())
    {
        playMode = mode;
        altitude = height;
        if (const char* reason = WhyUnplayable())
            return TFSaveFields::Refuse("TFSoundSource randomSteps", reason);
        points.assign(count, VXGeoPoint2D());
    }
    for (VXGeoPoint2D& p : points)
        if (!f.Coordinate("TFSoundSource points", p.x) || !f.Coordinate("TFSoundSource points", p.y))
            return false;
    // Older savegames start the voice again from its beginning.
    if (file.GetVersion() < ArchiveSourceVoicePlayed)
        voicePlayed = 0;
    else if (!f.Plain("TFSoundSource voicePlayed", voicePlayed))
        return false;
    return true;
}

u16 TFSoundSource::GetNoiseLevelAt(float x, float y, float z) const
{
    if (!active || (points.empty() && !global))
        return 0;
    if (global)
        return noiseRadius;
    // Height counts as a shift toward smaller y: 20 high at y 100 is measured from y 80.
    const VXGeoPoint2D at(x, y - z);
    auto distance = [](float dx, float dy) { return std::sqrt(dx * dx + (dy * kStretch) * (dy * kStretch)); };
    float d = 1e30f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float ax = points[i].x - at.x, ay = points[i].y - at.y;
        d = std::min(d, distance(ax, ay));
        if (i == 0)
            continue;
        // The foot along the edge's quarter turn with its y shortened: on a slanted edge a little
        // farther than the nearest point.
        const float ex = points[i - 1].x - points[i].x, ey = points[i - 1].y - points[i].y;
        const float nx = -ey, ny = ex * kQuarterTurnY;
        const float across = ex * ny - ey * nx;
        // Zero for two equal points, which would divide by zero below; the corner distances
        // already cover them.
        if (!(across > 0.0f))
            continue;
        // Solves for the foot, with t 0 at this point and 1 at the previous one. For an edge from
        // (100, 0) to (0, 0) heard at (40, 10), t is 0.4 and the distance 10 * kStretch, about
        // 17.4.
        const float t = -(ax * ny - ay * nx) / across;
        if (t < 0.0f || t > 1.0f)
            continue;
        d = std::min(d, distance(ax + t * ex, ay + t * ey));
    }
    // The cap keeps the float within u32. The fraction is dropped, so 17.4 with a noise radius of
    // 50 leaves 33.
    const u32 whole = static_cast<u32>(std::min(d, 1e9f));
    return whole > noiseRadius ? 0 : static_cast<u16>(noiseRadius - whole);
}
