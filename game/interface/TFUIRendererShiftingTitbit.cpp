/*
 * Draws the shifted picture first, then lays the titbit icon over it with the same blend key and
 * percentage.
 */
#include "game/interface/TFUIRendererShiftingTitbit.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXResourceManager.h"

bool TFUIRendererShiftingTitbit::Draw(u32 state)
{
    // The base draw stands first in the test so that the picture appears even when no icon is
    // wanted; that case still counts as success.
    if (!TFUIRendererShifting::Draw(state) || titbit == kNoResource || !showTitbit)
        return true;
    VXResourceManager* resources = VXResourceManager::GetInstance();
    VXGeoPoint2D largest;
    VXSurfaceId icon = 0;
    if (!resources || !resources->GetPictureSize(kTitbitIcons, largest) ||
        !resources->GetPictureSurface(kTitbitIcons, titbit, icon) || icon == 0 || !m_drawManager)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to retrieve a resource for the bitmap renderer");
        return false;
    }
    VXGeoPoint2D size;
    m_drawManager->GetSurfaceSize(icon, size);
    // Centred in the cell of the largest icon, 4 pixels in from the shifted corner.
    const VXGeoPoint2D corner(m_area.min.x + shift + 4.0f + 0.5f * (largest.x - size.x),
                              m_area.min.y + 4.0f + 0.5f * (largest.y - size.y));
    // With min.x 100, a shift of 10, a largest width of 20 and an icon 12 wide, the left edge is
    // 100 + 10 + 4 + 4 = 118.
    VXGeoBoundingBox2D box(corner, VXGeoPoint2D(corner.x + size.x, corner.y + size.y));
    m_drawManager->BlendBlit(icon, nullptr, m_targetSurface, &box, m_blendKey, m_blendPercent, VXBLIT_SOURCECOLORKEY);
    if (doubleTitbit)
    {
        box += VXGeoVector2D(3.0f, 0.0f);
        m_drawManager->BlendBlit(icon, nullptr, m_targetSurface, &box, m_blendKey, m_blendPercent,
                                 VXBLIT_SOURCECOLORKEY);
    }
    return true;
}
