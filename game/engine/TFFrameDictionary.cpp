/*
 * Turns raw bank bytes into 16-bit colours and then recolours them in place. Assign loads 5-6-5
 * colours and settles the key; the later steps rewrite the same array and record it in flags and
 * in shadowColour, which other steps read: Tint picks its channel layout by converted555 and
 * passes over the current shadow colour.
 */
#include "game/engine/TFFrameDictionary.h"

#include "VXLibNG/VXFile.h"

#include <zlib.h>

namespace
{

constexpr u16 kGreen565 = 0x07E0;

// Keeps p percent of c and takes the rest from t. Each term rounds down on its own, so 31 mixed
// with 31 at 50 gives 15 + 15 = 30.
u32 Mix(u32 c, u32 t, u32 p)
{
    return c * p / 100 + t * (100 - p) / 100;
}

u16 TintColour555(u16 c, u16 p, u16 t)
{
    const u32 red = (Mix((c >> 10) & 31, (t >> 10) & 31, p) << 10) & 0x7C00;
    const u32 green = (Mix((c >> 5) & 31, (t >> 5) & 31, p) << 5) & 0x03E0;
    const u32 blue = Mix(c & 31, t & 31, p) & 31;
    return static_cast<u16>(red | green | blue);
}

} // namespace

u16 TintColour565(u16 c, u16 p, u16 t)
{
    // Green keeps its low bit clear, as the bank's colours do: the mix never lands on 0x07E0.
    const u32 red = (Mix(c >> 11, t >> 11, p) << 11) & 0xF800;
    const u32 green = (Mix((c >> 5) & 62, (t >> 5) & 62, p) << 5) & 0x07C0;
    const u32 blue = Mix(c & 31, t & 31, p) & 31;
    return static_cast<u16>(red | green | blue);
}

void TintPixels(u16* pixels, u32 count, u16 percent, u16 colour, u16 shadowColour)
{
    for (u32 i = 0; i < count; ++i)
    {
        const u16 p = pixels[i];
        if (p != TFFrameDictionary::kKey565 && p != shadowColour)
            pixels[i] = TintColour565(p, percent, colour);
    }
}

void TFFrameDictionary::Assign(const u8* bytes, u16 blocks)
{
    blockCount = blocks;
    colours.resize(size_t(blocks) * 4);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        const u16 c = static_cast<u16>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        colours[i] = c == kGreen565 ? kKey565 : c;
    }
    checksum = static_cast<u32>(crc32(0, bytes, static_cast<uInt>(size_t(blocks) * 8)));
}

bool TFFrameDictionary::Read(VXFile& file, u16 blocks)
{
    std::vector<u8> bytes(size_t(blocks) * 8);
    if (!bytes.empty() && file.Serialize(bytes.data(), static_cast<u32>(bytes.size())) != VXFILE_OK)
        return false;
    Assign(bytes.data(), blocks);
    return true;
}

void TFFrameDictionary::SetShadowColour(u16 colour)
{
    if (colour != shadowColour)
    {
        for (u16& c : colours)
        {
            // A picture colour equal to the new shadow value moves up by one first; in the other
            // order a freshly written mark would be moved too.
            if (c == colour)
                c = static_cast<u16>(colour + 1);
            if (c == shadowColour)
                c = colour;
        }
        shadowColour = colour;
    }
    shadowApplied = 1;
}

void TFFrameDictionary::Tint(u16 percent, u16 colour)
{
    if (tinted)
        return;
    const bool in555 = converted555 != 0;
    const u16 key = in555 ? kKey555 : kKey565;
    for (u16& c : colours)
    {
        if (c == key || c == shadowColour)
            continue;
        c = in555 ? TintColour555(c, percent, colour) : TintColour565(c, percent, colour);
    }
    tinted = 1;
}

void TFFrameDictionary::ConvertTo555()
{
    // A second pass would shift red and green down again. One pass takes the key 0x07C0 to 0x03E0,
    // which is kKey555.
    if (converted555)
        return;
    for (u16& c : colours)
        c = static_cast<u16>(((c >> 1) & 0x7FE0) | (c & 31));
    converted555 = 1;
}
