#pragma once

#include "platform/Surface.h"
#include "platform/Window.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform
{

// The display device of the draw manager: display modes, surface creation, page flips, presentation
// and surface restoration, all in software. Real mode switches, lost surfaces and exhausted video
// memory never happen here; the faults below make them happen so the callers' recovery paths run.
class DisplayDevice
{
public:
    // Faults the next operations meet. Each queue is consumed from the front; an empty queue succeeds.
    struct Faults
    {
        std::deque<uint32_t> createSurface;   // answers of the next surface creations
        std::deque<uint32_t> restoreAll;      // answers of the next RestoreAllSurfaces calls
        std::deque<uint32_t> setDisplayMode;  // answers of the next display mode changes
        std::deque<uint32_t> setCooperative;  // answers of the next cooperative level changes
        std::deque<uint32_t> attachedSurface; // answers of the next back-buffer look-ups
        std::deque<uint32_t> flip;            // answers of the next flips
        std::deque<uint32_t> unlock;          // answers of the next unlocks made through the device
        int64_t videoMemoryBytes = -1;        // room for video-memory surfaces; negative: unlimited
        uint16_t greenMask = 0;               // reported green mask; 0: the one of the pixel format
    };
    static Faults& InjectedFaults();
    static void ClearFaults();

    // The pixel format new devices work in: 5-6-5 unless TF_PIXEL_FORMAT=555 is set or a test chose one.
    static void SetDefaultFormat(PixelFormat format);
    static PixelFormat DefaultFormat();

    explicit DisplayDevice(Window* window);
    ~DisplayDevice();
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;

    uint32_t SetCooperativeLevel(bool fullscreen);
    uint32_t SetDisplayMode(uint16_t width, uint16_t height, uint16_t bitsPerPixel);
    uint16_t GetModeWidth() const { return m_modeWidth; }
    uint16_t GetModeHeight() const { return m_modeHeight; }

    // The screen surface, with an attached back buffer when a flip chain is asked.
    uint32_t CreatePrimarySurface(uint16_t width, uint16_t height, bool flipChain,
                                  std::shared_ptr<Surface>& out);
    uint32_t GetAttachedBackBuffer(const Surface& primary, std::shared_ptr<Surface>& out);
    uint32_t CreateSurface(uint16_t width, uint16_t height, SurfaceMemory memory,
                           std::shared_ptr<Surface>& out);

    // Green mask of the screen's format: 0x07E0 for 5-6-5, 0x03E0 for 5-5-5.
    uint16_t GetGreenMask() const;
    PixelFormat GetFormat() const { return m_format; }

    uint32_t Unlock(Surface& surface);

    // Shows the back buffer: the two buffers exchange their pixels, then the screen is presented.
    uint32_t Flip(Surface& primary);
    // Presents the screen surface as it is.
    void Present(const Surface& primary);

    // Gives every surface of the device its memory back.
    uint32_t RestoreAllSurfaces();
    // Takes the memory of every surface away, as a switch to another program does.
    void LoseAllSurfaces();

    Window* GetWindow() const { return m_window; }

private:
    static void OnPrimaryChanged(void* context, const Surface& surface);
    static uint32_t Next(std::deque<uint32_t>& answers);
    void Track(const std::shared_ptr<Surface>& surface);

    Window* m_window;
    PixelFormat m_format;
    uint16_t m_modeWidth = 0;
    uint16_t m_modeHeight = 0;
    std::vector<std::weak_ptr<Surface>> m_surfaces;
};

} // namespace platform
