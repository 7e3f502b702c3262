// The rider's charge corridor: a target behind him or within 40 units is never charged (exactly
// 40 included, where the passing tangent has no length), a farther one ahead is, and a comrade in
// the stretch of the run that holds the passing point blocks it.

#include "AITestKit.h"

#include <cmath>

namespace
{

class AIRiderCorridor : public AIFixture
{
public:
    void SetUp() override
    {
        AIFixture::SetUp();
        LoadLevel({});
    }
    // A rider at (400, 480) facing east (direction 4).
    TestSoldier* Rider()
    {
        TestSoldier* rider = AddSoldier(400, 480);
        rider->GetPlacement().direction = 4;
        return rider;
    }
};

TEST_F(AIRiderCorridor, TooCloseOrBehindIsRefusedAndAheadIsCharged)
{
    struct Case
    {
        const char* name;
        float dx;
        bool charged;
    };
    const Case cases[] = {
        {"behind", -200.0f, false}, {"39 ahead", 39.0f, false}, {"exactly 40 ahead", 40.0f, false},
        {"41 ahead", 41.0f, true},  {"200 ahead", 200.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSoldier* rider = Rider();
        TestSoldier* target = AddSoldier(400 + c.dx, 480, 0);
        TFMapLocation out{0.0f, 0.0f, nullptr, 0};
        u8 close = 9;
        EXPECT_EQ(rider->IsChargeCorridorFree(target, out, close), c.charged);
        if (c.charged)
        {
            EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
            // The run ends ahead, 80 past the point 40 beside the target: a close target is passed
            // almost at once, a far one only near it.
            EXPECT_GT(out.x, c.dx < 100.0f ? 400.0f : 400.0f + c.dx - 40.0f);
            EXPECT_EQ(close, c.dx < 100.0f ? 1 : 0);
        }
        rider->available = target->available = false;
        rider->GetPlacement().layer = target->GetPlacement().layer = 1; // out of the later corridors
    }
}

// The corridor lies 65 wide to one side of the stretch that holds the passing point: a comrade
// there blocks the charge, one the same distance on the other side does not.
TEST_F(AIRiderCorridor, AComradeInTheRunBlocksIt)
{
    TestSoldier* rider = Rider();
    TestSoldier* target = AddSoldier(600, 480, 0);
    TFMapLocation out{0.0f, 0.0f, nullptr, 0};
    u8 close = 0;
    ASSERT_TRUE(rider->IsChargeCorridorFree(target, out, close));
    VXGeoVector2D unit(out.x - 400.0f, out.y - 480.0f);
    unit = unit / unit.GetLength(1.0f);
    const VXGeoVector2D side = unit.GetRotated90(true, TFArtificialMalignity::kIso);
    const VXGeoPoint2D passing(out.x - unit.x * 80.0f, out.y - unit.y * 80.0f);
    TestSoldier* comrade = AddSoldier(0, 0, 1);
    for (float towards : {1.0f, -1.0f})
    {
        const VXGeoPoint2D at(passing.x - unit.x * 10.0f + side.x * 20.0f * towards,
                              passing.y - unit.y * 10.0f + side.y * 20.0f * towards);
        comrade->GetPlacement().SetMapPoint(at);
        TFMapLocation again{0.0f, 0.0f, nullptr, 0};
        EXPECT_EQ(rider->IsChargeCorridorFree(target, again, close), towards < 0.0f) << towards;
    }
}

} // namespace
