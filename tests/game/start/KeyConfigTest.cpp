/*
 * Checks how TFKeyConfig loads, saves, searches and copies its key codes, using real files in a
 * temporary game folder. Each test starts with no key set file, writes the ones it needs, then
 * builds a config, whose constructor already tries to load keyset1.cfg. KeySetFile builds the
 * expected bytes independently of the class, so it serves both as input for loading and as the
 * reference for saving.
 */
#include "game/start/TFKeyConfig.h"

#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXMD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace
{

// Runs each test in a fresh game folder with "Data\Configuration".
class KeyConfig : public ::testing::Test
{
protected:
    // The config opens its files by relative path, so the working directory has to be the
    // temporary folder before a test constructs one.
    void SetUp() override
    {
        m_dir.Write("Data/Configuration/.keep", "");
        ASSERT_NE(getcwd(m_previous, sizeof m_previous), nullptr);
        ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_previous), 0); }

    std::string Bytes(const std::string& name)
    {
        return TempDir::Read(m_dir / ("Data/Configuration/" + name));
    }

    // Builds a file image of 76 bytes: a 16-byte digest as signature, the set number in 2 bytes,
    // then 29 words of 2 bytes, low byte first. With first = 100, slots 0 to 27 hold 100 to 127
    // and the spare 29th word holds 0.
    static std::string KeySetFile(u16 setNumber, u16 first)
    {
        VXMD5 digest = ComputeStringDigest("TFKeyConfig");
        std::string bytes(reinterpret_cast<const char*>(digest.GetDigest()), 16);
        bytes += char(setNumber & 0xFF);
        bytes += char(setNumber >> 8);
        for (u16 i = 0; i < 29; ++i)
        {
            u16 code = i < 28 ? static_cast<u16>(first + i) : 0;
            bytes += char(code & 0xFF);
            bytes += char(code >> 8);
        }
        return bytes;
    }

    TempDir m_dir;
    char m_previous[4096] = {};
};

TEST_F(KeyConfig, WithoutKeySetFilesEverySlotIsUnbound)
{
    TFKeyConfig config;
    EXPECT_EQ(config.GetSetNumber(), 2);
    for (u16 slot = 0; slot < TFKeyConfig::GetBindingCount(); ++slot)
        EXPECT_EQ(*config.GetKeyPtr(slot), 0);
    // Code 0 is searched like any other code, and slot 0 is the first one holding it.
    EXPECT_EQ(config.FindBinding(0), 0);
}

TEST_F(KeyConfig, ConstructorLoadsKeySetOneAndSetTwoIsTakenOnRequest)
{
    // The stored numbers 77 and 9 differ from the 2 and 3 expected below, which shows that the set
    // number follows from the requested index: 0 gives 2, 1 gives 3.
    m_dir.Write("Data/Configuration/keyset1.cfg", KeySetFile(77, 100));
    m_dir.Write("Data/Configuration/keyset2.cfg", KeySetFile(9, 200));
    TFKeyConfig config;
    EXPECT_EQ(config.GetSetNumber(), 2);
    EXPECT_EQ(*config.GetKeyPtr(KeyZoomIn), 100);
    EXPECT_EQ(*config.GetKeyPtr(KeyQuickLoad), 127);
    config.Load(1, false);
    EXPECT_EQ(config.GetSetNumber(), 3); // whatever number the file holds
    EXPECT_EQ(*config.GetKeyPtr(KeyZoomIn), 200);
    // Any other set has no file: reported, nothing changes.
    config.Load(2, false);
    EXPECT_EQ(config.GetSetNumber(), 3);
    EXPECT_EQ(*config.GetKeyPtr(KeyZoomIn), 200);
}

TEST_F(KeyConfig, WritesSeventySixBytesThatReadBack)
{
    TFKeyConfig config;
    for (u16 slot = 0; slot < TFKeyConfig::GetBindingCount(); ++slot)
        *config.GetKeyPtr(slot) = static_cast<u16>(slot + 1);
    config.SetSetNumber(3);
    // With true as the second argument Load writes the file instead of reading it.
    config.Load(1, true);
    EXPECT_EQ(config.GetSetNumber(), 3);
    EXPECT_EQ(Bytes("keyset2.cfg"), KeySetFile(3, 1));

    TFKeyConfig other;
    other.Load(1, false);
    EXPECT_EQ(std::memcmp(other.GetBlock(), config.GetBlock(), TFKeyConfig::kBlockSize), 0);
}

TEST_F(KeyConfig, FindBindingGivesTheLowestSlot)
{
    TFKeyConfig config;
    *config.GetKeyPtr(5) = 30;
    *config.GetKeyPtr(9) = 30;
    EXPECT_EQ(config.FindBinding(30), 5);
    // 65535 is the answer for a code that no slot holds.
    EXPECT_EQ(config.FindBinding(31), 65535);
    EXPECT_EQ(config.FindBinding(0), 0);
    for (u16 slot = 0; slot < 28; ++slot)
        *config.GetKeyPtr(slot) = static_cast<u16>(slot + 1);
    EXPECT_EQ(config.FindBinding(0), 65535); // the spare word is no slot
}

TEST_F(KeyConfig, CopiesAreIndependent)
{
    TFKeyConfig a;
    *a.GetKeyPtr(3) = 44;
    a.SetSetNumber(3);
    TFKeyConfig b(a);
    TFKeyConfig c;
    c = a;
    *a.GetKeyPtr(3) = 1;
    EXPECT_EQ(*b.GetKeyPtr(3), 44);
    EXPECT_EQ(*c.GetKeyPtr(3), 44);
    EXPECT_EQ(b.GetSetNumber(), 3);
    EXPECT_EQ(c.GetSetNumber(), 3);
}

TEST_F(KeyConfig, ShortFileKeepsWhatWasRead)
{
    // 30 bytes cover the signature, the set number and only 12 of the 58 bytes of key codes.
    std::string bytes = KeySetFile(2, 50).substr(0, 30);
    m_dir.Write("Data/Configuration/keyset1.cfg", bytes);
    TFKeyConfig config;
    VXFile file;
    ASSERT_EQ(file.Open("Data\\Configuration\\keyset1.cfg", VXFILE_READ), VXFILE_OK);
    // A number the file does not hold, so that the 2 below can only come from reading it.
    config.SetSetNumber(9);
    EXPECT_FALSE(config.Serialize(file));
    EXPECT_EQ(config.GetSetNumber(), 2); // read before the block failed
}

TEST_F(KeyConfig, WrongSignatureIsFatal)
{
    std::string bytes = KeySetFile(2, 50);
    // One flipped bit in the signature is enough to end the process with code 255; EXPECT_EXIT
    // runs the constructor in a child process.
    bytes[0] ^= 1;
    m_dir.Write("Data/Configuration/keyset1.cfg", bytes);
    EXPECT_EXIT({ TFKeyConfig config; }, ::testing::ExitedWithCode(255), "");
}

TEST_F(KeyConfig, ASlotPastTheSpareWordIsFatal)
{
    TFKeyConfig config;
    *config.GetKeyPtr(TFKeyConfig::GetBindingCount()) = 7; // the spare word
    EXPECT_EQ(config.GetBlock()[28], 7);
    EXPECT_EXIT(config.GetKeyPtr(29), ::testing::ExitedWithCode(255), "Key binding slot 29 is out of range");
}

} // namespace
