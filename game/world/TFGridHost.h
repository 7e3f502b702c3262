#pragma once

#include "VXLibNG/VXTypes.h"

// What the grid reads of the engine that owns it, behind one narrow seam so that a grid runs
// alone in tests. The defaults stand for no engine: ambiance 0, scripts off, tick 0.
class TFGridHost
{
public:
    virtual ~TFGridHost() = default;
    // The level's ambiance number (bit tests against 'DARK' masks; 2 and 4 are night).
    virtual u32 GetAmbiance() const { return 0; }
    // False when the program runs without scripts.
    virtual bool AreScriptsEnabled() const { return false; }
    // The engine's tick counter (per-tick memos of sight obstacles).
    virtual u32 GetTick() const { return 0; }
};
