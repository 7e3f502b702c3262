/*
 * Checks how compiled script programs are loaded from bytes and from .scb files, saved again and
 * refused when damaged. Sources are assembled to bytes, loaded into an SCSerialize, inspected
 * through its classes and written back for a byte-by-byte comparison. Loading appends to the
 * classes already there, so a test that needs a clean program makes its own or uninitializes the
 * shared one. Fatal errors arrive as a ScriptFatal exception in the ScriptTest cases, while the
 * last test runs a child process to see the program really end.
 */
#include "ChildProcess.h"
#include "ScriptTestKit.h"
#include "TempDir.h"

#include <cstring>

namespace
{

// Builds the 16-byte file header: magic in bytes 0-7, version in 8-11, class count in 12-15. The
// magic is copied without its terminator and must have at least 8 characters.
std::vector<u8> Header(float version, i32 classCount, const char* magic = "VXSCRIPT")
{
    std::vector<u8> bytes(16);
    std::memcpy(bytes.data(), magic, 8);
    std::memcpy(bytes.data() + 8, &version, 4);
    std::memcpy(bytes.data() + 12, &classCount, 4);
    return bytes;
}

// Gate covers members, a fixed offset, extra words and a local; Tower is a second class with the
// bare minimum.
const char* kTwoClasses = R"(
.class Gate first="north"
.member int open
.member Actor keeper
.member float angle offset=12
.function Initialize words=1,2,3,4
.local x
Initialize: slSizeOfVolatile auto, slSizeOfTemporary 0
	S@x :=I 1
	H@open := S@x
	RETURN H@open
.class Tower
.function Initialize
Initialize: slSizeOfVolatile 0, slSizeOfTemporary 0
	RETURN
)";

// What a load must end with: the fatal message, or none.
std::string FatalOf(const std::vector<u8>& bytes)
{
    // A new program for each call, so classes from an earlier load cannot affect the result.
    SCSerialize program;
    try
    {
        program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "bytes");
    }
    catch (const ScriptFatal& fatal)
    {
        return fatal.message;
    }
    // An empty string means the load succeeded; callers rely on that.
    return std::string();
}

TEST_F(ScriptTest, AnEmptyProgramIsSixteenBytes)
{
    std::vector<u8> bytes = Header(1.5f, 0);
    // The shared program, because FakeMachine binds its classes from there.
    SCSerialize& program = VXSimpleVirtualMachine::GetProgram();
    EXPECT_EQ(program.LoadFromBytes(bytes.data(), 16, "empty"), 16u);
    EXPECT_TRUE(program.classes.empty());
    FakeMachine machine;
    EXPECT_FALSE(machine.Bind("StartUp"));
    EXPECT_EQ(program.SaveToBytes(), bytes);
}

TEST_F(ScriptTest, BadHeadersAndShortOrOverlongRecordsAreFatal)
{
    EXPECT_EQ(FatalOf(Header(1.25f, 0)), "File version of .scb not good expecting 1.500000 got 1.250000.\n");
    EXPECT_EQ(FatalOf(Header(1.5f, 0, "VXSCRIPX")), "Trying to load a corrupted file script file\n");
    EXPECT_NE(FatalOf(Header(1.5f, -1)).find("class count -1"), std::string::npos);
    // A million classes cannot fit in a file that ends after its header, so the count is checked
    // against the size.
    EXPECT_NE(FatalOf(Header(1.5f, 1000000)).find("does not fit"), std::string::npos);

    std::vector<u8> longName = Header(1.5f, 1);
    i32 length = 300;
    longName.insert(longName.end(), reinterpret_cast<u8*>(&length), reinterpret_cast<u8*>(&length) + 4);
    // 400 bytes follow the claimed 300, so the refusal is about the length itself and not about
    // missing data. Offset 16 is the first byte after the header.
    longName.resize(longName.size() + 400, 'a');
    EXPECT_NE(FatalOf(longName).find("name of 300 bytes at offset 16"), std::string::npos);

    // Every cut of a valid file stops with a fatal report naming the file and an offset.
    std::vector<u8> whole = Assemble(kTwoClasses);
    ASSERT_EQ(FatalOf(whole), "");
    // Starts at 0, so cuts inside the header are covered too, and stops one byte short of the
    // whole file, which loads.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        std::string fatal = FatalOf(cut);
        EXPECT_NE(fatal.find("Script file bytes:"), std::string::npos) << size << ": " << fatal;
    }
}

