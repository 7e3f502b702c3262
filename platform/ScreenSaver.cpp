#include "platform/ScreenSaver.h"

#include <SDL.h>

namespace platform
{
namespace
{
bool g_disabled = false;
}

bool ScreenSaver::Disable()
{
    if (g_disabled)
        return true;
    // The setting lives in the video subsystem; holding a reference keeps it in force even
    // before the window exists and after it is gone.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_DisableScreenSaver();
    g_disabled = true;
    return true;
}

void ScreenSaver::Restore()
{
    if (!g_disabled)
        return;
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_disabled = false;
}

} // namespace platform
