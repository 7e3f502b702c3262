#include "VXLibNG/VXDrawManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDeviceContext.h"
#include "VXLibNG/VXSpanBlitters.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoPolygon2D.h"
#include "VXLibNG/VXGeoVector2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{

VXDrawManager* g_drawManager = nullptr;

std::string ErrorName(u32 code)
{
    std::string text;
    GetDXErrorText(text, code);
    return text;
}

platform::SurfaceMemory MemoryKind(u32 memory)
{
    if (memory == 0 || (memory & VXSURFACE_SYSTEMMEMORY))
        return platform::SurfaceMemory::System;
    if (memory & VXSURFACE_VIDEOMEMORY)
        return platform::SurfaceMemory::Video;
    if (memory & VXSURFACE_AGPMEMORY)
        return platform::SurfaceMemory::NonLocalVideo;
    return platform::SurfaceMemory::Any;
}

// A box becomes the pixel rectangle of its corners truncated toward zero.
platform::SurfaceRect ToRect(const VXGeoBoundingBox2D& box)
{
    return {static_cast<i32>(box.min.x), static_cast<i32>(box.min.y), static_cast<i32>(box.max.x),
            static_cast<i32>(box.max.y)};
}

} // namespace

VXDrawManager::VXDrawManager(bool fullscreen, platform::WindowProcedure procedure, void* creationParameter)
    : m_fullscreen(fullscreen ? 1 : 0)
{
    m_window = std::make_unique<platform::Window>("VXDRAW", "VXDrawManager Window", fullscreen, 640, 480,
                                                  procedure, creationParameter);
    g_drawManager = this;
}

VXDrawManager::~VXDrawManager()
{
    ReleaseAll();
    m_device.reset();
    m_window.reset();
    if (g_drawManager == this)
        g_drawManager = nullptr;
}

VXDrawManager* VXDrawManager::GetInstance()
{
    return g_drawManager;
}

void VXDrawManager::ReleaseAll()
{
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    m_surfaces.clear();
}

// The input thread may create a surface (a cursor picture loaded on demand) while the main thread
// looks one up: the table is read under its lock too. Entries stay put in the map once inserted.
VXDrawManager::SurfaceEntry* VXDrawManager::Find(VXSurfaceId id)
{
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

const VXDrawManager::SurfaceEntry* VXDrawManager::Find(VXSurfaceId id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

bool VXDrawManager::HasSurface(VXSurfaceId id) const
{
    return Find(id) != nullptr;
}

void VXDrawManager::DetectPixelFormat()
{
    const u16 green = m_device->GetGreenMask();
    if (green == 0x03E0)
    {
        m_bitDepth = 15;
        m_formatCode = 0x10000;
    }
    else if (green == 0x07E0)
    {
        m_bitDepth = 16;
        m_formatCode = 0x20000;
    }
}

bool VXDrawManager::Initialize(u16 width, u16 height, u32 flags)
{
    bool ok = true;
    ReleaseAll();
    m_device.reset();
    m_initialized = 0;
    m_screenWidth = width;
    m_screenHeight = height;
    m_bitDepth = 0xFFFF;
    m_formatCode = 0;
    m_surfaceFlags = flags;
    m_flipFlags = flags;
    m_device = std::make_unique<platform::DisplayDevice>(m_window.get());

    if (!m_fullscreen)
    {
        m_device->SetCooperativeLevel(false);
        m_window->SetFrameSize(width, height);
        std::shared_ptr<platform::Surface> primary;
        const u32 result = m_device->CreatePrimarySurface(width, height, false, primary);
        if (result != platform::SurfaceResult::Ok)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to create the primary surface: %s\n",
                        ErrorName(result).c_str());
            return false;
        }
        SurfaceEntry entry;
        entry.surface = primary;
        entry.width = width;
        entry.height = height;
        m_surfaces.emplace(0, std::move(entry));
        m_nextId = 1;
        if (CreateSurface(width, height, (flags & 1) ? VXSURFACE_VIDEOMEMORY : VXSURFACE_SYSTEMMEMORY) !=
            VXSURFACE_BACKBUFFER)
            ok = false;
    }
    else
    {
        u32 result = m_device->SetCooperativeLevel(true);
        if (result != platform::SurfaceResult::Ok)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to set cooperative level: %s\n",
                        ErrorName(result).c_str());
            ok = false;
        }
        result = m_device->SetDisplayMode(width, height, 16);
        if (result != platform::SurfaceResult::Ok)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to set the display mode: %s\n",
                        ErrorName(result).c_str());
            ok = false;
        }
        const bool flipChain = (flags & 1) != 0;
        std::shared_ptr<platform::Surface> primary;
        result = m_device->CreatePrimarySurface(width, height, flipChain, primary);
        if (result != platform::SurfaceResult::Ok)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to create the primary surface: %s\n",
                        ErrorName(result).c_str());
            return false;
        }
        SurfaceEntry front;
        front.surface = primary;
        front.width = width;
        front.height = height;
        m_surfaces.emplace(0, std::move(front));
        if (flipChain)
        {
            std::shared_ptr<platform::Surface> back;
            result = m_device->GetAttachedBackBuffer(*primary, back);
            if (result != platform::SurfaceResult::Ok)
            {
                ReportError(0, __FILE__, __LINE__, "Unable to get the back surface: %s\n",
                            ErrorName(result).c_str());
                ok = false;
            }
            else
            {
                SurfaceEntry entry;
                entry.surface = back;
                entry.width = width;
                entry.height = height;
                m_surfaces.emplace(1, std::move(entry));
            }
            m_nextId = 2;
        }
        else
        {
            m_nextId = 1;
            if (CreateSurface(width, height, VXSURFACE_SYSTEMMEMORY) != VXSURFACE_BACKBUFFER)
                ok = false;
        }
    }

    DetectPixelFormat();
    if (m_bitDepth == 0xFFFF)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to get the pixel format: %s\n",
                    ErrorName(platform::SurfaceResult::Generic).c_str());
        ok = false;
    }
    m_initialized = 1;
    return ok;
}

bool VXDrawManager::SetWindowTitle(const char* title)
{
    return m_window->SetTitle(title ? title : "");
}

VXSurfaceId VXDrawManager::CreateSurface(u16 width, u16 height, u32 memory, bool unused)
{
    (void)unused;
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    const VXSurfaceId id = m_nextId;
    if (!CreateSurfaceWithId(id, width, height, memory))
        return VXSURFACE_INVALID;
    ++m_nextId;
    return id;
}

bool VXDrawManager::CreateSurfaceWithId(VXSurfaceId id, u16 width, u16 height, u32 memory)
{
    if (!m_device)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to create a directX surface %s",
                    ErrorName(0x800401F0U).c_str());
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    // An id already in the table keeps its surface: a second one under that id would be unreachable.
    if (Find(id))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to create a directX surface %s",
                    ErrorName(0x8876019AU).c_str());
        return false;
    }
    std::shared_ptr<platform::Surface> surface;
    const u32 result = m_device->CreateSurface(width, height, MemoryKind(memory), surface);
    if (result == platform::SurfaceResult::OutOfVideoMemory)
        return CreateSurfaceWithId(id, width, height, VXSURFACE_SYSTEMMEMORY);
    if (result != platform::SurfaceResult::Ok)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to create a directX surface %s",
                    ErrorName(result).c_str());
        return false;
    }
    SurfaceEntry entry;
    entry.surface = surface;
    entry.width = width;
    entry.height = height;
    entry.colorKey = GetDefaultColorKey();
    surface->SetColorKey(static_cast<u16>(entry.colorKey));
    m_surfaces.emplace(id, std::move(entry));
    return true;
}

bool VXDrawManager::DeleteSurface(VXSurfaceId id)
{
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    if (id == 0 || (id == 1 && m_fullscreen))
        ReportError(1, __FILE__, __LINE__, "You tried to delete the main surface and this is WRONG !");
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end())
    {
        ReportError(0, __FILE__, __LINE__, "The surface you try to delete does not exist (%d)!",
                    static_cast<int>(id));
        return false;
    }
    m_surfaces.erase(it);
    return true;
}

