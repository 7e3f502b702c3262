/*
 * Checks how a placement keeps its position and decides its steps. The position is held as a world
 * point, a map point and a draw origin, with flag bits for the valid ones, and validation rebuilds
 * the rest. On top of that come turning on a circle of 16 directions, aiming at the destination,
 * judging arrival, and counting steps without progress until the walker has stalled.
 */
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSightObstacle.h"

#include <gtest/gtest.h>

namespace
{

TEST(PositionInterface, ValidationRebuildsFromTheFormThatIsValid)
{
    TFPositionInterface pi(12);
    pi.footprint = VXGeoBoundingBox2D(-5, -3, 5, 3);
    pi.drawOffset = VXGeoVector2D(10.5f, 20.25f);
    pi.worldPoint = VXGeoVector3D(7, 7, 7);
    pi.Validate();
    EXPECT_EQ(pi.positionFlags, 7u);
    EXPECT_EQ(pi.mapPoint, VXGeoPoint2D(0, 0)) << "no bit set: nothing rebuilt";

    // Height moves a point up the map, so y is 50 - 10 = 40. The draw origin is (100 - 10.5, 40 -
    // 20.25) = (89.5, 19.75), cut to (89, 19), and the box is the footprint shifted by the map
    // point.
    pi.SetWorldPoint(VXGeoVector3D(100, 50, 10));
    pi.Validate();
    EXPECT_EQ(pi.mapPoint, VXGeoPoint2D(100, 40));
    EXPECT_EQ(pi.drawOrigin, VXGeoPoint2D(89, 19));
    EXPECT_EQ(pi.boundingBox.min, VXGeoPoint2D(95, 37));

    pi.drawOrigin = VXGeoPoint2D(0, 0);
    // Leaves the draw origin as the only valid form; the map point comes back as origin plus
    // offset, and the height is 0 with no carrier.
    pi.positionFlags = TFPositionInterface::kDrawValid;
    pi.ValidateWorldPosition();
    EXPECT_EQ(pi.mapPoint, VXGeoPoint2D(10.5f, 20.25f));
    EXPECT_EQ(pi.worldPoint.z, 0.0f);
    EXPECT_EQ(pi.positionFlags, 7u);
}

TEST(PositionInterface, CarrierPlaneGivesTheHeight)
{
    TFSightObstacle ramp;
    // z = 0.5 y + 2: through (0,0,2), (10,0,2), (0,10,7).
    ramp.topPlane.Set(VXGeoVector3D(0, 0, 2), VXGeoVector3D(10, 0, 2), VXGeoVector3D(0, 10, 7));
    ramp.topPlane.Compute();
    TFPositionInterface pi(4);
    pi.SetMapPoint(VXGeoPoint2D(10, 20));
    pi.SetCarrier(&ramp);
    pi.Validate();
    // World y is z + 20, so z = 0.5 (z + 20) + 2 gives z = 24 and y = 44.
    const float z = (0.5f * 20 + 2) / 0.5f;
    EXPECT_NEAR(pi.worldPoint.z, z, 1e-4);
    EXPECT_NEAR(pi.worldPoint.y, z + 20, 1e-4);

    // A plane with b = 1 is seen edge-on: no point of the map lies on it.
    TFSightObstacle wall;
    wall.topPlane.b = 1.0f;
    EXPECT_EQ(TFPositionInterface::FloorHeight(&wall.topPlane, 10, 20), 0.0f);
    EXPECT_FALSE(TFPositionInterface::IsFloorPlane(&wall.topPlane));
    pi.SetCarrier(&wall);
    pi.Validate();
    EXPECT_EQ(pi.worldPoint.z, 0.0f);
}

TEST(PositionInterface, TurningSteps)
{
    struct Case
    {
        const char* how;
        u16 from, target;
        int calls;
        u16 after;
    };
    // Directions wrap at 16 and the shorter way round wins: fast goes from 0 toward 9 backwards by
    // 2, to 14. At 8, exactly opposite, the turn goes backwards. The slow and smooth forms let two
    // calls pass before the first step.
    const Case cases[] = {
        {"fast", 0, 15, 1, 15}, {"fast", 0, 9, 1, 14},  {"fast", 0, 3, 1, 2},  {"plain", 0, 8, 1, 15},
        {"plain", 0, 7, 1, 1},  {"slow", 0, 4, 2, 0},   {"slow", 0, 4, 3, 1},  {"smooth", 0, 4, 2, 0},
        {"smooth", 0, 4, 3, 1}, {"smooth", 0, 4, 4, 2},
    };
    for (const Case& c : cases)
    {
        TFPositionInterface pi(12);
        pi.direction = c.from;
        pi.targetDirection = c.target;
        const std::string how = c.how;
        for (int i = 0; i < c.calls; ++i)
        {
            if (how == "fast")
                pi.TurnFastTowardTarget();
            else if (how == "plain")
                pi.TurnTowardTarget();
            else if (how == "slow")
                pi.TurnSlowlyTowardTarget(1);
            else
            {
                pi.extracting = 1;
                pi.TurnTowardTarget();
            }
        }
        EXPECT_EQ(pi.direction, c.after) << c.how << " " << c.from << "->" << c.target << " x" << c.calls;
    }
    TFPositionInterface still(12);
    EXPECT_FALSE(still.TurnTowardTarget());
    EXPECT_FALSE(still.TurnFastTowardTarget());
}

TEST(PositionInterface, AdvanceAimsAtTheDestination)
{
    TFPositionInterface pi(12);
    pi.SetMapPoint(VXGeoPoint2D(0, 0));
    pi.destination = VXGeoPoint2D(30, 0);
    pi.Advance(true);
    EXPECT_EQ(pi.mapDirection, VXGeoVector2D(1, 0));
    EXPECT_EQ(pi.targetDirection, 4);
    // Cleared so that Advance works out the direction anew; walking backwards faces the opposite
    // way, 4 + 8 = 12.
    pi.directionFlags = 0;
    pi.backwards = 1;
    pi.Advance(true);
    EXPECT_EQ(pi.targetDirection, 12);

    pi.directionFlags = 0;
    pi.destination = VXGeoPoint2D(0.5f, 0.5f);
    pi.Advance(true);
    EXPECT_EQ(pi.targetDirection, 12) << "a short vector keeps the target direction";
}

TEST(PositionInterface, ArrivalAndProgress)
{
    TFPositionInterface pi(12);
    pi.SetMapPoint(VXGeoPoint2D(0, 0));
    pi.mapDirection = VXGeoVector2D(1, 0);
    pi.stopRadius = 4;
    const struct
    {
        VXGeoPoint2D destination;
        bool reached;
    } cases[] = {{{3, 0}, true}, {{5, 0}, false}, {{-50, 0}, true}, {{3, 100}, true}};
    // Only the distance along mapDirection counts against the radius of 4: (3, 100) is 3 ahead and
    // reached, and (-50, 0) is already behind.
    for (const auto& c : cases)
    {
        pi.destination = c.destination;
        EXPECT_EQ(pi.IsDestinationReached(), c.reached) << c.destination.x << "," << c.destination.y;
    }
    pi.mapDirection = VXGeoVector2D(0, 1);
    pi.destination = VXGeoPoint2D(0, 3);
    pi.scaledApproach = 1;
    EXPECT_FALSE(pi.IsDestinationReached()) << "3 x 1.7434468 is beyond 4";

    // Extracting and blocked: arrival by the max norm, widened by the followed element's radius.
    pi.extracting = 1;
    pi.blockedCounter = 1;
    pi.destination = VXGeoPoint2D(12, -3);
    EXPECT_FALSE(pi.IsDestinationReached());
    TFPositionInterface other(20);
    pi.SetFollowed(nullptr, &other);
    EXPECT_TRUE(pi.IsDestinationReached()) << "12 < 4 + 4 + 10";
    // With this kind the followed radius is not added, which leaves 4 + 4 = 8 against a distance
    // of 12.
    other.ownerKind = 259;
    EXPECT_FALSE(pi.IsDestinationReached());

    pi.ResetProgress();
    EXPECT_TRUE(pi.RecordProgress(VXGeoPoint2D(5, 5)));
    // Fifty steps without progress are still allowed; the 51st below stalls, as a move of 0.2 is
    // too small to count. Moving a full 1.0 then clears the counter and restores the radius.
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(pi.RecordProgress(VXGeoPoint2D(5, 5)));
    EXPECT_FALSE(pi.HasStalled());
    EXPECT_NEAR(pi.avoidanceRadius, 1.0f, 0.21f);
    EXPECT_FALSE(pi.RecordProgress(VXGeoPoint2D(5.2f, 5)));
    EXPECT_TRUE(pi.HasStalled());
    EXPECT_TRUE(pi.RecordProgress(VXGeoPoint2D(6, 5)));
    EXPECT_EQ(pi.blockedCounter, 0);
    EXPECT_EQ(pi.avoidanceRadius, 4.0f);
}

TEST(PositionInterface, VelocityAndLocation)
{
    TFPositionInterface pi(12);
    pi.worldDirection = VXGeoVector3D(1, 0, 0);
    // The distance is spread over the frames: 8 / 4 = 2 along x.
    pi.SetVelocity(8, 4);
    EXPECT_EQ(pi.velocity.x, 2.0f);
    pi.SetVelocity(8, 0);
    EXPECT_EQ(pi.velocity.x, 0.0f) << "no frames, no speed";
    pi.SetMapPoint(VXGeoPoint2D(3, 4));
    pi.layer = 1;
    TFMapLocation where;
    pi.GetLocation(where);
    EXPECT_EQ(where.x, 3.0f);
    EXPECT_EQ(where.layer, 1);
}

} // namespace
