/*
 * Checks how the loading screen finds its pack, reads its pictures and uncovers the full picture
 * over the empty one as progress grows. The fixture points the startup record at a temporary
 * folder, where the tests write their packs; they then show the screen, set its done value and
 * compare single pixels after Update. The screen is one shared instance, so the fixture hides it
 * and puts the record back after each test. The case that ends the program runs in a child
 * process.
 */
#include "ChildProcess.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/WidgetFixture.h"
#include "game/start/TFLoadingScreen.h"
#include "game/start/TFStartupRecord.h"

#include <filesystem>

namespace
{

// The empty picture tells every pixel's place: 9 bits of x, 7 of y.
u16 Place(u32 x, u32 y)
{
    // Columns up to 511 stay distinct, but rows repeat every 128: row 269 is stored as 13.
    // Place(40, 30) is 40 + 30 * 512 = 15400.
    return static_cast<u16>((x & 0x1FF) | ((y & 0x7F) << 9));
}

constexpr u16 kFull = 0x1234;

class LoadingScreenTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        m_saved = g_startupRecord;
        g_startupRecord.levelsFolder = dir / "Levels";
        g_startupRecord.interfaceFolder = dir / "Interface";
        std::filesystem::create_directories(dir / "Levels/04");
        std::filesystem::create_directories(dir / "Interface");
    }
    void TearDown() override
    {
        // Runs even when an ASSERT left the test early, so the shared screen does not stay shown
        // for the next test.
        TFLoadingScreen::Instance().Hide();
        g_startupRecord = m_saved;
        WidgetFixture::TearDown();
    }

    VXPicture16* Picture(u16 width, u16 height, u16 (*colour)(u32 x, u32 y))
    {
        std::vector<u16> words;
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                words.push_back(colour(x, y));
        // The fixture owns the picture; the unique_ptr keeps the returned address valid while the
        // vector grows.
        pictures.push_back(std::make_unique<VXPicture16>());
        FillPicture(*pictures.back(), width, height, words);
        return pictures.back().get();
    }

    // A pack of an empty picture 400 x 300, a full one 200 x 100 and the given mask.
    void WritePack(const std::string& path, VXPicture16* mask)
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        ASSERT_TRUE(Picture(400, 300, Place)->Write(&file));
        ASSERT_TRUE(Picture(200, 100, [](u32, u32) { return kFull; })->Write(&file));
        // Without a mask the pack ends after the second picture, so a reader finds no third
        // record.
        if (mask)
        {
            ASSERT_TRUE(mask->Write(&file));
        }
    }

    VXPicture16* HalfMask()
    {
        return Picture(kScreenWidth, kScreenHeight,
                       [](u32 x, u32) { return static_cast<u16>(x < 160 ? 0 : 0xFFFF); });
    }

    // The frame Update showed: one more flip brings it back into the back buffer.
    u16 Shown(i32 x, i32 y)
    {
        drawManager->Flip();
        const u16 value = Pixel(x, y);
        drawManager->Flip();
        return value;
    }

    TFLoadingScreen& screen = TFLoadingScreen::Instance();

private:
    TFStartupRecord m_saved;
};

} // namespace

TEST_F(LoadingScreenTest, TheLevelsOwnPackComesFirst)
{
    WritePack(dir / "Levels/04/Glade.pak", HalfMask());
    WritePack(dir / "Interface/Loading.pak", HalfMask());
    const std::string level = g_startupRecord.levelsFolder + "\\04\\Glade.pak";
    const std::string fallback = g_startupRecord.interfaceFolder + "\\Loading.pak";
    // Ambiance 4 selects the folder "04", and 5 has none here. The two names with separators would
    // lead to the same existing file, yet they must fall back just like the empty name.
    const std::pair<std::string, u32> cases[] = {{"Glade", 4},       {"Glade", 5},         {"Other", 4},
                                                 {"../04/Glade", 4}, {"..\\04\\Glade", 4}, {"", 4}};
    for (const auto& [name, ambiance] : cases)
        EXPECT_EQ(TFLoadingScreen::GetPackPath(name, ambiance),
                  name == "Glade" && ambiance == 4 ? level : fallback)
            << name << " " << ambiance;
}

// The DISABLED_ prefix keeps a plain run from starting this body, which ends the process; the next
// test runs it by name in a child.
TEST(LoadingScreenChild, DISABLED_NoPackAtAllIsFatal)
{
    // Relative names resolve against the empty folder the child runs in, so neither pack is found.
    g_startupRecord.levelsFolder = "Levels";
    g_startupRecord.interfaceFolder = "Interface";
    TFLoadingScreen::GetPackPath("Glade", 4);
}

TEST(LoadingScreen, NoPackAtAllIsFatal)
{
    TempDir folder;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "LoadingScreenChild.DISABLED_NoPackAtAllIsFatal", &errors), 255);
    EXPECT_NE(errors.find("Loading screen : Unable to find a loading screen data file."), std::string::npos);
}

