#pragma once

#include "VXLibNG/VXCursorSource.h"

// The program's cursor animations: "CUR " resources of the resource manager, by resource id.
class VXResourceCursorSource : public VXCursorSource
{
public:
    u32 GetFrameCount(u16 cursorId) override;
    bool GetFrameSurface(u16 cursorId, u16 frame, u32& surfaceId) override;
    VXGeoVector2D GetHotspot(u16 cursorId) override;
    u8 GetDrawMode(u16 cursorId) override;
    u32 GetFrameDelay(u16 cursorId) override;
};