u16 VXDrawManager::GetSurfaceWidth(VXSurfaceId id) const
{
    const SurfaceEntry* entry = Find(MapId(id, false));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to access an inexisting surface");
        return 0;
    }
    return entry->width;
}

u16 VXDrawManager::GetSurfaceHeight(VXSurfaceId id) const
{
    const SurfaceEntry* entry = Find(MapId(id, false));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to access an inexisting surface");
        return 0;
    }
    return entry->height;
}

void VXDrawManager::GetSurfaceSize(VXSurfaceId id, VXGeoPoint2D& size) const
{
    const SurfaceEntry* entry = Find(MapId(id, false));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to access an inexisting surface");
        return;
    }
    size.x = entry->width;
    size.y = entry->height;
}

bool VXDrawManager::SetColorKey(VXSurfaceId id, u16 key)
{
    SurfaceEntry* entry = Find(MapId(id, false));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Setting the color key of an unexisting surface");
        return false;
    }
    entry->colorKey = key;
    entry->surface->SetColorKey(key);
    return true;
}

u16 VXDrawManager::GetColorKey(VXSurfaceId id) const
{
    if (id == 0)
        return GetDefaultColorKey();
    const SurfaceEntry* entry = Find(id);
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Getting the color key of an unexisting surface");
        return 0;
    }
    return static_cast<u16>(entry->colorKey);
}

bool VXDrawManager::IsOnScreen(const VXGeoBoundingBox2D& box) const
{
    return box.Intersects(VXGeoBoundingBox2D(0.0f, 0.0f, m_screenWidth, m_screenHeight));
}

bool VXDrawManager::ClipToScreen(VXGeoBoundingBox2D& destination, VXGeoBoundingBox2D& source) const
{
    const float shiftX = std::max(0.0f, -destination.min.x);
    const float shiftY = std::max(0.0f, -destination.min.y);
    destination.min.x += shiftX;
    destination.min.y += shiftY;
    source.min.x += shiftX;
    source.min.y += shiftY;
    const float w = m_screenWidth, h = m_screenHeight;
    const float shrinkX = destination.max.x > w ? w - destination.max.x : 0.0f;
    const float shrinkY = destination.max.y > h ? h - destination.max.y : 0.0f;
    destination.max.x += shrinkX;
    destination.max.y += shrinkY;
    source.max.x += shrinkX;
    source.max.y += shrinkY;
    destination.valid = 1;
    source.valid = 1;
    return true;
}

bool VXDrawManager::GetViewport(VXSurfaceId id, VXViewport& viewport, u32 flags)
{
    const VXSurfaceId mapped = MapId(id, (flags & 8) && (flags & 16));
    SurfaceEntry* entry = Find(mapped);
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to get a viewport on an inexisting surface");
        return false;
    }
    entry->lock->lock();
    u16* pixels = nullptr;
    i32 pitch = 0;
    const u32 result = entry->surface->Lock(pixels, pitch);
    if (result == platform::SurfaceResult::SurfaceLost)
    {
        static_cast<void>(entry->surface->Restore()); // memory back; the caller asks again
        entry->lock->unlock();
        return false;
    }
    if (result != platform::SurfaceResult::Ok)
    {
        entry->lock->unlock();
        ReportError(0, __FILE__, __LINE__, "Unable to lock a surface DxErr=%s", ErrorName(result).c_str());
        return false;
    }
    entry->locked = 1;
    viewport.id = mapped;
    viewport.width = entry->surface->Width();
    viewport.height = entry->surface->Height();
    viewport.pitch = pitch;
    viewport.bitDepth = m_bitDepth;
    viewport.colorKey = static_cast<u16>(entry->colorKey);
    viewport.pixels = pixels;
    viewport.locked = 1;
    return true;
}

bool VXDrawManager::ReadPixel(VXSurfaceId id, i32 x, i32 y, u16& pixel)
{
    SurfaceEntry* entry = Find(MapId(id, false));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to read a pixel of an inexisting surface");
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(*entry->lock);
    const platform::Surface& surface = *entry->surface;
    if (surface.IsLost() || x < 0 || y < 0 || x >= surface.Width() || y >= surface.Height())
        return false;
    pixel = surface.At(x, y);
    return true;
}

bool VXDrawManager::UnlockSurface(VXSurfaceId id)
{
    SurfaceEntry* entry = Find(MapId(id, false));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to release an inexisting surface");
        return false;
    }
    const u32 result = m_device->Unlock(*entry->surface);
    // Whatever the answer, the caller is done with the memory: the surface is released either way so
    // that a failed unlock does not keep it locked for good.
    if (result != platform::SurfaceResult::Ok)
        static_cast<void>(entry->surface->Unlock()); // the failure above is the one reported
    if (entry->locked)
    {
        entry->locked = 0;
        entry->lock->unlock();
    }
    if (result != platform::SurfaceResult::Ok)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to unlock surface %d DxErr=%s", static_cast<int>(id),
                    ErrorName(result).c_str());
        return false;
    }
    return true;
}

bool VXDrawManager::ReleaseViewport(VXViewport& viewport)
{
    viewport.locked = 0;
    // A viewport of the front surface carries id 0, which must not be taken for the back buffer here.
    if (viewport.id == 0)
    {
        SurfaceEntry* entry = Find(0);
        if (!entry)
            return false;
        const u32 result = m_device->Unlock(*entry->surface);
        if (result != platform::SurfaceResult::Ok)
            static_cast<void>(entry->surface->Unlock()); // the failure above is the one reported
        if (entry->locked)
        {
            entry->locked = 0;
            entry->lock->unlock();
        }
        entry->surface->NotifyChanged();
        return result == platform::SurfaceResult::Ok;
    }
    return UnlockSurface(viewport.id);
}

bool VXDrawManager::GetSurfaceDC(VXSurfaceId id, VXDeviceContext*& context, u32 flags)
{
    context = nullptr;
    id = MapId(id, (flags & VXBLIT_DESTFRONT) != 0);
    if (!Find(id))
    {
        ReportError(0, __FILE__, __LINE__, "Trying to get a DC on an inexisting surface");
        return false;
    }
    context = VXDeviceContext::Acquire(this, id, flags);
    if (!context)
    {
        ReportError(0, __FILE__, __LINE__, "Unable to get a surface DC DxErr=%s",
                    ErrorName(platform::SurfaceResult::SurfaceBusy).c_str());
        return false;
    }
    return true;
}

bool VXDrawManager::ReleaseSurfaceDC(VXSurfaceId id, VXDeviceContext* context)
{
    id = MapId(id, false);
    if (!Find(id) || !context || context->GetSurfaceId() != id)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to release the DC of an inexistant surface");
        return false;
    }
    if (!VXDeviceContext::Release(context))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to release the gdi compatible DC of a surface DxErr=%s",
                    ErrorName(platform::SurfaceResult::NotLocked).c_str());
        return false;
    }
    return true;
}

bool VXDrawManager::Flip()
{
    SurfaceEntry* front = Find(0);
    if (!front)
    {
        ReportError(1, __FILE__, __LINE__, "Unable to use the frame buffer");
        return true;
    }
    SurfaceEntry* back = Find(1);
    SurfaceEntry* console = m_consoleShown ? Find(m_consoleSurface) : nullptr;
    platform::Surface& primary = *front->surface;
    if (m_fullscreen && (m_flipFlags & 1))
    {
        if (console && back)
        {
            const u32 result =
                platform::Surface::Blit(*back->surface, nullptr, *console->surface, nullptr, false);
            if (result != platform::SurfaceResult::Ok)
            {
                ReportError(0, __FILE__, __LINE__, "Flip Error (console screen): %s",
                            ErrorName(result).c_str());
                static_cast<void>(primary.Restore()); // the flip's failure is reported
            }
        }
        const u32 result = m_device->Flip(primary);
        if (result != platform::SurfaceResult::Ok)
        {
            ReportError(0, __FILE__, __LINE__, "Flip Error : %s", ErrorName(result).c_str());
            static_cast<void>(primary.Restore()); // the flip's failure is reported
        }
        return true;
    }
    const SurfaceEntry* shown = console ? console : back;
    if (!shown)
        return true;
    const u32 result = platform::Surface::Blit(primary, nullptr, *shown->surface, nullptr, false);
    if (result != platform::SurfaceResult::Ok && (console || !m_fullscreen))
    {
        ReportError(0, __FILE__, __LINE__,
                    m_fullscreen ? "Flip Error (console screen): %s" : "Simulated Flip Error : %s",
                    ErrorName(result).c_str());
        static_cast<void>(primary.Restore()); // the flip's failure is reported
    }
    return true;
}

