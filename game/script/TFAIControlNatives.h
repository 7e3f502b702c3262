#pragma once

// The AI natives beyond the mind's own: sight tests, the view cone, company numbers, the NPCs'
// custom values, combat trainers, disbanding a patrol, the sight range and scrolls held by NPCs.
// Bind puts them into the native table.
class TFAIControlNatives
{
public:
    static void Bind();
};
