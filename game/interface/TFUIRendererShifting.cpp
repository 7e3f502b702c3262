/*
 * Draws the state's blended picture through a shifted copy of the area, so m_area itself stays put
 * and repeated draws do not add up the shift.
 */
#include "game/interface/TFUIRendererShifting.h"

#include "VXLibNG/VXDrawManager.h"

bool TFUIRendererShifting::Draw(u32 state)
{
    VXSurfaceId picture = 0;
    if (!BeginDraw(state, picture) || picture == 0)
        return false;
    if (m_drawManager)
    {
        const VXGeoBoundingBox2D box = m_area + VXGeoVector2D(static_cast<float>(shift), 0.0f);
        m_drawManager->BlendBlit(picture, nullptr, m_targetSurface, &box, m_blendKey, m_blendPercent,
                                 VXBLIT_SOURCECOLORKEY);
    }
    return true;
}
