/*
 * Holds surfaces in a table keyed by id, over one window and one display device, and locks, fills,
 * copies and presents them. Id 0 is the primary surface and id 1 the back buffer; Initialize sets
 * up both and has to run before other surfaces can be made. The table lock guards lookups and
 * changes of the table, while an entry's own mutex is held from GetViewport until the viewport is
 * released. Flip brings the back buffer, or the console surface while that is shown, to the
 * primary. Box forms of the drawing calls hand over to rectangle forms.
 */
#include "VXLibNG/VXDrawManager.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDeviceContext.h"

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"

#include <algorithm>
#include <string>

namespace
{

// The manager constructed last. A destructor clears it only when it still points to its own
// object, so destroying an older manager leaves a newer one reachable.
VXDrawManager* g_drawManager = nullptr;

// Returns by value so that reports can use c_str() on the temporary, which lives until the end of
// the ReportError statement.
std::string ErrorName(u32 code)
{
    std::string text;
    GetDXErrorText(text, code);
    return text;
}

// The tests run in order: system memory wins when several bits are set, video comes before AGP,
// and zero counts as system memory.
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
    // A box from (-0.5, 2.9) to (10.9, 20.0) gives 0, 2, 10, 20.
    return {static_cast<i32>(box.min.x), static_cast<i32>(box.min.y), static_cast<i32>(box.max.x),
            static_cast<i32>(box.max.y)};
}

} // namespace

// Makes the window only. The device waits for Initialize, so until then surface creation fails
// with a report.
VXDrawManager::VXDrawManager(bool fullscreen, platform::WindowProcedure procedure, void* creationParameter)
    : m_fullscreen(fullscreen ? 1 : 0)
{
    m_window = std::make_unique<platform::Window>("VXDRAW", "VXDrawManager Window", fullscreen, 640, 480,
                                                  procedure, creationParameter);
    g_drawManager = this;
}

