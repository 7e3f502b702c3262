/*
 * Moves keyboard and mouse records from the devices to the main thread through one locked queue,
 * and keeps the pointer position in step. Start creates the two device events and the input
 * thread, which binds them, sleeps until one is signalled, drains that device and appends each
 * record through PushEvent. PopEvent and WaitForKey take records out again, WaitForInput pumps
 * window messages while the queue is empty, and the Inject methods add made-up records by the same
 * route. Queue and cursor state is static and reset by the constructor, while the thread and its
 * events belong to the instance. AttachDisplay has to come before Start if the cursor surfaces are
 * to be created.
 */
#include "VXLibNG/VXThreadedInput.h"

#include "VXLibNG/VXCursorSource.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXEvent.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/WinToolbox.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MessagePump.h"
#include "platform/Thread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

VXThreadedInput* g_pThreadedInput = nullptr;

platform::CriticalSection VXThreadedInput::s_queueLock;
std::deque<VXInputEvent> VXThreadedInput::s_queue;
u32 VXThreadedInput::s_lastKeyTime = 0;
u8 VXThreadedInput::s_keyQueued = 0;
platform::CriticalSection VXThreadedInput::s_cursorLock;
u16 VXThreadedInput::s_cursorId = 0;
u16 VXThreadedInput::s_frameIndex = 0;
u32 VXThreadedInput::s_frameClock = 0;
u8 VXThreadedInput::s_animate = 1;
u8 VXThreadedInput::s_gameClock = 0;
u32 VXThreadedInput::s_gameTicks = 0;
u32 VXThreadedInput::s_msPerTick = 0;
std::mutex VXThreadedInput::s_positionLock;
VXGeoPoint2D VXThreadedInput::s_position;
VXGeoVector2D VXThreadedInput::s_hotspot;
VXGeoBoundingBox2D VXThreadedInput::s_area;
VXDrawManager* VXThreadedInput::s_drawManager = nullptr;
u32 VXThreadedInput::s_targetSurface = 0;
VXInput* VXThreadedInput::s_input = nullptr;
VXCursorSource* VXThreadedInput::s_source = nullptr;
std::atomic<u8> VXThreadedInput::s_threadTracked{1};
u8 VXThreadedInput::s_visible = 1;
std::atomic<u8> VXThreadedInput::s_trackingMode{0};
std::atomic<i16> VXThreadedInput::s_wheelSum{0};
VXMouseState VXThreadedInput::s_threadMouse;
u16 VXThreadedInput::s_shadowValue = 31;
u16 VXThreadedInput::s_shadowPercent = 50;
u16 VXThreadedInput::s_shadowTint = 0;
u8 VXThreadedInput::s_glowMode = 0;
u16 VXThreadedInput::s_glowLevel = 0;
u8 VXThreadedInput::s_glowRising = 1;
u32 VXThreadedInput::s_lensLevel = 0;
u8 VXThreadedInput::s_lensRising = 0;
u8 VXThreadedInput::s_lensSettled = 0;
u32 VXThreadedInput::s_lensDelay = 0;
VXGeoPoint2D VXThreadedInput::s_lensPosition;
i32 VXThreadedInput::s_surfaces[5] = {-1, -1, -1, -1, -1};

