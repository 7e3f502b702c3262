/*
 * Lets a surface number take the place of the resource picture: m_shown decides in Draw whether
 * the base class or a direct blit does the work.
 */
#include "game/interface/TFUIRendererSurface.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"

void TFUIRendererSurface::ShowSurface(i32 surface)
{
    m_shown = surface;
    VXGeoPoint2D size;
    if (surface != kNoSurface)
    {
        if (VXDrawManager* drawManager = VXDrawManager::GetInstance())
            drawManager->GetSurfaceSize(static_cast<VXSurfaceId>(surface), size);
    }
    else if (VXResourceManager* resources = VXResourceManager::GetInstance())
        resources->GetPictureSize(m_resourceId, size);
    // For example, a surface of 160 by 120 with the corner at (10, 20) ends at (170, 140).
    m_area = VXGeoBoundingBox2D(m_area.min, VXGeoPoint2D(m_area.min.x + size.x, m_area.min.y + size.y));
    Invalidate();
}

i32 TFUIRendererSurface::ClearSurface()
{
    ShowSurface(kNoSurface);
    return kNoSurface;
}

bool TFUIRendererSurface::Draw(u32 state)
{
    if (m_shown == kNoSurface)
        return VXUIRendererBitmap::Draw(state);
    m_currentState = state;
    m_lastDrawn[m_frame & 1] = static_cast<VXSurfaceId>(m_shown);
    // Flags of 0 leave out the source colour key that the other renderers pass.
    return m_drawManager && m_drawManager->Blit(static_cast<VXSurfaceId>(m_shown), nullptr, m_targetSurface, &m_area, 0);
}
