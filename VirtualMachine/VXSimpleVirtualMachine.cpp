/*
 * Keeps one program and one global area for all script instances and tracks whether each instance
 * is bound. Initialize loads and checks classes, Bind then attaches an instance to one by name,
 * and Uninitialize empties both shared objects without destroying them.
 */
#include "VirtualMachine/VXSimpleVirtualMachine.h"

#include "VXLibNG/ReportError.h"
#include "VirtualMachine/VMReport.h"

SCSerialize& VXSimpleVirtualMachine::GetProgram()
{
    static SCSerialize program;
    return program;
}

VMArray& VXSimpleVirtualMachine::GetGlobals()
{
    static VMArray globals;
    return globals;
}

VXSimpleVirtualMachine::VXSimpleVirtualMachine() : VMCore(&GetProgram(), &GetGlobals()) {}

VXSimpleVirtualMachine::~VXSimpleVirtualMachine()
{
    if (bound)
        Unbind();
}

void VXSimpleVirtualMachine::Initialize(const std::string& path)
{
    SCSerialize& program = GetProgram();
    // Load appends, so the new classes start at the old count: with 3 already loaded, checking
    // begins at index 3.
    size_t before = program.classes.size();
    ResetUnavailableLog();
    if (program.Load(path) == 0)
    {
        DebugPrintf("VXSimpleVirtualMachine::Initialize: Unable to load the bytecode file %s\n", path.c_str());
        return;
    }
    for (size_t i = before; i < program.classes.size(); ++i)
    {
        SCClass& scriptClass = *program.classes[i];
        if (!CheckClass(scriptClass, path + ".scb"))
            return;
        // Reads the native table, so it must be installed before loading a class that contains
        // native calls.
        for (const VMQuad& quad : scriptClass.quads)
            if (quad.opcode == Q_NATIVECALL && !GetNativeTable()[quad.T()].available)
                LogUnavailableNative(quad.T());
    }
}

bool VXSimpleVirtualMachine::Uninitialize()
{
    GetProgram().Clear();
    GetGlobals().Resize(0, false);
    return true;
}

bool VXSimpleVirtualMachine::Bind(const std::string& name)
{
    if (VMCore::Bind(name))
    {
        bound = 1;
        return true;
    }
    VMReport::Emit(0, __FILE__, __LINE__, "Bind failed, unable to find the class %s\n", name.c_str());
    bound = 0;
    return false;
}
