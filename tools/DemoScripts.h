#pragma once

// The demo missions' level scripts: each mission row's "StartUp" class, assembled from its
// source under tools/scripts and written as Data/Levels/<mission>.scb.

#include "game/script/TFNativeTable.h"
#include "game/script/TFVirtualMachine.h"
#include "tools/DemoTables.h"
#include "tools/ScriptAssembler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace demo_scripts
{

struct MissionScript
{
    const char* mission; // the mission row's mission name
    const char* source;  // under tools/scripts
    const char* props;   // under tools/scripts, read after the source; null for none
};

// Each fair has a start-up of its own (its goal), and both have the same props.
inline const MissionScript kMissionScripts[] = {
    {demo::kDemoMission, "StartUp.txt", "FairProps.txt"},
    {demo::kDemoNightMission, "NightStartUp.txt", "FairProps.txt"},
    {demo::kHubLevel, "HubStartUp.txt", nullptr},
};

// Assembles source files, one after the other, into ".scb" bytes; false with the assembler's
// lines in 'errors'.
inline bool AssembleFile(const std::vector<std::string>& paths, std::vector<u8>& bytes, std::string& errors)
{
    std::stringstream text;
    for (const std::string& path : paths)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            errors = "cannot read " + path;
            return false;
        }
        text << in.rdbuf() << "\n";
    }
    TFVirtualMachine::InstallNatives();
    ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
    return assembler.Assemble(text.str(), bytes, errors);
}

// Writes every mission's script into Data/Levels of the current folder; 'sources' is the folder
// of the script sources.
inline bool Write(const std::string& sources)
{
    std::error_code ec;
    std::filesystem::create_directories("Data/Levels", ec);
    for (const MissionScript& script : kMissionScripts)
    {
        std::vector<u8> bytes;
        std::string errors;
        std::vector<std::string> paths = {sources + "/" + script.source};
        if (script.props)
            paths.push_back(sources + "/" + script.props);
        if (!AssembleFile(paths, bytes, errors))
        {
            std::fprintf(stderr, "%s: %s\n", script.source, errors.c_str());
            return false;
        }
        const std::string path = std::string("Data/Levels/") + script.mission + ".scb";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return true;
}

} // namespace demo_scripts
