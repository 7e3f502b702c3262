// The soldier on duty: where the level's start puts him (post, route, sleep), and the sleeper
// who wakes, looks about three times and goes back to duty.

#include "AITestKit.h"

#include "VXLibNG/VXFile.h"

#include <cmath>

namespace
{

using AISoldierDuty = AIFixture;
constexpr u16 kNoSet = TFArtificialIntelligence::kNoSet;

rail::WayPoint Corner(int16_t x, int16_t y)
{
    return rail::WayPoint{x, y, 0, 0, false, ""};
}

TEST_F(AISoldierDuty, TheStartPutsEachSoldierOnHisDuty)
{
    struct Case
    {
        const char* what;
        u32 initialAction;
        u16 route;
        u32 state, substate;
        u8 onPath;
    };
    const Case cases[] = {
        {"sentry on post", 0, kNoSet, AIStateDefault, SubstateDefaultOnPost, 0},
        {"patroller", 0, 0, AIStateDefault, SubstateDefaultEnRoute, 1},
        {"knocked out at the start", 48, kNoSet, AIStateSleeping, SubstateSleepingUnconscious, 0},
        {"dead at the start", 45, kNoSet, AIStateSleeping, SubstateSleepingForever, 0},
    };
    for (const Case& c : cases)
    {
        LoadLevel({{Corner(300, 300), Corner(700, 300), Corner(700, 600)}});
        TestSoldier* soldier = AddSoldier(300, 300);
        soldier->initialAction = c.initialAction;
        soldier->missionValues[0] = c.route;
        TFArtificialIntelligence::SetUpLevel();
        EXPECT_EQ(soldier->state, c.state) << c.what;
        EXPECT_EQ(soldier->substate, c.substate) << c.what;
        EXPECT_EQ(soldier->onPath, c.onPath) << c.what;
        EXPECT_EQ(TFArtificialIntelligence::Global().sideFlags[1], 1) << c.what;
        TearDown();
        SetUp();
    }
}

// A soldier the level set half across the meadow's edge is moved clear of it; one shut in a pen
// smaller than his footprint stays, his footprint is shown among the debug shapes and the level
// hears why.
TEST_F(AISoldierDuty, TheStartFreesASoldierFromAnEdgeOrMarksHimStuck)
{
    grid::MotionArea pen;
    pen.polygon = grid::DemoRect(797, 397, 803, 403);
    LoadLevel({}, {}, {pen});
    TestSoldier* across = AddSoldier(3, 300);
    TestSoldier* penned = AddSoldier(800, 400);
    const VXGeoBoundingBox2D foot(-8, -5, 8, 5);
    for (TestSoldier* s : {across, penned})
        s->GetPlacement().footprint = foot;
    TFArtificialIntelligence::SetUpLevel();

    EXPECT_GE(across->GetPlacement().mapPoint.x + foot.min.x, 0.0f) << "freed";
    EXPECT_EQ(penned->GetPlacement().mapPoint.x, 800.0f);
    EXPECT_EQ(penned->GetPlacement().mapPoint.y, 400.0f);
    ASSERT_EQ(engine->debugShapes.size(), 1u);
    // The footprint as the grid left it after its passes.
    const VXGeoBoundingBox2D& shown = engine->debugShapes[0].box;
    EXPECT_EQ(shown.max.x - shown.min.x, 16.0f);
    EXPECT_EQ(shown.max.y - shown.min.y, 10.0f);
    EXPECT_LT(std::fabs(shown.GetCenter().x - 800.0f), 8.0f);
    EXPECT_EQ(TFArtificialIntelligence::Global().lastReport,
              "NPC at position (800, 400) stuck in obstacle, unable to find a good position for him.");
}

// A route whose legs along the meadow's edge are too narrow for the soldier is dropped, and the
// debug overlay shows it with just those legs highlighted.
TEST_F(AISoldierDuty, ARouteTooNarrowIsDroppedAndShownWithItsFaultyLegs)
{
    LoadLevel({{Corner(300, 300), Corner(600, 300), Corner(600, 3), Corner(900, 3)}});
    TestSoldier* soldier = AddSoldier(300, 300);
    soldier->GetPlacement().footprint = VXGeoBoundingBox2D(-8, -5, 8, 5);
    soldier->missionValues[0] = 0;
    TFArtificialIntelligence::SetUpLevel();

    EXPECT_EQ(soldier->onPath, 0);
    EXPECT_EQ(soldier->path.GetSet(), nullptr);
    ASSERT_EQ(engine->debugShapes.size(), 1u);
    const TFDebugShape& shape = engine->debugShapes[0];
    EXPECT_EQ(shape.path, &soldier->path);
    std::vector<bool> highlighted;
    for (const TFDebugShape::Segment& segment : shape.segments)
        highlighted.push_back(segment.colour == TFDebugShape::kHighlight);
    EXPECT_EQ(highlighted, (std::vector<bool>{false, true, true}));
}

TEST_F(AISoldierDuty, TheSleeperWakesLooksAboutThreeTimesAndGoesOnDuty)
{
    TestSoldier* soldier = AddSoldier(400, 400);
    soldier->initialAction = 48;
    TFArtificialIntelligence::SetUpLevel();
    ASSERT_TRUE(soldier->knockedOut);
    soldier->KnockOut(0, nullptr, 1); // regenerated
    EXPECT_EQ(soldier->substate, u32(SubstateSleepingAwakening));
    Tick(100);
    EXPECT_EQ(soldier->state, u32(AIStateWondering));
    EXPECT_EQ(soldier->substate, SubstateWonderingLooking1);
    EXPECT_EQ(soldier->emoticon, 2u);
    std::vector<u32> substates;
    for (int step = 0; step < 200 && soldier->state == AIStateWondering; ++step)
    {
        if (substates.empty() || substates.back() != soldier->substate)
            substates.push_back(soldier->substate);
        // Each look and turn ends as its element would.
        if (!LaunchedCodes(soldier).empty())
        {
            EndAllElements();
            soldier->SendEvent(EventDone);
            continue;
        }
        Tick();
    }
    EXPECT_EQ(substates, (std::vector<u32>{30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(soldier->state, u32(AIStateDefault)) << "back on duty";
}

} // namespace

namespace
{

// The soldier's settings record of the level file: the profile row (an index past the table
// takes the first row), the class by the mode's low seven bits and the drink byte.
TEST_F(AISoldierDuty, SettingsRecordPicksProfileClassAndDrink)
{
    struct Case
    {
        u32 index;
        u8 mode, drink;
        u32 classCode;
    };
    TestSoldier* soldier = AddSoldier(100, 100);
    for (Case c : {Case{0, 0x81, 3, 1}, {1, 2, 0, 2}, {7, 3, 9, 4}, {0, 0, 0, 4}})
    {
        std::string bytes(8, '\0');
        for (int k = 0; k < 4; ++k)
            bytes[static_cast<size_t>(k)] = static_cast<char>((c.index >> (8 * k)) & 0xFF);
        bytes[6] = static_cast<char>(c.mode);
        bytes[7] = static_cast<char>(c.drink);
        TempDir dir;
        const std::string path = dir.Write("settings.bin", bytes);
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        EXPECT_EQ(soldier->SerializeSettings(&file), 8u);
        EXPECT_EQ(soldier->profileIndex, c.index);
        EXPECT_EQ(soldier->missionFlag, c.drink);
        EXPECT_EQ(soldier->classCode, c.classCode) << int(c.mode) << " (mode 0 keeps the class)";
    }
    // A record cut short is refused and changes nothing.
    soldier->profileIndex = 5;
    TempDir dir;
    VXFile file;
    ASSERT_EQ(file.Open(dir.Write("short.bin", std::string(7, '\1')), VXFILE_READ), VXFILE_OK);
    EXPECT_EQ(soldier->SerializeSettings(&file), 0u);
    EXPECT_EQ(soldier->profileIndex, 5u);
}

} // namespace
