/*
 * Drives the keyboard, the mouse and the game controllers and translates key codes into text.
 * Initialize chooses the devices that Acquire and the notification setters work on; the two record
 * readers then fetch one record a call and try to take a lost device back themselves. Controllers
 * go another way: EnumerateControllers fills the name and id lists, OpenController looks a name up
 * in them, and the index it returns serves for reading and closing. The key translations are
 * static and touch none of this state.
 */
#include "VXLibNG/VXInput.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXEvent.h"
#include "platform/KeyCodes.h"
#include "platform/KeyLayout.h"

namespace DeviceResult = platform::DeviceResult;
using platform::InputDevice;

VXInput* g_pInput = nullptr;

namespace
{

// False counts as success beside Ok. Acquiring accepts both, while buffer sizes, notifications and
// record reads insist on Ok.
bool Succeeded(u32 code)
{
    return code == DeviceResult::Ok || code == DeviceResult::False;
}

// Returns the units written with the terminator counted: 2 for a character, 1 for character 0,
// which needs room for the terminator only, and 0 with the text untouched when the buffer is null
// or too small.
i32 WriteCharacter(u32 character, char16_t* text, u32 capacity)
{
    if (!text || capacity == 0)
        return 0;
    if (character == 0)
    {
        text[0] = 0;
        return 1;
    }
    if (capacity < 2)
        return 0;
    text[0] = static_cast<char16_t>(character);
    text[1] = 0;
    return 2;
}

} // namespace

VXInput::VXInput(void*)
{
    // The devices are the platform's; there is nothing that can fail to come up here.
    m_created = 1;
    // The object made last becomes the global one, replacing an earlier one.
    g_pInput = this;
}

VXInput::~VXInput()
{
    for (auto& controller : m_controllers)
        controller.reset();
    if (m_keyboardPresent)
    {
        if (m_acquired)
            m_keyboard->Unacquire();
        // The device is not owned here, so the event handle must not stay registered with it once
        // this object is gone.
        m_keyboard->SetNotification(nullptr);
    }
    if (m_mousePresent)
    {
        if (m_acquired)
            m_mouse->Unacquire();
        m_mouse->SetNotification(nullptr);
    }
    // A later object may have taken the pointer over; then it stays.
    if (g_pInput == this)
        g_pInput = nullptr;
}

// The result is false in every case, so a caller can record the error and leave in one statement.
// A later success does not clear the name.
bool VXInput::Fail(u32 code)
{
    m_lastFailure = 1;
    GetDXErrorText(m_lastErrorName, code);
    return false;
}

bool VXInput::InitializeKeyboard(u16 flags)
{
    bool buffered = (flags & VXINPUT_KEYBOARD_BUFFERED) != 0;
    m_keyboard = &InputDevice::Keyboard();
    m_keyboard->Reset();
    // Set before the buffer size is tried, so that after a failure there the destructor still
    // detaches the keyboard.
    m_keyboardPresent = 1;
    m_keyboardMode = buffered ? 1 : 0;
    if (buffered && m_keyboard->SetBufferSize(kBufferRecords) != DeviceResult::Ok)
    {
        ReportError(0, "VXInput", __LINE__, "Setting the buffer size failed");
        return false;
    }
    return true;
}

bool VXInput::InitializeMouse(u16 flags)
{
    // The eight-button flag also selects buffering; exclusive use is a separate bit that goes with
    // either mouse format.
    bool buffered = (flags & VXINPUT_MOUSE_EIGHT_BUTTONS) != 0;
    m_mouse = &InputDevice::Mouse();
    m_mouse->Reset();
    m_mousePresent = 1;
    m_mouseFormat = buffered ? 1 : 0;
    m_mouse->SetExclusive((flags & VXINPUT_MOUSE_EXCLUSIVE) != 0);
    if (buffered && m_mouse->SetBufferSize(kBufferRecords) != DeviceResult::Ok)
    {
        ReportError(0, "VXInput", __LINE__, "Setting the buffer size failed");
        return false;
    }
    return true;
}

// The two keyboard flags exclude each other, and so do the two mouse formats: 1 | 4 sets up both
// devices, 1 | 2 fails. VXINPUT_MOUSE_EXCLUSIVE alone sets up no mouse. A keyboard prepared before
// the mouse flags are refused stays present.
bool VXInput::Initialize(u16 flags, void* window)
{
    m_window = window;
    if (flags & (VXINPUT_KEYBOARD_BUFFERED | VXINPUT_KEYBOARD_EXCLUSIVE))
    {
        if ((flags & VXINPUT_KEYBOARD_BUFFERED) && (flags & VXINPUT_KEYBOARD_EXCLUSIVE))
            return false;
        if (!InitializeKeyboard(flags))
            return false;
    }
    if (flags & (VXINPUT_MOUSE_EIGHT_BUTTONS | VXINPUT_MOUSE_FOUR_BUTTONS))
    {
        if ((flags & VXINPUT_MOUSE_EIGHT_BUTTONS) && (flags & VXINPUT_MOUSE_FOUR_BUTTONS))
            return false;
        if (!InitializeMouse(flags))
            return false;
    }
    return true;
}

