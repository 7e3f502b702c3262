#pragma once

class TFConsole;

// The debug console's commands that act on the level's displays and the campaign: the engine's
// display switches, "LEVEL TEXT" and the campaign's money, amulets and blazons. Each acts on the
// console's engine and the campaign of the moment; without them a command only replies.
class TFConsoleCommands
{
public:
    // Gives the commands their handlers (the aliases follow).
    static void Install(TFConsole& console);
};
