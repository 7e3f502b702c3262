#pragma once

#include "game/interface/TFWidgetSurface.h"
#include "game/interface/VXClickablePicture.h"

// A clickable picture that can show a whole draw-manager surface instead (a thumbnail).
class TFWidgetImage : public VXClickablePicture<TFWidgetSurface>
{
public:
    i32 ShowSurface(i32 surface)
    {
        m_renderer.ShowSurface(surface);
        m_area = m_renderer.GetArea();
        return surface;
    }
    i32 ClearSurface()
    {
        m_renderer.ClearSurface();
        m_area = m_renderer.GetArea();
        return TFUIRendererSurface::kNoSurface;
    }
};
