#pragma once

#include "VXLibNG/VXUIRenderer.h"

// Blends the state's picture into the area (key value and percentage of the draw manager's
// blend). A picture cannot be blended twice over itself, so any change of picture, and any
// forgotten one, asks for erase and draw.
class VXUIRendererBlend : public VXUIRenderer
{
public:
    bool Draw(u32 state) override;
    // The state's picture when it is the one last drawn into this buffer, else -1.
    VXSurfaceId PictureForState(u32 state) override;

    void SetBlend(u16 key, u16 percent)
    {
        m_blendKey = key;
        m_blendPercent = percent;
    }

protected:
    u16 m_blendKey = 31;
    u16 m_blendPercent = 50;
};
