/*
 * Prepares the script machine by binding the game's native functions and handing their table to
 * VMCore, and turns mission names into script paths. Both initialisers go through InstallNatives,
 * so either may run first and both may run. ScriptPathOf relies on IsValidMissionName and gives an
 * empty string for a refused name.
 */
#include "game/script/TFVirtualMachine.h"

#include "VirtualMachine/SCSerialize.h"
#include "VirtualMachine/VMReport.h"
#include "game/script/TFAINatives.h"
#include "game/script/TFCampaignNatives.h"
#include "game/script/TFCharacterNatives.h"
#include "game/script/TFEngineNatives.h"
#include "game/script/TFInterfaceNatives.h"
#include "game/script/TFNativeKinds.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptNatives.h"
#include "game/script/TFActorNatives.h"
#include "game/script/TFAIControlNatives.h"
#include "game/script/TFCameraNatives.h"
#include "game/script/TFCampaignValueNatives.h"
#include "game/script/TFPlayerNatives.h"
#include "game/script/TFWorldNatives.h"
#include "game/script/TFZoneNatives.h"

#include <cctype>

namespace
{
const char kLevelFolder[] = "Data\\Levels\\";
} // namespace

void TFVirtualMachine::InstallNatives()
{
    // The static initialiser runs the Bind calls once per process, left to right, however often
    // this function is entered. Handing over the table below is repeated on every call, after
    // binding is done.
    static const bool bound = (TFScriptNatives::Bind(), TFScript::BindNatives(), TFEngineNatives::Bind(),
                               TFNativeKinds::Bind(), TFAINatives::Bind(), TFCampaignNatives::Bind(),
                               TFZoneNatives::Bind(), TFInterfaceNatives::Bind(), TFCharacterNatives::Bind(),
                               TFActorNatives::Bind(), TFWorldNatives::Bind(), TFCameraNatives::Bind(),
                               TFPlayerNatives::Bind(), TFCampaignValueNatives::Bind(), TFAIControlNatives::Bind(),
                               true);
    (void)bound;
    VMCore::InstallNativeTable(TFNativeTable::Entries(), TFNativeTable::Count());
}

bool TFVirtualMachine::InitializeStaticExtensions()
{
    InstallNatives();
    return true;
}

void TFVirtualMachine::Initialize(const std::string& path)
{
    // The natives go in before the base class initialises with the path.
    InstallNatives();
    VXSimpleVirtualMachine::Initialize(path);
}

bool TFVirtualMachine::IsValidMissionName(const std::string& mission)
{
    // The folder is 12 characters without its terminator and 4 more are kept free after the name,
    // so a 10-letter mission needs 26 within kMaxPathLength.
    if (mission.empty() || sizeof kLevelFolder - 1 + mission.size() + 4 > SCSerialize::kMaxPathLength)
        return false;
    for (char c : mission)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_' && c != '-')
            return false;
    return true;
}

std::string TFVirtualMachine::ScriptPathOf(const std::string& mission)
{
    if (!IsValidMissionName(mission))
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: mission name \"%.64s\" cannot name a script file",
                       mission.c_str());
        return std::string();
    }
    return kLevelFolder + mission;
}
