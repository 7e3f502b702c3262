/*
 * Checks which language folder SelectLanguageFolder adds to the file search paths and which values
 * WriteVersionRecord stores in the settings. Each test runs inside a temporary game folder with
 * its own configuration folder: it creates folders and perhaps a Language value, then looks at the
 * outcome.
 */
#include "game/start/TFStartupRecord.h"
#include "game/start/TFVersionRecord.h"

#include "ScopedEnvironment.h"
#include "ScopedSearchPaths.h"
#include "TempDir.h"
#include "VXLibNG/VXFile.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{

// A temporary configuration folder and game folder, the latter current while the test runs.
class VersionRecord : public ::testing::Test
{
protected:
    // Writing the .keep file creates the game folder that chdir enters; the old folder is noted
    // first for TearDown().
    void SetUp() override
    {
        m_game = m_dir / "game";
        m_dir.Write("game/.keep", "");
        ASSERT_NE(getcwd(m_previous, sizeof m_previous), nullptr);
        ASSERT_EQ(chdir(m_game.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(m_previous), 0); }
    void Folder(const std::string& name) { m_dir.Write("game/" + name + "/.keep", ""); }
    void Language(const std::string& value)
    {
        platform::Settings key;
        ASSERT_TRUE(key.Open(kProductKey, true));
        ASSERT_TRUE(key.SetString("Language", value));
    }
    // The search folder that SelectLanguageFolder added, "" when none.
    std::string Selected()
    {
        // Compares the list's length before and after, since the last path counts as selected only
        // if the call added one.
        size_t before = VXFile::GetSearchPaths().size();
        SelectLanguageFolder();
        const auto& paths = VXFile::GetSearchPaths();
        return paths.size() > before ? paths.back() : std::string();
    }

    // Has to stand before m_config, whose initializer uses it; members are built in the order of
    // declaration.
    TempDir m_dir;
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", (m_dir / "config").c_str()};
    ScopedSearchPaths m_searchPaths; // SelectLanguageFolder adds one
    std::string m_game;
    char m_previous[4096] = {};
};

TEST_F(VersionRecord, KeyNamesTheLanguageFolder)
{
    Folder("1031");
    Folder("1036");
    Language("1036");
    EXPECT_EQ(Selected(), "1036");
}

TEST_F(VersionRecord, FixedListWhenTheKeyNamesNone)
{
    Folder("3082");
    Folder("1036");
    // 1036 wins although 3082 was created first: the list decides, not the folders' age.
    EXPECT_EQ(Selected(), "1036");
}

TEST_F(VersionRecord, LanguageOutsideTheGameFolderIsNotTaken)
{
    // This folder exists beside the game folder, so the value is not refused merely for naming
    // nothing.
    m_dir.Write("1031/.keep", "");
    Folder("3082");
    Language("../1031");
    EXPECT_EQ(Selected(), "3082");
}

TEST_F(VersionRecord, LanguageValueLongerThanItsBufferFallsBack)
{
    // The folder exists too, which leaves the value's length as the reason for falling back to
    // 1049.
    Folder("123456789012");
    Folder("1049");
    Language("123456789012"); // 13 bytes with its NUL
    EXPECT_EQ(Selected(), "1049");
}

TEST_F(VersionRecord, NoLanguageFolderAddsNone)
{
    // Neither name is in the fixed list.
    Folder("1033");
    Folder("0000");
    EXPECT_EQ(Selected(), "");
}

TEST_F(VersionRecord, WritesTheVersionValuesKeepingOthers)
{
    Language("1036");
    g_startupRecord.Fill();
    EXPECT_TRUE(WriteVersionRecord());
    platform::Settings key;
    ASSERT_TRUE(key.Open(kProductKey, false));
    EXPECT_EQ(key.Path(), m_dir / "config/Veltrax Software/Tavish Fenn 1.0.cfg");
    // A starting value that no check expects, so a query that leaves it untouched cannot pass.
    u32 number = 99;
    std::string text;
    EXPECT_TRUE(key.QueryNumber("Major Version", number));
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(key.QueryNumber("Minor Version", number));
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(key.QueryNumber("Build", number));
    EXPECT_EQ(number, 0u);
    EXPECT_TRUE(key.QueryString("ID", text));
    EXPECT_EQ(text, "v1.1.000 ()");
    EXPECT_TRUE(key.QueryString("Path", text));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(text, cwd);
    EXPECT_TRUE(key.QueryString("Language", text));
    EXPECT_EQ(text, "1036");
}

} // namespace
