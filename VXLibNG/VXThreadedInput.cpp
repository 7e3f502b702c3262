#include "VXLibNG/VXThreadedInput.h"

#include "VXLibNG/VXCursorSource.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXEvent.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXResourceCursorSource.h"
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

enum CursorSurface
{
    kBackground = 0,
    kWork1 = 1,
    kWork2 = 2,
    kSaveA = 3,
    kSaveB = 4,
};

enum DrawEffect : u8
{
    kEffectPlain = 1,
    kEffectShadow = 2,
    kEffectLens = 4,
};

constexpr u32 kBlitColorKey = 1;
constexpr u32 kBlitFrontDestination = 8;

// Signalled by every queued record, so that waits for input sleep instead of polling the queue.
platform::Event& QueueEvent()
{
    static platform::Event event("Input Queue");
    return event;
}

constexpr u32 kLensKernels[12][5] = {
    {1, 1, 15, 1, 1}, {1, 2, 10, 2, 1}, {2, 3, 8, 3, 2}, {2, 4, 6, 4, 2}, {3, 4, 5, 4, 3}, {4, 5, 5, 5, 4},
    {1, 1, 1, 1, 1},  {2, 3, 2, 3, 2},  {3, 4, 1, 4, 3}, {1, 1, 1, 1, 1}, {2, 3, 2, 3, 2}, {6, 2, 1, 2, 6},
};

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
    event.timeStamp = platform::Clock::TickCount();
    return event;
}

struct Channels
{
    u32 c[3];
};

// Splits a pixel into the three channels the lens filter averages; 16-bit green keeps its upper
// five bits in place (even values 0-62).
Channels Split(u16 pixel, bool is16)
{
    if (is16)
        return {{static_cast<u32>(pixel >> 11) & 31u, static_cast<u32>(pixel >> 5) & 62u, pixel & 31u}};
    return {{static_cast<u32>(pixel >> 10) & 31u, static_cast<u32>(pixel >> 5) & 31u, pixel & 31u}};
}

u16 Join(const Channels& ch, bool is16)
{
    if (is16)
        return static_cast<u16>(((ch.c[0] & 31u) << 11) | ((ch.c[1] & 62u) << 5) | (ch.c[2] & 31u));
    return static_cast<u16>(((ch.c[0] & 31u) << 10) | ((ch.c[1] & 31u) << 5) | (ch.c[2] & 31u));
}

u16* PixelAt(const VXViewport& view, i32 x, i32 y)
{
    return view.Row(y) + x;
}

// One pass of the 5-tap filter: only the box shrunk by 2 on the pass's own axis is written, so the
// taps stay inside the box.
void FilterPass(const VXViewport& from, const VXViewport& to, i32 x0, i32 y0, i32 x1, i32 y1, bool vertical,
                const u32* weights, bool is16)
{
    u32 total = 0;
    for (int k = 0; k < 5; ++k)
        total += weights[k];
    i32 startX = vertical ? x0 : x0 + 2, endX = vertical ? x1 : x1 - 2;
    i32 startY = vertical ? y0 + 2 : y0, endY = vertical ? y1 - 2 : y1;
    for (i32 y = startY; y < endY; ++y)
        for (i32 x = startX; x < endX; ++x)
        {
            u32 sum[3] = {0, 0, 0};
            for (int k = 0; k < 5; ++k)
            {
                i32 tx = vertical ? x : x + k - 2;
                i32 ty = vertical ? y + k - 2 : y;
                Channels ch = Split(*PixelAt(from, tx, ty), is16);
                for (int c = 0; c < 3; ++c)
                    sum[c] += weights[k] * ch.c[c];
            }
            Channels out{{sum[0] / total, sum[1] / total, sum[2] / total}};
            *PixelAt(to, x, y) = Join(out, is16);
        }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

VXThreadedInput::VXThreadedInput()
{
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
    Terminate();
    if (s_drawManager)
        for (i32& surface : s_surfaces)
        {
            if (surface >= 0)
                s_drawManager->DeleteSurface(static_cast<u32>(surface));
            surface = -1;
        }
    s_drawManager = nullptr;
    if (g_pThreadedInput == this)
        g_pThreadedInput = nullptr;
}

bool VXThreadedInput::AttachDisplay(u32 targetSurface)
{
    s_drawManager = VXDrawManager::GetInstance();
    s_targetSurface = targetSurface;
    if (s_drawManager)
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_area = VXGeoBoundingBox2D(0.0f, 0.0f, static_cast<float>(s_drawManager->GetSurfaceWidth(0)),
                                    static_cast<float>(s_drawManager->GetSurfaceHeight(0)));
    }
    return true;
}

