#pragma once

#include "VXLibNG/VXTypes.h"
#include "platform/Window.h"

// The procedure of the game's only window. It keeps the game consistent when the player switches
// away and back: it releases and takes back the input devices, shows and hides the system cursor,
// pauses and resumes the sound and restores the surfaces, and it keeps the application-active and
// window-destroyed flags (g_applicationActive, g_windowDestroyed) that every wait loop reads.
i64 LauncherWindowProc(platform::Window* window, u32 message, u64 wParam, i64 lParam);

// A second copy of the game knocked: the running copy steps back as a task switch would. A headless
// copy has no window to be brought back by, so it ignores the notice and runs on.
void NotifySecondCopy();
