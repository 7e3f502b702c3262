#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

#include <vector>

class VXFile;

// An emitter placed on the map: a point, a line of points or a sound heard everywhere, with its
// distances (in the stretched measure of the sound geometry), volumes 0-255, play mode and
// altitude mode. The level's come from chunk 'LOUD'; moving elements make their own.
class TFSoundSource
{
    template <class> friend struct TFSavedMembersProbe;

public:
    enum PlayMode : u32
    {
        PlayOnce = 0,
        PlayLoop = 1,
        PlayRandom = 2,   // again after a random delay
        PlayOnceThenDelete = 3,
    };
    static constexpr u32 kAltitudeModes = 4;

    TFSoundSource() = default;
    virtual ~TFSoundSource() = default;

    // One record of chunk 'LOUD' (the chunk is open); counts are checked against the chunk.
    void Load(VXFile& file);
    // The saved record after the signature "TFSoundSource"; the ambiance mask is not saved. A
    // failed field, or an altitude mode or point count that cannot be, gives false.
    virtual bool Serialize(VXFile& file);
    // The noise the NPCs hear at a position (x, y, height z): the noise radius less the stretched
    // distance to the source, 0 beyond it; a global source's whole radius; 0 while not active.
    u16 GetNoiseLevelAt(float x, float y, float z) const;
    // Null for a source that can be played; else why not: a random source needs at least one
    // step and a delay range whose minimum is not above its maximum.
    const char* WhyUnplayable() const;
    // The delay before a random source plays again, from a random number 0-32767.
    u16 NextRandomDelay(i32 random) const;

    u32 ambianceMask = 0;
    u32 playMode = PlayLoop;
    u32 soundId = 0xFFFFFFFFu;
    u8 global = 0;
    u16 nearDistance = 0;
    u16 farDistance = 0;
    u16 noiseRadius = 0;
    u16 nearVolume = 0;
    u16 farVolume = 0;
    std::vector<VXGeoPoint2D> points;
    u32 altitude = 0;
    u16 randomMinimum = 0;
    u16 randomMaximum = 0;
    u16 randomSteps = 1;
    u16 delay = 0;
    u8 active = 0;
    // The milliseconds its voice had played when the game was saved (0 without a voice): the
    // loaded game's voice goes on from there instead of from the sample's beginning.
    u32 voicePlayed = 0;
};
