/*
 * Checks how TFFontManager reads its table of font names and turns an entry into a loaded font.
 * The fixture makes a temporary game folder the working directory; each test puts font files and a
 * table there and then constructs the manager on it, so the files must be in place first. One test
 * looks at the process-wide font registry before and after the manager's lifetime, and the last
 * runs the font tool to build a full set of demo fonts.
 */
#include "VXLibNG/TFFontManager.h"

#include "VXLibNG/VXBitmapFont.h"
#include "VXLibNG/VXFontGDI.h"
#include "platform/FileSystem.h"
#include "platform/FontRegistry.h"

#include "TempDir.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace
{

// Runs a test inside a fresh folder that holds the game's font folder.
class TFFontManagerTest : public ::testing::Test
{
protected:
    // The old working directory is saved before the switch so that TearDown can go back to it. The
    // listings are dropped because the folders were made directly on disk, behind the back of
    // platform::FileSystem.
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        fonts = dir.Path() + "/Data/Interface/Fonts/";
        std::filesystem::create_directories(fonts);
        platform::FileSystem::ForgetListings();
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir goes away.
    void TearDown() override { std::filesystem::current_path(m_previous); }

    // Call this after the other files are written: it also drops the listings, which makes fonts
    // saved earlier in the test visible to lookups.
    void WriteTable(const std::string& bytes)
    {
        dir.Write("Data/Interface/Fonts/manager.cfg", bytes);
        platform::FileSystem::ForgetListings();
    }

    TempDir dir;
    std::string fonts;

private:
    std::filesystem::path m_previous;
};

} // namespace

TEST_F(TFFontManagerTest, ReadsTheTableLineByLine)
{
    // Covers spaces, tabs, both kinds of line end, blank lines, a line without a colon, one
    // without a comma, a byte that is not valid UTF-8 and a last line without a line end.
    WriteTable("Tooltips : tip.fnt , tip.ttf.fnt\r\n"
               "  Loading\t:\t, load.ttf.fnt \n"
               "Both empty : , \n"
               "\r\n\r\n"
               "Broken line without colon\n"
               "Next: next.fnt\n"
               "Caf\xFF : u.fnt,\n"
               "Tooltips : tip2.fnt, \n"
               "Last : , last ttf.fnt");
    TFFontManager manager(dir.Path());
    // Eight lines hold text, but "Tooltips" stands there twice and the later line replaces the
    // earlier one whole: its empty second file also clears tip.ttf.fnt.
    EXPECT_EQ(manager.GetEntryCount(), 7u);
    struct Case
    {
        const char* name;
        const char* bitmap;
        const char* gdi;
    } cases[] = {
        {"Tooltips", "tip2.fnt", ""},          {"Loading", "", "load.ttf.fnt"}, {"Both empty", "", ""},
        {"Broken line without colon", "", ""}, {"Next", "next.fnt", ""},        {"Caf\xFF", "u.fnt", ""},
        {"Last", "", "last ttf.fnt"},
    };
    for (const Case& c : cases)
    {
        const TFFontEntry* entry = manager.Find(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->bitmapFile, c.bitmap) << c.name;
        EXPECT_EQ(entry->gdiFile, c.gdi) << c.name;
    }
    // Names match by exact case.
    EXPECT_EQ(manager.Find("tooltips"), nullptr);
    EXPECT_EQ(TFFontManager::Trim(" \t a b \t"), "a b");
    EXPECT_EQ(TFFontManager::Trim(" \t "), "");
}