TEST_F(ScriptTest, FilesReadBackAndAppend)
{
    std::vector<u8> bytes = Assemble(kTwoClasses);
    SCSerialize program;
    EXPECT_EQ(program.LoadFromBytes(bytes.data(), static_cast<u32>(bytes.size()), "a"), bytes.size());
    ASSERT_EQ(program.classes.size(), 2u);
    const SCClass* gate = program.FindClass("Gate");
    EXPECT_EQ(gate, program.classes[0].get());
    EXPECT_EQ(gate->firstString, "north");
    // The last member starts at its given offset 12 and takes 4 bytes: 12 + 4 = 16.
    EXPECT_EQ(gate->memberSize, 16);
    // Members only: the local x of Initialize is not counted here.
    ASSERT_EQ(gate->variables.size(), 3u);
    EXPECT_EQ(gate->variables[1]->type.GetTypeName(), "Actor");
    EXPECT_EQ(gate->variables[0]->type.GetTypeName(), "int");
    EXPECT_EQ(gate->variables[2]->offset, 12);
    const SCFunction* init = gate->FindFunction("Initialize");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->entry, 0);
    EXPECT_EQ(init->words[2], 3);
    EXPECT_EQ(init->word4, 4);
    // The source says auto, and the single local x makes it 4.
    EXPECT_EQ(init->volatileSize, 4);
    EXPECT_EQ(program.FindClass("gate"), nullptr);

    // Write, read, write: the same bytes.
    EXPECT_EQ(program.SaveToBytes(), bytes);

    // A second file appends its classes; of two same-name classes the first in order wins.
    std::vector<u8> more = Assemble(".class Gate\n");
    program.LoadFromBytes(more.data(), static_cast<u32>(more.size()), "b");
    ASSERT_EQ(program.classes.size(), 3u);
    EXPECT_EQ(program.classes[2]->className, "Gate");
    EXPECT_EQ(program.FindClass("Gate"), program.classes[0].get());
}

TEST_F(ScriptTest, InitializeLoadsTheFileOnceAgainAfterUninitialize)
{
    TempDir folder;
    std::vector<u8> bytes = Assemble(kTwoClasses);
    folder.Write("Mission.scb", std::string(bytes.begin(), bytes.end()));
    // The path has no extension although the file is Mission.scb; Initialize adds it.
    std::string path = folder / "Mission";
    VXSimpleVirtualMachine::Initialize(path);
    EXPECT_EQ(VXSimpleVirtualMachine::GetProgram().classes.size(), 2u);
    // Without this clearing, the second Initialize would append the same file and leave 4 classes
    // instead of 2.
    VXSimpleVirtualMachine::Uninitialize();
    VXSimpleVirtualMachine::Initialize(path);
    EXPECT_EQ(VXSimpleVirtualMachine::GetProgram().classes.size(), 2u);
    FakeMachine machine;
    EXPECT_TRUE(machine.Bind("Gate"));
    // A missing file leaves the program as it was.
    VXSimpleVirtualMachine::Initialize(folder / "Nowhere");
    EXPECT_EQ(VXSimpleVirtualMachine::GetProgram().classes.size(), 2u);
    // Overlong paths are refused before any open.
    EXPECT_EQ(VXSimpleVirtualMachine::GetProgram().Load(std::string(124, 'a')), 0u);
}

// The DISABLED_ prefix keeps this out of normal runs, because it ends the process. It is a plain
// TEST, without the ScriptTest fixture.
TEST(SCSerializeChild, DISABLED_BadVersionEndsTheProgram)
{
    std::vector<u8> bytes = Header(1.25f, 0);
    SCSerialize program;
    program.LoadFromBytes(bytes.data(), 16, "child");
}

TEST(SCSerialize, BadVersionEndsTheProgram)
{
    TempDir folder;
    std::string errors;
    // Runs the disabled test by name in its own process, so its end shows up as an exit code and
    // error text here.
    EXPECT_EQ(RunTestInFolder(folder.Path(), "SCSerializeChild.DISABLED_BadVersionEndsTheProgram", &errors), 255);
    EXPECT_NE(errors.find("File version of .scb not good expecting 1.500000 got 1.250000."), std::string::npos);
}

} // namespace
