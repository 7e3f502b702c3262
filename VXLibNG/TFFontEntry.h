#pragma once

#include <string>

// One line of the font table: the file of a bitmap font and the file of a TrueType font
// description; either may be empty, the bitmap font wins when both are given.
struct TFFontEntry
{
    std::string bitmapFile;
    std::string gdiFile;
};
