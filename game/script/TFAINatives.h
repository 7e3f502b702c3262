#pragma once

// The natives that let scripts steer and query the NPCs' minds: deaths and alert levels, the AI
// state, locks, routes and posts, walking style, emoticons, forbidden remarks and the soldier's
// attentive mode and alert route. Bind puts them into the native table.
class TFAINatives
{
public:
    static void Bind();
};
