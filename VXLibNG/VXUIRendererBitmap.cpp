#include "VXLibNG/VXUIRendererBitmap.h"

#include "VXLibNG/VXDrawManager.h"

bool VXUIRendererBitmap::Draw(u32 state)
{
    VXSurfaceId picture = 0;
    if (!BeginDraw(state, picture))
        return false;
    if (picture != 0 && m_drawManager)
        m_drawManager->Blit(picture, nullptr, m_targetSurface, &m_area, VXBLIT_SOURCECOLORKEY);
    return true;
}
