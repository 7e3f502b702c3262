#pragma once

#include "VXLibNG/VXTypes.h"

// The engine's calls into its mission script: each runs the level script's method of that name
// (the script machine's engine proxy stands behind it once levels bind their scripts).
// Without a script machine every call does nothing and answers 0, as a missing method does.
class TFEngineScriptCalls
{
public:
    virtual ~TFEngineScriptCalls() = default;
    virtual void Initialize(u32 argument);
    virtual void Hourglass(u32 argument);
    virtual u32 CheckVictoryCondition(u32 argument);
    virtual void Finalize(u32 argument);
    virtual void ProcessMessage(u32 a, u32 b, u32 c);
};
