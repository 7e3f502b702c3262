#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/start/TFGameServices.h"

#include <memory>

class VXDrawManager;
class VXInput;
class VXResourceManager;
class VXThreadedInput;
class TFSound;

// The devices a game runs on, started in the program entry's order and stopped in reverse: the
// input devices, the draw manager with its window and display mode, the resource manager with
// the game's three resource files, the frame holder's sprite bank, and the threaded input with
// its cursor, the sound system with the menu music. TFStartup starts it for the program and the
// run tools, so that their games run on the same services, with the start picture between the
// display and the resources and the campaign built before the sound. While the display runs it is
// the installed game services, which answer with the current player profile's keys and screen size.
class TFGameDevices : public TFGameServices
{
public:
    // The interface's resource file, which every menu draws from.
    static constexpr const char* kInterfaceResources = "Data\\Interface\\Default.res";

    TFGameDevices();
    ~TFGameDevices() override;
    TFGameDevices(const TFGameDevices&) = delete;
    TFGameDevices& operator=(const TFGameDevices&) = delete;

    // Input devices, draw manager and window, resource manager, threaded input (not yet
    // running), the display mode, the hidden system cursor and the title.
    void StartDisplay(u16 width, u16 height, bool fullscreen);
    // The frame holder's sprite bank (when a frame holder exists) and the resource files; a file
    // that cannot be attached only costs its resources.
    void StartResources();
    // The sound system, playing the menu music. A device that cannot be opened ends the program
    // with a message that gives the cause; a machine without sound runs with
    // SDL_AUDIODRIVER=dummy. On a virtual clock it mixes in step with the clock.
    void StartSound();
    // The devices follow the window's activation; the cursor is drawn over the screen, shown
    // unless hidden, placed at the screen's centre; the input thread runs.
    void StartInput(bool cursorVisible);
    // Everything, in reverse (the sound after the resources); also done by the destructor.
    void Stop();

    VXInput* GetInput() const { return m_input.get(); }
    VXDrawManager* GetDrawManager() const { return m_drawManager.get(); }
    VXResourceManager* GetResourceManager() const { return m_resourceManager.get(); }
    VXThreadedInput* GetThreadedInput() const { return m_threadedInput.get(); }
    TFSound* GetSound() const { return m_sound.get(); }

private:
    u16 m_width = 0;
    u16 m_height = 0;
    std::unique_ptr<VXInput> m_input;
    std::unique_ptr<VXDrawManager> m_drawManager;
    std::unique_ptr<VXResourceManager> m_resourceManager;
    std::unique_ptr<VXThreadedInput> m_threadedInput;
    std::unique_ptr<TFSound> m_sound;
};
