/*
 * Ties one surface id to the manager that must delete it, so that the id has a single owner and is
 * deleted at most once.
 */
#include "VXLibNG/VXOwnedSurface.h"

#include "VXLibNG/VXDrawManager.h"

#include <utility>

VXOwnedSurface::VXOwnedSurface(VXDrawManager* drawManager, VXSurfaceId id)
    : m_drawManager(drawManager), m_id(id)
{
}

VXOwnedSurface::~VXOwnedSurface()
{
    static_cast<void>(Reset()); // a surface already gone was reported by the manager
}

// The source is emptied, so its destructor deletes nothing.
VXOwnedSurface::VXOwnedSurface(VXOwnedSurface&& other) noexcept
    : m_drawManager(std::exchange(other.m_drawManager, nullptr)),
      m_id(std::exchange(other.m_id, VXSURFACE_INVALID))
{
}

VXOwnedSurface& VXOwnedSurface::operator=(VXOwnedSurface&& other) noexcept
{
    if (this != &other)
    {
        // The surface held so far is deleted before its id is overwritten, or it would be lost.
        static_cast<void>(Reset()); // as in the destructor
        m_drawManager = std::exchange(other.m_drawManager, nullptr);
        m_id = std::exchange(other.m_id, VXSURFACE_INVALID);
    }
    return *this;
}

VXOwnedSurface VXOwnedSurface::Create(VXDrawManager* drawManager, u16 width, u16 height, u32 memory)
{
    if (!drawManager)
        return {};
    return {drawManager, drawManager->CreateSurface(width, height, memory)};
}

bool VXOwnedSurface::Reset()
{
    const bool had = static_cast<bool>(*this);
    const bool deleted = had && m_drawManager->DeleteSurface(m_id);
    // Cleared even when the deletion failed, so it is not tried twice.
    m_drawManager = nullptr;
    m_id = VXSURFACE_INVALID;
    return deleted;
}

VXSurfaceId VXOwnedSurface::Release()
{
    // With both fields cleared, the destructor leaves the surface alone.
    m_drawManager = nullptr;
    return std::exchange(m_id, VXSURFACE_INVALID);
}