TEST_F(TFFontManagerTest, GetFontMakesANewFontOfTheTablesKind)
{
    VXBitmapFont bitmap;
    bitmap.SetName("Tip");
    bitmap.SetHeight(2);
    bitmap.GetGlyphs()[u'a'] = VXBitmapGlyph{0, 1, 0, 0};
    FillPicture(bitmap.GetColorPicture(), 1, 2, {0xFFFF, 0xFFFF});
    FillPicture(bitmap.GetAlphaPicture(), 1, 2, {0xFFFF, 0xFFFF});
    ASSERT_TRUE(bitmap.Save(fonts + "tip.fnt"));
    VXFontGDI gdi;
    gdi.SetName("Load");
    gdi.SetFace("Arial");
    gdi.SetHeight(14);
    // Saved in another case than the table's load.ttf.fnt, so the lookup has to ignore case in
    // file names.
    ASSERT_TRUE(gdi.Save(fonts + "Load.TTF.fnt"));
    std::filesystem::create_directories(dir.Path() + "/Data/secret");
    // A good font is placed where the "Outside" entry leads, two levels up from the font folder. A
    // null result there then means that the path was refused, not that the file was absent.
    ASSERT_TRUE(bitmap.Save(dir.Path() + "/Data/secret/tip.fnt"));
    // "Tooltips" names both kinds and must give the bitmap font; "Loading" has no bitmap file and
    // falls to the GDI font.
    WriteTable("Tooltips : tip.fnt , load.ttf.fnt\n"
               "Loading : , load.ttf.fnt\n"
               "Empty : ,\n"
               "Outside : ..\\..\\secret\\tip.fnt,\n"
               "Absolute : , /etc/passwd\n");
    TFFontManager manager(dir.Path());

    std::unique_ptr<VXFont> tooltips = manager.GetFont("Tooltips");
    ASSERT_NE(tooltips, nullptr);
    EXPECT_TRUE(tooltips->IsBitmapFont());
    EXPECT_TRUE(tooltips->IsLoaded());
    EXPECT_STREQ(tooltips->GetName(), "Tip");
    std::unique_ptr<VXFont> again = manager.GetFont("Tooltips");
    // The first font is still alive here, so differing addresses prove that each call made its own
    // object, which the caller owns.
    EXPECT_NE(again.get(), tooltips.get());

    std::unique_ptr<VXFont> loading = manager.GetFont("Loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->IsBitmapFont());
    EXPECT_TRUE(loading->IsLoaded());
    EXPECT_EQ(loading->GetHeight(), 14u);

    EXPECT_EQ(manager.GetFont("Empty"), nullptr);
    EXPECT_EQ(manager.GetFont("Unknown"), nullptr);
    EXPECT_EQ(manager.GetFont("Outside"), nullptr);
    EXPECT_EQ(manager.GetFont("Absolute"), nullptr);
}

TEST_F(TFFontManagerTest, MissingTableAndTheGamesTrueTypeFiles)
{
    // The copies carry the game's file names but keep their DejaVu family names. Looking up the
    // family and comparing the file name of the result shows whether the registry answers with the
    // copy or with another file.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", fonts + "MERLINN.TTF");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                               fonts + "MSGOTHIC.TTF");
    platform::FileSystem::ForgetListings();
    {
        // The inner scope ends the manager's life, so that the checks after it see what its
        // destructor leaves in the registry.
        TFFontManager manager(dir.Path());
        EXPECT_EQ(manager.GetEntryCount(), 0u);
        EXPECT_EQ(manager.GetFont("Tooltips"), nullptr);
        EXPECT_EQ(
            std::filesystem::path(platform::FontRegistry::Find("DejaVu Serif", false, false).path).filename(),
            "MERLINN.TTF");
    }
    // The manager takes its files back, except the two that it leaves registered.
    EXPECT_NE(
        std::filesystem::path(platform::FontRegistry::Find("DejaVu Serif", false, false).path).filename(),
        "MERLINN.TTF");
    EXPECT_EQ(
        std::filesystem::path(platform::FontRegistry::Find("DejaVu Sans Mono", true, false).path).filename(),
        "MSGOTHIC.TTF");
    // The registry outlives the test, so this entry must go before the temporary folder does, or
    // later lookups could get a path into it.
    platform::FontRegistry::RemoveFontFile(fonts + "MSGOTHIC.TTF");
}

TEST_F(TFFontManagerTest, DemoFontsServeEveryNameTheGameAsksFor)
{
    std::string tool = std::string(TF_BINARY_DIR) + "/make_bitmap_font";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "the font tool is not built";
    ASSERT_EQ(std::system((tool + " --demo " + dir.Path() + " > /dev/null").c_str()), 0);
    // The tool is a separate process, so the files it wrote are unknown to listings taken earlier.
    platform::FileSystem::ForgetListings();
    TFFontManager manager(dir.Path());
    for (const char* name : {"Tooltips", "Loading", "Version", "PopupScroll", "Titbits", "Background", "PCPortrait",
                             "MenuText", "EditField", "MissionTitle", "Debrief", "Default", "ListDefault",
                             "ListFocused", "ListSelected", "MenuButtonEnabled", "MenuButtonDisabled"})
    {
        std::unique_ptr<VXFont> font(manager.GetFont(name));
        ASSERT_NE(font, nullptr) << name;
        EXPECT_TRUE(font->IsLoaded()) << name;
        // A width above zero shows that the font has usable glyphs, not just a file that loads.
        EXPECT_GT(font->GetTextWidth(u"Wendmoor"), 0) << name;
    }
}
