#pragma once

// The natives that edit the campaign's next-mission team from a level's script: a PC joins or
// leaves it, and the running game's campaign panel follows. Bind puts them into the native table.
class TFCampaignNatives
{
public:
    static void Bind();
};
