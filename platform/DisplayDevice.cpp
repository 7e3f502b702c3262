/*
 * Imitates a display device in software: it creates surfaces, tracks them by weak pointer and
 * hands the primary's pixels to the window. Operations that can be made to fail first take an
 * answer from their fault queue, and anything but Ok ends the call before it changes a surface or
 * the mode. The primary carries a hook back to its device, so changes to it are presented as well
 * as flips. The fault settings and the chosen format are shared by all devices in the process.
 */
#include "platform/DisplayDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform
{

namespace
{

// Stays empty until SetDefaultFormat is called, which lets DefaultFormat tell a choice from none.
std::optional<PixelFormat>& ChosenFormat()
{
    static std::optional<PixelFormat> format;
    return format;
}

} // namespace

DisplayDevice::Faults& DisplayDevice::InjectedFaults()
{
    static Faults faults;
    return faults;
}

void DisplayDevice::ClearFaults()
{
    InjectedFaults() = Faults{};
}

void DisplayDevice::SetDefaultFormat(PixelFormat format)
{
    ChosenFormat() = format;
}

PixelFormat DisplayDevice::DefaultFormat()
{
    // A chosen format wins over the environment. The constructor copies the result, so later
    // changes affect only devices created afterwards.
    if (ChosenFormat())
        return *ChosenFormat();
    const char* env = std::getenv("TF_PIXEL_FORMAT");
    if (env && std::strcmp(env, "555") == 0)
        return PixelFormat::Rgb555;
    return PixelFormat::Rgb565;
}

// Each call uses up one answer: a queue of {Ok, SurfaceLost} lets the first call through, fails
// the second and leaves later ones alone.
uint32_t DisplayDevice::Next(std::deque<uint32_t>& answers)
{
    if (answers.empty())
        return SurfaceResult::Ok;
    const uint32_t answer = answers.front();
    answers.pop_front();
    return answer;
}

DisplayDevice::DisplayDevice(Window* window) : m_window(window), m_format(DefaultFormat()) {}

// The hook holds a raw pointer to this device, so it has to be cleared before the device goes.
DisplayDevice::~DisplayDevice()
{
    // Surfaces may outlive the device in their owners' hands; they must not present through it.
    for (const auto& weak : m_surfaces)
        if (auto surface = weak.lock())
            surface->SetChangeHook(nullptr, nullptr);
}

void DisplayDevice::Track(const std::shared_ptr<Surface>& surface)
{
    // Dropping expired entries on each addition keeps the list from growing with every surface
    // ever made.
    std::erase_if(m_surfaces, [](const std::weak_ptr<Surface>& weak) { return weak.expired(); });
    m_surfaces.push_back(surface);
}

uint32_t DisplayDevice::SetCooperativeLevel(bool fullscreen)
{
    (void)fullscreen;
    return Next(InjectedFaults().setCooperative);
}

uint32_t DisplayDevice::SetDisplayMode(uint16_t width, uint16_t height, uint16_t bitsPerPixel)
{
    // Taken before the depth check, so a call with a bad depth still uses up a queued answer.
    const uint32_t answer = Next(InjectedFaults().setDisplayMode);
    if (answer != SurfaceResult::Ok)
        return answer;
    if (bitsPerPixel != 15 && bitsPerPixel != 16)
        return SurfaceResult::InvalidParams;
    m_modeWidth = width;
    m_modeHeight = height;
    if (m_window)
        m_window->SetFrameSize(width, height);
    return SurfaceResult::Ok;
}

uint32_t DisplayDevice::CreatePrimarySurface(uint16_t width, uint16_t height, bool flipChain,
                                             std::shared_ptr<Surface>& out)
{
    const uint32_t answer = Next(InjectedFaults().createSurface);
    if (answer != SurfaceResult::Ok)
        return answer;
    auto primary = std::make_shared<Surface>(width, height, m_format, SurfaceMemory::Video);
    if (flipChain)
    {
        auto back = std::make_shared<Surface>(width, height, m_format, SurfaceMemory::Video);
        Track(back);
        primary->Attach(back);
    }
    // Only the primary gets the hook; drawing into the back buffer presents nothing until Flip.
    primary->SetChangeHook(&DisplayDevice::OnPrimaryChanged, this);
    Track(primary);
    if (m_window && !m_window->IsFullscreen())
        m_window->SetFrameSize(width, height);
    out = std::move(primary);
    return SurfaceResult::Ok;
}

uint32_t DisplayDevice::GetAttachedBackBuffer(const Surface& primary, std::shared_ptr<Surface>& out)
{
    const uint32_t answer = Next(InjectedFaults().attachedSurface);
    if (answer != SurfaceResult::Ok)
        return answer;
    if (!primary.Attached())
        return SurfaceResult::NotFound;
    out = primary.Attached();
    return SurfaceResult::Ok;
}

uint32_t DisplayDevice::CreateSurface(uint16_t width, uint16_t height, SurfaceMemory memory,
                                      std::shared_ptr<Surface>& out)
{
    const uint32_t answer = Next(InjectedFaults().createSurface);
    if (answer != SurfaceResult::Ok)
        return answer;
    if (width == 0 || height == 0)
        return SurfaceResult::InvalidParams;
    auto surface = std::make_shared<Surface>(width, height, m_format, memory);
    // Sized by pitch, so any row padding counts: a pitch of 1,280 bytes and 480 rows take 614,400
    // bytes.
    const int64_t bytes = static_cast<int64_t>(surface->Pitch()) * height;
    const int64_t room = InjectedFaults().videoMemoryBytes;
    if ((memory == SurfaceMemory::Video || memory == SurfaceMemory::NonLocalVideo) && room >= 0)
    {
        // Summed afresh from the live surfaces, so released ones free their room without
        // bookkeeping. Primary and back buffers count too. With room for 1,000,000 bytes, one
        // surface of 614,400 fits and a second is refused.
        int64_t used = 0;
        for (const auto& weak : m_surfaces)
            if (auto live = weak.lock(); live && live->Memory() != SurfaceMemory::System)
                used += static_cast<int64_t>(live->Pitch()) * live->Height();
        if (used + bytes > room)
            return SurfaceResult::OutOfVideoMemory;
    }
    // Tracked only after the room check, so the new surface is not counted twice.
    Track(surface);
    out = std::move(surface);
    return SurfaceResult::Ok;
}

uint16_t DisplayDevice::GetGreenMask() const
{
    // Changes only the reported mask; surfaces keep the device's real format.
    const uint16_t injected = InjectedFaults().greenMask;
    return injected ? injected : GreenMask(m_format);
}

uint32_t DisplayDevice::Unlock(Surface& surface)
{
    const uint32_t answer = Next(InjectedFaults().unlock);
    if (answer != SurfaceResult::Ok)
        return answer;
    return surface.Unlock();
}

uint32_t DisplayDevice::Flip(Surface& primary)
{
    const uint32_t answer = Next(InjectedFaults().flip);
    if (answer != SurfaceResult::Ok)
        return answer;
    // These checks come before the swap, so a refused flip leaves both buffers as they were.
    if (primary.IsLost())
        return SurfaceResult::SurfaceLost;
    const auto& back = primary.Attached();
    if (!back)
        return SurfaceResult::NotFound;
    if (back->IsLocked() || primary.IsLocked())
        return SurfaceResult::SurfaceBusy;
    // Pixels move rather than surfaces, so pointers that callers hold to the primary and back
    // buffer keep their roles.
    if (!primary.SwapPixels(*back))
        return SurfaceResult::Generic;
    Present(primary);
    return SurfaceResult::Ok;
}

void DisplayDevice::Present(const Surface& primary)
{
    if (m_window)
        m_window->Present(primary);
}

void DisplayDevice::OnPrimaryChanged(void* context, const Surface& surface)
{
    // The context is the device that CreatePrimarySurface registered with the hook.
    static_cast<DisplayDevice*>(context)->Present(surface);
}

uint32_t DisplayDevice::RestoreAllSurfaces()
{
    // An injected failure returns before any surface is restored.
    const uint32_t answer = Next(InjectedFaults().restoreAll);
    if (answer != SurfaceResult::Ok)
        return answer;
    for (const auto& weak : m_surfaces)
        if (auto surface = weak.lock())
            static_cast<void>(surface->Restore()); // a software surface always comes back
    return SurfaceResult::Ok;
}

// Reaches live surfaces of every memory kind; Flip then answers SurfaceLost for a lost primary.
void DisplayDevice::LoseAllSurfaces()
{
    for (const auto& weak : m_surfaces)
        if (auto surface = weak.lock())
            surface->SetLost(true);
}

} // namespace platform
