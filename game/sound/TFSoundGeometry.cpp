/*
 * Works out how loud, from which side and with what priority a request is heard at the listener's
 * position. SetZoom derives the reach of effects and speech from the zoom; Compute uses that
 * reach, or a source's own range after MeasureSource has measured its points. Those measurements
 * stay in the object until the next source, and WeightedPan reads them. ToChannelValues and
 * To3DPosition then convert Compute's result to the library's units.
 */
#include "game/sound/TFSoundGeometry.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFSaveFields.h"
#include "game/sound/TFSoundRequest.h"
#include "game/sound/TFSoundSource.h"

#include <algorithm>
#include <cmath>

namespace
{

// A volume the channels can take: 0-1, and 0 for anything that is no number (a broken zoom).
float UnitVolume(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

float UnitPan(float p)
{
    return std::isfinite(p) ? std::clamp(p, -1.0f, 1.0f) : 0.0f;
}

// Cuts the fraction off instead of rounding, so 254.9 gives 254. Infinity gives 0, as a NaN does,
// and not 255.
u16 Truncate255(float v)
{
    return static_cast<u16>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 255.0f));
}

} // namespace

// Two straight lines that meet at zoom 1, so no reach jumps there: effectsFar is 1200 at zoom 0.5,
// 800 at 1 and 400 at 2, and effectsNear 360, 240 and 160. The distances must follow each change
// of zoom, so set the zoom through here.
void TFSoundGeometry::SetZoom(float value)
{
    zoom = value;
    if (zoom < 1.0f)
    {
        const float t = 1.0f - 2.0f * zoom;
        effectsFar = 400.0f * t + 1200.0f;
        effectsNear = 120.0f * t + 360.0f;
        speechFar = 320.0f * t + 960.0f;
    }
    else
    {
        const float t = 1.0f - zoom;
        effectsFar = 400.0f * t + 800.0f;
        effectsNear = 80.0f * t + 240.0f;
        speechFar = 320.0f * t + 640.0f;
    }
    speechNear = effectsNear;
}

// With near 240 at volume 1 and far 800 at volume 0, a distance of 520 gives 0.5. The two tests
// leave only distances between near and far for the division, so equal limits never divide by
// zero.
float TFSoundGeometry::Attenuate(float d, const TFSoundRange& r)
{
    if (d > r.farDistance)
        return r.farVolume;
    if (d <= r.nearDistance)
        return r.nearVolume;
    return (d - r.nearDistance) / (r.farDistance - r.nearDistance) * (r.farVolume - r.nearVolume) + r.nearVolume;
}

// Works on one coordinate, so the same code serves pan and depth. With near 240 and far 800, an
// offset of -520 gives -0.5.
float TFSoundGeometry::Pan(float x, const TFSoundRange& r)
{
    const float a = std::fabs(x);
    if (a < r.nearDistance)
        return 0.0f;
    if (a >= r.farDistance)
        return x < 0.0f ? -1.0f : 1.0f;
    const float p = (a - r.nearDistance) / (r.farDistance - r.nearDistance);
    return x < 0.0f ? -p : p;
}

// Mode 0 grows with the zoom, from half volume at 1 to full at 2. Mode 1 is full at zoom 1 and
// falls to half at 0.5 and at 2. Mode 2 fades as the zoom grows: full at 0.5, half at 1, a quarter
// at 2. Mode 3 ignores the zoom.
float TFSoundGeometry::ApplyAltitude(float v, u32 mode) const
{
    const float z = zoom;
    if (mode == 0)
        return v * z * 0.5f;
    if (mode == 3)
        return v;
    if (z <= 1.0f)
        return mode == 1 ? v * z : mode == 2 ? v * 0.5f / z : 0.0f;
    if (mode == 1)
        return v * (1.0f - (z - 1.0f) * 0.5f);
    if (mode == 2)
        return v * (0.5f - (z - 1.0f) * 0.25f);
    ReportError(1, __FILE__, __LINE__, "Unknown altitude for sound source !");
    return 0.0f;
}

