#pragma once

#include "fuzz/FuzzPictures.h"

#include "VXLibNG/VXBitmapFont.h"

// A two-glyph bitmap font, for the seeds of the font readers.
inline bool SaveFuzzSeedFont(const std::string& path)
{
    VXBitmapFont font;
    font.SetName("Fenwick");
    font.SetHeight(7);
    font.SetAscent(5);
    font.SetSpacing(1);
    font.GetGlyphs()[u'a'] = VXBitmapGlyph {0, 5, 0, 1};
    font.GetGlyphs()[u'b'] = VXBitmapGlyph {6, 4, 1, 0};
    font.GetColorPicture().Assign(*FuzzSeedPicture(12, 7, VXPICTURE_ZLIB));
    font.GetAlphaPicture().Assign(*FuzzSeedPicture(12, 7, VXPICTURE_RAW));
    return font.Save(path);
}
