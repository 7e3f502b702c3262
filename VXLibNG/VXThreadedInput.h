#pragma once

#include "VXLibNG/VXGeoBoundingBox2D.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXGeoVector2D.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXMouseState.h"
#include "VXLibNG/VXThread.h"
#include "VXLibNG/VXTypes.h"
#include "platform/CriticalSection.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class VXCursorSource;
class VXDrawManager;
class VXEvent;
class VXInput;

// Keyboard and mouse input off the main thread, and the software mouse cursor.
//
// The input thread sleeps on the "Mouse Event" and "Keyboard Event" events that the devices signal,
// drains the device buffers and appends every record to one locked queue; the main thread consumes
// the queue into a VXMouseState and a 256-byte key state. Lock order: queue lock, then cursor lock;
// nothing takes the queue lock while holding the cursor lock. The thread is stopped by asking it
// and joining it, never killed, so it never leaves the queue lock held.
class VXThreadedInput : public VXThread
{
public:
    static constexpr u16 kStartCursor = 17;
    static constexpr u16 kCursorSurfaceSize = 55;

    VXThreadedInput();
    ~VXThreadedInput() override;

    // --- Life cycle ---
    bool AttachDisplay(u32 targetSurface);
    static void SetCursorVisible(bool visible);
    static bool IsCursorVisible() { return s_visible != 0; }
    static bool SetCursorPosition(const VXGeoPoint2D& position, const VXGeoVector2D& hotspot);
    // Creates the cursor surfaces (when a display is attached) and starts the input thread.
    bool Start();
    // Kept for the shutdown order: the thread keeps running until Terminate.
    bool Suspend();
    // Asks the thread to stop, wakes it and joins it; unbinds and closes the two events.
    bool Terminate();
    bool IsRunning() const;
    // True once the thread has bound its events and waits for input.
    bool IsListening() const { return m_listening.load(); }

    // --- Queue consumers (main thread) ---
    static u32 GetEventCount();
    static bool PopEvent(VXMouseState& mouse, u8* keyState);
    static bool ClearEvents();
    // Drops key records until none has come for 'quietMs' (counted from the last key record the
    // queue took or the last one dropped, so keys that are still being pressed are heard out), but
    // no longer than 'longestMs'; wherever a key record waits (still with the system, whose
    // messages are pumped, in the keyboard's buffer or in the queue) it goes. Pointer records
    // stay, so the cursor loses no motion. Sleeps on the game's clock between looks.
    static void DropKeysUntilQuiet(u32 quietMs, u32 longestMs);
    // Waits for a key release and returns its character (upper case), or 257-261 and 264 for the
    // arrows, Delete and Insert. Pumps window messages while it waits. Returns 0 when the time runs
    // out (kInfinite never does), when there is no keyboard or when the window was destroyed.
    static u32 WaitForKey(u32 milliseconds = 0xFFFFFFFFu);
    // Pumps window messages until the queue holds a record or the time runs out; true when a record
    // is queued. Every wait for input goes through here, so nothing spins without a device.
    static bool WaitForInput(u32 milliseconds);
    static u32 GetWheelDirection();
    static i16 GetWheelSum() { return s_wheelSum; }
    static void SetWheelSum(i16 sum) { s_wheelSum = sum; }

    // --- Records made by the system ---
    static bool InjectMouseMove(const VXGeoPoint2D& target);
    static bool InjectButtonPress(u32 button);
    static bool InjectButtonRelease(u32 button);
    // Appends a record as the input thread does (also used by the scripted feeds of the tests).
    static void PushEvent(const VXInputEvent& event);

    // --- Cursor ---
    static bool SetCursor(u16 cursorId, bool animate);
    static u16 GetCursorId() { return s_cursorId; }
    static u16 GetCursorFrame() { return s_frameIndex; }
    static VXGeoPoint2D GetCursorPosition();
    static VXGeoVector2D GetCursorHotspot();
    static bool SetCursorArea(const VXGeoBoundingBox2D& area);
    static VXGeoBoundingBox2D GetCursorArea();
    static bool ClampCursor();
    static void EnableThreadCursor(bool on);
    static bool IsThreadCursorEnabled() { return s_threadTracked != 0; }
    static void SetTrackingMode(bool on) { s_trackingMode = on ? 1 : 0; }
    static bool IsTrackingMode() { return s_trackingMode != 0; }
    static void AnimateCursor();
    // The game view's pointer may follow the game's own clock (its ticks of msPerTick
    // milliseconds) instead of the tick count: its frame then depends on that clock alone, not on
    // when the pointer last changed, so that a game loaded from a savegame, which keeps the
    // clock, shows the frame the game that saved showed. Called by the draw pass under the cursor
    // lock; LeaveGameClock goes back to the tick count.
    static void FollowGameClock(u32 ticks, u32 msPerTick);
    static void LeaveGameClock();
    static VXGeoVector2D GetCursorFrameSize();
    static u16 GetCursorFrameHeight();
    void ResetCursorBackgrounds();
    // The game view's cursor, drawn under the cursor lock by the draw pass (fromThread false).
    static bool DrawSoftwareCursor(bool fromThread);
    // The widgets' cursor with saved backgrounds: draw before each flip, restore after it.
    void DrawCursor();
    void RestoreCursorBackground(bool toFront);
    static void ShakeMouse();

