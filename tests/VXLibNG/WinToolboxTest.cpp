#include "VXLibNG/WinToolbox.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXInput.h"
#include "VXLibNG/VXResourceManager.h"
#include "platform/InputDevice.h"
#include "platform/KeyCodes.h"
#include "platform/MessagePump.h"
#include "tools/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ToolboxTest, TaskSwitchKeys)
{
    platform::MessagePump::Reset();
    g_applicationActive = 1;

    // The first switch that leaves the game inactive answers true once per run.
    u8 keys[256] = {};
    keys[KeyCode::LControl] = 0x80;
    keys[KeyCode::LAlt] = 0x80;
    keys[KeyCode::Delete] = 0x80;
    EXPECT_EQ(HandleTaskSwitchKeys(keys), 0); // Ctrl+Alt+Del alone: minimised, false
    EXPECT_TRUE(platform::MessagePump::IsMinimised());
    EXPECT_EQ(g_applicationActive, 0);
    EXPECT_EQ(keys[KeyCode::Delete], 0);
    EXPECT_EQ(keys[KeyCode::LControl], 0);

    platform::MessagePump::Restore();
    g_applicationActive = 1;
    u8 tab[256] = {};
    tab[KeyCode::Tab] = 0x80;
    tab[KeyCode::RAlt] = 0x80;
    tab[KeyCode::A] = 0x80;
    EXPECT_EQ(HandleTaskSwitchKeys(tab), 1);
    EXPECT_EQ(tab[KeyCode::Tab], 0);
    EXPECT_EQ(tab[KeyCode::RAlt], 0);
    EXPECT_EQ(tab[KeyCode::A], 0x80); // other keys stay

    u8 escape[256] = {};
    escape[KeyCode::Escape] = 0x80;
    escape[KeyCode::RControl] = 0x80;
    EXPECT_EQ(HandleTaskSwitchKeys(escape), 1);

    u8 none[256] = {};
    none[KeyCode::Tab] = 0x80; // Tab without Alt
    g_applicationActive = 0;
    EXPECT_EQ(HandleTaskSwitchKeys(none), 0); // the once-per-run answer is used up
    EXPECT_EQ(none[KeyCode::Tab], 0x80);
    g_applicationActive = 1;
    platform::MessagePump::Reset();
}

TEST(ToolboxTest, TextByIndex)
{
    EXPECT_EQ(GetText(0), u"Bad menu text ID..."); // no resource manager

    TempDir dir;
    VXDrawManager drawManager(false);
    VXResourceManager resources;
    ResourceFileWriter writer;
    writer.AddTexts(1000507, {u"New game", u"Load", u"Quit"});
    ASSERT_TRUE(writer.Save(dir / "texts.res"));
    ASSERT_TRUE(resources.AddFile(dir / "texts.res"));
    EXPECT_EQ(GetText(0), u"New game");
    EXPECT_EQ(GetText(2), u"Quit");
    EXPECT_EQ(GetText(3), u"Bad menu text ID...");
}

TEST(ToolboxTest, StringHelpers)
{
    EXPECT_EQ(FormatHoursMinutes(3599), u"00:59");
    EXPECT_EQ(FormatHoursMinutes(3600), u"01:00");
    EXPECT_EQ(FormatHoursMinutes(360000), u"100:00");
    EXPECT_EQ(ParseHexNumber("1aG-f"), 0x1AFu);
    EXPECT_EQ(ParseHexNumber("123456789"), 0x23456789u);
    EXPECT_EQ(TrimWideString(u"  ab\t "), u"ab\t");
    EXPECT_EQ(TrimWideString(u"   "), u"");

    // Texts of any length convert whole (no fixed 255-unit buffer).
    std::string longText(1000, 'x');
    longText += "\x80\xE9";
    std::u16string wide = ConvertToWideString(longText);
    ASSERT_EQ(wide.size(), 1002u);
    EXPECT_EQ(wide[1000], 0x20AC); // the euro sign of the code page
    EXPECT_EQ(wide[1001], 0xE9);
    EXPECT_EQ(ConvertToNarrowString(u"A\u0142"), std::string("A\x42"));
}

TEST(ToolboxTest, HsvToRgbWrapsTheHue)
{
    struct Case
    {
        float hue, s, v;
        float r, g, b;
    };
    for (Case c : {Case{120, 1, 1, 0, 1, 0}, Case{0, 1, 1, 1, 0, 0}, Case{240, 1, 0.5f, 0, 0, 0.5f},
                   Case{360, 1, 1, 1, 0, 0}, Case{480, 1, 1, 0, 1, 0}, Case{-120, 1, 1, 0, 0, 1},
                   Case{200, 0, 0.25f, 0.25f, 0.25f, 0.25f}})
    {
        float r = -1, g = -1, b = -1;
        HsvToRgb(c.hue, c.s, c.v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-5) << c.hue;
        EXPECT_NEAR(g, c.g, 1e-5) << c.hue;
        EXPECT_NEAR(b, c.b, 1e-5) << c.hue;
    }
}

TEST(ToolboxTest, PixelAccessors)
{
    u16 pixels[4 * 3] = {};
    pixels[2 * 4 + 3] = 0x1234;
    VXViewport view;
    view.width = 3;
    view.height = 3;
    view.pitch = 8; // a row wider than the surface
    view.pixels = pixels;
    EXPECT_EQ(GetSurfacePixel16(view, 3, 2), 0x1234);
    EXPECT_EQ(GetPixelAddress16(view, VXGeoPoint2D(3.9f, 2.7f)), &pixels[11]);
}

TEST(ToolboxTest, DirectXIsAlwaysRecentEnough)
{
    EXPECT_GE(DetectDirectX(), 0x700u);
}

// Without a display the question goes to standard error and gets the cautious answer: the file
// layer gives up, and the input devices are taken back as they were.
TEST(ToolboxTest, AskRetryMissingFileDeclinesHeadlessAndGivesTheInputBack)
{
    VXInput input;
    ASSERT_TRUE(input.Initialize(VXINPUT_KEYBOARD_BUFFERED | VXINPUT_MOUSE_EIGHT_BUTTONS, &input));
    ASSERT_TRUE(input.Acquire(true));
    std::string name = "Data\\Missing.pak";
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskRetryMissingFile(name), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("A data file could not be found. Retry?"),
              std::string::npos);
    EXPECT_TRUE(input.IsAcquired());
    EXPECT_EQ(name, "Data\\Missing.pak");

    // As the file layer's callback it ends the search with a failure.
    TempDir dir;
    ASSERT_TRUE(VXFile::SetFileNotFoundCallback(AskRetryMissingFile));
    VXFile file;
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.Open(dir / "absent.pak", VXFILE_READ), -1);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    VXFile::SetFileNotFoundCallback(nullptr);
    platform::InputDevice::Keyboard().Reset();
    platform::InputDevice::Mouse().Reset();
}