void VXThreadedInput::SetCursorVisible(bool visible)
{
    s_visible = visible ? 1 : 0;
}

bool VXThreadedInput::SetCursorPosition(const VXGeoPoint2D& position, const VXGeoVector2D& hotspot)
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    s_position = position;
    s_hotspot = hotspot;
    return true;
}

bool VXThreadedInput::Start()
{
    if (s_drawManager)
        for (i32& surface : s_surfaces)
            if (surface < 0)
                surface = static_cast<i32>(
                    s_drawManager->CreateSurface(kCursorSurfaceSize, kCursorSurfaceSize, 0, false));
    if (m_thread && m_thread->IsStarted())
        return true;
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
        m_stop = true;
        m_thread->RequestStop();
        if (m_keyboardEvent)
            m_keyboardEvent->Set();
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
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_position.x += m.x;
        s_position.y += m.y;
    }
    ClampCursor();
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
        if (record.offset == 0xFFFFFFFFu)
            continue; // nothing was delivered
        VXInputEvent event = MouseRecord(record.offset, record.data);
        event.timeStamp = record.timeStamp;
        event.sequence = record.sequence;
        PushEvent(event);
        if (s_threadTracked)
            ApplyThreadMouse(event);
    }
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
            s_lastKeyTime = platform::Clock::TickCount();
            s_keyQueued = 1;
        }
    }
    QueueEvent().Set();
}

u32 VXThreadedInput::GetEventCount()
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    return static_cast<u32>(s_queue.size());
}

bool VXThreadedInput::PopEvent(VXMouseState& mouse, u8* keyState)
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    if (s_queue.empty())
        return false;
    VXInputEvent event = s_queue.front();
    s_queue.pop_front();
    if (event.kind == VXINPUT_EVENT_KEYBOARD)
    {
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

bool VXThreadedInput::ClearEvents()
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    s_queue.clear();
    return true;
}

bool VXThreadedInput::DropKeys()
{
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
        last = s_keyQueued ? s_lastKeyTime : start - quietMs;
    }
    for (;;)
    {
        const u32 now = platform::Clock::TickCount();
        if (DropKeys())
            last = now;
        if (now - last >= quietMs || now - start >= longestMs)
            return;
        platform::Clock::Sleep(std::min<u32>(10, quietMs - (now - last)));
    }
}

bool VXThreadedInput::WaitForInput(u32 milliseconds)
{
    u32 start = platform::Clock::TickCount();
    for (;;)
    {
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
            if (!WaitForInput(milliseconds == VXEvent::kInfinite ? VXEvent::kInfinite
                                                                 : milliseconds - elapsed))
            {
                if (g_windowDestroyed)
                    return 0;
            }
            continue;
        }
        if (event.kind != VXINPUT_EVENT_KEYBOARD || event.data != 0)
            continue;
        char16_t text[2] = {0, 0};
        i32 count = input->KeyToChar(event.offset, text, 2, 1);
        if (count >= 1)
        {
            u32 c = static_cast<u32>(text[0]) & 0xFF;
            if (c != 0)
                return c;
            continue;
        }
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
    if (std::abs(static_cast<int>(sum)) < 21)
        return 2;
    s_wheelSum = 0;
    return sum > 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Records made by the system

bool VXThreadedInput::InjectMouseMove(const VXGeoPoint2D& target)
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    VXGeoPoint2D position;
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        if (!s_area.IsValid() || target.x < s_area.min.x || target.x >= s_area.max.x ||
            target.y < s_area.min.y || target.y >= s_area.max.y)
            return false;
        position = s_position;
        s_position.x = target.x;
    }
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
    PushEvent(MouseRecord(VXMOUSE_LEFT + button, 0x80));
    return true;
}

