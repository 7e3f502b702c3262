/*
 * Keeps one replaceable callback and passes each kind to it, if set.
 */
#include "game/start/TFPassHook.h"

namespace
{
TFPassHook::Hook g_passHook;
} // namespace

void TFPassHook::Set(Hook hook)
{
    g_passHook = std::move(hook);
}

void TFPassHook::Pass(Kind kind)
{
    if (g_passHook)
        g_passHook(kind);
}
