#pragma once

// The natives over the level's fixed objects: gates and their flags, sound sources by id, points
// between two locations, repulsive points and the enemies left standing in a sector. Bind puts
// them into the native table.
class TFWorldNatives
{
public:
    static void Bind();
};
