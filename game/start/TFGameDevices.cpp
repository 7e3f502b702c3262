/*
 * Brings up the devices a game runs on in four steps and takes them down in one. StartDisplay
 * comes first: it creates the input, window, resource and threaded input objects that
 * StartResources and StartInput use without a null check, while StartSound also copes without a
 * window. StartDisplay ends by installing this object as the game services, and Stop withdraws it
 * again before it destroys the devices. The threaded input exists from the first step on, but its
 * thread runs from StartInput until Stop.
 */
#include "game/start/TFGameDevices.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/engine/TFFrameHolder.h"
#include "game/sound/TFSound.h"
#include "game/start/LauncherWindowProc.h"
#include "game/start/TFConsole.h"
#include "game/start/TFKeyboardInput.h"
#include "game/start/TFStartupRecord.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"

#include <string>

namespace
{

// Keyboard non-exclusive and buffered, eight-button buffered mouse, exclusive mouse.
constexpr u16 kInputDeviceFlags =
    VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS | VXINPUT_MOUSE_EXCLUSIVE;

} // namespace

TFGameDevices::TFGameDevices() = default;

TFGameDevices::~TFGameDevices()
{
    Stop();
}

void TFGameDevices::StartDisplay(u16 width, u16 height, bool fullscreen)
{
    // The size is kept because StartInput needs it later to centre the cursor.
    m_width = width;
    m_height = height;
    // Input devices, then the draw manager with its window, and the devices bound to the window.
    m_input = std::make_unique<VXInput>(nullptr);
    m_drawManager = std::make_unique<VXDrawManager>(fullscreen, LauncherWindowProc, nullptr);
    m_input->Initialize(kInputDeviceFlags, m_drawManager->GetWindow());
    // The resource manager; the threaded input, whose thread starts later.
    m_resourceManager = std::make_unique<VXResourceManager>();
    m_threadedInput = std::make_unique<VXThreadedInput>();
    // The display at the profile's size, no system cursor, the title.
    m_drawManager->Initialize(width, height, 1);
    // One call may not be enough: as with the Win32 display counter, the cursor is hidden once the
    // returned count is below zero, so a count of 2 takes three calls.
    while (platform::MessagePump::ShowCursor(false) >= 0)
    {
    }
    m_drawManager->SetWindowTitle(kWindowTitle);
    TFGameServices::Install(this);
}

void TFGameDevices::StartResources()
{
    if (TFFrameHolder* holder = TFFrameHolder::GetInstance())
        holder->Load();
    for (const char* file :
         {kInterfaceResources, "Data\\Text\\Level.res", "Data\\Sounds\\Exclamations\\actors.res"})
    {
        if (!m_resourceManager->AddFile(file))
            ReportError(0, "launcher", __LINE__, "Warning: unable to attach the the resource file '%s'",
                        file);
    }
}

void TFGameDevices::StartSound()
{
    m_sound = std::make_unique<TFSound>(m_drawManager ? m_drawManager->GetWindow() : nullptr);
    std::string error;
    if (!m_sound->Initialize(error))
    {
        const std::string text = "The game can't be started because your sound device is not working. Cause: " + error;
        platform::MessageBox::Show(text.c_str(), "Error", platform::MessageBox::kIconError);
        ReportError(1, __FILE__, __LINE__, "%s", text.c_str());
    }
    m_sound->PlayMenuMusic();
}

void TFGameDevices::StartInput(bool cursorVisible)
{
    g_applicationActive = m_input->Acquire(true) ? 1 : 0;
    // The hook captures nothing and looks the keyboard up at each call, so it can be set before a
    // keyboard exists.
    GetActivationHooks().clearKeyboardTranslator = []
    {
        if (g_keyboardInput)
            g_keyboardInput->Clear();
    };
    m_threadedInput->AttachDisplay(VXSURFACE_SCREEN);
    VXThreadedInput::SetCursorVisible(cursorVisible);
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(0, 0), VXGeoVector2D(0, 0));
    // Display, visibility and a first position are set before the thread starts; the start cursor
    // and the centre follow, 512, 384 on a screen of 1024 by 768.
    m_threadedInput->Start();
    VXThreadedInput::SetCursor(VXThreadedInput::kStartCursor, true);
    VXThreadedInput::SetCursorPosition(VXGeoPoint2D(m_width / 2.0f, m_height / 2.0f),
                                       VXThreadedInput::GetCursorHotspot());
}

void TFGameDevices::Stop()
{
    // Another object may have been installed since, and it must stay installed.
    if (&TFGameServices::Get() == this)
        TFGameServices::Install(nullptr);
    // The input thread first, as it uses everything below.
    if (m_threadedInput)
    {
        VXThreadedInput::EnableThreadCursor(false);
        m_threadedInput->Suspend();
        m_threadedInput->Terminate();
        m_threadedInput.reset();
    }
    m_resourceManager.reset();
    // The sound was created with the window's handle, so it goes before the draw manager.
    m_sound.reset();
    m_input.reset();
    GetActivationHooks().clearKeyboardTranslator = nullptr;
    m_drawManager.reset();
}
