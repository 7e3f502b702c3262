// Runs run_level on the demo mission in a real 1024 x 768 window under a virtual X server, holds
// a frame and captures the window: each PC's face must stand in its portrait's box of the party
// bar exactly as it was drawn.

#include "game/start/TFStartupRecord.h"
#include "tools/DemoInterfaceArt.h"
#include "tools/DemoLevel.h"

#include "DemoDataFolder.h"
#include "ShotGolden.h"
#include "TempDir.h"
#include "XCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

const char* const kRunLevel = TF_BINARY_DIR "/run_level";
// Left of the name: the columns of a face that no text covers.
constexpr u32 kFaceColumns = 44;

// Whether the capture shows the face picture's left columns with their top-left corner at (x, y).
bool ShowsFace(const x_capture::Capture& capture, const VXPicture16& face, u32 x, u32 y)
{
    const u8* pixels = face.GetPixels();
    if (x + kFaceColumns > capture.width || y + face.GetHeight() > capture.height)
        return false;
    for (u32 row = 0; row < face.GetHeight(); ++row)
        for (u32 column = 0; column < kFaceColumns; ++column)
        {
            const size_t at = (size_t(row) * face.GetWidth() + column) * 2;
            const u16 expected = static_cast<u16>(pixels[at] | pixels[at + 1] << 8);
            if (capture.pixels[size_t(y + row) * capture.width + x + column] != expected)
                return false;
        }
    return true;
}

// Runs run_level in a real window of the given size (its input file, when given, feeds the
// frames), holds frame `hold` and captures the window; false with `why` set when no X server can
// run here.
bool CaptureRun(const char* input, const char* hold, x_capture::Capture& capture, std::string& why,
                const char* size = "1024x768")
{
    if (!std::filesystem::exists(kRunLevel))
        return why = "run_level is not built", false;
    if (std::system("command -v Xvfb >/dev/null && command -v xwd >/dev/null") != 0)
        return why = "no X server can start here: Xvfb or xwd is missing", false;
    x_capture::Child server;
    // A screen on which the whole window fits where it first opens.
    const int display = x_capture::StartXServer(server, "2048x1536x24");
    if (display < 0)
        return why = "no X server can start here: Xvfb did not report a display", false;
    TempDir dir;
    EXPECT_TRUE(demo_data::CopyTo(dir.Path() + "/game")) << "the demo_data test writes the demo data first";
    const std::string inputPath = input ? std::string(TF_SOURCE_DIR "/tools/inputs/") + input : std::string();

    const std::string screen = ":" + std::to_string(display);
    const std::string log = dir / "run.log";
    ChildEnvironment environment;
    environment.Set("DISPLAY", screen).Unset("SDL_VIDEODRIVER").Set("SDL_AUDIODRIVER", "dummy");
    std::vector<std::string> words{".", "HF", "--frames", "20", "--size", size, "--hold-at", hold, "--hold-seconds", "120"};
    if (input)
        words.insert(words.end(), {"--input", inputPath});
    const pid_t pid = x_capture::StartIn(dir / "game", kRunLevel, words, environment, log);
    x_capture::Child run(pid);
    // The held frame stays on the screen while the window is captured.
    bool holding = false;
    for (int wait = 0; wait < 600 && run.Running() && !holding; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        holding = TempDir::Read(log).find("holding") != std::string::npos;
    }
    EXPECT_TRUE(holding) << TempDir::Read(log);
    if (!holding)
        return why = "run_level did not hold its frame", false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string dump = dir / "window.xwd";
    const std::string command =
        "xwd -silent -display " + screen + " -name '" + kWindowTitle + "' -out '" + dump + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !x_capture::ReadXwd(TempDir::Read(dump), capture))
        return why = "the window could not be captured", false;
    return true;

}

} // namespace

