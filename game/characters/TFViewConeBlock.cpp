#include "game/characters/TFViewConeBlock.h"

#include <cmath>
#include <cstring>

namespace
{

template <typename T> void Put(u8* out, u32 offset, T value)
{
    std::memcpy(out + offset, &value, sizeof value);
}

template <typename T> T Take(const u8* in, u32 offset)
{
    T value;
    std::memcpy(&value, in + offset, sizeof value);
    return value;
}

} // namespace

void TFViewConeBlock::Write(u8 out[kSavedSize]) const
{
    std::memset(out, 0, kSavedSize);
    Put(out, 0, wideCone);
    Put(out, 4, alertColour);
    Put(out, 8, mode);
    Put(out, 9, modeChanged);
    Put(out, 10, fadeValue);
    Put(out, 12, sweepLimit);
    Put(out, 16, sweepRest);
    Put(out, 20, 0.0392699f);
    Put(out, 24, sweepStep);
    Put(out, 28, sweepAngle);
    Put(out, 32, halfAngle);
    Put(out, 36, effectiveHalfAngle);
    Put(out, 40, 0.87758f);
    Put(out, 44, 0.5f);
    Put(out, 48, 0.1f);
    Put(out, 60, 1.4f);
    Put(out, 68, 0.15f);
    Put(out, 72, viewDirection.x);
    Put(out, 76, viewDirection.y);
    Put(out, 80, leftEdge.x);
    Put(out, 84, leftEdge.y);
    Put(out, 88, rightEdge.x);
    Put(out, 92, rightEdge.y);
    Put(out, 96, lookPoint.x);
    Put(out, 100, lookPoint.y);
    // 104: the look target is never written as an address.
    Put(out, 108, sightRange);
    Put(out, 110, currentRange);
    Put(out, 112, u16(1000));
    Put(out, 114, shrinkStep);
    Put(out, 116, rangeFactor);
    Put(out, 120, effectiveRange);
    for (u32 i = 0; i < 4; ++i)
        Put(out, 124 + 4 * i, waverPhase[i]);
}

void TFViewConeBlock::Read(const u8 in[kSavedSize])
{
    // A saved float that is not finite would poison every sight test: it reads as 0.
    auto real = [in](u32 offset)
    {
        const float v = Take<float>(in, offset);
        return std::isfinite(v) ? v : 0.0f;
    };
    wideCone = Take<u8>(in, 0);
    alertColour = Take<u32>(in, 4);
    mode = Take<u8>(in, 8);
    modeChanged = Take<u8>(in, 9);
    fadeValue = Take<u16>(in, 10);
    sweepLimit = real(12);
    sweepRest = real(16);
    sweepStep = real(24);
    sweepAngle = real(28);
    halfAngle = real(32);
    effectiveHalfAngle = real(36);
    viewDirection = VXGeoVector2D(real(72), real(76));
    leftEdge = VXGeoVector2D(real(80), real(84));
    rightEdge = VXGeoVector2D(real(88), real(92));
    lookPoint = VXGeoPoint2D(real(96), real(100));
    sightRange = Take<u16>(in, 108);
    currentRange = Take<u16>(in, 110);
    shrinkStep = Take<u16>(in, 114);
    rangeFactor = real(116);
    effectiveRange = Take<u16>(in, 120);
    for (u32 i = 0; i < 4; ++i)
        waverPhase[i] = real(124 + 4 * i);
}