// The arrays grow but never shrink, so vertexCount and not their size tells how many entries
// belong to this source.
void TFSoundGeometry::MeasureSource(const TFSoundSource& source)
{
    const size_t n = source.points.size();
    vertexCount = static_cast<u16>(n);
    if (vertexOffsets.size() < n)
    {
        vertexOffsets.resize(n);
        vertexDistances.resize(n);
    }
    if (n > 1 && edgeDistances.size() < n - 1)
    {
        edgeDistances.resize(n - 1);
        edgeFeet.resize(n - 1);
    }
    minimumDistance = 1000000.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const VXGeoPoint2D offset(source.points[i].x - listener.x, (source.points[i].y - listener.y) * kStretch);
        const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        vertexOffsets[i] = offset;
        vertexDistances[i] = d;
        if (d < minimumDistance)
        {
            minimumDistance = d;
            nearestOffset = offset;
        }
    }
    for (size_t i = 1; i < n; ++i)
    {
        // The perpendicular through the listener (the offsets' origin) meets the edge in one
        // point, or the edge has no distance of its own.
        const VXGeoPoint2D& a = vertexOffsets[i - 1];
        const VXGeoPoint2D& b = vertexOffsets[i];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float length2 = ex * ex + ey * ey;
        // For an edge from (-3, 4) to (3, 4), t is 18 / 36 = 0.5, the foot (0, 4) and the distance
        // 4, nearer than either end at 5. Two equal points have no length and take -1, which
        // avoids a division by zero.
        const float t = length2 > 0.0f ? -(a.x * ex + a.y * ey) / length2 : -1.0f;
        if (t < 0.0f || t > 1.0f)
        {
            // A negative distance marks the edge as unused for WeightedPan; its entry in edgeFeet
            // is stale.
            edgeDistances[i - 1] = -1.0f;
            continue;
        }
        const VXGeoPoint2D foot(a.x + t * ex, a.y + t * ey);
        const float d = std::sqrt(foot.x * foot.x + foot.y * foot.y);
        edgeDistances[i - 1] = d;
        edgeFeet[i - 1] = foot;
        if (d < minimumDistance)
        {
            minimumDistance = d;
            nearestOffset = foot;
        }
    }
}

// Averages the pans of the corners and edge feet within reach, each scaled by its own attenuation.
// The sum is divided by their number and not by the weights, so faint points pull the result
// towards the centre: a lone one with pan 1 and attenuation 0.5 gives 0.5. A source of a single
// point skips the weighting.
float TFSoundGeometry::WeightedPan(const TFSoundRange& range, bool depth) const
{
    auto coordinate = [depth](const VXGeoPoint2D& p) { return depth ? p.y : p.x; };
    if (vertexCount == 1)
        return Pan(coordinate(nearestOffset), range);
    float sum = 0.0f;
    u32 count = 0;
    // True means go on, also for a point out of reach, which adds nothing; false makes the whole
    // result 0.
    auto add = [&](float d, const VXGeoPoint2D& at)
    {
        if (d >= range.farDistance)
            return true;
        if (d < range.nearDistance)
            return false; // the listener is inside the sound
        sum += Attenuate(d, range) * Pan(coordinate(at), range);
        ++count;
        return true;
    };
    for (u16 i = 0; i < vertexCount; ++i)
        if (!add(vertexDistances[i], vertexOffsets[i]))
            return 0.0f;
    for (u16 i = 0; i + 1 < vertexCount; ++i)
        if (edgeDistances[i] >= 0.0f && !add(edgeDistances[i], edgeFeet[i]))
            return 0.0f;
    return count ? sum / static_cast<float>(count) : 0.0f;
}

