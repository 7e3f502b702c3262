#include "ScriptTestKit.h"
#include "TempDir.h"

#include "VXLibNG/VXFile.h"

#include <cstring>

namespace
{

// Handles stand for elements by their creation serial: 0 is null and saves as -1.
bool SaveHandle(VXFile* file, u32* value)
{
    i32 serial = *value ? static_cast<i32>(*value) + 100 : -1;
    if (file->Serialize(&serial, 4) != VXFILE_OK)
        return false;
    if (file->IsReading())
        *value = serial < 0 ? 0u : static_cast<u32>(serial - 100);
    return true;
}

const char* kSaved = R"(
.class Saved
.member int count
.member Actor hero
.member float speed
.member Scroll note
.member int after
.function Set
Set: slSizeOfVolatile 0, slSizeOfTemporary 0
	H@count :=I 12
	H@hero :=I 7
	H@speed :=F 1.5
	RETURN
)";

u32 Word(VMCore& machine, u32 offset)
{
    u32 word = 0;
    std::memcpy(&word, machine.GetMembers().GetPtr(offset), 4);
    return word;
}

TEST_F(ScriptTest, MemberVariablesSaveInClassOrderThroughSerializers)
{
    Load(kSaved);
    VMCore::RegisterSerializer("Actor", &SaveHandle);
    VMCore::RegisterSerializer("Actor", nullptr); // a second registration changes nothing
    TempDir folder;
    std::string path = folder / "save.bin";

    FakeMachine machine;
    VXFile file;
    EXPECT_FALSE(machine.SerializeVariables(&file));
    ASSERT_TRUE(machine.Bind("Saved"));
    Call(machine, "Set");
    ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
    // "Scroll" has no serializer: the words before it are written, then the report.
    EXPECT_FALSE(machine.SerializeVariables(&file));
    EXPECT_TRUE(Reported("No serializer found for native type"));
    EXPECT_EQ(file.Close(), VXFILE_OK);
    std::string bytes = TempDir::Read(path);
    ASSERT_EQ(bytes.size(), 12u);
    i32 words[3];
    std::memcpy(words, bytes.data(), 12);
    EXPECT_EQ(words[0], 12);
    EXPECT_EQ(words[1], 107);
    EXPECT_EQ(static_cast<u32>(words[2]), std::bit_cast<u32>(1.5f));

    // Reading back into a fresh instance, with a null handle.
    folder.Write("null.bin", std::string("\x05\0\0\0\xff\xff\xff\xff\0\0\0\0", 12));
    FakeMachine other;
    ASSERT_TRUE(other.Bind("Saved"));
    std::memset(other.GetMembers().GetPtr(4), 0x11, 4);
    ASSERT_EQ(file.Open(folder / "null.bin", VXFILE_READ), VXFILE_OK);
    EXPECT_FALSE(other.SerializeVariables(&file));
    EXPECT_EQ(Word(other, 0), 5u);
    EXPECT_EQ(Word(other, 4), 0u);
}

} // namespace