    // Shadow and glow parameters of drawing effect 2.
    static void SetShadowParameters(u16 percent, u16 tint);
    static void SetGlowMode(bool on) { s_glowMode = on ? 1 : 0; }
    static u16 GetGlowLevel() { return s_glowLevel; }
    static u32 GetLensLevel() { return s_lensLevel; }

    // The animations' source; the resource manager's cursors when none is set (null).
    static void SetCursorSource(VXCursorSource* source);
    static VXCursorSource* GetCursorSource();

    static platform::CriticalSection& GetQueueLock() { return s_queueLock; }
    static platform::CriticalSection& GetCursorLock() { return s_cursorLock; }

private:
    void ThreadProc();
    void BindEvents();
    static void HandleKeyboardWakeUp();
    static void HandleMouseWakeUp();
    static void ApplyThreadMouse(const VXInputEvent& event);
    static bool GetFrameSurface(u32& surfaceId);
    static bool GetFrameBoxes(u32 surfaceId, VXGeoBoundingBox2D& source, VXGeoBoundingBox2D& screen);
    static void DrawShadowOrGlow(u32 frame, const VXGeoBoundingBox2D& source,
                                 const VXGeoBoundingBox2D& screen);
    static void DrawLens(u32 frame, const VXGeoBoundingBox2D& source, const VXGeoBoundingBox2D& screen);
    static void StepLensLevel();
    static u16 GameClockFrame();
    static void StepGlowLevel();

    // Drops every key record made so far; true when there was one.
    static bool DropKeys();

    // Queue (static).
    static platform::CriticalSection s_queueLock;
    static std::deque<VXInputEvent> s_queue;
    // When the queue last took a key record (game clock), and whether it ever did.
    static u32 s_lastKeyTime;
    static u8 s_keyQueued;
    static platform::CriticalSection s_cursorLock;

    // Cursor (static).
    static u16 s_cursorId;
    static u16 s_frameIndex;
    static u32 s_frameClock;
    static u8 s_animate;
    static u8 s_gameClock;
    static u32 s_gameTicks;
    static u32 s_msPerTick;
    static std::mutex s_positionLock; // leaf lock: the position is written by both threads
    static VXGeoPoint2D s_position;
    static VXGeoVector2D s_hotspot;
    static VXGeoBoundingBox2D s_area;
    static VXDrawManager* s_drawManager;
    static u32 s_targetSurface;
    static VXInput* s_input;
    static VXCursorSource* s_source;
    static std::atomic<u8> s_threadTracked;
    static u8 s_visible;
    static std::atomic<u8> s_trackingMode;
    static std::atomic<i16> s_wheelSum;
    static VXMouseState s_threadMouse;
    static u16 s_shadowValue;
    static u16 s_shadowPercent;
    static u16 s_shadowTint;
    static u8 s_glowMode;
    static u16 s_glowLevel;
    static u8 s_glowRising;
    static u32 s_lensLevel;
    static u8 s_lensRising;
    static u8 s_lensSettled;
    static u32 s_lensDelay;
    static VXGeoPoint2D s_lensPosition;
    // Background copy, work surfaces 1 and 2, save surfaces A and B; -1 when not created.
    static i32 s_surfaces[5];

    // Thread.
    std::unique_ptr<VXEvent> m_mouseEvent;
    std::unique_ptr<VXEvent> m_keyboardEvent;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listening{false};

    // Widget cursor.
    u32 m_drawCount = 0;
    VXGeoBoundingBox2D m_screenBoxA;
    VXGeoBoundingBox2D m_screenBoxB;
    VXGeoBoundingBox2D m_sourceBoxA;
    VXGeoBoundingBox2D m_sourceBoxB;
};

// The threaded input of the program; set by the constructor, cleared by the destructor.
extern VXThreadedInput* g_pThreadedInput;
