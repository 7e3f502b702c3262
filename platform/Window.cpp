/*
 * Owns an SDL window, renderer and streaming texture, and shows 16-bit frames through them. The
 * constructor builds them in that order and stops at the first step that leaves nothing to draw
 * on; later methods test the pointers, so a partly built object still answers calls. Present
 * copies a frame into the texture that EnsureTexture keeps matched to it, and skips the drawing
 * when the bytes equal those kept in m_shown. The event watch and SetFrameSize override that skip
 * by setting m_mustPresent.
 */
#include "platform/Window.h"

#include "platform/DebugOutput.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace platform
{

namespace
{

// What failed and SDL's reason, on standard error.
void LogSdlFailure(const char* what)
{
    const std::string line = std::string("Window: ") + what + " failed: " + SDL_GetError() + "\n";
    DebugOutput::Write(line.c_str());
}

} // namespace

// A unique_ptr calls its deleter only for a non-null pointer, so none of these overloads needs a
// null check.
void Window::SdlDeleter::operator()(SDL_Window* window) const
{
    SDL_DestroyWindow(window);
}

void Window::SdlDeleter::operator()(SDL_Renderer* renderer) const
{
    SDL_DestroyRenderer(renderer);
}

void Window::SdlDeleter::operator()(SDL_Texture* texture) const
{
    SDL_DestroyTexture(texture);
}

Window::Window(const std::string& className, const std::string& title, bool fullscreen, uint16_t width,
               uint16_t height, WindowProcedure procedure, void* creationParameter)
    : m_className(className), m_title(title), m_fullscreen(fullscreen), m_frameWidth(width),
      m_frameHeight(height), m_procedure(procedure), m_creationParameter(creationParameter)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        LogSdlFailure("starting video");
        return;
    }
    // SDL counts subsystem starts, so the destructor may stop video only if this start succeeded.
    m_videoStarted = true;
    const Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    // A full-screen window is made as large as the desktop from the start: where no window
    // manager enlarges it (a bare X server), SDL would otherwise scale the picture for the
    // desktop's size while the server still shows a window of the requested size.
    SDL_Rect area {static_cast<int>(SDL_WINDOWPOS_UNDEFINED), static_cast<int>(SDL_WINDOWPOS_UNDEFINED), width,
                   height};
    if (fullscreen)
        SDL_GetDisplayBounds(0, &area);
    m_window.reset(SDL_CreateWindow(title.c_str(), area.x, area.y, area.w, area.h, flags));
    if (!m_window)
    {
        LogSdlFailure("creating the window");
        return;
    }
    // Index -1 takes the first driver that fits; software rendering is the fallback. If both fail,
    // the window stays open but Present returns false.
    m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, 0));
    if (!m_renderer)
        m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (m_renderer)
        SDL_RenderSetLogicalSize(m_renderer.get(), width, height);
    else
        LogSdlFailure("creating a renderer");
    // The watch holds a raw pointer to this object, so the destructor has to remove it. It is
    // reached only with a window, which is the condition the destructor tests.
    SDL_AddEventWatch(&Window::WatchWindowEvents, this);
}

// SDL may call this on the thread that raised the event, hence the atomic flag. SDL ignores the
// result of a watch, so the event still reaches the queue.
int Window::WatchWindowEvents(void* window, SDL_Event* event)
{
    auto* self = static_cast<Window*>(window);
    if (event->type == SDL_WINDOWEVENT && self->m_window &&
        event->window.windowID == SDL_GetWindowID(self->m_window.get()))
        switch (event->window.event)
        {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            self->m_mustPresent = true;
            break;
        default:
            break;
        }
    return 1;
}