bool VXInput::AcquireDevice(InputDevice* device)
{
    u32 result = device->Acquire();
    if (!Succeeded(result))
        return Fail(result);
    m_acquired = 1;
    return true;
}

bool VXInput::Acquire(bool on)
{
    // Held over the flag and the device calls together, so that taking in one thread and releasing
    // in another cannot interleave.
    std::lock_guard<std::recursive_mutex> guard(m_acquireLock);
    if (on)
    {
        if (m_acquired)
        {
            // Already taken: the devices are asked again, but their answers change neither the
            // flag nor the result.
            if (m_keyboardPresent)
                m_keyboard->Acquire();
            if (m_mousePresent)
                m_mouse->Acquire();
            return true;
        }
        if (m_keyboardPresent && !AcquireDevice(m_keyboard))
            return false;
        if (m_mousePresent && !AcquireDevice(m_mouse))
            return false;
        for (auto& controller : m_controllers)
            if (controller)
                m_acquired = 1; // controllers are read by polling; nothing to take
        return true;
    }
    if (m_acquired)
    {
        // Cleared before the devices are let go, so a thread that reads the flag without the lock
        // does not find it still set once the release has begun.
        m_acquired = 0;
        if (m_keyboardPresent)
            m_keyboard->Unacquire();
        if (m_mousePresent)
            m_mouse->Unacquire();
    }
    return true;
}

// Unlike Acquire(true) with the flag already set, this reports a refusal. It leaves m_acquired
// alone and records NotAcquired whatever code the device gave.
bool VXInput::ReacquireDevices()
{
    std::lock_guard<std::recursive_mutex> guard(m_acquireLock);
    // The platform's devices never refuse to be taken, so one attempt each settles it.
    if (m_keyboardPresent && !Succeeded(m_keyboard->Acquire()))
        return Fail(DeviceResult::NotAcquired);
    if (m_mousePresent && !Succeeded(m_mouse->Acquire()))
        return Fail(DeviceResult::NotAcquired);
    return true;
}

bool VXInput::SetMouseNotification(VXEvent* event)
{
    if (!m_mousePresent)
        return false;
    u32 result = m_mouse->SetNotification(event ? event->GetHandle() : nullptr);
    if (result != DeviceResult::Ok)
    {
        Fail(result);
        ReportError(0, "VXInput", __LINE__, "Unable to set event notification DxERR=%s",
                    m_lastErrorName.c_str());
        return false;
    }
    return true;
}

bool VXInput::SetKeyboardNotification(VXEvent* event)
{
    if (!m_keyboardPresent)
        return false;
    bool wasAcquired = m_keyboard->IsAcquired();
    m_keyboard->Unacquire();
    u32 result = m_keyboard->SetNotification(event ? event->GetHandle() : nullptr);
    // The keyboard was released for the change of event. It is taken again if it was held before
    // or if the change worked, so a failed change does not cost the caller a held keyboard.
    if (wasAcquired || result == DeviceResult::Ok)
        m_keyboard->Acquire();
    if (result != DeviceResult::Ok)
    {
        Fail(result);
        ReportError(0, "VXInput", __LINE__, "Unable to set event notification DxERR=%s",
                    m_lastErrorName.c_str());
        return false;
    }
    return true;
}

bool VXInput::ReadKeyboard(VXInputRecord& record)
{
    if (!m_keyboardPresent)
        return false;
    for (;;)
    {
        u32 count = 0;
        u32 result = m_keyboard->GetData(nullptr, count, true);
        if (result == DeviceResult::InputLost)
        {
            if (Succeeded(m_keyboard->Acquire()))
                continue;
            return Fail(result);
        }
        if (result != DeviceResult::Ok)
            return Fail(result);
        if (count == 0)
            return false;
        // The count still includes the record about to be read, so "more" needs at least 2: with
        // two records queued, the first call returns true and the second false, and both fill the
        // record.
        bool more = count > 1;
        u32 one = 1;
        result = m_keyboard->GetData(&record, one, false);
        // A loss between counting and reading starts over from the count. If the keyboard cannot
        // be taken back, the next test reports the loss.
        if (result == DeviceResult::InputLost && Succeeded(m_keyboard->Acquire()))
            continue;
        if (result != DeviceResult::Ok)
            return Fail(result);
        return more;
    }
}

