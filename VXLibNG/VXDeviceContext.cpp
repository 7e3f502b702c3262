/*
 * Pairs a surface lock with text drawing straight into the locked pixels: each successful Acquire
 * needs one Release, which unlocks through the same manager and frees the object.
 */
#include "VXLibNG/VXDeviceContext.h"

#include "VXLibNG/VXDrawManager.h"

VXDeviceContext* VXDeviceContext::Acquire(VXDrawManager* drawManager, VXSurfaceId id, u32 flags)
{
    if (!drawManager)
        return nullptr;
    VXDeviceContext* context = new VXDeviceContext();
    if (!drawManager->GetViewport(id, context->m_viewport, flags))
    {
        delete context;
        return nullptr;
    }
    context->m_drawManager = drawManager;
    const VXViewport& view = context->m_viewport;
    context->m_text = platform::TextContext(view.pixels, view.width, view.height, view.pitch, view.bitDepth);
    return context;
}

bool VXDeviceContext::Release(VXDeviceContext* context)
{
    if (!context)
        return false;
    // Unlock first, because the viewport lives inside the context.
    bool released = context->m_drawManager->ReleaseViewport(context->m_viewport);
    delete context;
    return released;
}