bool VXThreadedInput::InjectButtonRelease(u32 button)
{
    if (button > 2)
        return false;
    PushEvent(MouseRecord(VXMOUSE_LEFT + button, 0));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Cursor

void VXThreadedInput::SetCursorSource(VXCursorSource* source)
{
    std::lock_guard<platform::CriticalSection> cursor(s_cursorLock);
    s_source = source;
}

VXCursorSource* VXThreadedInput::GetCursorSource()
{
    static VXResourceCursorSource resources;
    return s_source ? s_source : &resources;
}

bool VXThreadedInput::SetCursor(u16 cursorId, bool animate)
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
    s_animate = animate ? 1 : 0;
    // A cursor the data lacks shows the arrow: a pointer that vanishes leaves the player lost.
    VXCursorSource* lookup = GetCursorSource();
    if (cursorId != s_cursorId && cursorId != kStartCursor && lookup && lookup->GetFrameCount(cursorId) == 0 &&
        lookup->GetFrameCount(kStartCursor) != 0)
        cursorId = kStartCursor;
    if (cursorId != s_cursorId)
    {
        s_cursorId = cursorId;
        s_frameIndex = s_gameClock && s_animate == 1 ? GameClockFrame() : 0;
        s_frameClock = platform::Clock::TickCount();
        VXCursorSource* source = GetCursorSource();
        VXGeoVector2D hotspot = source ? source->GetHotspot(cursorId) : VXGeoVector2D();
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_hotspot = hotspot;
    }
    return true;
}

VXGeoPoint2D VXThreadedInput::GetCursorPosition()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    return s_position;
}

VXGeoVector2D VXThreadedInput::GetCursorHotspot()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    return s_hotspot;
}

bool VXThreadedInput::SetCursorArea(const VXGeoBoundingBox2D& area)
{
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        s_area = area;
    }
    return ClampCursor();
}

VXGeoBoundingBox2D VXThreadedInput::GetCursorArea()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    return s_area;
}

bool VXThreadedInput::ClampCursor()
{
    std::lock_guard<std::mutex> guard(s_positionLock);
    VXGeoPoint2D& p = s_position;
    if (p.x < s_area.min.x)
        p.x = s_area.min.x;
    if (p.x >= s_area.max.x)
        p.x = s_area.max.x - 1.0f;
    if (p.y < s_area.min.y)
        p.y = s_area.min.y;
    if (p.y >= s_area.max.y)
        p.y = s_area.max.y - 1.0f;
    return true;
}

void VXThreadedInput::EnableThreadCursor(bool on)
{
    if (on && !s_threadTracked)
        ClearEvents(); // records gathered while the cursor was elsewhere are dropped
    s_threadTracked = on ? 1 : 0;
}

void VXThreadedInput::SetShadowParameters(u16 percent, u16 tint)
{
    s_shadowPercent = percent;
    s_shadowTint = tint;
}

void VXThreadedInput::FollowGameClock(u32 ticks, u32 msPerTick)
{
    s_gameClock = msPerTick != 0 ? 1 : 0;
    s_gameTicks = ticks;
    s_msPerTick = msPerTick;
    // The frame drawn next is the clock's, also on the first draw after a load.
    if (s_gameClock && s_animate == 1)
        s_frameIndex = GameClockFrame();
}

void VXThreadedInput::LeaveGameClock()
{
    s_gameClock = 0;
    s_frameClock = platform::Clock::TickCount();
}

