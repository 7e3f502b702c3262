#pragma once

// The natives that answer from the running level: actor and location ids, the PCs and the hero,
// the actor's place and distances, the victory-check request, the difficulty, scroll statuses
// and whether a bonus was picked up. Each asks the
// engine that lives (none: the failure value). Bind puts them into the native table.
class TFEngineNatives
{
public:
    static void Bind();
};
