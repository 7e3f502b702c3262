/*
 * Lets menu tests play the user without an input device: the queue helpers append keyboard and
 * mouse records to the threaded input, and the button keeps the focus and presses it receives in
 * plain fields that a test can check. The fixture saves the program-wide cursor state before a
 * test and empties the queue at both ends, so records left by one test do not reach the next.
 */
#pragma once

#include "VXLibNG/VXFocusableButton.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXMouseCursor.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/VXWidgetButton.h"
#include "VXLibNG/WidgetFixture.h"

// A push button the focus manager can drive; it counts what the keyboard did to it.
class KeyButton : public VXWidgetButton, public VXFocusableButton
{
public:
    VXWidgetEvent* Activate() override { return IsEnabled() ? RaiseEvent(VXEVENT_CLICK) : nullptr; }
    VXWidget* GetWidget() override { return this; }
    void SetFlag(bool on) override { flag = on; }
    bool IsHit(const VXGeoPoint2D& point) override { return VXWidgetButton::IsHit(point); }
    bool IsIdle() override { return GetMousePhase() == VXPHASE_AWAY; }
    // Focus is recorded even on a disabled button, but the over event comes only when an enabled
    // one gains focus; losing focus returns null.
    VXWidgetEvent* SetFocus(bool focus) override
    {
        focused = focus;
        return focus && IsEnabled() ? RaiseEvent(VXEVENT_OVER) : nullptr;
    }
    void SetPressedLook(bool pressed) override
    {
        pressedLook = pressed;
        // Only going down counts: press, release, press leaves 2.
        pressCount += pressed ? 1 : 0;
    }

    bool flag = false;
    bool focused = false;
    bool pressedLook = false;
    int pressCount = 0;
};

// Records for the threaded input's queue, as the input thread appends them.
inline void QueueKey(u8 code, bool down)
{
    VXInputEvent event;
    event.kind = VXINPUT_EVENT_KEYBOARD;
    event.offset = code;
    event.data = down ? 0x80 : 0;
    VXThreadedInput::PushEvent(event);
}

inline void QueueMove(i16 dx, i16 dy)
{
    // One record per axis, X first, even when a step is 0: QueueMove(1, 0) appends X 1 and then Y
    // 0.
    for (u32 offset : {static_cast<u32>(VXMOUSE_X), static_cast<u32>(VXMOUSE_Y)})
    {
        VXInputEvent event;
        event.kind = VXINPUT_EVENT_MOUSE;
        event.offset = offset;
        // Going through u16 keeps a negative step as its 16-bit pattern, so -1 is stored as
        // 0xFFFF.
        event.data = static_cast<u16>(offset == VXMOUSE_X ? dx : dy);
        VXThreadedInput::PushEvent(event);
    }
}

inline void QueueLeft(bool down)
{
    VXInputEvent event;
    event.kind = VXINPUT_EVENT_MOUSE;
    event.offset = VXMOUSE_LEFT;
    event.data = down ? 0x80 : 0;
    VXThreadedInput::PushEvent(event);
}

// The threaded input's program-wide cursor state, put back after each test.
class MenuFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_cursorId = VXThreadedInput::GetCursorId();
        m_cursorPosition = VXThreadedInput::GetCursorPosition();
        m_cursorHotspot = VXThreadedInput::GetCursorHotspot();
        m_cursorArea = VXThreadedInput::GetCursorArea();
        VXThreadedInput::SetCursorArea(VXGeoBoundingBox2D(0, 0, kScreenWidth, kScreenHeight));
        VXThreadedInput::ClearEvents();
    }
    void TearDown() override
    {
        VXThreadedInput::ClearEvents();
        VXThreadedInput::SetCursor(m_cursorId, false);
        VXThreadedInput::SetCursorArea(m_cursorArea);
        VXThreadedInput::SetCursorPosition(m_cursorPosition, m_cursorHotspot);
        WidgetFixture::TearDown();
    }

private:
    u16 m_cursorId = 0;
    VXGeoPoint2D m_cursorPosition;
    VXGeoVector2D m_cursorHotspot;
    VXGeoBoundingBox2D m_cursorArea;
};
