#pragma once

#include "VirtualMachine/VMCore.h"

#include <string>

// A script instance: a machine on the one program and global area shared by all instances,
// bound by name to one class. The program is loaded once per game and checked class by class
// before anything can bind it.
class VXSimpleVirtualMachine : public VMCore
{
public:
    VXSimpleVirtualMachine();
    ~VXSimpleVirtualMachine() override;

    // Loads "<path>.scb" into the shared program (appending), checks every new class (a broken
    // class is fatal) and logs the natives it names that are not available yet. A missing file
    // is logged and leaves the program as it was.
    static void Initialize(const std::string& path);
    // Empties the program and the global area; the next game loads the file again.
    static bool Uninitialize();
    static SCSerialize& GetProgram();
    static VMArray& GetGlobals();

    // Binds to a class of the program; a missing class is reported.
    bool Bind(const std::string& className);
    bool IsBound() const { return bound != 0; }

    std::string className;
    u8 bound = 0;
};
