/*
 * Converts a view cone to and from its fixed 144-byte saved form, one field at a time at explicit
 * offsets, so the layout of the struct in memory does not matter to the savegame. Write and Read
 * must agree on each offset and width. Some places hold constants that Write fills in and Read
 * passes over.
 */
#include "game/characters/TFViewConeBlock.h"

#include <cmath>
#include <cstring>

namespace
{

// The type of the value decides how many bytes are written, so changing a member's type changes
// the saved layout. Copying bytes also avoids any alignment demand on the offset.
template <typename T> void PutConeField(u8* out, u32 offset, T value)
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
    // Clearing first gives the gaps, such as bytes 1-3 and the look target at 104, a fixed
    // content.
    std::memset(out, 0, kSavedSize);
    PutConeField(out, 0, wideCone);
    PutConeField(out, 4, alertColour);
    PutConeField(out, 8, mode);
    PutConeField(out, 9, modeChanged);
    PutConeField(out, 10, fadeValue);
    PutConeField(out, 12, sweepLimit);
    PutConeField(out, 16, sweepRest);
    // Like the constants at 40, 44, 48, 60, 68 and 112, this one is not taken back by Read.
    PutConeField(out, 20, 0.0392699f);
    PutConeField(out, 24, sweepStep);
    PutConeField(out, 28, sweepAngle);
    PutConeField(out, 32, halfAngle);
    PutConeField(out, 36, effectiveHalfAngle);
    PutConeField(out, 40, 0.87758f);
    PutConeField(out, 44, 0.5f);
    PutConeField(out, 48, 0.1f);
    PutConeField(out, 60, 1.4f);
    PutConeField(out, 68, 0.15f);
    PutConeField(out, 72, viewDirection.x);
    PutConeField(out, 76, viewDirection.y);
    PutConeField(out, 80, leftEdge.x);
    PutConeField(out, 84, leftEdge.y);
    PutConeField(out, 88, rightEdge.x);
    PutConeField(out, 92, rightEdge.y);
    PutConeField(out, 96, lookPoint.x);
    PutConeField(out, 100, lookPoint.y);
    // 104: the look target is never written as an address.
    PutConeField(out, 108, sightRange);
    PutConeField(out, 110, currentRange);
    // The cast keeps this to two bytes; a plain int would be four and reach into the field at 114.
    PutConeField(out, 112, u16(1000));
    PutConeField(out, 114, shrinkStep);
    PutConeField(out, 116, rangeFactor);
    PutConeField(out, 120, effectiveRange);
    // The four phases take 124 to 139; the last four bytes of the block stay 0.
    for (u32 i = 0; i < 4; ++i)
        PutConeField(out, 124 + 4 * i, waverPhase[i]);
}

// Leaves lookTarget and lastFacing alone, since neither is in the block; the caller has to restore
// them.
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