u16 VXThreadedInput::GameClockFrame()
{
    VXCursorSource* source = GetCursorSource();
    const u32 count = source ? source->GetFrameCount(s_cursorId) : 0;
    if (count == 0 || s_msPerTick == 0)
        return 0;
    // A frame lasts until the first whole tick past its delay, as "more than the delay" of the
    // tick count has it at that tick length.
    const u32 ticksPerFrame = source->GetFrameDelay(s_cursorId) * 25u / s_msPerTick + 1u;
    return static_cast<u16>(s_gameTicks / ticksPerFrame % count);
}

void VXThreadedInput::AnimateCursor()
{
    VXCursorSource* source = GetCursorSource();
    if (!source)
        return;
    if (s_gameClock)
    {
        s_frameIndex = GameClockFrame();
        return;
    }
    u32 now = platform::Clock::TickCount();
    if (now - s_frameClock > source->GetFrameDelay(s_cursorId) * 25)
    {
        ++s_frameIndex;
        s_frameClock = now;
        if (s_frameIndex >= source->GetFrameCount(s_cursorId))
            s_frameIndex = 0;
    }
}

bool VXThreadedInput::GetFrameSurface(u32& surfaceId)
{
    VXCursorSource* source = GetCursorSource();
    if (!source || source->GetFrameCount(s_cursorId) == 0)
        return false;
    return source->GetFrameSurface(s_cursorId, s_frameIndex, surfaceId) && surfaceId != 0;
}

VXGeoVector2D VXThreadedInput::GetCursorFrameSize()
{
    u32 surface = 0;
    if (!s_drawManager || !GetFrameSurface(surface))
        return VXGeoVector2D();
    return VXGeoVector2D(s_drawManager->GetSurfaceWidth(surface), s_drawManager->GetSurfaceHeight(surface));
}

u16 VXThreadedInput::GetCursorFrameHeight()
{
    return static_cast<u16>(GetCursorFrameSize().y);
}

void VXThreadedInput::ResetCursorBackgrounds()
{
    m_screenBoxA = VXGeoBoundingBox2D();
    m_screenBoxB = VXGeoBoundingBox2D();
}

bool VXThreadedInput::GetFrameBoxes(u32 surfaceId, VXGeoBoundingBox2D& source, VXGeoBoundingBox2D& screen)
{
    float width = s_drawManager->GetSurfaceWidth(surfaceId);
    float height = s_drawManager->GetSurfaceHeight(surfaceId);
    source = VXGeoBoundingBox2D(0.0f, 0.0f, width, height);
    VXGeoVector2D offset;
    {
        std::lock_guard<std::mutex> guard(s_positionLock);
        offset = VXGeoVector2D(s_position.x - s_hotspot.x, s_position.y - s_hotspot.y);
    }
    screen = source + offset;
    s_drawManager->ClipToScreen(screen, source);
    return true;
}

void VXThreadedInput::StepGlowLevel()
{
    if (s_glowRising)
    {
        s_glowLevel = static_cast<u16>(s_glowLevel + 10);
        if (s_glowLevel >= 100)
            s_glowRising = 0;
    }
    else
    {
        s_glowLevel = s_glowLevel >= 10 ? static_cast<u16>(s_glowLevel - 10) : 0;
        if (s_glowLevel == 0)
            s_glowRising = 1;
    }
}

