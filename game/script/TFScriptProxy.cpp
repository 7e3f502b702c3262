/*
 * Calls methods of a script class by name through the owner's machine, and can check beforehand
 * that the bound class has the methods the owner expects.
 */
#include "game/script/TFScriptProxy.h"

#include "VirtualMachine/VMReport.h"
#include "game/script/TFVirtualMachine.h"

bool TFScriptProxy::ReportMissing(std::initializer_list<const char*> methods) const
{
    if (!machine || !machine->GetBoundClass())
        return false;
    bool complete = true;
    // The loop goes on after a miss, so that one call reports them all.
    for (const char* method : methods)
    {
        if (machine->HasFunction(method))
            continue;
        VMReport::Emit(0, "TFScript", 0, "Script class %s has no method %s",
                       machine->GetBoundClass()->className.c_str(), method);
        complete = false;
    }
    return complete;
}

u32 TFScriptProxy::Call(const char* method, std::initializer_list<u32> args, bool readResult) const
{
    if (!machine)
        return 0;
    for (u32 arg : args)
        machine->PushParameter(&arg, 4);
    machine->CallFunction(method);
    u32 value = 0;
    if (readResult)
        machine->GetReturnValue(value);
    // Also 0 when no result was wanted.
    return value;
}
