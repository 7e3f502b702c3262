#pragma once

namespace platform
{

// Keeps the desktop's screen saver off while the game runs, for this process only.
class ScreenSaver
{
public:
    // Turns it off; false when the video system cannot be reached (nothing to turn off then).
    static bool Disable();
    // Turns it back on if Disable turned it off.
    static void Restore();
};

} // namespace platform