void VXThreadedInput::DrawShadowOrGlow(u32 frame, const VXGeoBoundingBox2D& source,
                                       const VXGeoBoundingBox2D& screen)
{
    VXDrawManager* dm = s_drawManager;
    u32 work = static_cast<u32>(s_surfaces[kWork1]);
    dm->Blit(s_targetSurface, &screen, work, &source, 0);
    if (!s_glowMode)
    {
        dm->ShadowBlit(frame, &source, work, &source, s_shadowValue, s_shadowPercent, s_shadowTint,
                       kBlitColorKey);
    }
    else
    {
        dm->Blit(frame, &source, work, &source, kBlitColorKey);
        VXViewport view;
        if (dm->GetViewport(work, view, 0))
        {
            u32 g = std::min<u32>(s_glowLevel, 100);
            bool is16 = view.bitDepth == 16;
            u16 glow =
                is16 ? static_cast<u16>(((31 * g / 100) << 11) | ((60 * g / 100) << 5) | (19 * g / 100))
                     : static_cast<u16>(((31 * g / 100) << 10) | ((30 * g / 100) << 5) | (23 * g / 100));
            i32 x0 = static_cast<i32>(source.min.x), x1 = static_cast<i32>(source.max.x);
            i32 y0 = static_cast<i32>(source.min.y), y1 = static_cast<i32>(source.max.y);
            for (i32 y = std::max(y0, 0); y < std::min<i32>(y1, view.height); ++y)
                for (i32 x = std::max(x0, 0); x < std::min<i32>(x1, view.width); ++x)
                    if (*PixelAt(view, x, y) == 31)
                        *PixelAt(view, x, y) = glow;
            dm->ReleaseViewport(view);
        }
    }
    dm->Blit(work, &source, s_targetSurface, &screen, kBlitColorKey);
    StepGlowLevel();
}

void VXThreadedInput::StepLensLevel()
{
    VXGeoPoint2D position = GetCursorPosition();
    float moved =
        std::max(std::fabs(position.x - s_lensPosition.x), std::fabs(position.y - s_lensPosition.y));
    if (moved > 3.0f)
    {
        s_lensLevel = 6;
        s_lensRising = 1;
        s_lensSettled = 0;
    }
    else if (!s_lensSettled)
    {
        s_lensSettled = 1;
        s_lensDelay = 2;
    }
    else if (s_lensLevel != 0)
    {
        if (s_lensDelay == 0)
        {
            if (s_lensRising)
            {
                if (++s_lensLevel == 12)
                {
                    s_lensLevel = 10;
                    s_lensRising = 0;
                }
            }
            else
            {
                --s_lensLevel;
            }
            s_lensDelay = 2;
        }
        else
        {
            --s_lensDelay;
        }
    }
    s_lensPosition = position;
}

void VXThreadedInput::DrawLens(u32 frame, const VXGeoBoundingBox2D& source, const VXGeoBoundingBox2D& screen)
{
    VXDrawManager* dm = s_drawManager;
    StepLensLevel();
    u32 background = static_cast<u32>(s_surfaces[kBackground]);
    u32 work1 = static_cast<u32>(s_surfaces[kWork1]);
    u32 work2 = static_cast<u32>(s_surfaces[kWork2]);
    VXViewport bg, w1, w2;
    if (!dm->GetViewport(background, bg, 0))
        return;
    if (!dm->GetViewport(work1, w1, 0))
    {
        dm->ReleaseViewport(bg);
        return;
    }
    if (!dm->GetViewport(work2, w2, 0))
    {
        dm->ReleaseViewport(w1);
        dm->ReleaseViewport(bg);
        return;
    }
    bool is16 = w1.bitDepth == 16;
    i32 x0 = std::max(static_cast<i32>(source.min.x), 0);
    i32 y0 = std::max(static_cast<i32>(source.min.y), 0);
    i32 x1 = std::min<i32>(static_cast<i32>(source.max.x), std::min<i32>(w1.width, w2.width));
    i32 y1 = std::min<i32>(static_cast<i32>(source.max.y), std::min<i32>(w1.height, w2.height));
    i32 width = x1 - x0, height = y1 - y0;
    if (width > 0 && height > 0)
    {
        // Twice magnified middle of the background.
        i32 readX = x0 + width / 4, readY = y0 + height / 4;
        for (i32 j = 0; j < height / 2; ++j)
            for (i32 i = 0; i < width / 2; ++i)
            {
                i32 sx = readX + i, sy = readY + j;
                if (sx >= bg.width || sy >= bg.height)
                    continue;
                u16 p = *PixelAt(bg, sx, sy);
                for (i32 dy = 0; dy < 2; ++dy)
                    for (i32 dx = 0; dx < 2; ++dx)
                        *PixelAt(w1, x0 + 2 * i + dx, y0 + 2 * j + dy) = p;
            }
        const u32* kernel = kLensKernels[std::min<u32>(s_lensLevel, 11)];
        FilterPass(w1, w2, x0, y0, x1, y1, true, kernel, is16);
        FilterPass(w2, w1, x0, y0, x1, y1, false, kernel, is16);
    }
    dm->ReleaseViewport(w2);
    dm->ReleaseViewport(w1);
    dm->ReleaseViewport(bg);
    dm->BlendBlit(frame, &source, work1, &source, 31, 0, 0);
    dm->Blit(work1, &source, s_targetSurface, &screen, kBlitColorKey);
}