Window::~Window()
{
    if (m_window)
        SDL_DelEventWatch(&Window::WatchWindowEvents, this);
    // Texture before renderer before window, and all of them before the video subsystem stops.
    m_texture.reset();
    m_renderer.reset();
    m_window.reset();
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::SetTitle(const std::string& title)
{
    m_title = title;
    if (m_window)
        SDL_SetWindowTitle(m_window.get(), title.c_str());
    return true;
}

void Window::SetFrameSize(uint16_t width, uint16_t height)
{
    m_frameWidth = width;
    m_frameHeight = height;
    // Forces a redraw even if the next frame's bytes match the last one's.
    m_mustPresent = true;
    if (m_window && !m_fullscreen)
        SDL_SetWindowSize(m_window.get(), width, height);
    if (m_renderer)
        SDL_RenderSetLogicalSize(m_renderer.get(), width, height);
}

void Window::FrameToWindow(int x, int y, int& windowX, int& windowY) const
{
    windowX = x;
    windowY = y;
    if (!m_renderer)
        return;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetScale(m_renderer.get(), &scaleX, &scaleY);
    SDL_RenderGetViewport(m_renderer.get(), &viewport);
    // The viewport offset is in logical units, so it is added before scaling: with offset 10 and
    // scale 2, x = 100 gives (10 + 100) * 2 = 220.
    windowX = static_cast<int>(static_cast<float>(viewport.x + x) * scaleX);
    windowY = static_cast<int>(static_cast<float>(viewport.y + y) * scaleY);
}

bool Window::EnsureTexture(const Surface& frame)
{
    if (m_texture && m_textureWidth == frame.Width() && m_textureHeight == frame.Height() &&
        m_textureFormat == frame.Format())
        return true;
    m_texture.reset();
    const Uint32 format =
        frame.Format() == PixelFormat::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    m_texture.reset(SDL_CreateTexture(m_renderer.get(), format, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                      frame.Height()));
    if (!m_texture)
        LogSdlFailure("creating the frame texture");
    // Recorded even after a failed creation; the null texture still makes the next call try again.
    m_textureWidth = frame.Width();
    m_textureHeight = frame.Height();
    m_textureFormat = frame.Format();
    return m_texture != nullptr;
}

bool Window::Present(const Surface& frame)
{
    if (!m_renderer || !EnsureTexture(frame))
        return false;
    const size_t bytes = static_cast<size_t>(frame.Pitch()) * frame.Height();
    const auto* pixels = reinterpret_cast<const uint8_t*>(frame.Row(0));
    // The exchange comes first so that it runs on every call. Clearing the flag before drawing
    // means an event arriving meanwhile sets it again for the next call. The size test keeps
    // memcmp within m_shown.
    if (!m_mustPresent.exchange(false) && m_shown.size() == bytes && std::memcmp(m_shown.data(), pixels, bytes) == 0)
        return true;
    m_shown.assign(pixels, pixels + bytes);
    if (SDL_UpdateTexture(m_texture.get(), nullptr, frame.Row(0), frame.Pitch()) != 0)
    {
        LogSdlFailure("updating the frame texture");
        return false;
    }
    SDL_RenderClear(m_renderer.get());
    SDL_RenderCopy(m_renderer.get(), m_texture.get(), nullptr, nullptr);
    SDL_RenderPresent(m_renderer.get());
    ++m_presentCount;
    return true;
}

bool Window::ReadShownPixel(int x, int y, uint32_t& rgb) const
{
    if (!m_renderer)
        return false;
    const SDL_Rect one{x, y, 1, 1};
    uint32_t pixel = 0;
    if (SDL_RenderReadPixels(m_renderer.get(), &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0)
    {
        LogSdlFailure("reading a shown pixel");
        return false;
    }
    // RGB888 here is a 32-bit pixel with an unused top byte, which the mask drops: 0xFF336699
    // becomes 0x336699.
    rgb = pixel & 0xFFFFFF;
    return true;
}

int64_t Window::SendMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    return m_procedure ? m_procedure(this, message, wParam, lParam) : 0;
}

uint32_t Window::GetEventWindowId() const
{
    return m_window ? SDL_GetWindowID(m_window.get()) : 0;
}

bool Window::IsMinimised() const
{
    return m_window && (SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Restore()
{
    if (m_window)
        SDL_RestoreWindow(m_window.get());
}

} // namespace platform
