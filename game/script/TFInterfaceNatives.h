#pragma once

// The natives through which level scripts talk to the player's interface: the short briefings.
// Each acts on the running engine's panel (none: nothing). Bind puts them into the native table.
class TFInterfaceNatives
{
public:
    static void Bind();
};