bool VXDrawManager::SetResolution(u16 width, u16 height, u16 bitsPerPixel)
{
    if (width == m_screenWidth && height == m_screenHeight)
        return false;
    if (!m_device)
        return false;
    m_screenWidth = width;
    m_screenHeight = height;
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    // False when the back buffer could not be had (each failure is reported where it happens).
    bool backBuffer = true;
    if (m_fullscreen)
    {
        m_surfaces.erase(0);
        m_device->SetDisplayMode(width, height, bitsPerPixel);
        const bool flipChain = (m_surfaceFlags & 1) != 0;
        if (flipChain)
            m_surfaces.erase(1);
        std::shared_ptr<platform::Surface> primary;
        const u32 result = m_device->CreatePrimarySurface(width, height, flipChain, primary);
        if (result != platform::SurfaceResult::Ok)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to create the primary surface: %s\n",
                        ErrorName(result).c_str());
            return false;
        }
        static_cast<void>(primary->Fill(nullptr, 0)); // a surface just made is neither lost nor locked
        SurfaceEntry front;
        front.surface = primary;
        front.width = width;
        front.height = height;
        m_surfaces.emplace(0, std::move(front));
        if (flipChain)
        {
            std::shared_ptr<platform::Surface> back;
            const u32 attached = m_device->GetAttachedBackBuffer(*primary, back);
            if (attached != platform::SurfaceResult::Ok)
            {
                ReportError(0, __FILE__, __LINE__, "Unable to get the back surface: %s\n",
                            ErrorName(attached).c_str());
                backBuffer = false;
            }
            else
            {
                static_cast<void>(back->Fill(nullptr, 0)); // as the primary's
                SurfaceEntry entry;
                entry.surface = back;
                entry.width = width;
                entry.height = height;
                m_surfaces.emplace(1, std::move(entry));
            }
        }
        else
        {
            m_surfaces.erase(1);
            backBuffer = CreateSurfaceWithId(1, width, height, VXSURFACE_SYSTEMMEMORY);
        }
    }
    else
    {
        m_window->SetFrameSize(width, height);
        // The screen of a window is its client area, which follows the back buffer's size.
        std::shared_ptr<platform::Surface> primary;
        if (m_device->CreatePrimarySurface(width, height, false, primary) == platform::SurfaceResult::Ok)
        {
            m_surfaces.erase(0);
            SurfaceEntry front;
            front.surface = primary;
            front.width = width;
            front.height = height;
            m_surfaces.emplace(0, std::move(front));
        }
        m_surfaces.erase(1);
        backBuffer = CreateSurfaceWithId(
            1, width, height, (m_surfaceFlags & 1) ? VXSURFACE_VIDEOMEMORY : VXSURFACE_SYSTEMMEMORY);
    }
    m_device->RestoreAllSurfaces();
    return backBuffer;
}

bool VXDrawManager::RestoreSurfaces()
{
    if (!m_device)
        return false;
    for (;;)
    {
        const u32 result = m_device->RestoreAllSurfaces();
        if (result == platform::SurfaceResult::Ok)
            return true;
        if (result != platform::SurfaceResult::WrongMode)
        {
            ReportError(0, __FILE__, __LINE__, "Unable to restore the primary surface DxERR=%s",
                        ErrorName(result).c_str());
            return false;
        }
        const u32 level = m_device->SetCooperativeLevel(true);
        if (level != platform::SurfaceResult::Ok)
            ReportError(0, __FILE__, __LINE__, "Unable to switch back to exclusive mode DxERR=%s",
                        ErrorName(level).c_str());
        const u32 mode = m_device->SetDisplayMode(m_screenWidth, m_screenHeight, 16);
        if (mode != platform::SurfaceResult::Ok)
            ReportError(1, __FILE__, __LINE__,
                        "Unable to set the display resolution DxERR=%s resolution( %d, %d )",
                        ErrorName(mode).c_str(), m_screenWidth, m_screenHeight);
    }
}

bool VXDrawManager::FillRect(VXSurfaceId id, const platform::SurfaceRect* rect, u16 colour, u32 flags)
{
    SurfaceEntry* entry = Find(MapId(id, (flags & 8) != 0));
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Invalid surface for the fill");
        return false;
    }
    if (rect && rect->IsEmpty())
        return false;
    const u32 result = entry->surface->Fill(rect, colour);
    if (result != platform::SurfaceResult::Ok)
    {
        ReportError(0, __FILE__, __LINE__, "Error during the fill DxErr = %s", ErrorName(result).c_str());
        return false;
    }
    return true;
}

bool VXDrawManager::Fill(VXSurfaceId id, const VXGeoBoundingBox2D* box, u16 colour, u32 flags)
{
    if (box)
    {
        const platform::SurfaceRect rect = ToRect(*box);
        return FillRect(id, &rect, colour, flags);
    }
    return FillRect(id, nullptr, colour, flags);
}

bool VXDrawManager::BlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                             VXSurfaceId destination, const platform::SurfaceRect* destinationRect, u32 flags)
{
    const bool useKey = (flags & VXBLIT_SOURCECOLORKEY) != 0;
    SurfaceEntry* from = Find(MapId(source, (flags & VXBLIT_SOURCEFRONT) != 0));
    if (!from)
    {
        ReportError(0, __FILE__, __LINE__, "Invalid surface for the blit (Source)");
        return false;
    }
    SurfaceEntry* to = Find(MapId(destination, (flags & VXBLIT_DESTFRONT) != 0));
    if (!to)
    {
        ReportError(0, __FILE__, __LINE__, "Invalid surface for the blit (Destination)");
        return false;
    }
    if ((destinationRect && destinationRect->IsEmpty()) || (sourceRect && sourceRect->IsEmpty()))
        return false;
    u32 result;
    {
        std::lock_guard<std::recursive_mutex> guard(*to->lock);
        result = platform::Surface::Blit(*to->surface, destinationRect, *from->surface, sourceRect, useKey);
    }
    if (result == platform::SurfaceResult::Ok)
        return true;
    if (result == platform::SurfaceResult::SurfaceLost)
    {
        // Memory back, pixels not: the blit reports failure and the caller draws again.
        static_cast<void>(to->surface->Restore());
        static_cast<void>(from->surface->Restore());
        return false;
    }
    ReportError(0, __FILE__, __LINE__, "Error during the blit DxErr = %s", ErrorName(result).c_str());
    return false;
}

bool VXDrawManager::Blit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox, VXSurfaceId destination,
                         const VXGeoBoundingBox2D* destinationBox, u32 flags)
{
    platform::SurfaceRect sourceRect, destinationRect;
    if (sourceBox)
        sourceRect = ToRect(*sourceBox);
    if (destinationBox)
        destinationRect = ToRect(*destinationBox);
    return BlitRect(source, sourceBox ? &sourceRect : nullptr, destination,
                    destinationBox ? &destinationRect : nullptr, flags);
}

