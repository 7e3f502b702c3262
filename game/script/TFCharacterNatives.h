#pragma once

// Natives of the characters' senses: 137 MakeNoise (a noise the NPCs may hear), 180 SetInvisible
// and 181 IsInvisible (a human the NPCs' enemy list does not see). Bind puts them into the native
// table.
class TFCharacterNatives
{
public:
    static void Bind();
};
