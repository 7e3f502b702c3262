/*
 * Checks the console's text drawing by counting pixels of exact 16-bit values in bands of rows.
 * The fixture gives each test a new draw manager and console; a test that must tell old contents
 * from new fills the surface with a marker colour, prints, and counts what is left of it. Console
 * lines need CreateConsole first, while debug and overlay texts go to the back buffer without it.
 */
#include "VXLibNG/VXConsoleSurface.h"

#include "VXLibNG/VXDrawManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A 320 x 240 windowed draw manager with a console over the whole screen.
class VXConsoleSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the manager is initialized, as expected values such as 0xF800 for red hold
        // for 5-6-5 pixels.
        platform::DisplayDevice::SetDefaultFormat(platform::PixelFormat::Rgb565);
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(320, 240, 1));
        VXConsoleSurface::SetCreateDelay(0);
        console = std::make_unique<VXConsoleSurface>(manager.get());
    }
    void TearDown() override
    {
        // The console was built on a raw pointer to the manager, so it is destroyed first.
        console.reset();
        manager.reset();
    }

    // The box is half-open, so bands such as 192-204 and 204-216 meet without sharing a row.
    int Count(VXSurfaceId id, u16 value, int x0, int y0, int x1, int y1)
    {
        VXViewport view;
        EXPECT_TRUE(manager->GetViewport(id, view));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += view.At(x, y) == value ? 1 : 0;
        manager->ReleaseViewport(view);
        return n;
    }
    int Rows(int y0, int y1, u16 value) { return Count(console->GetSurfaceId(), value, 0, y0, 320, y1); }

    std::unique_ptr<VXDrawManager> manager;
    std::unique_ptr<VXConsoleSurface> console;
};

} // namespace

TEST_F(VXConsoleSurfaceTest, NothingBeforeItIsCreatedAndOnlyOnce)
{
    EXPECT_FALSE(console->ConsolePrintf("early"));
    EXPECT_FALSE(console->ConsolePrintRich("<BOLD>early"));
    EXPECT_FALSE(console->ConsoleInputLine(0, "early"));
    // The instance is already available here, before CreateConsole has been called.
    EXPECT_EQ(VXConsoleSurface::GetInstance(), console.get());

    ASSERT_TRUE(console->CreateConsole(VXGeoBoundingBox2D(0, 0, 320, 240)));
    VXSurfaceId id = console->GetSurfaceId();
    EXPECT_EQ(manager->GetSurfaceWidth(id), 320);
    EXPECT_EQ(manager->GetConsoleSurfaceId(), id);
    EXPECT_FALSE(console->CreateConsole(VXGeoBoundingBox2D(0, 0, 100, 100)));
    EXPECT_EQ(console->GetSurfaceId(), id);

    EXPECT_TRUE(console->ShowConsole(true));
    EXPECT_TRUE(manager->IsConsoleShown());
    EXPECT_TRUE(console->ConsolePrintf("shown %d", 1)); // flips the console surface
    EXPECT_TRUE(console->ClearConsole());
    EXPECT_EQ(Rows(0, 240, 0), 320 * 240);
}

TEST_F(VXConsoleSurfaceTest, PrintedLinesScrollUpAboveTheInputLine)
{
    ASSERT_TRUE(console->CreateConsole(VXGeoBoundingBox2D(0, 0, 320, 240)));
    manager->Fill(console->GetSurfaceId(), nullptr, 0x1234);
    // Each later print moves this line up 12 rows: from 204-216 to 192-204, then to 180-192.
    ASSERT_TRUE(console->ConsolePrintf("%s", "XXXX"));
    ASSERT_TRUE(console->ConsolePrintf("%s", ""));
    // The %S takes a 16-bit string inside a narrow format.
    ASSERT_TRUE(console->ConsolePrintf("X%SX", u"XX"));

    // The newest line ends at bottom - 24, the older ones 12 rows apart above it.
    EXPECT_GT(Rows(204, 216, 0xFFFF), 0);
    EXPECT_EQ(Rows(192, 204, 0xFFFF), 0);
    // Printing an empty string still scrolls, leaving a full black band of 12 rows.
    EXPECT_EQ(Rows(192, 204, 0), 320 * 12);
    EXPECT_GT(Rows(180, 192, 0xFFFF), 0);
    EXPECT_EQ(Rows(180, 216, 0x1234), 0);
    // Above them the old contents moved up; the empty line and the input line are untouched.
    EXPECT_EQ(Rows(0, 180, 0x1234), 320 * 180);
    EXPECT_EQ(Rows(216, 240, 0x1234), 320 * 24);
}

