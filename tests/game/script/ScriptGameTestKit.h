/*
 * A gtest fixture base that turns script assembly text into classes the virtual machine can run.
 * SetUp remembers the installed native table and report observer before replacing them, and
 * TearDown puts them back, so a derived fixture that overrides either has to call the base
 * version. In between, Load assembles and checks classes, while reports gather in one static list
 * that Reported searches.
 */
#pragma once

#include "VirtualMachine/VMReport.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFVirtualMachine.h"
#include "tools/ScriptAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Loads assembled classes into the shared program against the game's native table, captures
// reports and restores the program-wide settings afterwards.
class GameScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldTable = VMCore::GetNativeTable();
        m_oldCount = VMCore::GetNativeCount();
        TFVirtualMachine::InstallNatives();
        Reports().clear();
        m_oldObserver = VMReport::SetObserver(&Observe);
    }
    void TearDown() override
    {
        // The program is emptied while the game's table is still installed; the earlier table
        // returns last.
        VXSimpleVirtualMachine::Uninitialize();
        VMReport::SetObserver(m_oldObserver);
        VMCore::InstallNativeTable(m_oldTable, m_oldCount);
    }

    // The list is static because Observe is passed as a plain function and has no fixture object
    // to write to.
    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Observe(u8 fatal, const std::string& message)
    {
        Reports().push_back((fatal ? "FATAL " : "") + message);
    }
    static bool Reported(const std::string& part)
    {
        for (const std::string& report : Reports())
            if (report.find(part) != std::string::npos)
                return true;
        return false;
    }

    static void Load(const std::string& source)
    {
        ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
        std::vector<u8> bytes;
        std::string errors;
        // A failed assertion returns from Load only; the calling function goes on.
        ASSERT_TRUE(assembler.Assemble(source, bytes, errors)) << errors;
        SCSerialize& program = VXSimpleVirtualMachine::GetProgram();
        program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "test");
        for (auto& scriptClass : program.classes)
            VMCore::CheckClass(*scriptClass, "test");
    }

private:
    const VMNativeEntry* m_oldTable = nullptr;
    u32 m_oldCount = 0;
    VMReport::Observer m_oldObserver = nullptr;
};
