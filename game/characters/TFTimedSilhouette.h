#pragma once

#include "VXLibNG/VXTypes.h"

class VXFile;

// The timed silhouette of a human: for some seconds its outline is drawn over the scenery that
// hides it, its blend strength rising from 40 towards 100 (or falling back), one step per drawn
// frame at 20 frames a second.
class TFTimedSilhouette
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u16 kMinAlpha = 40;
    static constexpr u16 kAlphaSpan = 60;
    static constexpr float kFramesPerSecond = 20.0f;

    // fading 0: the strength rises with the elapsed frames; 1: it falls with the frames left.
    void Start(u8 fading, float seconds);
    // One drawn frame; at the end the next mark fades out for a second unless told otherwise.
    void Advance();
    bool IsRunning() const { return framesLeft != 0; }

    // Frames left, frames total, alpha, fading, seconds.
    bool Serialize(VXFile& file);

    u32 framesLeft = 0;
    u32 framesTotal = 0;
    u16 alpha = 0;
    u8 fading = 1;
    float seconds = 1.0f;
};
