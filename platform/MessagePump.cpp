#include "platform/MessagePump.h"

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/InputDevice.h"
#include "platform/KeyLayout.h"
#include "platform/ThreadStack.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <mutex>

namespace platform
{

namespace
{

// Mouse record offsets of the eight-button mouse.
constexpr uint32_t kMouseX = 0;
constexpr uint32_t kMouseY = 4;
constexpr uint32_t kMouseWheel = 8;
constexpr uint32_t kMouseButton0 = 12;
constexpr int kWheelNotch = 120;

struct PumpState
{
    std::mutex lock; // guards the message queue; everything else is main-thread only
    std::deque<WindowMessage> messages;
    bool quitPosted = false;
    WindowProcedure procedure = nullptr;
    uint32_t defaultCalls = 0;
    // The window is never dereferenced after SetMainWindow: its owner may delete it before telling us.
    Window* window = nullptr;
    uint32_t windowId = 0;
    WindowProcedure windowProcedure = nullptr;
    bool minimised = false;
    bool foreground = true;
    bool destroyed = false;
    int cursorCount = 0;
    bool relativeMouse = false;
    int pendingX = 0;
    int pendingY = 0;
};

PumpState& State()
{
    static PumpState state;
    return state;
}

bool VideoReady()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

SDL_Window* SdlWindow()
{
    PumpState& s = State();
    if (!s.windowId || !VideoReady())
        return nullptr;
    return SDL_GetWindowFromID(s.windowId);
}

// Relative motion is posted as an x record and then a y record; motions between two other records
// are summed so that a burst of motion events does not flood the mouse buffer.
void FlushMotion()
{
    PumpState& s = State();
    InputDevice& mouse = InputDevice::Mouse();
    if (s.pendingX != 0)
        mouse.Post(kMouseX, static_cast<uint32_t>(s.pendingX));
    if (s.pendingY != 0)
        mouse.Post(kMouseY, static_cast<uint32_t>(s.pendingY));
    s.pendingX = 0;
    s.pendingY = 0;
}

void SetForeground(bool foreground)
{
    PumpState& s = State();
    if (s.foreground == foreground)
        return;
    s.foreground = foreground;
    MessagePump::PostMessage(WindowMessageId::ActivateApp, foreground ? 1 : 0);
}

// A window system without a window manager never iconifies the window the game asked to minimise,
// nor reports it restored: the window stays on screen, and a key or a click that reaches it brings
// the game back, as a restore would.
void ResumeOnUserInput()
{
    PumpState& s = State();
    if (!s.minimised && s.foreground)
        return;
    s.minimised = false;
    SetForeground(true);
}

// The exclusive mouse of the game reads relative motion with the pointer captured, while the game
// is in the foreground.
void UpdateRelativeMouse()
{
    PumpState& s = State();
    if (!SdlWindow())
        return;
    InputDevice& mouse = InputDevice::Mouse();
    bool wanted = s.foreground && !s.minimised && mouse.IsAcquired() && mouse.IsExclusive();
    if (wanted != s.relativeMouse)
    {
        s.relativeMouse = wanted;
        SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
    }
}

void TranslateKey(const SDL_KeyboardEvent& key)
{
    bool down = key.type == SDL_KEYDOWN;
    uint8_t code = KeyLayout::FromSdlScancode(key.keysym.scancode);
    if (code != 0 && !key.repeat)
        InputDevice::Keyboard().Post(code, down ? 0x80 : 0);
    bool altKey = key.keysym.scancode == SDL_SCANCODE_LALT || key.keysym.scancode == SDL_SCANCODE_RALT;
    if ((key.keysym.mod & KMOD_ALT) != 0 || altKey || key.keysym.scancode == SDL_SCANCODE_F10)
        MessagePump::PostMessage(down ? WindowMessageId::SysKeyDown : WindowMessageId::SysKeyUp,
                                 KeyLayout::VirtualKey(code), static_cast<int64_t>(code));
}

void TranslateWindow(const SDL_WindowEvent& event)
{
    PumpState& s = State();
    if (s.windowId != 0 && event.windowID != s.windowId)
        return; // another window's event
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        if (!s.destroyed)
        {
            s.destroyed = true;
            MessagePump::PostMessage(WindowMessageId::Destroy);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetForeground(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        s.minimised = false;
        SetForeground(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SetForeground(false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        s.minimised = true;
        SetForeground(false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        MessagePump::PostMessage(WindowMessageId::Paint);
        break;
    default:
        break;
    }
}

} // namespace

void MessagePump::Translate(const SDL_Event& event)
{
    PumpState& s = State();
    InputDevice& mouse = InputDevice::Mouse();
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.type == SDL_KEYDOWN && !event.key.repeat)
            ResumeOnUserInput();
        TranslateKey(event.key);
        break;
    case SDL_MOUSEMOTION:
        s.pendingX += event.motion.xrel;
        s.pendingY += event.motion.yrel;
        break;
    case SDL_MOUSEWHEEL:
    {
        FlushMotion();
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            mouse.Post(kMouseWheel, static_cast<uint32_t>(notches * kWheelNotch));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (event.type == SDL_MOUSEBUTTONDOWN)
            ResumeOnUserInput();
        FlushMotion();
        // SDL numbers left 1, middle 2, right 3, then the extra buttons; the game's order is
        // left, right, middle.
        static const int kOrder[] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
        int button = event.button.button < 9 ? kOrder[event.button.button] : -1;
        if (button >= 0)
            mouse.Post(kMouseButton0 + static_cast<uint32_t>(button),
                       event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0);
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindow(event.window);
        break;
    case SDL_QUIT:
        if (!s.destroyed)
        {
            s.destroyed = true;
            PostMessage(WindowMessageId::Destroy);
        }
        break;
    default:
        break;
    }
}

namespace
{
std::atomic<bool> g_terminationAsked{false};
std::atomic<bool> g_deactivationAsked{false};

extern "C" void OnTerminationSignal(int)
{
    g_terminationAsked.store(true);
}
} // namespace

void MessagePump::CatchTermination()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void MessagePump::Pump()
{
    if (!ThreadStack::IsMainThread())
        return;
    if (g_terminationAsked.exchange(false))
    {
        PumpState& s = State();
        if (!s.destroyed)
        {
            s.destroyed = true;
            PostMessage(WindowMessageId::Destroy);
        }
    }
    // Through the foreground state, so that the input that brings the game back is recognised.
    if (g_deactivationAsked.exchange(false))
        SetForeground(false);
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
    FlushMotion();
    UpdateRelativeMouse();
}

bool MessagePump::PeekMessage(WindowMessage& message)
{
    Pump();
    PumpState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.messages.empty())
        return false;
    message = s.messages.front();
    s.messages.pop_front();
    return true;
}

bool MessagePump::WaitMessage(WindowMessage& message, uint32_t milliseconds)
{
    uint32_t start = Clock::TickCount();
    for (;;)
    {
        if (PeekMessage(message))
            return true;
        uint32_t elapsed = Clock::TickCount() - start;
        if (milliseconds != Event::kInfinite && elapsed >= milliseconds)
            return false;
        uint32_t slice =
            milliseconds == Event::kInfinite ? 10 : std::min<uint32_t>(10, milliseconds - elapsed);
        // The wait is measured on the game's clock, so the slice must pass on it too: under a
        // virtual clock, SDL's wall-clock wait would leave the time standing and a wait for a
        // message that never comes (a minimised game) would never end.
        if (Clock::GetSource() == nullptr && ThreadStack::IsMainThread() && SDL_WasInit(SDL_INIT_EVENTS))
            SDL_WaitEventTimeout(nullptr, static_cast<int>(slice));
        else
            Clock::Sleep(slice);
    }
}

int64_t MessagePump::Dispatch(const WindowMessage& message)
{
    if (message.message == WindowMessageId::Quit)
        return 0;
    PumpState& s = State();
    WindowProcedure procedure = s.windowProcedure ? s.windowProcedure
                                : s.procedure     ? s.procedure
                                                  : &DefaultProcedure;
    return procedure(s.window, message.message, message.wParam, message.lParam);
}

void MessagePump::PostMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    PumpState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.messages.push_back(WindowMessage{message, wParam, lParam});
}

void MessagePump::PostQuit(int exitCode)
{
    PumpState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.quitPosted = true;
    }
    PostMessage(WindowMessageId::Quit, static_cast<uint64_t>(static_cast<int64_t>(exitCode)));
}

bool MessagePump::QuitPosted()
{
    PumpState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.quitPosted;
}

void MessagePump::ClearMessages()
{
    PumpState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.messages.clear();
}

void MessagePump::SetWindowProcedure(WindowProcedure procedure)
{
    State().procedure = procedure;
}

WindowProcedure MessagePump::GetWindowProcedure()
{
    return State().procedure;
}

int64_t MessagePump::DefaultProcedure(Window*, uint32_t, uint64_t, int64_t)
{
    ++State().defaultCalls;
    return 0;
}

uint32_t MessagePump::DefaultProcedureCalls()
{
    return State().defaultCalls;
}

void MessagePump::SetMainWindow(Window* window)
{
    PumpState& s = State();
    uint32_t id = window ? window->GetEventWindowId() : 0;
    if (s.window != window || s.windowId != id)
    {
        if (s.relativeMouse && VideoReady())
            SDL_SetRelativeMouseMode(SDL_FALSE);
        s.relativeMouse = false;
    }
    s.window = window;
    s.windowId = id;
    s.windowProcedure = window ? window->GetProcedure() : nullptr;
}

Window* MessagePump::GetMainWindow()
{
    return State().window;
}

void MessagePump::Minimise()
{
    PumpState& s = State();
    s.minimised = true;
    if (SDL_Window* window = SdlWindow())
        SDL_MinimizeWindow(window);
    if (s.foreground)
    {
        s.foreground = false;
        Dispatch(WindowMessage{WindowMessageId::ActivateApp, 0, 0});
    }
}

void MessagePump::Restore()
{
    PumpState& s = State();
    s.minimised = false;
    s.foreground = true;
    if (SDL_Window* window = SdlWindow())
    {
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
    }
}

void MessagePump::Deactivate()
{
    g_deactivationAsked.store(true);
}

bool MessagePump::IsMinimised()
{
    return State().minimised;
}

bool MessagePump::IsForeground()
{
    return State().foreground;
}

int MessagePump::ShowCursor(bool show)
{
    PumpState& s = State();
    s.cursorCount += show ? 1 : -1;
    if (VideoReady())
        SDL_ShowCursor(s.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s.cursorCount;
}

int MessagePump::CursorDisplayCount()
{
    return State().cursorCount;
}

void MessagePump::WarpPointer(int x, int y)
{
    SDL_Window* window = SdlWindow();
    if (!window)
        return;
    // The point is the frame's: a full-screen frame is scaled onto the window.
    if (const Window* main = State().window)
        main->FrameToWindow(x, y, x, y);
    if (State().relativeMouse)
    {
        // In relative mode SDL moves only its own idea of the pointer and leaves the system's where
        // it was, where a screen edge soon stops the motion the game reads. The system pointer is
        // put at the point itself; the game reads relative motion, which a warp does not make.
        int left = 0, top = 0;
        SDL_GetWindowPosition(window, &left, &top);
        SDL_WarpMouseGlobal(left + x, top + y);
    }
    else
        SDL_WarpMouseInWindow(window, x, y);
}

void MessagePump::Reset()
{
    PumpState& s = State();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.messages.clear();
        s.quitPosted = false;
    }
    s.procedure = nullptr;
    s.defaultCalls = 0;
    s.window = nullptr;
    s.windowId = 0;
    s.windowProcedure = nullptr;
    s.minimised = false;
    s.foreground = true;
    s.destroyed = false;
    s.cursorCount = 0;
    s.relativeMouse = false;
    s.pendingX = s.pendingY = 0;
    g_deactivationAsked.store(false);
}

} // namespace platform
