#pragma once

#include "VXLibNG/VXOwnedSurface.h"

class TFSprite;
class VXDrawManager;

// The keyed surface a sprite's frame is drawn on before it is blended onto the view: as large as
// the sprite's frames, made again whenever the sprite's pictures are loaded.
class TFSpriteWorkSurface
{
public:
    // Drops the surface held and makes one of the sprite's size keyed with pure green; none
    // without a draw manager or pictures.
    void Remake(VXDrawManager* drawManager, const TFSprite& sprite);
    // VXSURFACE_INVALID while there is none.
    VXSurfaceId Get() const { return m_surface.Get(); }

private:
    VXOwnedSurface m_surface;
};