int VXDrawManager::MakeColor(u8 red, u8 green, u8 blue) const
{
    if (m_bitDepth == 16)
        return ((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3);
    return ((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3);
}

namespace
{

// How destination pixels relate to source pixels in the software blits.
enum class Scale
{
    One,    // 1:1
    Double, // each source pixel covers 2 x 2 destination pixels
    Halve,  // each destination pixel reads every second source pixel
};

// Clips one axis of a software blit: destination run [d0, d0 + n) inside [0, dLimit), the source
// positions it reads inside [0, sLimit). For Double, n stays even so whole blocks are drawn.
bool ClipAxis(Scale scale, i32& d0, i32& n, i32& s0, i32 dLimit, i32 sLimit)
{
    switch (scale)
    {
    case Scale::One:
    {
        const i32 shift = std::max({0, -d0, -s0});
        d0 += shift;
        s0 += shift;
        n = std::min({n - shift, dLimit - d0, sLimit - s0});
        break;
    }
    case Scale::Halve:
    {
        const i32 shift = std::max({0, -d0, (-s0 + 1) / 2});
        d0 += shift;
        s0 += 2 * shift;
        n = std::min({n - shift, dLimit - d0, (sLimit - s0 + 1) / 2});
        break;
    }
    case Scale::Double:
    {
        i32 blocks = n / 2;
        const i32 shift = std::max({0, (-d0 + 1) / 2, -s0});
        d0 += 2 * shift;
        s0 += shift;
        blocks = std::min({blocks - shift, (dLimit - d0) / 2, sLimit - s0});
        n = 2 * blocks;
        break;
    }
    }
    return n > 0;
}

// A software blit's region after clipping: destination origin and size, source origin.
struct Region
{
    i32 dx = 0, dy = 0, w = 0, h = 0, sx = 0, sy = 0;
};

bool ClipRegion(Scale scale, Region& r, const VXViewport& destination, i32 sourceWidth, i32 sourceHeight)
{
    return ClipAxis(scale, r.dx, r.w, r.sx, destination.width, sourceWidth) &&
           ClipAxis(scale, r.dy, r.h, r.sy, destination.height, sourceHeight);
}

const u16* PixelAt(const VXViewport& view, i32 x, i32 y)
{
    return view.Row(y) + x;
}

// 8-bit channels of a pixel and back, as the translucent and shadow blits blend them.
struct Channels
{
    i32 r, g, b;
};

Channels Expand(u16 p, bool format16)
{
    if (format16)
        return {(p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3};
    return {(p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3};
}

u16 Pack(const Channels& c, bool format16)
{
    if (format16)
        return static_cast<u16>(((c.r & 0xF8) << 8) | ((c.g & 0xFC) << 3) | ((c.b & 0xF8) >> 3));
    return static_cast<u16>(((c.r & 0xF8) << 7) | ((c.g & 0xF8) << 2) | ((c.b & 0xF8) >> 3));
}

u16 BlendPixel(u16 s, u16 d, i32 a, bool format16, bool maskTerms)
{
    const Channels S = Expand(s, format16), D = Expand(d, format16);
    const i32 b = 256 - a;
    const i32 mr = maskTerms ? 0xF8 : 0xFFFF, mg = maskTerms ? (format16 ? 0xFC : 0xF8) : 0xFFFF;
    return Pack({(((D.r * b) >> 8) & mr) + (((S.r * a) >> 8) & mr),
                 (((D.g * b) >> 8) & mg) + (((S.g * a) >> 8) & mg),
                 (((D.b * b) >> 8) & mr) + (((S.b * a) >> 8) & mr)},
                format16);
}

Region StartRegion(const platform::SurfaceRect* sourceRect, const platform::SurfaceRect* destinationRect,
                   const VXViewport& destination)
{
    Region r;
    if (destinationRect)
    {
        r.dx = destinationRect->left;
        r.dy = destinationRect->top;
        r.w = destinationRect->Width();
        r.h = destinationRect->Height();
    }
    else
    {
        r.w = destination.width;
        r.h = destination.height;
    }
    if (sourceRect)
    {
        r.sx = sourceRect->left;
        r.sy = sourceRect->top;
    }
    return r;
}

// The span routines stretch by 2 or by 0.5 only: any other factor is reported and draws nothing.
bool SpanScale(bool halve, float scaleX, float scaleY, Scale& scale)
{
    if (halve)
        scale = Scale::Halve;
    else if (scaleX == 2.0f && scaleY == 2.0f)
        scale = Scale::Double;
    else
    {
        ReportError(0, __FILE__, __LINE__,
                    "This method is not supported for stretching factors different of 2 or 0.5 !");
        return false;
    }
    return true;
}

// Locks the viewports of a software blit and unlocks them on every way out. A surface named twice
// (source, alpha or destination) is locked once and its view shared. Failures are reported in the
// blit's own words: lock texts with or without the surface id, release texts as viewports
// ("Cannot release ... viewport", destination first) or as surfaces ("Release of the ... failed",
// source first).
class BlitLocks
{
public:
    enum class Words
    {
        Viewports,
        Surfaces,
    };

    BlitLocks(VXDrawManager& manager, VXSurfaceId source, VXSurfaceId alpha, VXSurfaceId destination,
              bool lockTextsWithIds, Words releaseWords)
        : m_manager(manager), m_words(releaseWords)
    {
        if (!manager.GetViewport(source, this->source))
        {
            Report(lockTextsWithIds, "source", source);
            return;
        }
        m_ownAlpha = alpha != VXSURFACE_INVALID && alpha != source;
        if (alpha == source)
            this->alpha = this->source;
        else if (m_ownAlpha && !manager.GetViewport(alpha, this->alpha))
        {
            manager.UnlockSurface(this->source.id);
            ReportError(0, __FILE__, __LINE__, "Cannot get alpha surface viewport");
            return;
        }
        m_ownDestination = destination != source && !(m_ownAlpha && destination == alpha);
        if (destination == source)
            this->destination = this->source;
        else if (!m_ownDestination)
            this->destination = this->alpha;
        else if (!manager.GetViewport(destination, this->destination))
        {
            manager.UnlockSurface(this->source.id);
            if (m_ownAlpha)
                manager.UnlockSurface(this->alpha.id);
            Report(lockTextsWithIds, "destination", destination);
            return;
        }
        m_locked = true;
    }
    ~BlitLocks() { Unlock(); }
    BlitLocks(const BlitLocks&) = delete;
    BlitLocks& operator=(const BlitLocks&) = delete;

    bool IsLocked() const { return m_locked; }
    void SetReleaseWords(Words words) { m_words = words; }

    // Unlocks each locked surface once; false when one of them fails (each failure reported).
    bool Unlock()
    {
        if (!m_locked)
            return true;
        m_locked = false;
        bool ok = true;
        auto release = [&](bool own, VXSurfaceId id, const char* text)
        {
            if (own && !m_manager.UnlockSurface(id))
            {
                ReportError(0, __FILE__, __LINE__, "%s", text);
                ok = false;
            }
        };
        if (m_words == Words::Viewports)
        {
            release(m_ownDestination, destination.id, "Cannot release destination surface viewport");
            release(m_ownAlpha, alpha.id, "Cannot release alpha surface viewport");
            release(true, source.id, "Cannot release source surface viewport");
        }
        else
        {
            release(true, source.id, "Release of the source surface failed");
            release(m_ownAlpha, alpha.id, "Release of the alpha surface failed");
            release(m_ownDestination, destination.id, "Release of the destination surface failed");
        }
        return ok;
    }

    VXViewport source;
    VXViewport alpha;
    VXViewport destination;

private:
    static void Report(bool withId, const char* which, VXSurfaceId id)
    {
        if (withId)
            ReportError(0, __FILE__, __LINE__, "Cannot get %s surface viewport id = %d", which, static_cast<int>(id));
        else
            ReportError(0, __FILE__, __LINE__, "Cannot get %s surface viewport", which);
    }

    VXDrawManager& m_manager;
    Words m_words;
    bool m_locked = false;
    bool m_ownAlpha = false;
    bool m_ownDestination = false;
};

// The opacity rules of the portable alpha routines, on a 0..256 scale.
enum class PortableRule
{
    None,
    Red16,            // (q >> 8) & 0xF8
    Red15,            // ((q >> 10) & 0x1F) x 8
    Green16,          // (q >> 3) & 0xFC
    Green16Stretched, // (q >> 3) & 0xF8
    Green16KeyedStretched, // ((q >> 6) & 0x1F) x 16, at most 255
    Green15,          // ((q >> 5) & 0x1F) x 16, at most 255
};

i32 PortableOpacity(PortableRule rule, u16 q)
{
    switch (rule)
    {
    case PortableRule::Red16:
        return (q >> 8) & 0xF8;
    case PortableRule::Red15:
        return ((q >> 10) & 0x1F) * 8;
    case PortableRule::Green16:
        return (q >> 3) & 0xFC;
    case PortableRule::Green16Stretched:
        return (q >> 3) & 0xF8;
    case PortableRule::Green16KeyedStretched:
        return std::min(((q >> 6) & 0x1F) * 16, 255);
    case PortableRule::Green15:
        return std::min(((q >> 5) & 0x1F) * 16, 255);
    case PortableRule::None:
        break;
    }
    return 0;
}

// The alpha-blit keys drawn by portable routines rather than span routines. The unkeyed red and
// green keys of format 15 have no routine of their own; they take their siblings' rules so that
// every plausible flag set draws.
PortableRule PortableRuleOf(u32 key)
{
    switch (key)
    {
    case 0x20100:
    case 0x28100:
        return PortableRule::Red16;
    case 0x20200:
    case 0x20201:
        return PortableRule::Green16;
    case 0x28200:
        return PortableRule::Green16Stretched;
    case 0x28201:
        return PortableRule::Green16KeyedStretched;
    case 0x10100:
    case 0x18100:
        return PortableRule::Red15;
    case 0x10200:
    case 0x10201:
    case 0x18201:
        return PortableRule::Green15;
    default:
        return PortableRule::None;
    }
}

// Forward nearest-neighbour stretch of the portable routines, at any scale. A cursor walks the
// destination: each source pixel is blended over the pixel under it, then the column accumulator
// grows by the scale and, for each whole pixel it passes, the cursor moves on and the value is
// repeated. A shrink skips a source pixel while the cursor stands where the last one was written.
// Rows advance in the same way; a source row that covers several destination rows writes its
// pixels into each of them (skipped pixels stay untouched in every row). Source pixels outside the
// readable size count as transparent and destination pixels outside the surface are not written.
template <class OpacityAt, class Transparent>
void ForwardStretch(const VXViewport& source, i32 readableWidth, i32 readableHeight, VXViewport& destination,
                    const Region& r, float scaleX, float scaleY, bool format16, OpacityAt opacityAt,
                    Transparent transparent)
{
    if (!(scaleX > 0.0f) || !(scaleY > 0.0f))
        return;
    const i64 rows = std::min<i64>(static_cast<i64>(std::floor(static_cast<float>(r.h) / scaleY)),
                                   std::max(0, readableHeight - r.sy));
    const i64 cols = std::min<i64>(static_cast<i64>(std::floor(static_cast<float>(r.w) / scaleX)),
                                   std::max(0, readableWidth - r.sx));
    const i32 xEnd = std::min<i32>(destination.width, r.dx + r.w);
    const i32 yEnd = std::min<i32>(destination.height, r.dy + r.h);
    const i32 nowhere = std::numeric_limits<i32>::min();

    float rowAccumulator = 0.0f;
    i32 y = r.dy, lastRow = nowhere;
    for (i64 row = 0; row < rows && y < yEnd; ++row)
    {
        const float nextRow = rowAccumulator + scaleY;
        const i32 sy = r.sy + static_cast<i32>(row);
        if (y != lastRow && sy >= 0)
        {
            lastRow = y;
            const i32 lastY = std::min(yEnd - 1, y + (nextRow >= 1.0f ? static_cast<i32>(nextRow - 1.0f) : 0));
            const i32 firstY = std::max(y, 0);
            const u16* in = source.Row(sy);
            float columnAccumulator = 0.0f;
            i32 x = r.dx, lastColumn = nowhere;
            for (i64 column = 0; column < cols && x < xEnd; ++column)
            {
                const float nextColumn = columnAccumulator + scaleX;
                const i32 sx = r.sx + static_cast<i32>(column);
                if (x != lastColumn && sx >= 0 && !transparent(in[sx]))
                {
                    lastColumn = x;
                    const i32 lastX =
                        std::min(xEnd - 1, x + (nextColumn >= 1.0f ? static_cast<i32>(nextColumn - 1.0f) : 0));
                    const i32 firstX = std::max(x, 0);
                    if (firstX <= lastX && firstY <= lastY)
                    {
                        // Blended against the first pixel of its block that is on the surface.
                        const u16 value =
                            BlendPixel(in[sx], destination.Row(firstY)[firstX], opacityAt(sx, sy), format16, true);
                        for (i32 yy = firstY; yy <= lastY; ++yy)
                            std::fill(destination.Row(yy) + firstX, destination.Row(yy) + lastX + 1, value);
                    }
                }
                columnAccumulator = nextColumn;
                if (columnAccumulator >= 1.0f)
                {
                    const i32 whole = static_cast<i32>(columnAccumulator);
                    x += whole;
                    columnAccumulator -= static_cast<float>(whole);
                }
            }
        }
        rowAccumulator = nextRow;
        if (rowAccumulator >= 1.0f)
        {
            const i32 whole = static_cast<i32>(rowAccumulator);
            y += whole;
            rowAccumulator -= static_cast<float>(whole);
        }
    }
}

} // namespace

bool VXDrawManager::AlphaBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                  VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                  VXSurfaceId alpha, u32 flags)
{
    // The front-surface flags do not reach the locks: id 0 is the back buffer here.
    source = MapId(source, false);
    destination = MapId(destination, false);
    alpha = MapId(alpha, false);
    u32 key = m_formatCode | flags;
    if (!(key & (VXBLIT_ALPHARED | VXBLIT_ALPHAGREEN | VXBLIT_ALPHABLUE | VXBLIT_ALPHACHANNEL)))
        key |= VXBLIT_ALPHABLUE;

    BlitLocks locks(*this, source, alpha, destination, false, BlitLocks::Words::Viewports);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    const VXViewport& alphaView = locks.alpha;
    VXViewport& destinationView = locks.destination;

    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    if (region.w <= 0 || region.h <= 0)
        return false;
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    float scaleX = 1.0f, scaleY = 1.0f;
    if (region.w != sourceWidth || region.h != sourceHeight)
    {
        key |= VXBLIT_STRETCHING;
        scaleX = sourceWidth > 0 ? static_cast<float>(region.w) / sourceWidth : 0.0f;
        scaleY = sourceHeight > 0 ? static_cast<float>(region.h) / sourceHeight : 0.0f;
        if (scaleX < 1.0f)
            scaleX = scaleY = 0.5f;
    }

    // Every flag set that has a routine draws, the flag set only picking the rule and the
    // variant. The inverse and shadow variants without the colour key have none (the 15-bit
    // green inverse stretch aside), nor has the unkeyed green stretch of the 15-bit format.
    const u32 channelBits = key & (VXBLIT_ALPHARED | VXBLIT_ALPHAGREEN | VXBLIT_ALPHABLUE);
    const u32 known = VXBLIT_SOURCECOLORKEY | VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT | VXBLIT_ALPHARED |
                      VXBLIT_ALPHAGREEN | VXBLIT_ALPHABLUE | VXBLIT_ALPHAINVERSE | VXBLIT_ALPHASHADOW |
                      VXBLIT_STRETCHING;
    const bool inverse = (key & VXBLIT_ALPHAINVERSE) != 0, shadow = (key & VXBLIT_ALPHASHADOW) != 0;
    const u32 routineKey = key & ~static_cast<u32>(VXBLIT_DESTFRONT | VXBLIT_SOURCEFRONT);
    const bool noRoutine =
        (routineKey == 0x18200) ||
        ((inverse || shadow) && !(key & VXBLIT_SOURCECOLORKEY) && routineKey != 0x19200);
    if (((key & 0xFFFF) & ~known) || (flags & 0xFFFF0000U) || (inverse && shadow) || noRoutine ||
        (channelBits != VXBLIT_ALPHARED && channelBits != VXBLIT_ALPHAGREEN &&
         channelBits != VXBLIT_ALPHABLUE) ||
        (m_formatCode != 0x10000 && m_formatCode != 0x20000))
    {
        ReportError(0, __FILE__, __LINE__, "Incompatible flag in the blit");
        return true;
    }
    const bool format16 = m_formatCode == 0x20000;
    const bool keyed = (flags & VXBLIT_SOURCECOLORKEY) != 0;
    const u16 colourKey = sourceView.colorKey;
    const bool stretching = (key & VXBLIT_STRETCHING) != 0;

    // The alpha picture is read at the source's positions, so it bounds the source as well.
    const i32 readableWidth = std::min<i32>(sourceView.width, inverse ? sourceView.width : alphaView.width);
    const i32 readableHeight = std::min<i32>(sourceView.height, inverse ? sourceView.height : alphaView.height);

    const PortableRule rule = PortableRuleOf(routineKey);
    if (rule != PortableRule::None)
    {
        auto opacityAt = [&](i32 x, i32 y) { return PortableOpacity(rule, alphaView.Row(y)[x]); };
        auto transparent = [&](u16 s) { return keyed && s == colourKey; };
        if (stretching)
            ForwardStretch(sourceView, readableWidth, readableHeight, destinationView, region, scaleX, scaleY,
                           format16, opacityAt, transparent);
        else if (ClipRegion(Scale::One, region, destinationView, readableWidth, readableHeight))
        {
            for (i32 y = 0; y < region.h; ++y)
            {
                const u16* in = PixelAt(sourceView, region.sx, region.sy + y);
                u16* out = destinationView.Row(region.dy + y) + region.dx;
                for (i32 x = 0; x < region.w; ++x)
                    if (!transparent(in[x]))
                        out[x] = BlendPixel(in[x], out[x], opacityAt(region.sx + x, region.sy + y), format16,
                                            false);
            }
        }
        locks.Unlock();
        return true;
    }

    Scale scale = Scale::One;
    if (stretching && !SpanScale(scaleX == 0.5f, scaleX, scaleY, scale))
        return true;
    const VXAlphaChannel channel = channelBits == VXBLIT_ALPHARED     ? VXAlphaChannel::Red
                                   : channelBits == VXBLIT_ALPHAGREEN ? VXAlphaChannel::Green
                                                                      : VXAlphaChannel::Blue;
    const VXAlphaVariant variant =
        inverse ? VXAlphaVariant::Inverse : (shadow ? VXAlphaVariant::Shadow : VXAlphaVariant::Alpha);
    if (ClipRegion(scale, region, destinationView, readableWidth, readableHeight))
    {
        const VXSpanGeometry geometry = scale == Scale::One      ? VXSpanGeometry::Plain
                                        : scale == Scale::Double ? VXSpanGeometry::X2
                                                                 : VXSpanGeometry::Half;
        const bool plain = geometry == VXSpanGeometry::Plain;
        const i32 sourceStep = plain ? sourceView.pitch - 2 * region.w : sourceView.pitch;
        const i32 destinationStep = plain ? destinationView.pitch - 2 * region.w : destinationView.pitch;
        const i32 alphaStep = plain ? alphaView.pitch - 2 * region.w : alphaView.pitch;
        AlphaBlitSpans(format16, channel, variant, keyed, colourKey, geometry,
                       PixelAt(sourceView, region.sx, region.sy), destinationView.Row(region.dy) + region.dx,
                       PixelAt(alphaView, region.sx, region.sy), region.w, region.h, sourceStep, destinationStep,
                       alphaStep);
    }
    locks.Unlock();
    return true;
}

bool VXDrawManager::TranslucentBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                        VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                        u16 percent, u32 flags)
{
    const i32 a = (static_cast<i32>(percent) * 256) / 100;
    source = MapId(source, false);
    destination = MapId(destination, false);
    BlitLocks locks(*this, source, VXSURFACE_INVALID, destination, true, BlitLocks::Words::Surfaces);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    VXViewport& destinationView = locks.destination;
    const u16 key = sourceView.colorKey;
    const bool format16 = destinationView.bitDepth == 16;

    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    const bool stretch = region.w != sourceWidth || region.h != sourceHeight;
    if (stretch && !sourceRect)
    {
        ReportError(0, __FILE__, __LINE__, "Source surface has a different size from the destination one");
        locks.Unlock();
        return false;
    }
    if (stretch)
    {
        // The format's green key is always see-through when stretching, whatever the flags.
        const u16 green = format16 ? 0x07C0 : 0x03E0;
        const float scaleX = sourceWidth > 0 ? static_cast<float>(region.w) / sourceWidth : 0.0f;
        const float scaleY = sourceHeight > 0 ? static_cast<float>(region.h) / sourceHeight : 0.0f;
        ForwardStretch(
            sourceView, sourceView.width, sourceView.height, destinationView, region, scaleX, scaleY, format16,
            [a](i32, i32) { return a; }, [green](u16 s) { return s == green; });
    }
    else if (flags != VXBLIT_NODRAW &&
             ClipRegion(Scale::One, region, destinationView, sourceView.width, sourceView.height))
    {
        const bool keyed = (flags & VXBLIT_SOURCECOLORKEY) != 0;
        for (i32 y = 0; y < region.h; ++y)
        {
            const u16* in = PixelAt(sourceView, region.sx, region.sy + y);
            u16* out = destinationView.Row(region.dy + y) + region.dx;
            for (i32 x = 0; x < region.w; ++x)
            {
                const u16 s = in[x];
                if ((keyed && s == key) || s == out[x])
                    continue;
                out[x] = BlendPixel(s, out[x], a, format16, false);
            }
        }
    }
    return locks.Unlock();
}

bool VXDrawManager::ShadowBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                   VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                   u16 shadowValue, u16 percent, u16 tint, u32 flags)
{
    const i32 a = ((100 - static_cast<i32>(percent)) * 256) / 100;
    const i32 b = 256 - a;
    source = MapId(source, false);
    destination = MapId(destination, false);
    BlitLocks locks(*this, source, VXSURFACE_INVALID, destination, false, BlitLocks::Words::Surfaces);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    VXViewport& destinationView = locks.destination;
    const bool format16 = destinationView.bitDepth == 16;
    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    if (region.w != sourceWidth || region.h != sourceHeight)
        ReportError(0, __FILE__, __LINE__, "Source surface has a different size from the destination one");

    const Channels t = Expand(tint, format16);
    const i32 mg = format16 ? 0xFC : 0xF8;
    const Channels weighted{((t.r * b) >> 8) & 0xF8, ((t.g * b) >> 8) & mg, ((t.b * b) >> 8) & 0xF8};
    const u16 green = format16 ? 0x07C0 : 0x03E0;
    if (flags != VXBLIT_NODRAW &&
        ClipRegion(Scale::One, region, destinationView, sourceView.width, sourceView.height))
    {
        for (i32 y = 0; y < region.h; ++y)
        {
            const u16* in = PixelAt(sourceView, region.sx, region.sy + y);
            u16* out = destinationView.Row(region.dy + y) + region.dx;
            for (i32 x = 0; x < region.w; ++x)
            {
                const u16 s = in[x];
                if (s == shadowValue)
                {
                    const Channels d = Expand(out[x], format16);
                    out[x] =
                        Pack({(((d.r * a) >> 8) & 0xF8) + weighted.r, (((d.g * a) >> 8) & mg) + weighted.g,
                              (((d.b * a) >> 8) & 0xF8) + weighted.b},
                             format16);
                }
                else if (s != green)
                    out[x] = s;
            }
        }
    }
    return locks.Unlock();
}

bool VXDrawManager::BlendBlitRect(VXSurfaceId source, const platform::SurfaceRect* sourceRect,
                                  VXSurfaceId destination, const platform::SurfaceRect* destinationRect,
                                  u16 keyValue, u16 percent, u32 flags)
{
    const u16 weight = static_cast<u16>(((100 - static_cast<i32>(percent)) * 256) / 100);
    source = MapId(source, false);
    destination = MapId(destination, false);
    BlitLocks locks(*this, source, VXSURFACE_INVALID, destination, false, BlitLocks::Words::Surfaces);
    if (!locks.IsLocked())
        return false;
    const VXViewport& sourceView = locks.source;
    VXViewport& destinationView = locks.destination;
    Region region = StartRegion(sourceRect, destinationRect, destinationView);
    if (region.w <= 0 || region.h <= 0)
    {
        locks.SetReleaseWords(BlitLocks::Words::Viewports);
        return false;
    }
    const i32 sourceWidth = sourceRect ? sourceRect->Width() : sourceView.width;
    const i32 sourceHeight = sourceRect ? sourceRect->Height() : sourceView.height;
    const bool format16 = destinationView.bitDepth == 16;
    const bool keyed = (flags & VXBLIT_SOURCECOLORKEY) != 0;
    Scale scale = Scale::One;
    if (region.w != sourceWidth || region.h != sourceHeight)
    {
        const float scaleX = sourceWidth > 0 ? static_cast<float>(region.w) / sourceWidth : 0.0f;
        const float scaleY = sourceHeight > 0 ? static_cast<float>(region.h) / sourceHeight : 0.0f;
        if (!SpanScale(scaleX < 1.0f || scaleY < 1.0f, scaleX, scaleY, scale))
            return true;
    }
    if ((scale != Scale::One || flags != VXBLIT_NODRAW) &&
        ClipRegion(scale, region, destinationView, sourceView.width, sourceView.height))
    {
        const u16* from = PixelAt(sourceView, region.sx, region.sy);
        u16* to = destinationView.Row(region.dy) + region.dx;
        if (scale == Scale::One)
        {
            const i32 ss = sourceView.pitch - 2 * region.w, ds = destinationView.pitch - 2 * region.w;
            auto routine = format16 ? (keyed ? BlendBlitTransparent16 : BlendBlit16)
                                    : (keyed ? BlendBlitTransparent15 : BlendBlit15);
            routine(from, to, region.w, region.h, ss, ds, weight, keyValue);
        }
        else if (scale == Scale::Double)
        {
            auto routine = format16 ? (keyed ? BlendBlitTransparentStretching16X2 : BlendBlitStretching16X2)
                                    : (keyed ? BlendBlitTransparentStretching15X2 : BlendBlitStretching15X2);
            routine(from, to, region.w, region.h, sourceView.pitch, destinationView.pitch, weight, keyValue);
        }
        else
        {
            auto routine = format16
                               ? (keyed ? BlendBlitTransparentStretching16Half : BlendBlitStretching16Half)
                               : (keyed ? BlendBlitTransparentStretching15Half : BlendBlitStretching15Half);
            routine(from, to, region.w, region.h, sourceView.pitch, destinationView.pitch, weight, keyValue);
        }
    }
    return locks.Unlock();
}

namespace
{

const platform::SurfaceRect* OptionalRect(const VXGeoBoundingBox2D* box, platform::SurfaceRect& storage)
{
    if (!box)
        return nullptr;
    storage = ToRect(*box);
    return &storage;
}

} // namespace

bool VXDrawManager::AlphaBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                              VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox,
                              VXSurfaceId alpha, u32 flags)
{
    platform::SurfaceRect s, d;
    return AlphaBlitRect(source, OptionalRect(sourceBox, s), destination, OptionalRect(destinationBox, d),
                         alpha, flags);
}

