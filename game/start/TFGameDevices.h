#pragma once

#include "VXLibNG/VXTypes.h"
#include "game/start/TFGameServices.h"

#include <functional>
#include <memory>

class VXDrawManager;
class VXInput;
class VXResourceManager;
class VXThreadedInput;

// The devices a game runs on, started in the program entry's order and stopped in reverse: the
// input devices, the draw manager with its window and display mode, the resource manager with
// the game's three resource files, the frame holder's sprite bank, and the threaded input with
// its cursor. The entry and the run tool share it; the entry puts its start picture between the
// display and the resources, and builds the campaign before the input starts. While the display
// runs it is the installed game services, which answer with the current player profile's keys
// and screen size.
class TFGameDevices : public TFGameServices
{
public:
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
    // The devices follow the window's activation; the cursor is drawn over the screen, shown
    // unless hidden, placed at the screen's centre; the input thread runs.
    void StartInput(bool cursorVisible);
    // Everything, in reverse; also done by the destructor.
    // afterResources runs between the resource manager and the input devices (the program ends
    // its sound there).
    void Stop(const std::function<void()>& afterResources = {});

    VXInput* GetInput() const { return m_input.get(); }
    VXDrawManager* GetDrawManager() const { return m_drawManager.get(); }
    VXResourceManager* GetResourceManager() const { return m_resourceManager.get(); }
    VXThreadedInput* GetThreadedInput() const { return m_threadedInput.get(); }


private:
    u16 m_width = 0;
    u16 m_height = 0;
    std::unique_ptr<VXInput> m_input;
    std::unique_ptr<VXDrawManager> m_drawManager;
    std::unique_ptr<VXResourceManager> m_resourceManager;
    std::unique_ptr<VXThreadedInput> m_threadedInput;
};
