#pragma once

#include "VXLibNG/VXTypes.h"

#include <vector>

class VXFile;

// Colour dictionary of the sprite bank: blocks of four 16-bit colours that dictionary frames name
// by block code. Stored in 5-6-5; the value `shadowColour` marks shadow pixels.
class TFFrameDictionary
{
public:
    static constexpr u16 kDefaultShadow = 31;
    static constexpr u16 kKey565 = 0x07C0;
    static constexpr u16 kKey555 = 0x03E0;

    // Reads blockCount x 8 bytes of colours; false on a short read. Green 0x07E0 becomes the
    // 5-6-5 colour key 0x07C0, and the checksum is the CRC-32 of the bytes as read.
    bool Read(VXFile& file, u16 blocks);
    // The same from memory (the caller has checked that blocks x 8 bytes are there).
    void Assign(const u8* bytes, u16 blocks);

    void SetShadowColour(u16 colour);
    // Once only: mixes every colour but the key and the shadow toward `colour`, keeping `percent`.
    void Tint(u16 percent, u16 colour);
    void ConvertTo555();

    u16 blockCount = 0;
    std::vector<u16> colours; // blockCount x 4
    u32 checksum = 0;
    u16 shadowColour = kDefaultShadow;
    u8 shadowApplied = 0;
    u8 converted555 = 0;
    u8 tinted = 0;
};

// Mixes count 5-6-5 pixels toward `colour`, keeping `percent` of each; the 5-6-5 key and the shadow
// colour stay.
void TintPixels(u16* pixels, u32 count, u16 percent, u16 colour, u16 shadowColour);
// Mixes one 5-6-5 colour, channel by channel.
u16 TintColour565(u16 c, u16 percent, u16 t);