TEST(InterfaceCapture, TheWindowShowsEachPortraitsFaceInItsBox)
{
    x_capture::Capture capture;
    std::string why;
    if (!CaptureRun(nullptr, "10", capture, why))
        GTEST_SKIP() << why;
    ASSERT_EQ(capture.width, 1024u);
    ASSERT_EQ(capture.height, 768u);
    // The fair's first view at 1024 x 768 as the player sees it, held to its golden.
    EXPECT_EQ(shot_golden::Check({{"fair_1024x768", shot_golden::Blocks(capture.pixels.data(), capture.width,
                                                                         capture.height, capture.width)}},
                                 TF_SOURCE_DIR "/tests/game/interface/data/fair_1024x768.txt"),
              "");

    // The demo gang: the hero first, then two recruits; a portrait collapsed shows its face at
    // y 692, the hero's (selected, expanded) at 657. X = 72 + 192 x slot.
    std::vector<std::unique_ptr<VXPicture16>> faces;
    for (const demo_interface::Face& face : demo_interface::DemoFaces())
        faces.push_back(demo_interface::FaceCard(face));
    ASSERT_TRUE(ShowsFace(capture, *faces[0], 72, 657)) << "the hero's face in slot 0";
    for (u32 slot = 1; slot < 3; ++slot)
    {
        bool found = false;
        for (const auto& face : faces)
            found = found || ShowsFace(capture, *face, 72 + 192 * slot, 692);
        EXPECT_TRUE(found) << "a face in slot " << slot;
    }
    // Nothing of a face stands in the empty fourth place.
    for (const auto& face : faces)
        EXPECT_FALSE(ShowsFace(capture, *face, 72 + 192 * 3, 692));
}

// The minimap's button at (W - 83, 38) as drawn; once clicked (tools/inputs/minimap_open.txt) the
// mini-map picture stands left of it, its top-right corner at the button's top-left.
TEST(InterfaceCapture, TheMinimapButtonAndTheOpenMapStandInTheirBoxes)
{
    auto shows = [](const x_capture::Capture& capture, const VXPicture16& picture, u32 x, u32 y, u32 rows)
    {
        const u8* pixels = picture.GetPixels();
        for (u32 row = 0; row < rows; ++row)
            for (u32 column = 0; column < picture.GetWidth(); ++column)
            {
                const size_t at = size_t(row) * picture.GetPitch() + column * 2;
                if (capture.pixels[size_t(y + row) * capture.width + x + column] != (pixels[at] | pixels[at + 1] << 8))
                    return false;
            }
        return true;
    };
    x_capture::Capture capture;
    std::string why;
    if (!CaptureRun(nullptr, "10", capture, why))
        GTEST_SKIP() << why;
    const auto button = demo_interface::MinimapButton(1);
    EXPECT_TRUE(shows(capture, *button, 1024 - 83, 38, button->GetHeight())) << "the minimap button";

    ASSERT_TRUE(CaptureRun("minimap_open.txt", "12", capture, why)) << why;
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path()));
    VXPicture16 map;
    ASSERT_TRUE(map.Load(dir / "Data/Levels/Day/" + std::string(demo_level::kMapName) + ".min"));
    // The frame's top strip (24 rows) carries neither dots nor the view's outline.
    EXPECT_TRUE(shows(capture, map, 1024 - 83 - map.GetWidth(), 38, 24)) << "the mini-map's frame";
}

// At 800 x 600 the game view keeps its panel and its buttons on the screen: the minimap's button
// at (W - 83, 38), and once clicked (tools/inputs/minimap_open_800.txt) the open map left of it,
// the whole of it on the screen. The view with the open map is held to its golden.
TEST(InterfaceCapture, At800x600TheOpenMinimapAndThePanelStayOnTheScreen)
{
    x_capture::Capture capture;
    std::string why;
    if (!CaptureRun("minimap_open_800.txt", "12", capture, why, "800x600"))
        GTEST_SKIP() << why;
    ASSERT_EQ(capture.width, 800u);
    ASSERT_EQ(capture.height, 600u);
    TempDir dir;
    ASSERT_TRUE(demo_data::CopyTo(dir.Path()));
    VXPicture16 map;
    ASSERT_TRUE(map.Load(dir / "Data/Levels/Day/" + std::string(demo_level::kMapName) + ".min"));
    ASSERT_LE(map.GetWidth() + 83, 800u) << "the open map fits left of its button";
    const u32 left = 800 - 83 - map.GetWidth();
    // The frame's top strip, as drawn.
    for (u32 row = 0; row < 24; ++row)
        for (u32 column = 0; column < map.GetWidth(); ++column)
        {
            const size_t at = size_t(row) * map.GetPitch() + column * 2;
            ASSERT_EQ(capture.pixels[size_t(38 + row) * capture.width + left + column],
                      map.GetPixels()[at] | map.GetPixels()[at + 1] << 8)
                << "the mini-map's frame at " << column << "," << row;
        }
    EXPECT_EQ(shot_golden::Check({{"fair_minimap_800x600", shot_golden::Blocks(capture.pixels.data(), capture.width,
                                                                                capture.height, capture.width)}},
                                 TF_SOURCE_DIR "/tests/game/interface/data/fair_minimap_800x600.txt"),
              "");
}
