#pragma once

// A mission script ("StartUp") that reports every call the game makes into it through the
// console print native, which the test replaces by a recorder: "Initialize 0", "Hourglass 3",
// "Check 3" (answering script global 0), "Finalize 1", "PostInitialize 0".

#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptNatives.h"
#include "game/script/TFVirtualMachine.h"
#include "tools/ScriptAssembler.h"

#include <string>
#include <vector>

inline const char* const kRecordingScript = R"(
.class StartUp
.function Initialize
.temp value
.temp code
Initialize: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	T@code :=I 4000
	T@code :=I T@code +I T@value
	NATIVEPARAM T@code
	NATIVECALL ConsolePrint
	RETURN T@value
.function PostInitialize
.temp code
PostInitialize: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@code :=I 5000
	NATIVEPARAM T@code
	NATIVECALL ConsolePrint
	RETURN
.function Hourglass
.temp value
.temp code
Hourglass: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	T@code :=I 1000
	T@code :=I T@code +I T@value
	NATIVEPARAM T@code
	NATIVECALL ConsolePrint
	RETURN T@value
.function CheckVictoryCondition
.temp value
.temp code
.temp zero
CheckVictoryCondition: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	T@code :=I 2000
	T@code :=I T@code +I T@value
	NATIVEPARAM T@code
	NATIVECALL ConsolePrint
	T@zero :=I 0
	NATIVEPARAM T@zero
	NATIVECALL GetScriptGlobal
	T@value := NATIVEGETRETURN
	RETURN T@value
.function ProcessMessage
ProcessMessage: slSizeOfVolatile 0, slSizeOfTemporary 0
	RETURN
.function Finalize
.temp value
.temp code
Finalize: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	T@code :=I 3000
	T@code :=I T@code +I T@value
	NATIVEPARAM T@code
	NATIVECALL ConsolePrint
	RETURN
)";

inline std::vector<std::string>& RecordedCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline u32 RecordScriptCall(VMNativeArgs* args)
{
    auto [code] = TFNativeTable::Pop<1>(args);
    static const char* const kMethods[] = {"?", "Hourglass", "Check", "Finalize", "Initialize", "PostInitialize"};
    RecordedCalls().push_back(std::string(kMethods[code / 1000 % 6]) + " " + std::to_string(code % 1000));
    return 0;
}

// The recording script as bytes of a ".scb" file, with the recorder in the console print's slot.
inline bool AssembleRecordingScript(std::vector<u8>& bytes)
{
    TFVirtualMachine::InstallNatives();
    TFNativeTable::Bind(162, &RecordScriptCall);
    RecordedCalls().clear();
    ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
    std::string errors;
    return assembler.Assemble(kRecordingScript, bytes, errors);
}

// Loads the recording script as the program the machines bind to.
inline bool LoadRecordingScript()
{
    std::vector<u8> bytes;
    if (!AssembleRecordingScript(bytes))
        return false;
    SCSerialize& program = VXSimpleVirtualMachine::GetProgram();
    program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "recording");
    for (auto& scriptClass : program.classes)
        if (!VMCore::CheckClass(*scriptClass, "recording"))
            return false;
    return true;
}

// Empties the program and gives the console print its own body back.
inline void UnloadRecordingScript()
{
    VXSimpleVirtualMachine::Uninitialize();
    TFScriptNatives::Bind();
}