VXDrawManager::~VXDrawManager()
{
    // Surfaces go first, then the device that made them, then the window the device was built on.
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

// Drops the table's hold on its surfaces. Pointers got from Find dangle afterwards, and old ids no
// longer resolve.
void VXDrawManager::ReleaseAll()
{
    std::lock_guard<std::recursive_mutex> guard(m_tableLock);
    m_surfaces.clear();
}

// The input thread may create a surface (a cursor picture loaded on demand) while the main thread
// looks one up: the table is read under its lock too. Entries stay put in the map once inserted.
VXDrawManager::SurfaceEntry* VXDrawManager::Find(VXSurfaceId id)
{
    // The lock covers the lookup alone. The pointer handed back is good until the entry is erased
    // by DeleteSurface, ReleaseAll or SetResolution. The mutex is recursive, so callers that
    // already hold it can come here.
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

// Tells 5-5-5 from 5-6-5 by the green mask: 0x03E0 is five bits, 5 to 9, and 0x07E0 is six bits, 5
// to 10. Another mask leaves m_bitDepth as it was, which is how Initialize notices an unknown
// format.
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

// Starts over each time it is called, so ids from an earlier run are void. Bit 0 of flags asks for
// a flip chain in full screen and for a back buffer in video memory in a window. Without a primary
// surface it returns at once; other failures are reported and make the result false, but the setup
// runs on.
bool VXDrawManager::Initialize(u16 width, u16 height, u32 flags)
{
    bool ok = true;
    ReleaseAll();
    m_device.reset();
    m_initialized = 0;
    m_screenWidth = width;
    m_screenHeight = height;
    // 0xFFFF stands for a depth not known yet; it is tested again after DetectPixelFormat.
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
        // CreateSurface hands out m_nextId, so it must be 1 at this point for the new surface to
        // become the back buffer.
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
        // 16 bits can mean either 5-5-5 or 5-6-5; DetectPixelFormat finds out which one the
        // display gives.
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
            // In a flip chain the back buffer comes attached to the primary, so it is fetched and
            // entered by hand as id 1 instead of going through CreateSurface.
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
            // Set even when no back buffer was had, so that CreateSurface does not give id 1 to an
            // ordinary surface.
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
    // Reached with ok false as well: only a missing primary, which returned earlier, leaves this
    // at 0.
    m_initialized = 1;
    return ok;
}

bool VXDrawManager::SetWindowTitle(const char* title)
{
    return m_window->SetTitle(title ? title : "");
}

// The table lock is held from reading m_nextId to advancing it, so two threads cannot take the
// same id. The counter moves only after success, so a failed creation leaves its id to the next
// call.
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

// Makes a surface under an id chosen by the caller, as SetResolution does to renew the back
// buffer. It leaves m_nextId alone, and it fails with a report when there is no device or the id
// is taken.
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
    // With video memory full, the same id is tried again in system memory, so a caller that asked
    // for video memory may get the other kind. The recursive table lock lets this nested call take
    // it again.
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
    // The key is kept twice: GetViewport and GetColorKey read the entry's copy, while a keyed blit
    // passes only a flag and relies on the surface's own.
    entry.colorKey = GetDefaultColorKey();
    surface->SetColorKey(static_cast<u16>(entry.colorKey));
    m_surfaces.emplace(id, std::move(entry));
    return true;
}

// The id is taken as it is, without MapId. No viewport of the surface may be open at this time,
// because releasing it would no longer find the entry.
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

// An unknown id gives a report and 0, so check the result before dividing by it.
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

// With an unknown id size is left untouched; callers that go on regardless should set it
// beforehand.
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
    // Both copies change together, or viewports and keyed blits would disagree. A viewport already
    // handed out keeps the old key, since it carries its own copy.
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

// Cuts the destination to the screen and moves the source edges by the same number of pixels,
// which fits unscaled copies only. On a 640 wide screen, destination x from -10 to 650 with source
// 0 to 660 becomes 0 to 640 with source 10 to 650. The result is true for every box: one wholly
// off screen comes out with min beyond max, such as 700 to 710 turning into 700 to 640, so ask
// IsOnScreen first.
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

// On success the surface and the entry's mutex both stay locked after the return, and another
// thread's GetViewport, ReadPixel or blit onto this surface waits. The mutex belongs to the
// calling thread, so the same thread has to release the viewport. On false nothing is left locked.
bool VXDrawManager::GetViewport(VXSurfaceId id, VXViewport& viewport, u32 flags)
{
    // Bits 8 and 16 must both be set to ask for the front surface; FillRect needs only 8.
    const VXSurfaceId mapped = MapId(id, (flags & 8) && (flags & 16));
    SurfaceEntry* entry = Find(mapped);
    if (!entry)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to get a viewport on an inexisting surface");
        return false;
    }
    // Taken before the pixels are locked, so that threads queue here. Each failure path below has
    // to give it back.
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
        // Given up before the report, so other threads do not wait on the surface while the error
        // is written out.
        entry->lock->unlock();
        ReportError(0, __FILE__, __LINE__, "Unable to lock a surface DxErr=%s", ErrorName(result).c_str());
        return false;
    }
    entry->locked = 1;
    // The mapped id is stored, not the one asked for, so that the release finds the surface that
    // was really locked.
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

// Reads a single pixel under the entry's mutex, without locking the surface itself. A lost surface
// or a point outside (x must be 0 to width - 1, y likewise) gives false without a report and
// leaves pixel unchanged.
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
    // The flag says that GetViewport's hold on the mutex is still to be given back. Without this
    // test a stray call would unlock a mutex that nobody holds, which is undefined behaviour.
    if (entry->locked)
    {
        // Cleared while the mutex is still held: once it is free, another thread may lock the
        // surface and set the flag for itself.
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
    // The pixel pointer keeps its old value, but it must not be used after this call.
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
        // Pixels written to the front surface do not pass through Flip, so the change is announced
        // here.
        entry->surface->NotifyChanged();
        return result == platform::SurfaceResult::Ok;
    }
    return UnlockSurface(viewport.id);
}