TEST_F(VXConsoleSurfaceTest, RichLinesScrollByTheirTallestRun)
{
    ASSERT_TRUE(console->CreateConsole(VXGeoBoundingBox2D(0, 0, 320, 240)));
    VXSurfaceId id = console->GetSurfaceId();
    VXGeoBoundingBox2D marker(0, 100, 320, 110);
    manager->Fill(id, &marker, 0x5555);
    ASSERT_TRUE(console->ConsolePrintRich("small <FONTSIZE=20><COLOR=FF0000>BIG<FONTSIZE=8>tiny"));
    // The marker moves from 100-110 to 80-90: the scroll follows the 20-row font, not the size 8
    // of the last run.
    EXPECT_EQ(Rows(80, 90, 0x5555), 320 * 10);
    EXPECT_EQ(Rows(90, 100, 0x5555), 0);
    // The 20-row run is red (0x00BBGGRR blue 0 green 0 red 255) with its bottom at bottom - 12 - 20.
    EXPECT_GT(Count(id, 0xF800, 0, 188, 320, 208), 0);
    EXPECT_EQ(Count(id, 0xF800, 0, 0, 320, 188), 0);
    // Text ahead of the colour tag stays white and shares the tall run's band.
    EXPECT_GT(Count(id, 0xFFFF, 0, 188, 320, 208), 0);
}

TEST_F(VXConsoleSurfaceTest, InputLineHasACaret)
{
    ASSERT_TRUE(console->CreateConsole(VXGeoBoundingBox2D(0, 0, 320, 240)));
    VXSurfaceId id = console->GetSurfaceId();
    manager->Fill(id, nullptr, 0x1234);
    ASSERT_TRUE(console->ConsoleInputLine(0, "%s", "abc"));
    // An 8-wide, 3-high caret at the left edge on the bottom rows.
    EXPECT_EQ(Count(id, 0xFFFF, 0, 237, 8, 240), 24);
    // All 12 rows of the input band are redrawn across the full width, however short the text.
    EXPECT_EQ(Count(id, 0x1234, 0, 228, 320, 240), 0);
    EXPECT_EQ(Count(id, 0x1234, 0, 0, 320, 228), 320 * 228);

    // The font is fixed-width, so one letter's width places the caret: position 2 lies two
    // advances from the left.
    int advance = platform::TrueTypeFont::GetStock(platform::StockFont::OemFixed)->GetCharWidth(U'a');
    ASSERT_TRUE(console->ConsoleInputLine(2, "abc"));
    EXPECT_EQ(Count(id, 0xFFFF, 2 * advance, 237, 2 * advance + 8, 240), 24);
    // The earlier caret filled all 2 x 3 = 6 pixels here, so fewer than 6 shows it was erased,
    // even if part of a glyph is white.
    EXPECT_LT(Count(id, 0xFFFF, 0, 237, 2, 240), 6);
}

TEST_F(VXConsoleSurfaceTest, DebugTextsDrawOnTheBackBuffer)
{
    manager->Fill(VXSURFACE_BACKBUFFER, nullptr, 0x1234);
    EXPECT_TRUE(console->DrawDebugText(10, 20, "%d", 88));
    EXPECT_GT(Count(VXSURFACE_BACKBUFFER, 0xFFFF, 10, 20, 60, 32), 0);
    // Marker and white pixels add up to the whole surface, so the text neither fills its
    // background nor blends its edges.
    EXPECT_EQ(Count(VXSURFACE_BACKBUFFER, 0x1234, 0, 0, 320, 240) +
                  Count(VXSURFACE_BACKBUFFER, 0xFFFF, 0, 0, 320, 240),
              320 * 240);

    manager->Fill(VXSURFACE_BACKBUFFER, nullptr, 0x1234);
    EXPECT_TRUE(console->DrawOverlayText(100, 100, "Overlay"));
    EXPECT_GT(Count(VXSURFACE_BACKBUFFER, 0xFFFF, 100, 100, 200, 114), 0);
    // The fill holds no black, so these pixels come from the overlay call itself, which draws in
    // both white and black.
    EXPECT_GT(Count(VXSURFACE_BACKBUFFER, 0x0000, 101, 101, 200, 115), 0);
}
