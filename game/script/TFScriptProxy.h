#pragma once

#include "VXLibNG/VXTypes.h"

#include <initializer_list>

class TFVirtualMachine;

// What every proxy shares: the owner's machine and the call pattern (push each argument word,
// call the method by name, read the return register when the result is wanted). The owner
// calls only while scripts are enabled and its machine is bound; the machine itself refuses a
// missing method or an unbound call with a report and runs nothing.
class TFScriptProxy
{
public:
    TFVirtualMachine* machine = nullptr;

    // Reports every method of 'methods' that the bound class lacks; owners call it when they
    // bind. False when any is missing.
    bool ReportMissing(std::initializer_list<const char*> methods) const;

protected:
    u32 Call(const char* method, std::initializer_list<u32> args, bool readResult) const;
};
