#pragma once

#include "platform/Window.h"

#include <cstdint>

union SDL_Event;

namespace platform
{

// Messages the game's window procedure handles.
namespace WindowMessageId
{
constexpr uint32_t Destroy = 1;         // the window is gone (closed by the user or the system)
constexpr uint32_t Paint = 2;           // the window must be redrawn
constexpr uint32_t EraseBackground = 3; // never sent by this layer; kept for the procedure's table
constexpr uint32_t ActivateApp = 4;     // wParam 1: the game became the active application, 0: it lost that
constexpr uint32_t SysKeyDown = 5;      // a key went down while Alt was held, or F10
constexpr uint32_t SysKeyUp = 6;
constexpr uint32_t Quit = 7; // posted by PostQuit; never given to the window procedure
} // namespace WindowMessageId

struct WindowMessage
{
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The main-thread message pump. SDL delivers window and input events on the main thread only, so
// every pump turns all pending SDL events into buffered keyboard and mouse records (signalling the
// devices' notification events, for the input thread) and window messages (for the window
// procedure). Also the window's minimise state, the system cursor's show counter and the pointer.
class MessagePump
{
public:
    // Drains every pending SDL event. Main thread only.
    static void Pump();
    // From here on SIGINT and SIGTERM end the game as a closed window does, at its next pump,
    // whenever they come: SDL's own handlers are missing before its video starts and while it
    // restarts, where the default action would kill the game with its files half written.
    static void CatchTermination();
    // Pumps, then takes the oldest window message; false when none is waiting.
    static bool PeekMessage(WindowMessage& message);
    // Pumps until a window message arrives or the time runs out (kInfinite never runs out).
    static bool WaitMessage(WindowMessage& message, uint32_t milliseconds);
    // Gives the message to the main window's procedure (else the procedure set here, else the
    // default procedure); Quit is not given to anyone. Returns the procedure's result.
    static int64_t Dispatch(const WindowMessage& message);
    static void PostMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    static void PostQuit(int exitCode);
    static bool QuitPosted();
    static void ClearMessages();

    // The procedure used while no main window with a procedure exists (tests, early start-up).
    static void SetWindowProcedure(WindowProcedure procedure);
    static WindowProcedure GetWindowProcedure();
    // What the system does with a message the game's procedure passes on: nothing. Counted, so that
    // one can tell which messages reached it.
    static int64_t DefaultProcedure(Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
    static uint32_t DefaultProcedureCalls();

    // The game's window (owned by the draw manager); null when there is none.
    static void SetMainWindow(Window* window);
    static Window* GetMainWindow();

    // Minimising deactivates the game at once, as a task switch does (ActivateApp 0 is dispatched
    // when the game was active); restoring marks it active without a message.
    static void Minimise();
    static void Restore();
    // From any thread: the game goes to the background as after a task switch (ActivateApp 0 at
    // the main thread's next pump, when it was in the foreground), while its window stays where
    // it is; the next key or click in the window, or the window's focus, brings it back.
    static void Deactivate();
    static bool IsMinimised();
    static bool IsForeground();

    // The system cursor's display counter: shown while it is 0 or more. Returns the new count.
    static int ShowCursor(bool show);
    static int CursorDisplayCount();
    // Puts the system pointer on a point of the game's frame (scaled as the window shows it).
    static void WarpPointer(int x, int y);

    // Translates one SDL event as the pump does (tests feed synthetic events through this).
    static void Translate(const SDL_Event& event);
    // Back to the start state: no messages, no window, active, counter 0.
    static void Reset();
};

} // namespace platform
