#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"

class TFSoundSource;

// Kinds of the records an element's animation step hands back to the engine.
enum TFElementSignalKind : u32
{
    SignalCursor = 1,      // code: a cursor resource id
    SignalSoundStart = 4,  // one-shot: play soundId at point; else start the sound source
    SignalSoundStop = 5,   // stop the sound source (never one-shot)
};

// One record of the chain an element's per-frame step returns. The element owns the chain; it
// stays valid until the element's next animation step.
struct TFElementSignal
{
    TFElementSignal* next = nullptr;
    u32 kind = 0;
    u16 code = 0;
    u32 argument = 0;
    VXGeoBoundingBox2D box;
    u8 oneShot = 0;
    TFSoundSource* soundSource = nullptr;
    u16 soundId = 0;
    u32 soundFlag = 0;
    VXGeoPoint2D point;

    // Posting does not queue: a second post overwrites the first. True when the record was free.
    bool Post(u16 cursorCode, u32 value, TFElementSignal* chained)
    {
        const bool wasFree = kind == 0;
        kind = SignalCursor;
        code = cursorCode;
        argument = value;
        next = chained;
        return wasFree;
    }
    bool PostAt(u16 effectCode, const VXGeoPoint2D& at, u32 effectArgument, TFElementSignal* chained)
    {
        const bool wasFree = kind == 0;
        kind = SignalSoundStart;
        oneShot = 1;
        soundId = effectCode;
        point = at;
        soundFlag = effectArgument;
        next = chained;
        return wasFree;
    }
};
