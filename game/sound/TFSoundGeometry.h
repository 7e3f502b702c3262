#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/sound/TFSoundChannelParams.h"

#include <vector>

class TFSoundSource;
class VXFile;
struct TFSoundRequest;

// How a request is heard from the listener (the camera's centre at its zoom): whether at all,
// how loud, where between left and right, how deep (3D only) and how important. Distances
// stretch the map's y by 1/sin 35 degrees. Also holds the four volume factors of the settings.
class TFSoundGeometry
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr float kStretch = 1.7434468f;   // 1 / sin 35 degrees
    static constexpr float kShrink = 0.57357645f;   // sin 35 degrees

    TFSoundGeometry() { SetZoom(1.0f); }

    void SetZoom(float zoom);
    // True when audible, with 'out' filled.
    bool Compute(const TFSoundRequest& request, TFSoundChannelParams& out, bool lowPriority);
    static void ToChannelValues(TFSoundChannelParams& params);
    static void To3DPosition(TFSoundChannelParams& params);
    // Stream volumes in library units: music 0-127 (in play it falls as the zoom grows).
    u16 GetMusicVolume(bool inPlay) const;
    u16 GetJingleVolume();
    u16 GetDialogueVolume() const;
    // Signature "TFSoundGeometry", listener x and y, zoom; then the zoom's distances again.
    bool Serialize(VXFile& file);

    static float Attenuate(float distance, const TFSoundRange& range);
    static float Pan(float x, const TFSoundRange& range);
    float ApplyAltitude(float volume, u32 mode) const;
    void MeasureSource(const TFSoundSource& source);
    float GetSourcePan(const TFSoundRange& range) const { return WeightedPan(range, false); }
    float GetSourceDepth(const TFSoundRange& range) const { return WeightedPan(range, true); }

    VXGeoPoint2D listener;
    float zoom = 1.0f;
    float speechFactor = 1.0f;
    float effectsFactor = 1.0f;
    float musicFactor = 1.0f;
    float jingleFactor = 1.0f;
    float dialogueFactor = 1.0f;
    float effectsFar = 800.0f;
    float effectsNear = 240.0f;
    float speechFar = 640.0f;
    float speechNear = 240.0f;
    // The last measured source; the lists only grow.
    u16 vertexCount = 0;
    std::vector<VXGeoPoint2D> vertexOffsets;
    std::vector<float> vertexDistances;
    std::vector<float> edgeDistances;
    std::vector<VXGeoPoint2D> edgeFeet;
    VXGeoPoint2D nearestOffset;
    float minimumDistance = 0.0f;

private:
    float WeightedPan(const TFSoundRange& range, bool depth) const;
};
