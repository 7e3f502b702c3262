#pragma once

#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXTypes.h"

// Where the threaded input's cursor takes its animations from: for a cursor id, the frames as
// draw-manager surfaces, the hotspot, the drawing effect (low four bits: 1 plain, 2 shadow or glow,
// 4 lens) and the frame delay in units of 25 ms. The program's source is the resource manager;
// tests and tools can give their own.
class VXCursorSource
{
public:
    virtual ~VXCursorSource() = default;
    virtual u32 GetFrameCount(u16 cursorId) = 0;
    // The surface of a frame; false when there is none.
    virtual bool GetFrameSurface(u16 cursorId, u16 frame, u32& surfaceId) = 0;
    virtual VXGeoVector2D GetHotspot(u16 cursorId) = 0;
    virtual u8 GetDrawMode(u16 cursorId) = 0;
    virtual u32 GetFrameDelay(u16 cursorId) = 0;
};