namespace
{

// Signalled by every queued record, so that waits for input sleep instead of polling the queue.
platform::Event& QueueEvent()
{
    // Built on first use, so it does not depend on the order in which static objects of different
    // files are initialised.
    static platform::Event event("Input Queue");
    return event;
}

// Reads the low 16 bits as a signed step: data 0x0000FFFE gives -2, whatever the upper half holds.
i16 MovementOf(u32 data)
{
    return static_cast<i16>(data & 0xFFFF);
}

VXInputEvent MouseRecord(u32 offset, u32 data)
{
    VXInputEvent event;
    event.kind = VXINPUT_EVENT_MOUSE;
    event.offset = offset;
    event.data = data;
    // Stamped with the current tick, which stands for injected records; HandleMouseWakeUp replaces
    // it with the device's own time.
    event.timeStamp = platform::Clock::TickCount();
    return event;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

VXThreadedInput::VXThreadedInput()
{
    // The statics outlive any one instance, so a second object would otherwise begin with the
    // cursor, wheel and glow state of the first.
    s_threadTracked = 1;
    s_visible = 1;
    s_animate = 1;
    s_trackingMode = 0;
    s_wheelSum = 0;
    s_cursorId = 0;
    s_frameIndex = 0;
    s_frameClock = 0;
    s_gameClock = 0;
    s_gameTicks = 0;
    s_msPerTick = 0;
    s_threadMouse = VXMouseState();
    s_shadowValue = 31;
    s_shadowPercent = 50;
    s_shadowTint = 0;
    s_glowMode = 0;
    s_glowLevel = 0;
    s_glowRising = 1;
    s_lensLevel = 0;
    s_lensRising = 0;
    s_lensSettled = 0;
    s_lensDelay = 0;
    s_lensPosition = VXGeoPoint2D();
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_position = VXGeoPoint2D();
        s_hotspot = VXGeoVector2D();
        s_area = VXGeoBoundingBox2D();
    }
    s_input = g_pInput;
    ClearEvents();
    g_pThreadedInput = this;
}

VXThreadedInput::~VXThreadedInput()
{
    // The input thread calls DrawSoftwareCursor, so it has to be joined before the cursor surfaces
    // are deleted.
    Terminate();
    if (s_drawManager)
        for (i32& surface : s_surfaces)
        {
            if (surface >= 0)
                s_drawManager->DeleteSurface(static_cast<u32>(surface));
            // Back to -1, the mark by which a later Start knows that the surface must be created
            // again.
            surface = -1;
        }
    s_drawManager = nullptr;
    if (g_pThreadedInput == this)
        g_pThreadedInput = nullptr;
}

// Returns true even without a draw manager; the area then keeps its old value and Start creates no
// surfaces.
bool VXThreadedInput::AttachDisplay(u32 targetSurface)
{
    s_drawManager = VXDrawManager::GetInstance();
    s_targetSurface = targetSurface;
    if (s_drawManager)
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        // The area runs from 0 to the size of surface 0, and InjectMouseMove treats the upper edge
        // as outside: with a width of 800, x may be 0 up to but not including 800.
        s_area = VXGeoBoundingBox2D(0.0f, 0.0f, static_cast<float>(s_drawManager->GetSurfaceWidth(0)),
                                    static_cast<float>(s_drawManager->GetSurfaceHeight(0)));
    }
    return true;
}

void VXThreadedInput::SetCursorVisible(bool visible)
{
    s_visible = visible ? 1 : 0;
}

// Sets the position as given: it is not checked against s_area and no record is queued, unlike
// InjectMouseMove.
bool VXThreadedInput::SetCursorPosition(const VXGeoPoint2D& position, const VXGeoVector2D& hotspot)
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    s_position = position;
    s_hotspot = hotspot;
    return true;
}

bool VXThreadedInput::Start()
{
    // Done before the check for a running thread, so a second Start after a late AttachDisplay
    // still creates the surfaces. Those that already exist are kept.
    if (s_drawManager)
        for (i32& surface : s_surfaces)
            if (surface < 0)
                surface = static_cast<i32>(
                    s_drawManager->CreateSurface(kCursorSurfaceSize, kCursorSurfaceSize, 0, false));
    if (m_thread && m_thread->IsStarted())
        return true;
    // Terminate leaves the flag set, and a new thread would quit at once if it were not cleared
    // first. Both events must also exist before the thread starts, because ThreadProc dereferences
    // them without a test.
    m_stop = false;
    m_mouseEvent = std::make_unique<VXEvent>("Mouse Event");
    m_keyboardEvent = std::make_unique<VXEvent>("Keyboard Event");
    auto* thread = new platform::Thread();
    if (!thread->Start([this] { ThreadProc(); }))
    {
        delete thread;
        m_started = 0;
        return false;
    }
    // A handle still held here belongs to a thread that is no longer started, as the check above
    // returned otherwise.
    if (m_ownsHandle)
        delete m_thread;
    m_thread = thread;
    m_threadId = thread->Id();
    m_started = 1;
    m_ownsHandle = 1;
    return true;
}

bool VXThreadedInput::Suspend()
{
    return true;
}

