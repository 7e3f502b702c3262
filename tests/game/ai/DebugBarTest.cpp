// The AI debug bar above an NPC: the red fill as long as its perception (at most 1000), the white
// frame round it, nothing for an NPC out of view; and the pixel colours of both depths.

#include "AITestKit.h"
#include "DemoDataFolder.h"

#include "VXLibNG/VXDrawManager.h"
#include "game/engine/TFShapePainter.h"
#include "platform/DisplayDevice.h"

#include <cstdlib>
#include <filesystem>

namespace
{

TEST(AIDebugBar, PixelColoursOfBothDepths)
{
    struct Case
    {
        u8 r, g, b, depth;
        u16 pixel;
    };
    for (const Case c : {Case{255, 0, 0, 16, 0xF800}, Case{255, 0, 0, 15, 0x7C00}, Case{255, 255, 255, 16, 0xFFFF},
                         Case{255, 255, 255, 15, 0x7FFF}, Case{0, 0x84, 0x10, 16, 0x0422}, Case{0, 0x84, 0x10, 15, 0x0202},
                         Case{255, 255, 255, 24, 0}})
        EXPECT_EQ(TFArtificialIntelligence::ToPixelColour(c.r, c.g, c.b, c.depth), c.pixel) << int(c.depth);
}

class AIDebugBarDraw : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        platform::DisplayDevice::ClearFaults();
        manager = std::make_unique<VXDrawManager>(false);
        ASSERT_TRUE(manager->Initialize(128, 128, 1));
        target = manager->CreateSurface(100, 100);
        painter = std::make_unique<TFShapePainter>(manager.get());
        // The painter shows map (100, 200) to (199, 299).
        painter->SetTarget(target, VXGeoBoundingBox2D(100, 200, 199, 299), 1.0f);
    }
    void TearDown() override
    {
        painter.reset();
        manager.reset();
        AIFixture::TearDown();
    }
    // The red pixels per row and the rows holding white ones.
    void Read(std::vector<int>& redPerRow, std::vector<int>& whiteRows)
    {
        const u16 red = TFArtificialIntelligence::ToPixelColour(255, 0, 0, 16);
        const u16 white = TFArtificialIntelligence::ToPixelColour(255, 255, 255, 16);
        redPerRow.assign(100, 0);
        whiteRows.clear();
        VXViewport view;
        ASSERT_TRUE(manager->GetViewport(target, view));
        for (i32 y = 0; y < 100; ++y)
        {
            bool whiteSeen = false;
            for (i32 x = 0; x < 100; ++x)
            {
                redPerRow[y] += view.At(x, y) == red;
                whiteSeen = whiteSeen || view.At(x, y) == white;
            }
            if (whiteSeen)
                whiteRows.push_back(y);
        }
        manager->ReleaseViewport(view);
    }
    std::unique_ptr<VXDrawManager> manager;
    VXSurfaceId target = VXSURFACE_INVALID;
    std::unique_ptr<TFShapePainter> painter;
};

// The bar 55 above the NPC (map 150, 300): 40 wide for 1000 and beyond, half for 500, empty for 0;
// the frame's top and bottom rows white; the larger of perception and watch value counts.
TEST_F(AIDebugBarDraw, TheBarFillsWithPerceptionInsideItsFrame)
{
    struct Case
    {
        u16 perception, watch;
        int width;
    };
    for (const Case c : {Case{0, 0, 0}, Case{500, 0, 20}, Case{0, 1000, 40}, Case{1000, 200, 40}, Case{1500, 0, 40}})
    {
        manager->Fill(target, nullptr, 0);
        TestSoldier* npc = AddSoldier(150, 300);
        npc->peakAwareness = c.perception;
        npc->watchValue = c.watch;
        npc->DrawDebugOverlay();
        std::vector<int> red, white;
        Read(red, white);
        // The fill covers map rows 243 to 245, screen rows 43 and 44.
        EXPECT_EQ(red[43], c.width) << c.perception << " " << c.watch;
        EXPECT_EQ(red[40], 0);
        EXPECT_EQ(white.front(), 42) << "the frame's top, one above the box";
        EXPECT_EQ(white.back(), 47) << "its bottom";
        npc->available = false;
    }
}

TEST_F(AIDebugBarDraw, AnNPCOutOfViewDrawsNothing)
{
    manager->Fill(target, nullptr, 0);
    TestSoldier* npc = AddSoldier(600, 300);
    npc->peakAwareness = 800;
    npc->DrawDebugOverlay();
    std::vector<int> red, white;
    Read(red, white);
    EXPECT_TRUE(white.empty());
    for (int n : red)
        EXPECT_EQ(n, 0);
}

} // namespace

namespace
{

const char* const kBarsRunLevel = TF_BINARY_DIR "/run_level";

// The rows of a 16-bit screenshot (bottom-up, 5-5-5) holding a white run exactly as wide as a
// bar's frame (41 pixels); -1 when the picture cannot be read.
int CountFrameRuns(const std::string& path)
{
    const std::string d = TempDir::Read(path);
    if (d.size() < 18 || static_cast<u8>(d[16]) != 16)
        return -1;
    const u32 w = static_cast<u8>(d[12]) | static_cast<u8>(d[13]) << 8;
    const u32 h = static_cast<u8>(d[14]) | static_cast<u8>(d[15]) << 8;
    const size_t start = 18 + static_cast<u8>(d[0]);
    if (d.size() < start + static_cast<size_t>(w) * h * 2)
        return -1;
    int runs = 0;
    for (u32 y = 0; y < h; ++y)
    {
        u32 run = 0;
        for (u32 x = 0; x <= w; ++x)
        {
            bool white = false;
            if (x < w)
            {
                const size_t i = start + (static_cast<size_t>(y) * w + x) * 2;
                const u16 v = static_cast<u16>(static_cast<u8>(d[i]) | static_cast<u8>(d[i + 1]) << 8);
                white = (v & 0x7FFF) == 0x7FFF;
            }
            if (white)
                ++run;
            else
            {
                runs += run == 41;
                run = 0;
            }
        }
    }
    return runs;
}

} // namespace

// run_level draws the bars into its screenshot only when asked: white frames over the soldiers
// that stand in view of the hero walking to the pond.
TEST(AIDebugBarRun, RunLevelDrawsTheBarsIntoTheScreenshot)
{
    if (!std::filesystem::exists(kBarsRunLevel))
        GTEST_SKIP() << "run_level is not built";
    for (bool bars : {true, false})
    {
        TempDir folder;
        ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
        const std::string command = "cd '" + folder.Path() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                    kBarsRunLevel + "' . HF --frames 680 --input '" + TF_SOURCE_DIR +
                                    "/tools/inputs/civilians.txt'" + (bars ? " --ai-bars" : "") + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const int runs = CountFrameRuns(folder.Path() + "/screen000.tga");
        if (bars)
            EXPECT_GE(runs, 2);
        else
            EXPECT_EQ(runs, 0);
    }
}
