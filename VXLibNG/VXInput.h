#pragma once

#include "VXLibNG/VXTypes.h"
#include "platform/InputDevice.h"
#include "platform/Joystick.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VXEvent;

// Device option flags of VXInput::Initialize.
enum VXInputDeviceFlags : u16
{
    VXINPUT_KEYBOARD_BUFFERED = 1,   // non-exclusive keyboard, 16 buffered records
    VXINPUT_KEYBOARD_EXCLUSIVE = 2,  // exclusive keyboard, unbuffered
    VXINPUT_MOUSE_EIGHT_BUTTONS = 4, // eight-button mouse, 16 buffered records
    VXINPUT_MOUSE_FOUR_BUTTONS = 8,  // four-button mouse, unbuffered
    VXINPUT_MOUSE_EXCLUSIVE = 64,
};

// One buffered device record: offset, data, time stamp, sequence number.
using VXInputRecord = platform::DeviceRecord;
using VXJoystickState = platform::JoystickState;

// The keyboard, the mouse and up to 16 game controllers, opened for the game's window; reads their
// buffered records for the input thread and turns key codes into characters of the keyboard layout.
class VXInput
{
public:
    static constexpr u32 kMaxControllers = 16;
    static constexpr u32 kBufferRecords = 16;

    explicit VXInput(void* instance = nullptr);
    ~VXInput();
    VXInput(const VXInput&) = delete;
    VXInput& operator=(const VXInput&) = delete;

    bool Initialize(u16 flags, void* window);
    bool Acquire(bool on);
    bool ReacquireDevices();
    bool SetMouseNotification(VXEvent* event);
    bool SetKeyboardNotification(VXEvent* event);
    // True when more records remain after the one read.
    bool ReadKeyboard(VXInputRecord& record);
    bool ReadMouse(VXInputRecord& record);

    const std::vector<std::string>& EnumerateControllers();
    i32 OpenController(const std::string& name, u32 cooperativeLevel, void* window);
    bool CloseController(u32 index);
    bool ReadController(u32 index, VXJoystickState& state);

    // The character of a key under the current layout and modifier state, written with its
    // terminator; returns the count written (1: the key types nothing), 0 when the key has no
    // virtual key or the text has no room. Case mode 1 forces Caps Lock on, 2 forces Caps Lock
    // and Shift off. The layout is the program's, not a device's: the translations need no
    // VXInput object, so the widgets use them before and without one.
    static i32 KeyToChar(u32 keyCode, char16_t* text, u32 capacity, u32 caseMode);
    // The same with Shift, Control and Alt taken from a 256-byte key state.
    static i32 KeyToCharWithModifiers(u32 keyCode, char16_t* text, const u8* keyState, u32 capacity);
    static u32 KeyToVirtualKey(u32 keyCode);

    bool IsCreated() const { return m_created != 0; }
    bool HasKeyboard() const { return m_keyboardPresent != 0; }
    bool HasMouse() const { return m_mousePresent != 0; }
    bool IsAcquired() const { return m_acquired != 0; }
    u32 GetControllerCount() const { return m_controllerCount; }
    i32 GetCurrentController() const { return m_currentController; }
    const std::string& GetLastErrorName() const { return m_lastErrorName; }

private:
    bool Fail(u32 code);
    bool AcquireDevice(platform::InputDevice* device);
    bool InitializeKeyboard(u16 flags);
    bool InitializeMouse(u16 flags);

    void* m_window = nullptr;
    platform::InputDevice* m_keyboard = nullptr;
    platform::InputDevice* m_mouse = nullptr;
    u32 m_controllerCount = 0;
    std::vector<std::string> m_controllerNames;
    i32 m_currentController = -1;
    std::string m_currentControllerName;
    std::string m_controllerIds[kMaxControllers];
    std::unique_ptr<platform::Joystick> m_controllers[kMaxControllers];
    u8 m_created = 0;
    u8 m_keyboardPresent = 0;
    u8 m_keyboardMode = 0;
    u8 m_mousePresent = 0;
    u8 m_mouseFormat = 0;
    // Taken and released by the input thread while the main thread asks (a missing-file prompt
    // releases the devices): the acquire sequences hold the lock, and the flag is read freely.
    std::atomic<u8> m_acquired = 0;
    std::recursive_mutex m_acquireLock;
    u8 m_lastFailure = 0;
    std::string m_lastErrorName;
};

// The input devices of the program; set by the constructor, cleared by the destructor.
extern VXInput* g_pInput;
