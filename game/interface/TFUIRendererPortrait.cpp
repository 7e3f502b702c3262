/*
 * Cross-fades between two pictures, with a separate fade for each of two buffers, picked by the
 * parity of m_frame. Draw notices a changed index, lays down the old picture in full and puts the
 * new one over it. DrawPicture fetches the surface, records it as the last drawn one and picks the
 * kind of blit.
 */
#include "game/interface/TFUIRendererPortrait.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"

bool TFUIRendererPortrait::Draw(u32 picture)
{
    const u32 p = m_frame & 1;
    if (picture != m_current[p])
    {
        m_previous[p] = m_current[p];
        m_current[p] = picture;
        m_fade[p] = 0.0f;
    }
    m_currentState = picture;
    if (picture == 255)
    {
        m_lastDrawn[p] = 0;
        return false;
    }
    bool result = true;
    if (m_fade[p] < 1.0f || m_previous[p] == m_current[p])
        result = DrawPicture(m_previous[p], 1.0f);
    if (m_previous[p] == m_current[p])
        return result;
    // A change from 3 to 7 draws 3 in full with 7 over it at 0, 25, 50 and 75 percent; the fifth
    // draw finds a fade of 1, draws 7 alone and makes it the old picture too.
    if (m_fade[p] < 1.0f)
    {
        result = DrawPicture(m_current[p], m_fade[p]);
        m_fade[p] += 0.25f;
        return result;
    }
    m_fade[p] = 1.0f;
    m_previous[p] = m_current[p];
    return DrawPicture(m_current[p], 1.0f);
}

bool TFUIRendererPortrait::DrawPicture(u32 picture, float alpha)
{
    const u16 percent = static_cast<u16>(alpha * 100.0f);
    VXSurfaceId surface = 0;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources || !resources->GetPictureSurface(m_resourceId, picture, surface) || surface == 0)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retreive a surface for the portrait rendering.");
        return false;
    }
    m_lastDrawn[m_frame & 1] = surface;
    if (percent == 0)
        return true;
    VXDrawManager* drawManager = VXDrawManager::GetInstance();
    if (!drawManager)
        return false;
    if (percent >= 100)
        return drawManager->Blit(surface, nullptr, 0, &m_area, VXBLIT_SOURCECOLORKEY);
    return drawManager->TranslucentBlit(surface, nullptr, 0, &m_area, percent, VXBLIT_SOURCECOLORKEY);
}
