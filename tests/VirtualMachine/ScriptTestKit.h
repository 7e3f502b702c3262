/*
 * Gives the script machine tests a controlled world: native functions that log their arguments, a
 * machine that installs them, and a fixture around both. The native table, step budget, report
 * observer and shared program are program-wide, so SetUp saves the first three before replacing
 * them and TearDown puts them back. A test normally calls Load with source text, binds a
 * FakeMachine to a class and runs methods through Call. Ordinary reports are collected for
 * Reported to search, while fatal ones leave as exceptions.
 */
#pragma once

#include "VirtualMachine/VMReport.h"
#include "VirtualMachine/VXSimpleVirtualMachine.h"
#include "tools/ScriptAssembler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A fatal report turned into an exception, so that tests see it without ending the process.
struct ScriptFatal
{
    std::string message;
};

// Recording fakes for the script machine's tests: a small native table, a machine that
// installs it, and a fixture that captures reports and restores every program-wide setting.
struct FakeNatives
{
    // One log serves all machines, in the order the natives ran. SetUp empties it.
    static std::vector<std::vector<u32>>& Calls()
    {
        static std::vector<std::vector<u32>> calls;
        return calls;
    }
    // When set, the hook runs inside each recorded native and supplies its result, which lets a
    // test start scripts from within a native call.
    static std::function<u32()>& Hook()
    {
        static std::function<u32()> hook;
        return hook;
    }

    template <u8 Arity>
    static u32 Record(VMNativeArgs* args)
    {
        // The native pops its own arguments. The top counts bytes while base is indexed in words,
        // so with three arguments and top at 12 it drops to 0 and words 0 to 2 are copied in push
        // order.
        args->top -= 4 * Arity;
        std::vector<u32> words(args->base + args->top / 4, args->base + args->top / 4 + Arity);
        // Logged before the hook runs, so natives called from nested scripts appear after this
        // one.
        Calls().push_back(words);
        // Without a hook the result tells the arity: 1003 means a native with three arguments ran.
        return Hook() ? Hook()() : 1000 + Arity;
    }

    static const VMNativeEntry* Table()
    {
        static const VMNativeEntry table[] = {
            {&Record<0>, 0, "Zero", 1},
            {&Record<1>, 1, "One", 1},
            {&Record<2>, 2, "Two", 1},
            {&Record<3>, 3, "Three", 0},
            {&Record<0>, 0, "Zero", 1}, // a second slot of the same name, as the game has
        };
        return table;
    }
    // Must equal the number of rows in Table, since callers pass the two together.
    static constexpr u32 kCount = 5;
};

class FakeMachine : public VXSimpleVirtualMachine
{
public:
    // Called from this constructor because the virtual call reaches the override below only once
    // the object is a FakeMachine. In the base constructor it would not.
    FakeMachine() { InitializeExtensionsOnce(); }
    bool InitializeStaticExtensions() override
    {
        InstallNativeTable(FakeNatives::Table(), FakeNatives::kCount);
        return true;
    }
};

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldTable = VMCore::GetNativeTable();
        m_oldCount = VMCore::GetNativeCount();
        m_oldBudget = VMCore::GetStepBudget();
        VMCore::InstallNativeTable(FakeNatives::Table(), FakeNatives::kCount);
        Reports().clear();
        FakeNatives::Calls().clear();
        FakeNatives::Hook() = nullptr;
        m_oldObserver = VMReport::SetObserver(&Observe);
    }
    void TearDown() override
    {
        // Done first, while the test's own observer and native table are still installed.
        VXSimpleVirtualMachine::Uninitialize();
        VMReport::SetObserver(m_oldObserver);
        VMCore::InstallNativeTable(m_oldTable, m_oldCount);
        VMCore::SetStepBudget(m_oldBudget);
        // A hook often captures locals of the test by reference and must not outlive them.
        FakeNatives::Hook() = nullptr;
    }

    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Observe(u8 fatal, const std::string& message)
    {
        // Throwing keeps control from returning to the code that reported the fatal error.
        if (fatal)
            throw ScriptFatal{message};
        Reports().push_back(message);
    }
    static bool Reported(const std::string& part)
    {
        for (const std::string& report : Reports())
            if (report.find(part) != std::string::npos)
                return true;
        return false;
    }

    static std::vector<u8> Assemble(const std::string& source)
    {
        ScriptAssembler assembler(FakeNatives::Table(), FakeNatives::kCount);
        std::vector<u8> bytes;
        std::string errors;
        // An EXPECT, because the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(assembler.Assemble(source, bytes, errors)) << errors;
        return bytes;
    }
    // Assembles into the shared program and checks every class, as loading a file does.
    static void Load(const std::string& source)
    {
        std::vector<u8> bytes = Assemble(source);
        SCSerialize& program = VXSimpleVirtualMachine::GetProgram();
        program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "test");
        for (auto& scriptClass : program.classes)
            VMCore::CheckClass(*scriptClass, "test");
    }
    // Pushes the arguments in order, so the first is at parameter offset 0. If the method returns
    // no value, the result is whatever an earlier call left in the register.
    static u32 Call(VMCore& machine, const std::string& method, std::vector<u32> args = {})
    {
        for (u32 arg : args)
            machine.PushParameter(&arg, 4);
        EXPECT_TRUE(machine.CallFunction(method));
        u32 value = 0;
        machine.GetReturnValue(value);
        return value;
    }

private:
    const VMNativeEntry* m_oldTable = nullptr;
    u32 m_oldCount = 0;
    u64 m_oldBudget = 0;
    VMReport::Observer m_oldObserver = nullptr;
};