bool VXInput::ReadMouse(VXInputRecord& record)
{
    if (!m_mousePresent)
        return false;
    for (;;)
    {
        u32 one = 1;
        u32 result = m_mouse->GetData(&record, one, false);
        if (result == DeviceResult::InputLost)
        {
            if (Succeeded(m_mouse->Acquire()))
                continue;
            return Fail(result);
        }
        if (result != DeviceResult::Ok)
            return Fail(result);
        // Counted after the read, so one remaining record is enough here, where ReadKeyboard
        // counts first and needs two.
        u32 count = 0;
        result = m_mouse->GetData(nullptr, count, true);
        return result == DeviceResult::Ok && count >= 1;
    }
}

const std::vector<std::string>& VXInput::EnumerateControllers()
{
    m_controllerNames.clear();
    m_controllerCount = 0;
    for (const platform::Joystick::Info& info : platform::Joystick::Enumerate(kMaxControllers))
    {
        m_controllerNames.push_back(info.name);
        // The id gets the same position as the name, which lets OpenController use the index of a
        // matched name for both.
        m_controllerIds[m_controllerCount++] = info.guid;
    }
    return m_controllerNames;
}

i32 VXInput::OpenController(const std::string& name, u32, void* window)
{
    if (!window)
        window = m_window;
    if (!window)
        return -1;
    i32 index = -1;
    for (size_t i = 0; i < m_controllerNames.size(); ++i)
        if (m_controllerNames[i] == name)
        {
            index = static_cast<i32>(i);
            break;
        }
    m_currentController = index;
    m_currentControllerName = name;
    if (index < 0)
        return -1;
    auto device = std::make_unique<platform::Joystick>();
    // Opened before it is stored, so a failure leaves the slot as it was. The comma expression
    // records the error and still returns -1; Fail's own false would read as index 0.
    if (!device->Open(m_controllerIds[index]))
        return Fail(DeviceResult::InvalidParams), -1;
    m_controllers[index] = std::move(device);
    return index;
}

bool VXInput::CloseController(u32 index)
{
    if (index >= kMaxControllers || !m_controllers[index])
        return false;
    m_controllers[index].reset();
    return true;
}

bool VXInput::ReadController(u32 index, VXJoystickState& state)
{
    if (index >= kMaxControllers || !m_controllers[index])
        return false;
    if (m_controllers[index]->Read(state))
        return true;
    // Detached: try to open it again once, as a lost device is taken back.
    if (m_controllers[index]->Open(m_controllerIds[index]) && m_controllers[index]->Read(state))
        return true;
    return Fail(DeviceResult::InputLost);
}

i32 VXInput::KeyToChar(u32 keyCode, char16_t* text, u32 capacity, u32 caseMode)
{
    u8 code = static_cast<u8>(keyCode);
    // The cast above drops the high bits, so the range is tested on the full key code: 0x11E would
    // otherwise pass as key 0x1E.
    if (keyCode > 0xFF || platform::KeyLayout::VirtualKey(code) == 0)
        return 0;
    platform::KeyModifiers modifiers = platform::KeyLayout::Current();
    // Mode 1 leaves Shift as it is; a mode other than 1 and 2 uses the current modifiers
    // unchanged.
    if (caseMode == 1)
        modifiers.capsLock = true;
    else if (caseMode == 2)
        modifiers.capsLock = modifiers.shift = false;
    return WriteCharacter(platform::KeyLayout::Character(code, modifiers), text, capacity);
}

i32 VXInput::KeyToCharWithModifiers(u32 keyCode, char16_t* text, const u8* keyState, u32 capacity)
{
    u8 code = static_cast<u8>(keyCode);
    if (keyCode > 0xFF || platform::KeyLayout::VirtualKey(code) == 0)
        return 0;
    platform::KeyModifiers modifiers = platform::KeyLayout::Current();
    if (keyState)
    {
        // Bit 7 of a key's byte marks it as held, and the left or the right key is enough. Caps
        // Lock is not taken from keyState and stays as the layout reports it.
        modifiers.shift = (keyState[KeyCode::LShift] | keyState[KeyCode::RShift]) & 0x80;
        modifiers.control = (keyState[KeyCode::LControl] | keyState[KeyCode::RControl]) & 0x80;
        modifiers.alt = (keyState[KeyCode::LAlt] | keyState[KeyCode::RAlt]) & 0x80;
    }
    return WriteCharacter(platform::KeyLayout::Character(code, modifiers), text, capacity);
}

u32 VXInput::KeyToVirtualKey(u32 keyCode)
{
    if (keyCode > 0xFF)
        return 0;
    return platform::KeyLayout::VirtualKey(static_cast<u8>(keyCode));
}