bool VXThreadedInput::Terminate()
{
    if (m_thread && m_thread->IsStarted())
    {
        // The flag is set before the wake-up, so the thread finds it when its endless wait
        // returns. Setting the keyboard event alone is enough, since the thread waits for either
        // event.
        m_stop = true;
        m_thread->RequestStop();
        if (m_keyboardEvent)
            m_keyboardEvent->Set();
        // The thread may need the queue or cursor lock to finish its current round, so a caller
        // holding one of them would deadlock here. The join also has to precede the reset of the
        // events the thread waits on.
        m_thread->Join();
    }
    m_listening = false;
    if (m_ownsHandle)
        delete m_thread;
    m_thread = nullptr;
    m_ownsHandle = 0;
    m_started = 0;
    // Unbind before the events go away: a device must not signal a deleted event.
    if (VXInput* input = g_pInput)
    {
        if (m_mouseEvent && input->HasMouse())
            platform::InputDevice::Mouse().SetNotification(nullptr);
        if (m_keyboardEvent && input->HasKeyboard())
            platform::InputDevice::Keyboard().SetNotification(nullptr);
    }
    m_mouseEvent.reset();
    m_keyboardEvent.reset();
    return true;
}

bool VXThreadedInput::IsRunning() const
{
    return m_thread && m_thread->IsStarted() && !m_stop;
}

// ---------------------------------------------------------------------------------------------
// Input thread

void VXThreadedInput::BindEvents()
{
    VXInput* input = g_pInput;
    if (!input)
        return;
    // A device that does not exist cannot be bound: it is skipped instead of retried for ever.
    while (input->HasMouse() && !m_stop)
    {
        // A failed binding is tried again every 50 ms. Testing m_stop in both loops lets Terminate
        // join a thread that has not managed to bind yet.
        input->Acquire(false);
        if (input->SetMouseNotification(m_mouseEvent.get()))
            break;
        platform::Clock::Sleep(50);
    }
    while (input->HasKeyboard() && !m_stop)
    {
        input->Acquire(false);
        if (input->SetKeyboardNotification(m_keyboardEvent.get()))
            break;
        platform::Clock::Sleep(50);
    }
    input->Acquire(true);
}

// Handles one wake-up per round. WaitAny reports the position of the signalled event in its
// argument list, so 0 is the mouse and 1 the keyboard.
void VXThreadedInput::ThreadProc()
{
    BindEvents();
    m_listening = true;
    while (!m_stop)
    {
        int which = platform::Event::WaitAny(*m_mouseEvent->GetHandle(), *m_keyboardEvent->GetHandle(),
                                             platform::Event::kInfinite);
        if (m_stop)
            break;
        // Held for the whole drain, although PushEvent takes the same lock again, so the critical
        // section must be recursive. DropKeys relies on the long hold: once it has the lock, no
        // key record is on its way between device and queue.
        std::lock_guard<platform::CriticalSection> queue(s_queueLock);
        if (which == 1)
            HandleKeyboardWakeUp();
        else if (which == 0)
            HandleMouseWakeUp();
    }
}

void VXThreadedInput::HandleKeyboardWakeUp()
{
    VXInput* input = g_pInput;
    if (!input)
        return;
    bool more = true;
    while (more)
    {
        VXInputRecord record;
        // A value outside the 256 keys marks an empty read: if ReadKeyboard leaves it untouched,
        // the test below skips the record. The test is made even when no more records follow,
        // because the last read may still deliver one.
        record.offset = 65535;
        more = input->ReadKeyboard(record);
        if (record.offset < 256)
        {
            VXInputEvent event;
            event.kind = VXINPUT_EVENT_KEYBOARD;
            event.offset = record.offset;
            event.data = record.data;
            event.timeStamp = record.timeStamp;
            event.sequence = record.sequence;
            PushEvent(event);
        }
    }
}

void VXThreadedInput::ApplyThreadMouse(const VXInputEvent& event)
{
    VXMouseState& m = s_threadMouse;
    // In tracking mode motion turns the wheel sum instead of moving the pointer: X steps add and Y
    // steps subtract. X +15 followed by Y -10 makes 25, enough for GetWheelDirection to report 0.
    // m.x and m.y stay zero, so the position below does not change.
    if (s_trackingMode)
    {
        if (event.offset == VXMOUSE_X)
            s_wheelSum = static_cast<i16>(s_wheelSum + MovementOf(event.data));
        else if (event.offset == VXMOUSE_Y)
            s_wheelSum = static_cast<i16>(s_wheelSum - MovementOf(event.data));
    }
    else
    {
        u8 down = (event.data & 0x80) ? 1 : 0;
        switch (event.offset)
        {
        case VXMOUSE_X:
            m.x = MovementOf(event.data);
            break;
        case VXMOUSE_Y:
            m.y = MovementOf(event.data);
            break;
        case VXMOUSE_WHEEL:
            m.wheel = MovementOf(event.data);
            break;
        case VXMOUSE_LEFT:
            m.left = down;
            break;
        case VXMOUSE_RIGHT:
            m.right = down;
            break;
        case VXMOUSE_MIDDLE:
            m.middle = down;
            break;
        default:
            break;
        }
    }
    {
        // The main thread writes the position too, hence the lock. The block frees this
        // non-recursive mutex before ClampCursor runs.
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_position.x += m.x;
        s_position.y += m.y;
    }
    ClampCursor();
    // Steps count once. After X +5, a following Y record would otherwise move the pointer another
    // 5 to the right. The button states are kept.
    m.x = m.y = m.wheel = 0;
}

