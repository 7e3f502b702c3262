#pragma once

// The natives that move and zoom the camera, pause the animations and drive the map's sound
// sources. Bind puts them into the native table.
class TFCameraNatives
{
public:
    static void Bind();
};
