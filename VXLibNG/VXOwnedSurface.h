#pragma once

#include "VXLibNG/VXViewport.h"

class VXDrawManager;

// One drawing surface of the draw manager, deleted when its owner lets it go. Move-only; an empty
// one (no manager or VXSURFACE_INVALID) deletes nothing.
class VXOwnedSurface
{
public:
    VXOwnedSurface() = default;
    // Takes over a surface the manager made.
    VXOwnedSurface(VXDrawManager* drawManager, VXSurfaceId id);
    ~VXOwnedSurface();
    VXOwnedSurface(VXOwnedSurface&& other) noexcept;
    VXOwnedSurface& operator=(VXOwnedSurface&& other) noexcept;
    VXOwnedSurface(const VXOwnedSurface&) = delete;
    VXOwnedSurface& operator=(const VXOwnedSurface&) = delete;

    // A new surface of the manager (empty when the manager is null or cannot make one).
    static VXOwnedSurface Create(VXDrawManager* drawManager, u16 width, u16 height, u32 memory);

    VXSurfaceId Get() const { return m_id; }
    explicit operator bool() const { return m_id != VXSURFACE_INVALID && m_drawManager; }
    // Deletes the surface now; false when there was none or the manager no longer had it.
    bool Reset();
    // Hands the surface back to the caller, who deletes it.
    VXSurfaceId Release();

private:
    VXDrawManager* m_drawManager = nullptr;
    VXSurfaceId m_id = VXSURFACE_INVALID;
};
