#pragma once

#include "VirtualMachine/VXSimpleVirtualMachine.h"

#include <string>

// The game's script machine: every script-visible object embeds one. It only supplies the
// native table.
class TFVirtualMachine : public VXSimpleVirtualMachine
{
public:
    // Fills the native table with the game's natives (the first machine of the process does).
    bool InitializeStaticExtensions() override;

    // Puts the game's natives into the program-wide table.
    static void InstallNatives();
    // Installs the native table, then loads and checks the program (VXSimpleVirtualMachine).
    static void Initialize(const std::string& path);

    // A mission name usable in a script path: letters, digits, space, '_' and '-', and short
    // enough that the path with ".scb" stays within 127 characters.
    static bool IsValidMissionName(const std::string& mission);
    // "Data\Levels\<mission>" (without the extension), or empty for a name that is refused.
    static std::string ScriptPathOf(const std::string& mission);
};