void VXThreadedInput::HandleMouseWakeUp()
{
    VXInput* input = g_pInput;
    if (!input)
        return;
    bool more = true;
    while (more)
    {
        VXInputRecord record;
        record.offset = 0xFFFFFFFFu;
        more = input->ReadMouse(record);
        // The loop condition is still tested after this, so an empty last read ends the drain.
        if (record.offset == 0xFFFFFFFFu)
            continue; // nothing was delivered
        VXInputEvent event = MouseRecord(record.offset, record.data);
        event.timeStamp = record.timeStamp;
        event.sequence = record.sequence;
        PushEvent(event);
        // With the thread cursor off, records are still queued but the position is not moved here.
        if (s_threadTracked)
            ApplyThreadMouse(event);
    }
    // The cursor is drawn once per wake-up, after all waiting records have been applied. The queue
    // lock is still held, which fits the order of queue lock before cursor lock.
    std::lock_guard<platform::CriticalSection> cursor(s_cursorLock);
    DrawSoftwareCursor(true);
}

// ---------------------------------------------------------------------------------------------
// Queue

void VXThreadedInput::PushEvent(const VXInputEvent& event)
{
    {
        std::lock_guard<platform::CriticalSection> queue(s_queueLock);
        s_queue.push_back(event);
        if (event.kind == VXINPUT_EVENT_KEYBOARD)
        {
            // Uses the time of queueing, not the record's own stamp, because DropKeysUntilQuiet
            // compares it with TickCount.
            s_lastKeyTime = platform::Clock::TickCount();
            s_keyQueued = 1;
        }
    }
    // Signalled after the push, so a waiter that wakes up finds the record in the queue.
    QueueEvent().Set();
}

u32 VXThreadedInput::GetEventCount()
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    return static_cast<u32>(s_queue.size());
}

// Takes one record, or two when an X and a Y step belong together, and returns false only for an
// empty queue. True does not mean that a state changed. Steps are assigned, not added, and an axis
// without a record keeps its old value, so the caller has to use and reset x, y and wheel between
// calls.
bool VXThreadedInput::PopEvent(VXMouseState& mouse, u8* keyState)
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    if (s_queue.empty())
        return false;
    VXInputEvent event = s_queue.front();
    s_queue.pop_front();
    if (event.kind == VXINPUT_EVENT_KEYBOARD)
    {
        // A null keyState is allowed; the key record is then consumed without effect.
        if (event.offset <= 255 && keyState)
            keyState[event.offset] = static_cast<u8>(event.data & 0xFF);
        return true;
    }
    if (event.kind != VXINPUT_EVENT_MOUSE)
        return true;
    bool tracking = s_trackingMode != 0;
    u8 down = (event.data & 0x80) ? 1 : 0;
    switch (event.offset)
    {
    case VXMOUSE_X:
    case VXMOUSE_Y:
    {
        // A step directly followed by one on the other axis is taken as a single diagonal move: X
        // +4, Y -2 gives both in one call. With X, X, Y the first X goes alone and the second is
        // paired.
        u32 other = event.offset == VXMOUSE_X ? VXMOUSE_Y : VXMOUSE_X;
        VXInputEvent pair;
        bool paired = false;
        if (!s_queue.empty() && s_queue.front().kind == VXINPUT_EVENT_MOUSE &&
            s_queue.front().offset == other)
        {
            pair = s_queue.front();
            s_queue.pop_front();
            paired = true;
        }
        // Both records are used up but leave the mouse state alone, since in this mode
        // ApplyThreadMouse turns motion into the wheel sum.
        if (tracking)
            break;
        (event.offset == VXMOUSE_X ? mouse.x : mouse.y) = MovementOf(event.data);
        if (paired)
            (other == VXMOUSE_X ? mouse.x : mouse.y) = MovementOf(pair.data);
        break;
    }
    case VXMOUSE_WHEEL:
        if (!tracking)
            mouse.wheel = MovementOf(event.data);
        break;
    case VXMOUSE_LEFT:
        mouse.left = down;
        break;
    case VXMOUSE_RIGHT:
        mouse.right = down;
        break;
    case VXMOUSE_MIDDLE:
        mouse.middle = down;
        break;
    default:
        break;
    }
    return true;
}