bool VXDrawManager::TranslucentBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                                    VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox,
                                    u16 percent, u32 flags)
{
    platform::SurfaceRect s, d;
    return TranslucentBlitRect(source, OptionalRect(sourceBox, s), destination,
                               OptionalRect(destinationBox, d), percent, flags);
}

bool VXDrawManager::ShadowBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                               VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox,
                               u16 shadowValue, u16 percent, u16 tint, u32 flags)
{
    platform::SurfaceRect s, d;
    return ShadowBlitRect(source, OptionalRect(sourceBox, s), destination, OptionalRect(destinationBox, d),
                          shadowValue, percent, tint, flags);
}

bool VXDrawManager::BlendBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                              VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox, u16 keyValue,
                              u16 percent, u32 flags)
{
    platform::SurfaceRect s, d;
    return BlendBlitRect(source, OptionalRect(sourceBox, s), destination, OptionalRect(destinationBox, d),
                         keyValue, percent, flags);
}

bool VXDrawManager::DrawLineXY(VXSurfaceId id, i32 ax, i32 ay, i32 bx, i32 by, u16 colour)
{
    VXViewport view;
    if (!GetViewport(id, view))
        return false;
    // Pixels off the surface are left out; the line keeps the course it has on a larger surface.
    auto plot = [&view, colour](i64 x, i64 y)
    {
        if (x >= 0 && y >= 0 && x < view.width && y < view.height)
            view.At(static_cast<i32>(x), static_cast<i32>(y)) = colour;
    };
    i64 x0 = static_cast<i16>(ax), y0 = static_cast<i16>(ay), x1 = static_cast<i16>(bx),
        y1 = static_cast<i16>(by);
    const i64 dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const i64 dy = y1 > y0 ? y1 - y0 : y0 - y1;
    if (dx < dy)
    {
        if (y0 > y1)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const i64 step = ((x1 - x0) * 65536) / (dy + 1);
        i64 x = x0 * 65536;
        for (i64 y = y0; y <= y1; ++y, x += step)
            plot(x >> 16, y);
    }
    else
    {
        if (x0 > x1)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const i64 step = ((y1 - y0 + 1) * 65536) / (dx + 1);
        i64 y = y0 * 65536;
        for (i64 x = x0; x <= x1; ++x, y += step)
            plot(x, y >> 16);
    }
    ReleaseViewport(view);
    return true;
}

