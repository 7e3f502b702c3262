#pragma once

#include "VXLibNG/VXTypes.h"

// One styled piece of a markup line: its characters, face, style bits (bold 1, italic 2,
// underline 4), colour as 0x00BBGGRR and font height. A plain record, copied by value.
struct VXRichTextRun
{
    char text[132] = {};
    char face[32] = "Lucida Sans Console";
    u32 style = 0;
    u32 color = 0xFFFFFF;
    u32 reserved = 0;
    i32 size = 12;
};
