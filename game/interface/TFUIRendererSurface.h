#pragma once

#include "VXLibNG/VXUIRendererBitmap.h"

// Shows a whole draw-manager surface (a savegame thumbnail, a snapshot) in place of its resource
// picture, stretched into the area when the sizes differ.
class TFUIRendererSurface : public VXUIRendererBitmap
{
public:
    static constexpr i32 kNoSurface = -1;

    // The area takes the surface's size (the resource's largest picture for -1) from its
    // top-left corner.
    void ShowSurface(i32 surface);
    // Back to the resource picture, the area with it. Returns -1.
    i32 ClearSurface();
    bool Draw(u32 state) override;

    i32 GetShownSurface() const { return m_shown; }

private:
    i32 m_shown = kNoSurface;
};
