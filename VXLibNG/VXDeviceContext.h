#pragma once

#include "VXLibNG/VXTypes.h"
#include "VXLibNG/VXViewport.h"
#include "platform/TextContext.h"

class VXDrawManager;

// Text drawing state over one draw-manager surface. Taking one locks the surface (its pixels
// stay put while text is drawn); releasing it unlocks the surface again.
class VXDeviceContext
{
public:
    // Null when the surface does not exist or cannot be locked. flags as for GetViewport.
    static VXDeviceContext* Acquire(VXDrawManager* drawManager, VXSurfaceId id, u32 flags = 0);
    // Unlocks the surface and deletes the context; false for null.
    static bool Release(VXDeviceContext* context);

    platform::TextContext& Text() { return m_text; }
    const VXViewport& GetViewport() const { return m_viewport; }
    VXSurfaceId GetSurfaceId() const { return m_viewport.id; }

private:
    VXDeviceContext() = default;
    ~VXDeviceContext() = default;

    VXDrawManager* m_drawManager = nullptr;
    VXViewport m_viewport;
    platform::TextContext m_text;
};