// Leaves the last key time and the queue event as they are; a leftover signal only makes
// WaitForInput look at the queue again.
bool VXThreadedInput::ClearEvents()
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    s_queue.clear();
    return true;
}

bool VXThreadedInput::DropKeys()
{
    // Pumped first, so that keys still waiting as window messages reach the keyboard's buffer
    // before it is emptied below.
    platform::MessagePump::Pump();
    // Under the queue lock the input thread moves nothing: no record read from the keyboard
    // before the drop is queued after it.
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    bool dropped = false;
    if (VXInput* input = g_pInput; input && input->HasKeyboard())
    {
        bool more = true;
        while (more)
        {
            VXInputRecord record;
            record.offset = 65535;
            more = input->ReadKeyboard(record);
            dropped = dropped || record.offset < 256;
        }
    }
    const size_t before = s_queue.size();
    // Removes the key records and keeps the pointer records in their order, so X and Y pairs are
    // not torn apart.
    s_queue.erase(std::remove_if(s_queue.begin(), s_queue.end(),
                                 [](const VXInputEvent& event) { return event.kind == VXINPUT_EVENT_KEYBOARD; }),
                  s_queue.end());
    return dropped || s_queue.size() != before;
}

void VXThreadedInput::DropKeysUntilQuiet(u32 quietMs, u32 longestMs)
{
    const u32 start = platform::Clock::TickCount();
    u32 last;
    {
        std::lock_guard<platform::CriticalSection> queue(s_queueLock);
        // When no key was ever queued, the quiet time counts as already over, so the first look
        // can return at once. Unsigned wrap does no harm: start 100 and quietMs 300 wrap below
        // zero, yet now - last is still 300.
        last = s_keyQueued ? s_lastKeyTime : start - quietMs;
    }
    for (;;)
    {
        const u32 now = platform::Clock::TickCount();
        if (DropKeys())
            last = now;
        if (now - last >= quietMs || now - start >= longestMs)
            return;
        // The test above ensures that some quiet time is left, so the subtraction cannot wrap.
        // With quietMs 25 and the last key 18 ms ago it sleeps 7 ms. longestMs is only tested
        // between sleeps and may be overrun by one.
        platform::Clock::Sleep(std::min<u32>(10, quietMs - (now - last)));
    }
}

bool VXThreadedInput::WaitForInput(u32 milliseconds)
{
    u32 start = platform::Clock::TickCount();
    for (;;)
    {
        // Tested before the time limit, so a record already queued counts even when milliseconds
        // is 0.
        if (GetEventCount() > 0)
            return true;
        if (g_windowDestroyed)
            return false;
        // Window messages first (the pump also turns SDL input into device records); the
        // dispatch result says nothing about further messages, so the rest are drained here.
        PeekAndDispatchMessage();
        platform::WindowMessage message;
        while (platform::MessagePump::PeekMessage(message))
            platform::MessagePump::Dispatch(message);
        if (GetEventCount() > 0)
            return true;
        u32 elapsed = platform::Clock::TickCount() - start;
        if (milliseconds != VXEvent::kInfinite && elapsed >= milliseconds)
            return false;
        // Only PushEvent sets the queue event, so a longer sleep would leave window messages
        // waiting. A limit of 25 ms is spent in slices of about 10, 10 and 5.
        u32 slice = 10;
        if (milliseconds != VXEvent::kInfinite)
            slice = std::min(slice, milliseconds - elapsed);
        QueueEvent().Wait(slice);
    }
}

