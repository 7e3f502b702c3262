/*
 * Draws a gauge by splitting the area at one column, with the second resource's picture to the
 * right of it and the main one's to the left. Both pictures are looked up before anything is
 * drawn, so a missing one leaves no half-drawn gauge.
 */
#include "game/interface/TFUIRendererCustom.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"

#include <algorithm>

bool TFUIRendererCustom::Draw(u32 state)
{
    m_currentState = state;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    VXSurfaceId full = 0, empty = 0;
    if (!resources || !resources->GetPictureSurface(m_resourceId, state, full) ||
        !resources->GetPictureSurface(secondResource, state, empty))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve a resource for the custom renderer");
        return false;
    }
    const float width = m_area.max.x - m_area.min.x;
    const float height = m_area.max.y - m_area.min.y;
    // A value outside 0 to maximum (or no maximum) would take the source boxes off the pictures.
    const float share = maximum > 0.0f ? std::clamp(value / maximum, 0.0f, 1.0f) : 0.0f;
    // A value of 25 out of 100 in an area 200 wide splits at 50: the main picture covers 0 to 50,
    // the second 50 to 200.
    const float split = width * share;
    const VXGeoVector2D origin(m_area.min.x, m_area.min.y);
    if (!m_drawManager)
        return true;
    // A full gauge has no second part, and an empty one no first part; an empty box is not
    // blitted.
    if (width - split > 0.0f)
    {
        const VXGeoBoundingBox2D part(split, 0.0f, width, height);
        const VXGeoBoundingBox2D to = part + origin;
        m_drawManager->Blit(empty, &part, m_targetSurface, &to, VXBLIT_SOURCECOLORKEY);
    }
    if (split > 0.0f)
    {
        const VXGeoBoundingBox2D part(0.0f, 0.0f, split, height);
        const VXGeoBoundingBox2D to = part + origin;
        m_drawManager->Blit(full, &part, m_targetSurface, &to, VXBLIT_SOURCECOLORKEY);
    }
    return true;
}
