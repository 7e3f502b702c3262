#pragma once

// The natives that ask and change who is inside sectors, script zones and buildings, force a
// motion area into an emergency box and open patches. Sector arguments are the handles scripts
// get for script zones and other sectors; each native checks its handles before use. Bind puts
// them into the native table.
class TFZoneNatives
{
public:
    static void Bind();
};
