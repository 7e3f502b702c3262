/*
 * Blits a state's picture into the area and records it as last drawn for the current buffer; state
 * 255 records 0 instead.
 */
#include "VXLibNG/VXUIRendererBitmap.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"

bool VXUIRendererBitmap::Draw(u32 state)
{
    m_currentState = state;
    if (state == 255)
    {
        m_lastDrawn[m_frame & 1] = 0;
        return false;
    }
    VXSurfaceId picture = 0;
    if (!VXResourceManager::GetInstance() || !VXResourceManager::GetInstance()->GetPictureSurface(m_resourceId, state, picture))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve a resource for the bitmap renderer");
        return false;
    }
    m_lastDrawn[m_frame & 1] = picture;
    // A missing picture or draw manager skips the blit, yet the result is still true.
    if (picture != 0 && m_drawManager)
        m_drawManager->Blit(picture, nullptr, m_targetSurface, &m_area, VXBLIT_SOURCECOLORKEY);
    return true;
}