bool VXDrawManager::DrawLine(VXSurfaceId id, const VXGeoPoint2D& a, const VXGeoPoint2D& b, u16 colour)
{
    return DrawLineXY(id, static_cast<i32>(a.x), static_cast<i32>(a.y), static_cast<i32>(b.x),
                      static_cast<i32>(b.y), colour);
}

bool VXDrawManager::DrawRectangleXY(VXSurfaceId id, float minX, float minY, float maxX, float maxY,
                                    u16 colour)
{
    const float w = m_screenWidth, h = m_screenHeight;
    if (!(minX <= w && maxX >= 0 && minY <= h && maxY >= 0))
        return false;
    VXViewport view;
    if (!GetViewport(id, view))
    {
        ReportError(0, __FILE__, __LINE__, "Cannot get source surface viewport");
        return false;
    }
    const i32 left = static_cast<i32>(std::max(0.0f, minX)), right = static_cast<i32>(std::min(w, maxX));
    const i32 top = static_cast<i32>(std::max(0.0f, minY)), bottom = static_cast<i32>(std::min(h, maxY));
    // An edge is drawn only where clipping left it in place; pixels off the surface are skipped (an edge
    // at the surface's own width or height lies just outside it).
    auto plot = [&view, colour](i32 x, i32 y)
    {
        if (x >= 0 && y >= 0 && x < view.width && y < view.height)
            view.At(x, y) = colour;
    };
    const i32 ix = static_cast<i32>(minX), ax = static_cast<i32>(maxX);
    const i32 iy = static_cast<i32>(minY), ay = static_cast<i32>(maxY);
    for (i32 x = left; x < right; ++x)
    {
        if (top == minY)
            plot(x, iy);
        if (bottom == maxY)
            plot(x, ay);
    }
    for (i32 y = top; y < bottom; ++y)
    {
        if (left == minX)
            plot(ix, y);
        if (right == maxX)
            plot(ax, y);
    }
    ReleaseViewport(view);
    return true;
}

