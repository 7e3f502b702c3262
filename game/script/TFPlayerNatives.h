#pragma once

// The natives over the player's side: PCs by gang slot, their type, selection, actions and
// their availability, the user lock, the console, the running scroll and the script flag. Bind
// puts them into the native table.
class TFPlayerNatives
{
public:
    static void Bind();
};
