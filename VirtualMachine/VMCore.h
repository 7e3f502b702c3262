#pragma once

#include "VirtualMachine/SCSerialize.h"
#include "VirtualMachine/VMArray.h"
#include "VirtualMachine/VMQuad.h"

#include <string>
#include <string_view>
#include <vector>

class VXFile;

// Saves or loads one member word of a native type (an element or location handle); false
// when the file transfer failed.
using VMSerializer = bool (*)(VXFile* file, u32* value);

// The interpreter of the script classes. The game calls a method by name: PushParameter once
// per argument word, CallFunction, then GetReturnValue. Every class is checked once before it
// can be bound (SCValidator), so the run loop checks nothing per quad. Frames live in one
// stack per machine, sized at a call from the game for the deepest call chain of the method
// and grown by recursive calls; a script call past kMaxCallDepth frames is reported and the
// call from the game abandoned. A settable budget of backward jumps and script calls ends a
// script that loops or recurses for ever.
class VMCore
{
public:
    static constexpr u32 kParameterBlockBytes = 64;
    // Script calls made from natives inside script calls, over all machines.
    static constexpr u32 kMaxNesting = 16;
    // Frames of one machine, calls from the game included.
    static constexpr u32 kMaxCallDepth = 256;
    static constexpr u64 kDefaultStepBudget = 1000000;

    VMCore(SCSerialize* program, VMArray* globals);
    virtual ~VMCore();
    VMCore(const VMCore&) = delete;
    VMCore& operator=(const VMCore&) = delete;

    // Fills the native table; the machine's own has none.
    virtual bool InitializeStaticExtensions();
    // Called once by each owner after constructing its machine: the first machine of the
    // process (or the first after all were destroyed) fills the table.
    bool InitializeExtensionsOnce();

    bool Bind(std::string_view className);
    bool Unbind();
    // Appends bytes to the next call's parameters; refused past 16 words.
    bool PushParameter(const void* source, u32 size);
    // Runs a method of the bound class to its return. A missing method or an unbound machine
    // is reported and runs nothing (the return register keeps its value).
    bool CallFunction(std::string_view name);
    bool HasFunction(std::string_view name) const;
    void GetReturnValue(u32& value) const { value = m_returnRegister; }
    // Saves or loads the bound class's member words in class order, native types through
    // their registered serializers. False when unbound, when a serializer is missing or a
    // transfer failed.
    bool SerializeVariables(VXFile* file);

    const SCClass* GetBoundClass() const { return m_boundClass; }
    const SCFunction* GetCurrentFunction() const { return m_currentFunction; }
    VMArray& GetMembers() { return m_members; }
    u32 GetFrameCount() const { return static_cast<u32>(m_frames.size()); }
    u32 GetNativeResult() const { return m_nativeResult; }

    // One program-wide table, installed by InitializeStaticExtensions and kept for the life
    // of the program (it never dangles when the last machine goes).
    static void InstallNativeTable(const VMNativeEntry* entries, u32 count);
    static const VMNativeEntry* GetNativeTable() { return s_natives; }
    static u32 GetNativeCount() { return s_nativeCount; }
    static u32 GetMachineCount() { return s_machineCount; }

    // Backward jumps and script calls allowed to one call from the game, nested calls
    // included.
    static void SetStepBudget(u64 budget);
    static u64 GetStepBudget();

    // Registers a serializer for a native type name; a second registration of a name is
    // ignored.
    static void RegisterSerializer(const std::string& typeName, VMSerializer serializer);
    static VMSerializer FindSerializer(const std::string& typeName);

    // Checks a class before first use; a broken class is fatal, naming the source, the class,
    // the quad and the rule.
    static bool CheckClass(SCClass& scriptClass, const std::string& sourceName);
    // Logs "native %d (%s) not available yet" once per game for a native whose target is
    // missing; the log starts afresh with ResetUnavailableLog.
    static void LogUnavailableNative(u32 id);
    static void ResetUnavailableLog();

private:
    struct Frame
    {
        u32 base;          // byte offset of the frame's parameter block in the stack
        u32 volatileBytes; // S follows the parameters, T follows S
        u32 end;           // first byte after T: where the next frame's parameters go
        u32 returnIndex;   // quad to resume at; kGameReturn for a call from the game
        u32 returnValue;   // written by a callee's Q_RETURNVALUE
    };
    static constexpr u32 kGameReturn = 0xFFFFFFFFu;

    void Run(const SCFunction* entry);
    void EnsureStack(u32 bytes);
    u8* StackBytes() { return reinterpret_cast<u8*>(m_stack.data()); }

    SCSerialize* m_program;
    VMArray* m_globals;
    std::vector<Frame> m_frames;
    std::vector<u32> m_stack;
    u32 m_pendingBytes = 0;
    VMArray m_members;
    u32 m_pc = 0;
    u32 m_returnRegister = 0;
    u32 m_nativeWords[VMNativeArgs::kCapacityWords] = {};
    VMNativeArgs m_nativeArgs;
    u32 m_nativeResult = 0;
    SCClass* m_boundClass = nullptr;
    const SCFunction* m_currentFunction = nullptr;
    u32 m_running = 0;
    bool m_counted = false;

    static const VMNativeEntry* s_natives;
    static u32 s_nativeCount;
    static u32 s_machineCount;
};