bool VXDrawManager::DrawRectangle(VXSurfaceId id, const VXGeoBoundingBox2D& box, u16 colour, u32 flags)
{
    (void)flags;
    return DrawRectangleXY(id, box.min.x, box.min.y, box.max.x, box.max.y, colour);
}

void VXDrawManager::SortActiveEdges()
{
    std::stable_sort(m_activeEdges.begin(), m_activeEdges.end(),
                     [this](u32 a, u32 b)
                     {
                         const PolygonEdge& ea = m_edges[a];
                         const PolygonEdge& eb = m_edges[b];
                         return ea.currentX != eb.currentX ? ea.currentX < eb.currentX : ea.slope < eb.slope;
                     });
}

bool VXDrawManager::BuildEdgeTable(const VXGeoPolygon2D& polygon, const VXGeoVector2D& offset)
{
    m_edges.clear();
    m_activeEdges.clear();
    const u32 count = polygon.GetCount();
    if (count < 2)
        return false;
    m_edges.reserve(count);
    m_activeEdges.reserve(count);
    // Rows are signed: a polygon may reach above the surface and is clipped when drawn.
    m_firstRow = INT32_MAX;
    m_lastRow = INT32_MIN;
    auto pixel = [&offset](const VXGeoPoint2D& p)
    { return std::pair<i32, i32>(static_cast<i32>(p.x + offset.x), static_cast<i32>(p.y + offset.y)); };
    auto [px, py] = pixel(polygon.GetAt(count - 1));
    for (u32 i = 0; i < count; ++i)
    {
        const auto [cx, cy] = pixel(polygon.GetAt(i));
        if (cy != py)
        {
            m_firstRow = std::min(m_firstRow, cy);
            m_lastRow = std::max(m_lastRow, cy);
            PolygonEdge edge;
            const bool down = cy > py;
            edge.topX = down ? px : cx;
            edge.topRow = down ? py : cy;
            edge.bottomX = down ? cx : px;
            edge.bottomRow = down ? cy : py;
            edge.currentX = edge.topX * 65536;
            edge.slope = static_cast<i32>((static_cast<i64>(edge.bottomX - edge.topX) * 65536) /
                                          (edge.bottomRow - edge.topRow));
            m_edges.push_back(edge);
        }
        px = cx;
        py = cy;
    }
    if (m_edges.size() < 2)
        return false;
    for (u32 i = 0; i < m_edges.size(); ++i)
        if (m_edges[i].topRow == m_firstRow)
            m_activeEdges.push_back(i);
    if (m_activeEdges.size() % 2)
        return false;
    SortActiveEdges();
    return true;
}

