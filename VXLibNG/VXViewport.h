#pragma once

#include "VXLibNG/VXTypes.h"

// Handle of a draw manager surface: 0 the screen (the back buffer unless a front-surface flag says
// otherwise), 1 the back buffer, 2 and up made by CreateSurface and never reused.
using VXSurfaceId = u32;
constexpr VXSurfaceId VXSURFACE_SCREEN = 0;
constexpr VXSurfaceId VXSURFACE_BACKBUFFER = 1;
constexpr VXSurfaceId VXSURFACE_INVALID = 0xFFFFFFFFU;

// Flags of fills and blits.
enum VXBlitFlags : u32
{
    VXBLIT_SOURCECOLORKEY = 1,    // source pixels equal to the source's colour key are not copied
    VXBLIT_DESTFRONT = 8,         // a destination id 0 is the front surface itself
    VXBLIT_SOURCEFRONT = 16,      // a source id 0 is the front surface itself
    VXBLIT_ALPHARED = 0x100,      // alpha blits: opacity from the red channel of the alpha surface
    VXBLIT_ALPHAGREEN = 0x200,    // ... from the green channel
    VXBLIT_ALPHABLUE = 0x400,     // ... from the blue channel (the default)
    VXBLIT_NODRAW = 0x800,        // translucent, shadow and blend blits: lock and unlock only
    VXBLIT_ALPHAINVERSE = 0x1000, // opacity from the source pixel itself, inverted
    VXBLIT_ALPHASHADOW = 0x2000,  // the destination is darkened where the source is not keyed
    VXBLIT_ALPHACHANNEL = 0x4000,
    VXBLIT_STRETCHING = 0x8000, // set by the alpha blit itself when the sizes differ
};

// Where CreateSurface puts a surface; system memory wins over video memory, which wins over AGP memory.
enum VXSurfaceMemory : u32
{
    VXSURFACE_SYSTEMMEMORY = 1,
    VXSURFACE_VIDEOMEMORY = 2,
    VXSURFACE_AGPMEMORY = 8,
};

// A locked surface. Pixel (x, y) is the 16-bit word at pixels + y * pitch + 2 x (pitch in bytes).
struct VXViewport
{
    VXSurfaceId id = VXSURFACE_INVALID;
    u16 width = 0;
    u16 height = 0;
    i32 pitch = 0;
    u16 bitDepth = 0; // 15 (5-5-5) or 16 (5-6-5)
    u16 colorKey = 0;
    u16* pixels = nullptr;
    u8 locked = 0;

    u16* Row(i32 y) const { return reinterpret_cast<u16*>(reinterpret_cast<u8*>(pixels) + y * pitch); }
    u16& At(i32 x, i32 y) const { return Row(y)[x]; }
};
