#pragma once

#include "VXLibNG/VXTypes.h"

#include <cstddef>
#include <cstdint>

// Per-pixel routines behind the draw manager's blends, alpha blits, translucent polygons and the
// frame holder's sprite frames. They work on locked 16-bit pixel memory; the caller has clipped the
// boxes. Plain members take skips (bytes added at each row end: pitch minus twice the width), the
// X2 (enlarging) and Half (reducing) members take pitches. The format's colour key is fixed:
// 0x07C0 for 5-6-5, 0x03E0 for 5-5-5.

// Blends: source pixels equal to the key value darken the destination to weight / 256 of each
// channel, other pixels are copied; Transparent members leave the destination under the format's
// colour key untouched.
void BlendBlit16(const u16* source, u16* destination, i32 w, i32 h, i32 sourceSkip, i32 destinationSkip,
                 u32 weight, u32 keyValue);
void BlendBlitStretching16X2(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                             i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlitStretching16Half(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                               i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlitTransparent16(const u16* source, u16* destination, i32 w, i32 h, i32 sourceSkip,
                            i32 destinationSkip, u32 weight, u32 keyValue);
void BlendBlitTransparentStretching16X2(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                                        i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlitTransparentStretching16Half(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                                          i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlit15(const u16* source, u16* destination, i32 w, i32 h, i32 sourceSkip, i32 destinationSkip,
                 u32 weight, u32 keyValue);
void BlendBlitStretching15X2(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                             i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlitStretching15Half(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                               i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlitTransparent15(const u16* source, u16* destination, i32 w, i32 h, i32 sourceSkip,
                            i32 destinationSkip, u32 weight, u32 keyValue);
void BlendBlitTransparentStretching15X2(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                                        i32 destinationPitch, u32 weight, u32 keyValue);
void BlendBlitTransparentStretching15Half(const u16* source, u16* destination, i32 w, i32 h, i32 sourcePitch,
                                          i32 destinationPitch, u32 weight, u32 keyValue);

// Alpha blits with an opacity a of 0..63 per pixel; source pixels under the format's colour key are
// skipped. Alpha members: (source x a + destination x (64 - a)) / 64 per channel, a from the alpha
// picture. Inverse members: a from the source's own blue, the destination weighted by a. Shadow
// members: destination x a / 64.
enum class VXAlphaChannel : u8
{
    Red,   // the high byte of the alpha pixel, doubled and saturated
    Green, // the green channel scaled to 0..63
    Blue,  // twice the blue channel
};
enum class VXAlphaVariant : u8
{
    Alpha,
    Inverse,
    Shadow,
};
enum class VXSpanGeometry : u8
{
    Plain, // skips
    X2,    // pitches; each source pixel to a 2 x 2 block
    Half,  // pitches; destination (x, y) from source (2x, 2y)
};

// Every channel, variant, keying and geometry in one routine; the named members below call it with
// the format's colour key. With transparent false no source pixel is skipped. Steps are skips for
// Plain and pitches otherwise; a null alpha reads the source.
void AlphaBlitSpans(bool format16, VXAlphaChannel channel, VXAlphaVariant variant, bool transparent, u16 key,
                    VXSpanGeometry geometry, const u16* source, u16* destination, const u16* alpha, i32 w,
                    i32 h, i32 sourceStep, i32 destinationStep, i32 alphaStep);

void BlitRedAlphaTransparent16(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                               i32 sourceSkip, i32 destinationSkip, i32 alphaSkip);
void BlitRedAlphaTransparentStretching16X2(const u16* source, u16* destination, const u16* alpha, i32 w,
                                           i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitRedAlphaTransparentStretching16Half(const u16* source, u16* destination, const u16* alpha, i32 w,
                                             i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaTransparent16(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                                i32 sourceSkip, i32 destinationSkip, i32 alphaSkip);
void BlitBlueAlphaTransparentStretching16X2(const u16* source, u16* destination, const u16* alpha, i32 w,
                                            i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaTransparentStretching16Half(const u16* source, u16* destination, const u16* alpha, i32 w,
                                              i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaInvTransparent16(const u16* source, u16* destination, i32 w, i32 h, i32 sourceSkip,
                                   i32 destinationSkip);
void BlitBlueAlphaInvTransparentStretching16X2(const u16* source, u16* destination, i32 w, i32 h,
                                               i32 sourcePitch, i32 destinationPitch);
void BlitBlueAlphaInvTransparentStretching16Half(const u16* source, u16* destination, i32 w, i32 h,
                                                 i32 sourcePitch, i32 destinationPitch);
void BlitBlueAlphaShadow16(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                           i32 sourceSkip, i32 destinationSkip, i32 alphaSkip);
void BlitBlueAlphaShadowStretching16X2(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                                       i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaShadowStretching16Half(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                                         i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitRedAlphaTransparent15(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                               i32 sourceSkip, i32 destinationSkip, i32 alphaSkip);
void BlitRedAlphaTransparentStretching15X2(const u16* source, u16* destination, const u16* alpha, i32 w,
                                           i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitRedAlphaTransparentStretching15Half(const u16* source, u16* destination, const u16* alpha, i32 w,
                                             i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaTransparent15(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                                i32 sourceSkip, i32 destinationSkip, i32 alphaSkip);
void BlitBlueAlphaTransparentStretching15X2(const u16* source, u16* destination, const u16* alpha, i32 w,
                                            i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaTransparentStretching15Half(const u16* source, u16* destination, const u16* alpha, i32 w,
                                              i32 h, i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaInvTransparent15(const u16* source, u16* destination, i32 w, i32 h, i32 sourceSkip,
                                   i32 destinationSkip);
void BlitBlueAlphaInvTransparentStretching15X2(const u16* source, u16* destination, i32 w, i32 h,
                                               i32 sourcePitch, i32 destinationPitch);
void BlitBlueAlphaInvTransparentStretching15Half(const u16* source, u16* destination, i32 w, i32 h,
                                                 i32 sourcePitch, i32 destinationPitch);
void BlitBlueAlphaShadow15(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                           i32 sourceSkip, i32 destinationSkip, i32 alphaSkip);
void BlitBlueAlphaShadowStretching15X2(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                                       i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);
void BlitBlueAlphaShadowStretching15Half(const u16* source, u16* destination, const u16* alpha, i32 w, i32 h,
                                         i32 sourcePitch, i32 destinationPitch, i32 alphaPitch);

// Colour spans: one premultiplied colour 0x00RRGGBB blended over count source pixels, which keep
// weight / 256 of themselves. Source and destination may be the same memory.
void BlendColorSpan16(const u16* source, u16* destination, i32 destinationPitch, i32 count, u32 colour,
                      u32 weight);
void BlendColorSpan16X2(const u16* source, u16* destination, i32 destinationPitch, i32 count, u32 colour,
                        u32 weight);
void BlendColorSpan16Half(const u16* source, u16* destination, i32 destinationPitch, i32 count, u32 colour,
                          u32 weight);
void BlendColorSpan15(const u16* source, u16* destination, i32 destinationPitch, i32 count, u32 colour,
                      u32 weight);
void BlendColorSpan15X2(const u16* source, u16* destination, i32 destinationPitch, i32 count, u32 colour,
                        u32 weight);
void BlendColorSpan15Half(const u16* source, u16* destination, i32 destinationPitch, i32 count, u32 colour,
                          u32 weight);

// Sprite rows: per row u16 first, u16 last, then the pixels from first to last; an empty row is
// first = last = 0xFFFF. Columns outside the run get the fill value. A row whose run does not fit
// the width, or whose markers disagree, is refused: it and every row after it are filled and the
// routine returns false. packedWords bounds the reading of the packed data.
bool UnpackSpriteRows(const u16* packed, u16* destination, i32 destinationSkip, u16 width, u16 height,
                      u16 fill, u16 value, u16 colour, size_t packedWords = SIZE_MAX);
// Copied pixels equal to value become 0.
bool UnpackSpriteRowsClearing(const u16* packed, u16* destination, i32 destinationSkip, u16 width, u16 height,
                              u16 fill, u16 value, u16 colour, size_t packedWords = SIZE_MAX);
// Copied pixels other than value and fill become colour.
bool UnpackSpriteRowsSilhouette(const u16* packed, u16* destination, i32 destinationSkip, u16 width,
                                u16 height, u16 fill, u16 value, u16 colour, size_t packedWords = SIZE_MAX);
// Copied pure blue (0x001F) becomes value, value becomes value + 1.
bool UnpackSpriteRowsMarkingShadow(const u16* packed, u16* destination, i32 destinationSkip, u16 width,
                                   u16 height, u16 fill, u16 value, u16 colour,
                                   size_t packedWords = SIZE_MAX);