bool VXThreadedInput::DrawSoftwareCursor(bool fromThread)
{
    u32 frame = 0;
    if (!GetFrameSurface(frame))
        return false;
    if (fromThread || !s_threadTracked || !s_drawManager)
        return true;
    for (i32 surface : s_surfaces)
        if (surface < 0)
            return false;
    VXCursorSource* source = GetCursorSource();
    VXGeoBoundingBox2D sourceBox, screenBox;
    GetFrameBoxes(frame, sourceBox, screenBox);
    s_drawManager->Blit(s_targetSurface, &screenBox, static_cast<u32>(s_surfaces[kBackground]), &sourceBox,
                        0);
    switch (source->GetDrawMode(s_cursorId) & 0x0F)
    {
    case kEffectPlain:
        s_drawManager->Blit(frame, &sourceBox, s_targetSurface, &screenBox, 0);
        break;
    case kEffectShadow:
        DrawShadowOrGlow(frame, sourceBox, screenBox);
        break;
    case kEffectLens:
        DrawLens(frame, sourceBox, screenBox);
        break;
    default:
        break;
    }
    if (s_animate == 1)
        AnimateCursor();
    return true;
}

void VXThreadedInput::DrawCursor()
{
    u32 frame = 0;
    if (!s_drawManager || !GetFrameSurface(frame))
        return;
    VXGeoBoundingBox2D sourceBox, screenBox;
    GetFrameBoxes(frame, sourceBox, screenBox);
    ++m_drawCount;
    i32 save;
    if (m_drawCount & 1)
    {
        m_screenBoxB = screenBox;
        m_sourceBoxB = sourceBox;
        save = s_surfaces[kSaveB];
    }
    else
    {
        m_screenBoxA = screenBox;
        m_sourceBoxA = sourceBox;
        save = s_surfaces[kSaveA];
    }
    float width = screenBox.max.x - screenBox.min.x;
    float height = screenBox.max.y - screenBox.min.y;
    if (save >= 0 && width > 0.0f && height > 0.0f)
        s_drawManager->Blit(0, &screenBox, static_cast<u32>(save), &sourceBox, 0);
    s_drawManager->BlendBlit(frame, &sourceBox, 0, &screenBox, 31, 50, 1);
}

void VXThreadedInput::RestoreCursorBackground(bool toFront)
{
    if (!s_drawManager)
        return;
    u32 flags = toFront ? kBlitFrontDestination : 0;
    // After a swap the back buffer is the one drawn before the last, under the pointer drawn before
    // the last. A window's flip leaves the buffer just drawn in place, its pointer still on it: that
    // pointer's background is the one to put back, or each place the pointer rested keeps a copy.
    bool even = (m_drawCount & 1) == 0;
    if (!s_drawManager->FlipSwapsBuffers())
        even = !even;
    const VXGeoBoundingBox2D& screen = even ? m_screenBoxB : m_screenBoxA;
    const VXGeoBoundingBox2D& source = even ? m_sourceBoxB : m_sourceBoxA;
    i32 save = s_surfaces[even ? kSaveB : kSaveA];
    if (save < 0 || !screen.IsValid())
        return;
    if (screen.max.x - screen.min.x > 0.0f && screen.max.y - screen.min.y > 0.0f)
        s_drawManager->Blit(static_cast<u32>(save), &source, 0, &screen, flags);
}

void VXThreadedInput::ShakeMouse()
{
    std::lock_guard<platform::CriticalSection> queue(s_queueLock);
}
