// Bitmap font files: name, metrics, the glyph table and the two glyph pictures.
#include "fuzz/FuzzFonts.h"
#include "fuzz/FuzzTarget.h"

void FuzzOneInput(const uint8_t* data, size_t size)
{
    VXBitmapFont font(WriteFuzzFile("font.fnt", data, size));
    if (!font.IsLoaded())
        return;
    for (const auto& glyph : font.GetGlyphs())
    {
        i32 before = 0;
        i32 after = 0;
        font.GetGlyphMetrics(glyph.first, &before, &after);
    }
}

std::vector<std::string> FuzzSeeds()
{
    SaveFuzzSeedFont(FuzzFolder() + "/seed.fnt");
    return {ReadFuzzFile("seed.fnt")};
}