u32 VXThreadedInput::WaitForKey(u32 milliseconds)
{
    VXInput* input = g_pInput;
    if (!input || !input->HasKeyboard())
        return 0;
    u32 start = platform::Clock::TickCount();
    for (;;)
    {
        VXInputEvent event;
        bool got = false;
        {
            // Locked only for the pop: the input thread needs this lock to queue the key being
            // waited for.
            std::lock_guard<platform::CriticalSection> queue(s_queueLock);
            if (!s_queue.empty())
            {
                event = s_queue.front();
                s_queue.pop_front();
                got = true;
            }
        }
        if (!got)
        {
            input->ReacquireDevices();
            u32 elapsed = platform::Clock::TickCount() - start;
            if (milliseconds != VXEvent::kInfinite && elapsed >= milliseconds)
                return 0;
            // Waits only for what is left of the total, so skipped records do not extend the
            // limit: after 300 of 1000 ms it asks for 700.
            if (!WaitForInput(milliseconds == VXEvent::kInfinite ? VXEvent::kInfinite
                                                                 : milliseconds - elapsed))
            {
                // A plain timeout does not return here; the next round looks at the queue once
                // more and then leaves through the elapsed test.
                if (g_windowDestroyed)
                    return 0;
            }
            continue;
        }
        // Only a release, with data 0, counts. Presses and mouse records met on the way are taken
        // from the queue and lost to PopEvent.
        if (event.kind != VXINPUT_EVENT_KEYBOARD || event.data != 0)
            continue;
        char16_t text[2] = {0, 0};
        i32 count = input->KeyToChar(event.offset, text, 2, 1);
        if (count >= 1)
        {
            // Keeping the low byte holds characters within 1 to 255, apart from the special codes,
            // which begin at 257.
            u32 c = static_cast<u32>(text[0]) & 0xFF;
            if (c != 0)
                return c;
            continue;
        }
        // Keys that yield no character get a code of their own; for others the wait goes on.
        switch (event.offset)
        {
        case 200:
            return 257;
        case 208:
            return 258;
        case 203:
            return 259;
        case 205:
            return 260;
        case 211:
            return 261;
        case 210:
            return 264;
        default:
            break;
        }
    }
}

u32 VXThreadedInput::GetWheelDirection()
{
    i16 sum = s_wheelSum;
    // Below 21 the answer is 2 and the sum is kept, so small movements add up over several calls.
    // A sum of 20 gives 2, 21 gives 0 and -21 gives 1, and the last two start again from zero.
    if (std::abs(static_cast<int>(sum)) < 21)
        return 2;
    s_wheelSum = 0;
    return sum > 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Records made by the system

bool VXThreadedInput::InjectMouseMove(const VXGeoPoint2D& target)
{
    // Held across both pushes, so the X and Y records stay next to each other and PopEvent joins
    // them into one move.
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    VXGeoPoint2D position;
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        // A target outside the area, or an area that is not valid, is refused before anything is
        // changed or queued.
        if (!s_area.IsValid() || target.x < s_area.min.x || target.x >= s_area.max.x ||
            target.y < s_area.min.y || target.y >= s_area.max.y)
            return false;
        // The old position is kept for both steps. The new one is written here directly, because
        // records pushed this way do not pass through ApplyThreadMouse.
        position = s_position;
        s_position.x = target.x;
    }
    // The step is cut to a whole number and sign-extended: from 100 to 90 it is -10, stored as
    // 0xFFFFFFF6, which MovementOf reads back as -10.
    PushEvent(
        MouseRecord(VXMOUSE_X, static_cast<u32>(static_cast<i32>(static_cast<i16>(target.x - position.x)))));
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_position.y = target.y;
    }
    PushEvent(
        MouseRecord(VXMOUSE_Y, static_cast<u32>(static_cast<i32>(static_cast<i16>(target.y - position.y)))));
    return true;
}

bool VXThreadedInput::InjectButtonPress(u32 button)
{
    if (button > 2)
        return false;
    // Button 0 is VXMOUSE_LEFT, and the others rely on the offsets after it being consecutive.
    // PopEvent reads bit 0x80 as pressed; the input thread's own mouse state is not touched.
    PushEvent(MouseRecord(VXMOUSE_LEFT + button, 0x80));
    return true;
}

bool VXThreadedInput::InjectButtonRelease(u32 button)
{
    if (button > 2)
        return false;
    // Data 0 leaves bit 0x80 clear, which PopEvent reads as released.
    PushEvent(MouseRecord(VXMOUSE_LEFT + button, 0));
    return true;
}