// Writes out only when it returns true; false means the request is too faint (below 0.01) or its
// source has no points. A global source is accepted even at volume 0. Priorities fall in separate
// bands: up to 63 for low-priority requests, 64 to 127 for sources, 128 to 254 for the rest. A
// volume of 0.5 gives 31, 95 and 191.
bool TFSoundGeometry::Compute(const TFSoundRequest& request, TFSoundChannelParams& out, bool lowPriority)
{
    if (request.kind == 1 && request.source)
    {
        const TFSoundSource& source = *request.source;
        if (source.global)
        {
            out.volume = UnitVolume(ApplyAltitude(1.0f, source.altitude) * effectsFactor);
            out.pan = out.depth = 0.0f;
            out.priority = static_cast<u16>(64 + static_cast<int>(63.0f * out.volume));
            return true;
        }
        const TFSoundRange range = {static_cast<float>(source.farDistance), source.farVolume / 255.0f,
                                    static_cast<float>(source.nearDistance), source.nearVolume / 255.0f};
        MeasureSource(source);
        if (vertexCount == 0)
            return false;
        const float v = UnitVolume(ApplyAltitude(Attenuate(minimumDistance, range), source.altitude) * effectsFactor);
        if (v < 0.01f)
            return false;
        out.volume = v;
        out.pan = UnitPan(GetSourcePan(range));
        out.depth = UnitPan(GetSourceDepth(range));
        out.priority = static_cast<u16>(64 + static_cast<int>(63.0f * v));
        return true;
    }
    const bool speech = request.kind == 5;
    const TFSoundRange range = speech ? TFSoundRange{speechFar, 0.0f, speechNear, 1.0f}
                                      : TFSoundRange{effectsFar, 0.0f, effectsNear, 1.0f};
    const VXGeoPoint2D offset(request.point.x - listener.x, (request.point.y - listener.y) * kStretch);
    // Altitude mode 0 halves a point request at zoom 1, so even one right beside the listener
    // reaches 0.5 there before the factors.
    float v = ApplyAltitude(Attenuate(std::sqrt(offset.x * offset.x + offset.y * offset.y), range), 0);
    if (request.kind >= 2 && request.kind <= 4)
        v *= effectsFactor;
    else if (speech)
        v *= speechFactor;
    v = UnitVolume(v);
    if (v < 0.01f)
        return false;
    out.volume = v;
    out.pan = Pan(offset.x, range);
    out.depth = Pan(offset.y, range);
    out.priority = lowPriority ? static_cast<u16>(63.0f * v) : static_cast<u16>(126.0f * v + 128.0f);
    return true;
}

void TFSoundGeometry::ToChannelValues(TFSoundChannelParams& p)
{
    // Written as a negation so that a NaN volume, which fails every comparison, is silenced too.
    if (!(p.volume >= 0.02f))
    {
        p.volume255 = 0;
        p.pan255 = p.depth255 = 128;
        return;
    }
    p.volume255 = Truncate255(255.0f * p.volume);
    // Maps -1 to 0, 0 to 127 (127.5 cut off) and 1 to 255.
    p.pan255 = Truncate255((UnitPan(p.pan) + 1.0f) * 127.5f);
    p.depth255 = Truncate255((UnitPan(p.depth) + 1.0f) * 127.5f);
}

void TFSoundGeometry::To3DPosition(TFSoundChannelParams& p)
{
    ToChannelValues(p);
    if (!(p.volume >= 0.02f))
    {
        p.x = 0.0f;
        // Puts a silent sound far past the 1000 that TFSoundCacheEntry::Load sets as the maximum
        // distance of 3D samples.
        p.y = 10000.0f;
        p.z = 0.0f;
        return;
    }
    const float pan = UnitPan(p.pan), depth = UnitPan(p.depth);
    p.x = -pan;
    // A centred sound sits at height 1 and sinks as it moves sideways or in depth; pan 1 with
    // depth 0 gives 0.
    p.y = 1.0f - std::sqrt(pan * pan + depth * depth);
    p.z = depth;
}

// The shift halves the value, so music never passes 127. At full factor in play it is 127 at zoom
// 0.5, 105 at 1 and 60 at 2; outside play the zoom has no effect.
u16 TFSoundGeometry::GetMusicVolume(bool inPlay) const
{
    const float v = inPlay ? (255.0f - (zoom - 0.5f) * 90.0f) * musicFactor : 255.0f * musicFactor;
    return static_cast<u16>(Truncate255(v) >> 1);
}

u16 TFSoundGeometry::GetJingleVolume()
{
    // Remembers the factor this volume was made from.
    jingleFactor = effectsFactor;
    return Truncate255(255.0f * effectsFactor);
}

u16 TFSoundGeometry::GetDialogueVolume() const
{
    return Truncate255(255.0f * dialogueFactor);
}

bool TFSoundGeometry::Serialize(VXFile& file)
{
    SerializeClassSignature(file, "TFSoundGeometry");
    // The listener follows the view; the zoom is one of the view's, or between two while it changes.
    TFSaveFields f(file);
    if (!f.Coordinate("TFSoundGeometry listener", listener.x) ||
        !f.Coordinate("TFSoundGeometry listener", listener.y) ||
        !f.Real("TFSoundGeometry zoom", zoom, 0.5f, 2.0f))
        return false;
    // The reach distances aren't in the file, so they are derived again; without this a loaded
    // game would keep those of the zoom before.
    SetZoom(zoom);
    return true;
}
