#include "game/start/LauncherWindowProc.h"

#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/WinToolbox.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"

namespace
{

using platform::MessagePump;
namespace Id = platform::WindowMessageId;

// Restoring is synchronous here; the bound only keeps a window system that never reports the
// restore from hanging the game.
constexpr int kRestorePolls = 100000;

void Deactivate()
{
    g_applicationActive = 0;
    g_pInput->Acquire(false);
    MessagePump::ShowCursor(true);
    if (GetActivationHooks().setSoundActivation)
        GetActivationHooks().setSoundActivation(0);
}

void Activate(VXDrawManager* drawManager)
{
    if (g_applicationActive == 1 && !MessagePump::IsMinimised())
        return;
    g_applicationActive = 1;
    MessagePump::Restore();
    for (int i = 0; i < kRestorePolls && MessagePump::IsMinimised(); ++i)
        MessagePump::Pump();
    drawManager->RestoreSurfaces();
    VXActivationHooks& hooks = GetActivationHooks();
    if (hooks.resetEngineInput)
        hooks.resetEngineInput();
    g_pInput->Acquire(g_applicationActive != 0);
    // Keys that changed while the game was away must not show up as edges.
    if (hooks.clearKeyboardTranslator)
        hooks.clearKeyboardTranslator();
    if (hooks.setSoundActivation)
        hooks.setSoundActivation(1);
    while (MessagePump::ShowCursor(false) >= 0)
    {
    }
}

} // namespace

void NotifySecondCopy()
{
    if (!platform::MessageBox::IsHeadless())
        MessagePump::Deactivate();
}

i64 LauncherWindowProc(platform::Window* window, u32 message, u64 wParam, i64 lParam)
{
    switch (message)
    {
    case Id::EraseBackground:
        return 1;
    case Id::Destroy:
        g_windowDestroyed = 1;
        MessagePump::PostQuit(0);
        return 0;
    case Id::Paint:
        return 0;
    case Id::SysKeyDown:
    case Id::SysKeyUp:
        return 0; // Alt and F10 open no system menu
    case Id::ActivateApp:
    {
        VXDrawManager* drawManager = VXDrawManager::GetInstance();
        if (!g_pInput || !drawManager)
            return 0;
        if ((wParam & 0xFFFF) == 0)
            Deactivate();
        else
            Activate(drawManager);
        return 0;
    }
    default:
        return MessagePump::DefaultProcedure(window, message, wParam, lParam);
    }
}
