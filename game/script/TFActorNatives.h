#pragma once

// The natives that read and change an actor: human states, posture and action state, facing and
// place, properties, activation, pain and stopping, rank, money and experience. Bind puts them
// into the native table.
class TFActorNatives
{
public:
    static void Bind();
};
