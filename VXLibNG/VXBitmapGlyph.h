#pragma once

#include "VXLibNG/VXTypes.h"

// Where a glyph lies in a bitmap font's glyph strip (every glyph starts at row 0) and the space
// around it.
struct VXBitmapGlyph
{
    i32 x = 0; // left edge in the strip
    i32 width = 0;
    i32 before = 0; // pixels of space before the glyph
    i32 after = 0;  // pixels of space after it
};
