/*
 * Treats state 255 as picture 0, so a text switched off after being drawn yields an erase, and one
 * already blank yields no change.
 */
#include "game/menus/TFWidgetSpacedText.h"

#include "VXLibNG/VXWidgetDirtyRecord.h"

u32 TFWidgetSpacedText::GetStateChange(u32 state)
{
    const VXSurfaceId last = m_renderer.GetLastDrawn();
    const VXSurfaceId picture = state == 255 ? 0 : m_renderer.PictureForState(state);
    if (picture == VXUIRenderer::kForgotten)
        return VXCHANGE_ERASE_DRAW;
    if (picture == last)
        return VXCHANGE_NONE;
    return picture != 0 ? VXCHANGE_DRAW : VXCHANGE_ERASE;
}