// Gives a text context that keeps the surface locked until ReleaseSurfaceDC is called with an id
// that maps to the same surface. On failure context is null, so there is nothing to release.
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
        // Acquire answers only with null and not with a cause, so the report names a busy surface
        // whatever went wrong.
        ReportError(0, __FILE__, __LINE__, "Unable to get a surface DC DxErr=%s",
                    ErrorName(platform::SurfaceResult::SurfaceBusy).c_str());
        return false;
    }
    return true;
}

bool VXDrawManager::ReleaseSurfaceDC(VXSurfaceId id, VXDeviceContext* context)
{
    id = MapId(id, false);
    // On a mismatch the context is neither unlocked nor deleted, and it stays with the caller.
    if (!Find(id) || !context || context->GetSurfaceId() != id)
    {
        ReportError(0, __FILE__, __LINE__, "Trying to release the DC of an inexistant surface");
        return false;
    }
    // Release deletes the context even when the unlock fails, so from here on the pointer is dead
    // whatever this method returns.
    if (!VXDeviceContext::Release(context))
    {
        ReportError(0, __FILE__, __LINE__, "Unable to release the gdi compatible DC of a surface DxErr=%s",
                    ErrorName(platform::SurfaceResult::NotLocked).c_str());
        return false;
    }
    return true;
}

// Shows the finished frame in one of two ways: a full-screen flip chain swaps its buffers, and
// otherwise the picture is copied whole onto the primary. The result is true in every case;
// failures show up only in reports.
bool VXDrawManager::Flip()
{
    SurfaceEntry* front = Find(0);
    if (!front)
    {
        ReportError(1, __FILE__, __LINE__, "Unable to use the frame buffer");
        return true;
    }
    SurfaceEntry* back = Find(1);
    // Null when the console is hidden or its surface is gone, and then the ordinary back buffer is
    // shown.
    SurfaceEntry* console = m_consoleShown ? Find(m_consoleSurface) : nullptr;
    platform::Surface& primary = *front->surface;
    if (m_fullscreen && (m_flipFlags & 1))
    {
        // The flip shows whatever the back buffer holds, so the console has to be copied over the
        // frame there first.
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
    // In full screen without the console, a failed copy is passed over: no report and no restore.
    if (result != platform::SurfaceResult::Ok && (console || !m_fullscreen))
    {
        ReportError(0, __FILE__, __LINE__,
                    m_fullscreen ? "Flip Error (console screen): %s" : "Simulated Flip Error : %s",
                    ErrorName(result).c_str());
        static_cast<void>(primary.Restore()); // the flip's failure is reported
    }
    return true;
}

// Remakes only ids 0 and 1; other surfaces keep their ids and sizes. False also comes back when
// the size is already the current one, even if bitsPerPixel differs, so it does not have to mean a
// failure. The depth is used in full screen only. No viewport of the primary or back buffer may be
// open, since their entries are replaced.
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
        // emplace does not replace an existing entry, so the old ones have to be erased for the
        // new surfaces to get in.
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
        // Colour 0 is black in both 5-5-5 and 5-6-5.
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
            // CreateSurfaceWithId refuses an id that is in use, so the old back buffer has to go
            // first.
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
            // Erased only now that the replacement exists: if it could not be made, the old
            // primary stays in the table and only the back buffer decides the result.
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

// Gets lost surfaces their memory back; their pixels have to be drawn again. WrongMode means that
// the display mode has changed since the surfaces were made, so exclusive mode and resolution are
// set again and the restore is repeated. Success or a different error ends the loop.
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
        // Uses the size last given to Initialize or SetResolution, so the display returns to the
        // mode the surfaces were made for.
        const u32 mode = m_device->SetDisplayMode(m_screenWidth, m_screenHeight, 16);
        if (mode != platform::SurfaceResult::Ok)
            ReportError(1, __FILE__, __LINE__,
                        "Unable to set the display resolution DxERR=%s resolution( %d, %d )",
                        ErrorName(mode).c_str(), m_screenWidth, m_screenHeight);
    }
}

