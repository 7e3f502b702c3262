#pragma once

#include "VXLibNG/VXTypes.h"

class VXDeviceContext;
class VXGeoBoundingBox2D;
class VXPicture;

// A drawing target for fonts. Bitmap fonts hand it their glyph pictures once and then copy
// glyph boxes by picture id; TrueType fonts draw through a device context of its surface.
class VXDrawable
{
public:
    virtual ~VXDrawable() = default;
    // Copies a box of a picture added before into the destination box (pixels).
    virtual bool DrawPicture(u32 id, const VXGeoBoundingBox2D& source,
                             const VXGeoBoundingBox2D& destination) = 0;
    // A device context of the target surface; null when none can be had.
    virtual VXDeviceContext* GetDeviceContext() = 0;
    // Caches a colour picture and its alpha picture; with keyFromAlpha, pixels whose alpha is 0
    // become the colour key and no alpha is kept. Returns the picture's id.
    virtual u32 AddPicture(VXPicture& color, VXPicture& alpha, bool keyFromAlpha) = 0;
    virtual bool ReleaseDeviceContext(VXDeviceContext* context) = 0;
    virtual void RemovePicture(u32 id) = 0;
};
