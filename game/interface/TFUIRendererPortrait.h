#pragma once

#include "VXLibNG/VXUIRenderer.h"

// A picture that cross-fades: a new picture index fades in over the old one in steps of a
// quarter, one step per draw of the same buffer.
class TFUIRendererPortrait : public VXUIRenderer
{
public:
    // 'state' is the picture index to show; 255 shows nothing.
    bool Draw(u32 state) override;
    // The picture at an opacity of 0 to 1: 0 draws nothing, 1 a keyed copy, else a translucent one.
    bool DrawPicture(u32 picture, float alpha);

    // The opacity of the coming picture on a buffer's next draw.
    float GetFade(u32 parity) const { return m_fade[parity & 1]; }

private:
    u32 m_current[2] = {0, 0};
    u32 m_previous[2] = {0, 0};
    float m_fade[2] = {0.0f, 0.0f};
};
