/*
 * Exercises a store that keeps each registry-style key in its own file under the configuration
 * folder. The fixture points XDG_CONFIG_HOME at a temporary folder before each test body runs, so
 * keys are created there. Values are set through one Settings object and queried through another
 * opened later, so the checks don't lean on the writer's own state.
 */
#include "platform/Settings.h"

#include "ScopedEnvironment.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using platform::Settings;

namespace
{

class SettingsFile : public ::testing::Test
{
protected:
    // Must stay the first member: m_config's initializer takes its path, and since members are
    // destroyed in reverse order the folder outlives the variable naming it.
    TempDir m_dir;
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", m_dir.Path().c_str()};
    ScopedEnvironment m_home{"HOME", std::getenv("HOME")};
};

TEST_F(SettingsFile, OneFilePerKeyUnderTheConfigurationFolder)
{
    EXPECT_EQ(Settings::PathForKey("Software\\Maker\\Product 1.0"), m_dir / "Maker/Product 1.0.cfg");
    // The ".." parts are dropped, not resolved: resolving them would lose "Maker" and give X.cfg.
    EXPECT_EQ(Settings::PathForKey("Software\\..\\Maker\\..\\X"), m_dir / "Maker/X.cfg");
    m_config.Set(nullptr);
    m_home.Set("/home/someone");
    EXPECT_EQ(Settings::ConfigFolder(), "/home/someone/.config");
}

TEST_F(SettingsFile, ValuesKeepTheirTypeAcrossOpenings)
{
    Settings key;
    EXPECT_FALSE(key.Open("Software\\M\\P", false));
    ASSERT_TRUE(key.Open("Software\\M\\P", true));
    EXPECT_TRUE(key.SetString("Text", "a=b\\c\nd"));
    EXPECT_TRUE(key.SetNumber("Number", 0xFFFFFFFFu));
    EXPECT_TRUE(key.SetString("Name = odd", ""));
    EXPECT_TRUE(key.SetNumber("#Hash", 7));
    EXPECT_TRUE(key.SetString("\\#", "x"));

    Settings again;
    ASSERT_TRUE(again.Open("Software\\M\\P", false));
    std::string text;
    uint32_t number = 0;
    EXPECT_TRUE(again.QueryString("Text", text));
    EXPECT_EQ(text, "a=b\\c\nd");
    EXPECT_TRUE(again.QueryNumber("Number", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);
    EXPECT_TRUE(again.QueryString("Name = odd", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(again.QueryNumber("#Hash", number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(again.QueryString("\\#", text));
    EXPECT_EQ(text, "x");
    EXPECT_FALSE(again.QueryNumber("Text", number));
    EXPECT_FALSE(again.QueryString("Missing", text));

    std::vector<uint8_t> raw;
    EXPECT_TRUE(again.QueryRaw("Number", raw));
    EXPECT_EQ(raw, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(again.QueryRaw("Name = odd", raw));
    // The raw form of an empty string is one zero byte, its terminator, not an empty vector.
    EXPECT_EQ(raw, std::vector<uint8_t>{0});
}

TEST_F(SettingsFile, TwoHoldersOfOneKeyKeepEachOthersValues)
{
    Settings a;
    Settings b;
    ASSERT_TRUE(a.Open("Software\\M\\P", true));
    ASSERT_TRUE(b.Open("Software\\M\\P", true));
    EXPECT_TRUE(a.SetNumber("First", 1));
    // b was opened before "First" existed, so saving only what b saw at its opening would erase
    // a's value.
    EXPECT_TRUE(b.SetNumber("Second", 2));
    Settings c;
    ASSERT_TRUE(c.Open("Software\\M\\P", false));
    uint32_t n = 0;
    EXPECT_TRUE(c.QueryNumber("First", n));
    EXPECT_EQ(n, 1u);
    EXPECT_TRUE(c.QueryNumber("Second", n));
    EXPECT_EQ(n, 2u);
}

// A writer killed while saving leaves its "<file>.tmp<pid>"; the next opening removes it, but
// not the temporary of a writer that still runs.
TEST_F(SettingsFile, ADeadWritersTemporaryGoesAtTheNextOpening)
{
    Settings key;
    ASSERT_TRUE(key.Open("Software\\M\\P", true));
    key.Close();
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    // Reaping the child matters: until then it stays a zombie whose process ID still exists.
    waitpid(dead, nullptr, 0);
    const std::string path = Settings::PathForKey("Software\\M\\P");
    const std::string left = path + ".tmp" + std::to_string(dead);
    // The parent of the test process stands in for a writer that still runs.
    const std::string running = path + ".tmp" + std::to_string(getppid());
    m_dir.Write("M/P.cfg.tmp" + std::to_string(dead), "half");
    m_dir.Write("M/P.cfg.tmp" + std::to_string(getppid()), "being written");
    ASSERT_TRUE(key.Open("Software\\M\\P", false));
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(running));
}

} // namespace
