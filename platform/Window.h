#pragma once

#include "platform/Surface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform
{

class Window;

// The game's handler of window messages; the message pump delivers window events through it.
using WindowProcedure = int64_t (*)(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);

// The game's one window: a class name and a title (the start-up looks for both to find a running copy),
// and the presentation of 16-bit frames through a streaming texture of the same pixel format.
// Without a usable video driver the window still exists as an object and presentation does nothing.
class Window
{
public:
    Window(const std::string& className, const std::string& title, bool fullscreen, uint16_t width,
           uint16_t height, WindowProcedure procedure, void* creationParameter);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& GetClassName() const { return m_className; }
    const std::string& GetTitle() const { return m_title; }
    bool SetTitle(const std::string& title);
    bool IsFullscreen() const { return m_fullscreen; }
    void* GetCreationParameter() const { return m_creationParameter; }

    // Windowed: the client area takes this size. Full-screen: the frame is scaled from this logical size.
    void SetFrameSize(uint16_t width, uint16_t height);
    uint16_t GetFrameWidth() const { return m_frameWidth; }
    uint16_t GetFrameHeight() const { return m_frameHeight; }
    // A point of the frame where the window shows it (a full-screen frame is scaled, maybe with
    // bars at the sides); the point itself without video.
    void FrameToWindow(int x, int y, int& windowX, int& windowY) const;

    // Shows a frame; returns false when nothing could be shown (no video). A frame equal to the
    // one shown last is not presented again unless the window was uncovered, shown or resized
    // since: a menu waiting for the player shows the same picture pass after pass.
    bool Present(const Surface& frame);
    uint32_t GetPresentCount() const { return m_presentCount; }
    // The colour 0xRRGGBB last shown at a pixel of the window; false without video.
    bool ReadShownPixel(int x, int y, uint32_t& rgb) const;

    // Hands a message to the window procedure (0 without one).
    int64_t SendMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    WindowProcedure GetProcedure() const { return m_procedure; }

    // The SDL window id for routing events to this window, 0 without video.
    uint32_t GetEventWindowId() const;
    bool HasVideo() const { return m_window != nullptr; }
    bool IsMinimised() const;
    void Restore();

private:
    bool EnsureTexture(const Surface& frame);
    static int WatchWindowEvents(void* window, SDL_Event* event);

    struct SdlDeleter
    {
        void operator()(SDL_Window* window) const;
        void operator()(SDL_Renderer* renderer) const;
        void operator()(SDL_Texture* texture) const;
    };

    std::string m_className;
    std::string m_title;
    bool m_fullscreen;
    uint16_t m_frameWidth;
    uint16_t m_frameHeight;
    WindowProcedure m_procedure;
    void* m_creationParameter;
    bool m_videoStarted = false;
    std::unique_ptr<SDL_Window, SdlDeleter> m_window;
    std::unique_ptr<SDL_Renderer, SdlDeleter> m_renderer;
    std::unique_ptr<SDL_Texture, SdlDeleter> m_texture;
    uint16_t m_textureWidth = 0;
    uint16_t m_textureHeight = 0;
    PixelFormat m_textureFormat = PixelFormat::Rgb565;
    uint32_t m_presentCount = 0;
    // The bytes of the frame shown last, and whether the window must be drawn again whatever comes.
    std::vector<uint8_t> m_shown;
    std::atomic<bool> m_mustPresent{true};
};

} // namespace platform
