#pragma once

// Natives that tell scripts what kind of element a handle names and whether it is shown and
// active: 76-84, 222, 240 and the animations' 142, 143. Bind puts them into the native table.
class TFNativeKinds
{
public:
    static void Bind();
};
