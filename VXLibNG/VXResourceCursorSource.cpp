/*
 * Answers cursor queries from the resource manager, which it looks up again on each call instead
 * of keeping a pointer that could outlive it. Without a manager the answers are zero, false or a
 * default vector.
 */
#include "VXLibNG/VXResourceCursorSource.h"

#include "VXLibNG/VXResourceManager.h"

u32 VXResourceCursorSource::GetFrameCount(u16 cursorId)
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    return resources ? resources->GetPictureCount(cursorId) : 0;
}

// Leaves surfaceId alone on failure. A frame past the end of a loaded cursor succeeds with surface
// 0.
bool VXResourceCursorSource::GetFrameSurface(u16 cursorId, u16 frame, u32& surfaceId)
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    VXSurfaceId surface = 0;
    if (!resources || !resources->GetPictureSurfaceUnchecked(cursorId, frame, surface))
        return false;
    surfaceId = surface;
    return true;
}

VXGeoVector2D VXResourceCursorSource::GetHotspot(u16 cursorId)
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    if (!resources)
        return VXGeoVector2D();
    VXGeoPoint2D hotspot = resources->GetCursorHotSpot(cursorId);
    return VXGeoVector2D(hotspot.x, hotspot.y);
}

u8 VXResourceCursorSource::GetDrawMode(u16 cursorId)
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    // Keeps the low byte of the 16-bit mode: 0x0105 becomes 5.
    return resources ? static_cast<u8>(resources->GetCursorDrawMode(cursorId) & 0xFF) : 0;
}

u32 VXResourceCursorSource::GetFrameDelay(u16 cursorId)
{
    VXResourceManager* resources = VXResourceManager::GetInstance();
    return resources ? resources->GetCursorFrameDelay(cursorId) : 0;
}