TEST_F(LoadingScreenTest, ThresholdsFollowTheSquareOfTheProgressAndStayInRange)
{
    // The values fit 256 times the square of the share still to do: 40 of 80 gives 256 * 0.25 =
    // 64. Unclamped, 120 of 80 would give 64 again and -5 would give 289. A total of 0 counts as
    // finished.
    const struct
    {
        float done, total;
        u32 threshold;
    } cases[] = {{0, 80, 256}, {40, 80, 64}, {80, 80, 0}, {120, 80, 0}, {-5, 80, 256}, {5, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TFLoadingScreen::GetThreshold(c.done, c.total), c.threshold) << c.done << " / " << c.total;
}

TEST_F(LoadingScreenTest, PicturesAreCentredAndRevealedInMaskOrder)
{
    WritePack(dir / "Levels/04/Glade.pak", HalfMask());
    ASSERT_TRUE(screen.Show("Glade", 4, 80.0f));
    ASSERT_NE(screen.GetProgressMask(), nullptr);
    EXPECT_EQ(screen.GetProgressMask()[10], 0);    // black stretched to 0
    EXPECT_EQ(screen.GetProgressMask()[200], 255); // white to 255

    ASSERT_TRUE(screen.Update());          // nothing done yet: the empty picture everywhere
    EXPECT_EQ(Shown(0, 0), Place(40, 30)); // a larger picture is cut to its centre
    EXPECT_EQ(Shown(319, 239), Place(359, 269));
    EXPECT_EQ(Shown(200, 100), Place(240, 130));

    // A pixel changes to the full picture when its mask byte is above the threshold: 255 is above
    // 64, 0 is not.
    screen.done = 40.0f; // threshold 64: the bright half shows the full picture
    ASSERT_TRUE(screen.Update());
    // The full picture covers x 60 to 259 and y 70 to 169, so x 300 and y 69 below fall outside
    // it.
    EXPECT_EQ(Shown(200, 100), kFull); // inside the smaller full picture, centred at (60, 70)
    EXPECT_EQ(Shown(300, 100), 0);     // outside it: cleared
    EXPECT_EQ(Shown(200, 69), 0);
    EXPECT_EQ(Shown(100, 100), Place(140, 130)); // the dark half still shows the empty picture

    // Unclamped, 200 of 80 would give a threshold of 576, above every mask byte, and hide the full
    // picture again. At threshold 0 a mask byte of 0 is still not above it, so the dark half keeps
    // the empty picture.
    screen.done = 200.0f; // past the total: still the end state, not a running-back reveal
    ASSERT_TRUE(screen.Update());
    EXPECT_EQ(Shown(200, 100), kFull);
    EXPECT_EQ(Shown(100, 100), Place(140, 130));

    screen.Hide();
    EXPECT_EQ(screen.GetProgressMask(), nullptr);
}

TEST_F(LoadingScreenTest, MasksWithoutOrderRevealEverythingAtTheEnd)
{
    // One brightness everywhere, then a mask record that cannot be read.
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable ? "uniform mask" : "missing mask");
        WritePack(dir / "Interface/Loading.pak",
                  readable ? Picture(kScreenWidth, kScreenHeight, [](u32, u32) { return u16(0x8410); })
                           : nullptr);
        ASSERT_TRUE(screen.Show("Glade", 4, 80.0f));
        const u8* mask = screen.GetProgressMask();
        ASSERT_NE(mask, nullptr);
        // Equal brightness leaves no range to stretch. The bytes must become 255, since 0 would
        // not pass even the end threshold of 0 and the full picture would stay hidden.
        EXPECT_TRUE(std::all_of(mask, mask + kScreenWidth * kScreenHeight, [](u8 v) { return v == 255; }));
        screen.done = 80.0f;
        ASSERT_TRUE(screen.Update());
        EXPECT_EQ(Shown(160, 120), kFull);
        screen.Hide();
    }
}

TEST_F(LoadingScreenTest, UnreadablePicturesDrawNothing)
{
    {
        VXFile file;
        ASSERT_EQ(file.Open(dir / "Interface/Loading.pak", VXFILE_WRITE), VXFILE_OK);
        const char garbage[5] = {1, 2, 3, 4, 5};
        ASSERT_EQ(file.Serialize(const_cast<char*>(garbage), 5), VXFILE_OK);
    }
    // Show still succeeds with an unreadable pack; the invalid surface is what tells that the
    // empty picture is absent.
    ASSERT_TRUE(screen.Show("Glade", 4, 80.0f));
    EXPECT_EQ(screen.GetEmptyPicture(), VXSURFACE_INVALID);
    // A known colour in the back buffer shows whether DrawProgress drew or cleared anything.
    drawManager->Fill(0, nullptr, 0x4321);
    screen.DrawProgress(0);
    EXPECT_EQ(Pixel(5, 5), 0x4321);
}
