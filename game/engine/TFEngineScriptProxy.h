#pragma once

#include "VXLibNG/VXTypes.h"

// The engine's road to its mission script: each call runs the level script's method of that name.
// Without a script machine every call does nothing and answers 0, as a missing method does.
class TFEngineScriptProxy
{
public:
    virtual ~TFEngineScriptProxy() = default;
    virtual void Initialize(u32 argument);
    virtual void Hourglass(u32 argument);
    virtual u32 CheckVictoryCondition(u32 argument);
    virtual void Finalize(u32 argument);
    virtual void ProcessMessage(u32 a, u32 b, u32 c);
};
