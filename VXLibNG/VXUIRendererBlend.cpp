/*
 * Blends a state's picture into the area through BeginDraw, and reports a picture as current only
 * while it matches the one last drawn into the same buffer.
 */
#include "VXLibNG/VXUIRendererBlend.h"

#include "VXLibNG/VXDrawManager.h"

bool VXUIRendererBlend::Draw(u32 state)
{
    VXSurfaceId picture = 0;
    if (!BeginDraw(state, picture))
        return false;
    if (picture != 0 && m_drawManager)
        m_drawManager->BlendBlit(picture, nullptr, m_targetSurface, &m_area, m_blendKey, m_blendPercent,
                                 VXBLIT_SOURCECOLORKEY);
    return true;
}

VXSurfaceId VXUIRendererBlend::PictureForState(u32 state)
{
    const VXSurfaceId picture = StatePicture(state);
    return picture == m_lastDrawn[m_frame & 1] ? picture : kForgotten;
}