// A null rect stands for the whole surface. An empty one gives false without a report, so false
// does not have to mean an error.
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

// Truncation can empty a thin box: x from 3.2 to 3.9 becomes 3 to 3, and FillRect then draws
// nothing and returns false.
bool VXDrawManager::Fill(VXSurfaceId id, const VXGeoBoundingBox2D* box, u16 colour, u32 flags)
{
    if (box)
    {
        const platform::SurfaceRect rect = ToRect(*box);
        return FillRect(id, &rect, colour, flags);
    }
    return FillRect(id, nullptr, colour, flags);
}

// Null rectangles stand for whole surfaces. Two kinds of failure are silent: an empty rectangle,
// and a lost surface, where both sides are restored and the caller is expected to draw again.
// Unknown ids and other errors are reported.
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
        // Waits while another thread has a viewport open on the destination. The source's mutex is
        // not taken, so two threads copying between the same surfaces in opposite directions
        // cannot block each other for good.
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
    // A missing box must stay a null pointer, because the default rectangle would not mean the
    // whole surface to BlitRect.
    return BlitRect(source, sourceBox ? &sourceRect : nullptr, destination,
                    destinationBox ? &destinationRect : nullptr, flags);
}

// Packs a colour by dropping the low bits of each channel. Red 255, green 128, blue 64 gives
// 0xF800 + 0x0400 + 0x0008 = 0xFC08 at depth 16, and 0x7C00 + 0x0200 + 0x0008 = 0x7E08 otherwise.
// A depth that is still unknown takes the second form too.
int VXDrawManager::MakeColor(u8 red, u8 green, u8 blue) const
{
    if (m_bitDepth == 16)
        return ((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3);
    return ((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3);
}

namespace
{

// The result points into storage, so the caller has to keep that alive for as long as the pointer
// is used.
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
    // Both rectangles are in use during the call, so each needs its own storage. One whose box is
    // null is not read, as a null pointer is passed instead.
    platform::SurfaceRect s, d;
    return AlphaBlitRect(source, OptionalRect(sourceBox, s), destination, OptionalRect(destinationBox, d),
                         alpha, flags);
}

// The percentage goes on to TranslucentBlitRect as given, with no range check at this level.
bool VXDrawManager::TranslucentBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                                    VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox,
                                    u16 percent, u32 flags)
{
    platform::SurfaceRect s, d;
    return TranslucentBlitRect(source, OptionalRect(sourceBox, s), destination,
                               OptionalRect(destinationBox, d), percent, flags);
}

// shadowValue, percent and tint are all u16, so swapped arguments would compile without complaint;
// keep their order when adding calls.
bool VXDrawManager::ShadowBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                               VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox,
                               u16 shadowValue, u16 percent, u16 tint, u32 flags)
{
    platform::SurfaceRect s, d;
    return ShadowBlitRect(source, OptionalRect(sourceBox, s), destination, OptionalRect(destinationBox, d),
                          shadowValue, percent, tint, flags);
}

// Here keyValue comes before percent, at the place where TranslucentBlit takes its percentage, so
// take care when changing a call from one to the other.
bool VXDrawManager::BlendBlit(VXSurfaceId source, const VXGeoBoundingBox2D* sourceBox,
                              VXSurfaceId destination, const VXGeoBoundingBox2D* destinationBox, u16 keyValue,
                              u16 percent, u32 flags)
{
    platform::SurfaceRect s, d;
    return BlendBlitRect(source, OptionalRect(sourceBox, s), destination, OptionalRect(destinationBox, d),
                         keyValue, percent, flags);
}