void VXDrawManager::PaintPolygonRow(const VXViewport& source, const VXViewport& destination, i32 row,
                                    u32 zoomStep, i32 xOffset, i32 yOffset, u32 colour, u32 weight)
{
    if (row < 0 || row >= source.height)
        return;
    const bool format16 = destination.bitDepth == 16;
    for (size_t i = 0; i + 1 < m_activeEdges.size(); i += 2)
    {
        i32 x = m_edges[m_activeEdges[i]].currentX >> 16;
        const i32 xLast = m_edges[m_activeEdges[i + 1]].currentX >> 16;
        i32 count = std::min<i32>(xLast, source.width - 1) - std::max(x, 0) + 1;
        x = std::max(x, 0);
        if (count <= 0)
            continue;
        const u16* from = source.Row(row) + x;
        if (zoomStep == 2)
        {
            const i32 dy = row - yOffset;
            i32 dx = x - xOffset;
            if (dy < 0 || dy >= destination.height)
                continue;
            if (dx < 0)
            {
                from -= dx;
                count += dx;
                dx = 0;
            }
            count = std::min(count, destination.width - dx);
            if (count > 0)
                (format16 ? BlendColorSpan16 : BlendColorSpan15)(from, destination.Row(dy) + dx,
                                                                 destination.pitch, count, colour, weight);
        }
        else if (zoomStep == 1)
        {
            const i32 dy = (row - yOffset) >> 1;
            i32 dx = (x - xOffset) >> 1;
            if (dy < 0 || dy >= destination.height)
                continue;
            if (dx < 0)
            {
                from += 2 * -dx;
                count -= 2 * -dx;
                dx = 0;
            }
            count = 2 * std::min(count / 2, destination.width - dx);
            if (count > 0)
                (format16 ? BlendColorSpan16Half : BlendColorSpan15Half)(
                    from, destination.Row(dy) + dx, destination.pitch, count, colour, weight);
        }
        else
        {
            const i32 dy = ((row - yOffset) * static_cast<i32>(zoomStep)) >> 1;
            i32 dx = ((x - xOffset) * static_cast<i32>(zoomStep)) >> 1;
            if (dy < 0 || dy + 1 >= destination.height)
                continue;
            if (dx < 0)
            {
                const i32 skip = (-dx + 1) / 2;
                from += skip;
                count -= skip;
                dx += 2 * skip;
            }
            count = std::min(count, (destination.width - dx) / 2);
            if (count > 0)
                (format16 ? BlendColorSpan16X2 : BlendColorSpan15X2)(
                    from, destination.Row(dy) + dx, destination.pitch, count, colour, weight);
        }
    }
}

bool VXDrawManager::PaintPolygon(VXSurfaceId source, VXSurfaceId destination, const VXGeoPolygon2D& polygon,
                                 u32 zoomStep, i32 xOffset, i32 yOffset, u32 colour, u32 alpha)
{
    source = MapId(source, false);
    destination = MapId(destination, false);
    if (!BuildEdgeTable(polygon, VXGeoVector2D(0.0f, 0.0f)))
        return false;
    const u32 premultiplied = ((((colour >> 16) & 0xFF) * alpha / 256) << 16) |
                              ((((colour >> 8) & 0xFF) * alpha / 256) << 8) | ((colour & 0xFF) * alpha / 256);
    const u32 weight = 256 - alpha;
    VXViewport destinationView, sourceView;
    if (!GetViewport(destination, destinationView))
    {
        ReportError(0, __FILE__, __LINE__, "Cannot get source surface viewport");
        return false;
    }
    if (source == destination)
        sourceView = destinationView;
    else if (!GetViewport(source, sourceView))
    {
        ReleaseViewport(destinationView);
        ReportError(0, __FILE__, __LINE__, "Cannot get source surface viewport");
        return false;
    }

    i32 row = m_firstRow;
    while (row < m_lastRow)
    {
        i32 eventRow = INT32_MAX;
        for (u32 index : m_activeEdges)
            eventRow = std::min(eventRow, m_edges[index].bottomRow);
        for (const PolygonEdge& edge : m_edges)
            if (!edge.done && edge.topRow > row)
                eventRow = std::min(eventRow, edge.topRow);
        if (eventRow == INT32_MAX || eventRow <= row)
            break;
        for (; row < eventRow; ++row)
        {
            if (m_activeEdges.size() >= 2)
                PaintPolygonRow(sourceView, destinationView, row, zoomStep, xOffset, yOffset, premultiplied,
                                weight);
            for (u32 index : m_activeEdges)
                m_edges[index].currentX += m_edges[index].slope;
        }
        for (u32 index : m_activeEdges)
            if (m_edges[index].bottomRow == row)
                m_edges[index].done = 1;
        m_activeEdges.clear();
        for (u32 i = 0; i < m_edges.size(); ++i)
            if (!m_edges[i].done && m_edges[i].topRow <= row)
                m_activeEdges.push_back(i);
        SortActiveEdges();
    }
    if (row == m_lastRow && m_activeEdges.size() >= 2)
        PaintPolygonRow(sourceView, destinationView, row, zoomStep, xOffset, yOffset, premultiplied, weight);

    if (source != destination)
        ReleaseViewport(sourceView);
    ReleaseViewport(destinationView);
    return true;
}
