/*
 * Checks how TFSprite::PlayMovingAnimation carries a sprite along an order: how far each tick
 * moves it, what it returns, and when it snaps, stops or fails. The fixture writes a script with
 * four gaits into a temporary data folder, gives the sprite that profile and stands it at (100,
 * 50), so expected positions can be counted in strides from there. Tests advance time by calling
 * the method again with the same order. Some also set static TFSpriteLevel values, which outlive a
 * test unless they are put back.
 */
#include "game/characters/TFOrder.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"

#include "SpriteTestData.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The demo figures' gaits: walking 8 frames of two ticks with a stride of 4, running 8 frames
// of one tick with a stride of 4. Animation 20 has a frame of stride 0, 21 strides of 1.
constexpr u32 kWalk = 6;
constexpr u32 kRun = 10;
constexpr u32 kStill = 20;
constexpr u32 kShuffle = 21;

class SpriteMoveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Frame 0 keeps its stride of 4 and frame 1 loses it, so the second tick shows a frame
        // that moves nothing.
        TFSpriteScriptSequence still = Sequence(kStill, 0, 2, 0, 4);
        still.frames[1].stride = 0;
        data.Script("Data\\Characters\\hero.tfs",
                    {DirectionalProfile("Hero", {Sequence(kWalk, 0, 8, 1, 4), Sequence(kRun, 0, 8, 0, 4), still,
                                                 Sequence(kShuffle, 0, 4, 0, 1)})});
        // Has to follow the script's writing, as the profile is looked up by the file and profile
        // names used there.
        sprite.SetScriptProfile(0, "hero", "Hero", 0);
        Place(VXGeoPoint2D(100, 50), 4);
    }
    // A test may put a lambda here that captures its local vector by reference; left in place, it
    // could be called after that vector is gone.
    void TearDown() override { TFSpriteLevel::raiseDust = nullptr; }

    // Puts the sprite down with direction and target direction equal, so it is not turning and its
    // strides keep their full length. Direction 4 of the 16 looks along +x, the way these walks
    // go.
    void Place(VXGeoPoint2D at, u16 direction)
    {
        TFPositionInterface& p = sprite.GetPosition();
        p.footprint = VXGeoBoundingBox2D(-5, -3, 5, 3);
        p.SetMapPoint(at);
        p.Validate();
        p.direction = p.targetDirection = direction;
    }

    // The caller takes ownership: Order() keeps the result in kept, other callers hand it to a
    // sequence element.
    static TFOrder* NewOrder(VXGeoPoint2D to, u32 code = 1)
    {
        auto* o = new TFOrder;
        o->point = to;
        o->code = code;
        o->faceTravel = 0;
        return o;
    }
    // A free-standing order (each takes a serial of its own).
    TFOrder& Order(VXGeoPoint2D to, u32 code = 1)
    {
        // Holding pointers keeps each order at its address when the vector grows, so references
        // returned earlier stay valid.
        kept.emplace_back(NewOrder(to, code));
        return *kept.back();
    }

    // The order of these members matters. The data folder needs the temporary one to exist and
    // must leave it before it is removed; the sprite goes before the data folder's destructor
    // destroys the scriptor its profile came from.
    TempDir dir;
    SpriteDataFolder data{dir.Path()};
    TFSprite sprite;
    std::vector<std::unique_ptr<TFOrder>> kept;
};

TEST_F(SpriteMoveTest, StridesMoveOnTheFirstTickOfEachFrameAndSnapAtTheEnd)
{
    const TFOrder& o = Order(VXGeoPoint2D(138, 50));
    std::vector<float> xs;
    TFSpritePlayResult r = TF_PLAY_RUNNING;
    // Nine strides of two ticks reach 136 after 18 calls and the 19th ends the move, so the cap of
    // 40 only stops a walk that would never end.
    for (int i = 0; i < 40 && r != TF_PLAY_CYCLE_ENDED; ++i)
    {
        r = sprite.PlayMovingAnimation(o, nullptr, kWalk, 0, 1.0f, 0, 0);
        EXPECT_TRUE(i > 0 || r == TF_PLAY_STARTED);
        xs.push_back(sprite.GetPosition().mapPoint.x);
    }
    EXPECT_EQ(r, TF_PLAY_CYCLE_ENDED);
    // 4 units every other tick; the tenth stride passes 138 and snaps back onto it.
    const std::vector<float> want = {104, 104, 108, 108, 112, 112, 116, 116, 120, 120, 124, 124, 128,
                                     128, 132, 132, 136, 136, 138};
    EXPECT_EQ(xs, want);
    // The snap must leave the derived coordinates up to date too, not just the map point.
    EXPECT_EQ(sprite.GetPosition().positionFlags, TFPositionInterface::kAllValid);
    EXPECT_FLOAT_EQ(sprite.GetPosition().worldPoint.x, 138);

    // With a stop radius the walk ends within it, where it stands.
    Place(VXGeoPoint2D(100, 50), 4);
    TFOrder& near = Order(VXGeoPoint2D(138, 50));
    near.value = 5.0f;
    r = TF_PLAY_RUNNING;
    for (int i = 0; i < 40 && r != TF_PLAY_CYCLE_ENDED; ++i)
        r = sprite.PlayMovingAnimation(near, nullptr, kWalk, 0, 1.0f, 0, 0);
    // At 132 there are 6 units left, more than the radius of 5; at 136 there are 2, so the walk
    // ends there without snapping to 138.
    EXPECT_FLOAT_EQ(sprite.GetPosition().mapPoint.x, 136);
}

TEST_F(SpriteMoveTest, AnOrderToWhereTheSpriteStandsIsNotTaken)
{
    // An unchanged serial shows that the sprite did not adopt the order, although the call reports
    // the cycle as ended.
    const u32 before = sprite.GetOrderSerial();
    const TFOrder& o = Order(VXGeoPoint2D(100, 50));
    // The second call shows that refusing the order once leaves nothing behind that would let it
    // through later.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(sprite.PlayMovingAnimation(o, nullptr, kWalk, 0, 1.0f, 0, 0), TF_PLAY_CYCLE_ENDED);
        EXPECT_EQ(sprite.GetOrderSerial(), before);
        EXPECT_EQ(sprite.GetPosition().mapPoint, VXGeoPoint2D(100, 50));
    }
    // A follow move takes it all the same.
    EXPECT_EQ(sprite.PlayMovingAnimation(o, nullptr, kWalk, 5, 1.0f, 0, 0), TF_PLAY_STARTED);
}

// The first tick's move by gait, motion, speed factor and turning.
TEST_F(SpriteMoveTest, FirstStepLengths)
{
    // Turning scales a stride by 0.6: 4 becomes 2.4, while 1 would become 0.6 and is held at 0.7.
    // Motion 6 gives 2 * 4 = 8 even while turning. Motion 3 plays two ticks and doubles the
    // length: the walk's second tick is still inside its frame and adds nothing, so 2 * 4 = 8,
    // while the run enters a new frame on both and comes to 24.
    const struct
    {
        const char* what;
        u32 animation, motion;
        float factor;
        bool turning;
        float length;
    } cases[] = {
        {"walk", kWalk, 0, 1.0f, false, 4.0f},
        {"walk at half speed", kWalk, 0, 0.5f, false, 2.0f},
        {"turning shortens", kWalk, 0, 1.0f, true, 2.4f},
        {"turning never below 0.7", kShuffle, 0, 1.0f, true, 0.7f},
        {"motion 6 doubles turning", kWalk, 6, 1.0f, true, 8.0f},
        {"double step, second tick inside the frame", kWalk, 3, 1.0f, false, 8.0f},
        {"double step, both begin a frame", kRun, 3, 1.0f, false, 2.0f * (4.0f + 2.0f * 4.0f)},
        {"straight motion 7", kWalk, 7, 1.0f, false, 4.0f},
    };
    for (const auto& c : cases)
    {
        // A new sprite for each case, so that no animation state or adopted order carries over and
        // the call is a first tick.
        TFSprite s;
        s.CopyProfile(sprite);
        TFPositionInterface& p = s.GetPosition();
        p.SetMapPoint(VXGeoPoint2D(100, 50));
        p.Validate();
        // Direction 0 against a target of 4 makes the sprite turn during the step.
        p.direction = c.turning ? 0 : 4;
        p.targetDirection = 4;
        TFOrder& o = Order(VXGeoPoint2D(400, 50));
        s.PlayMovingAnimation(o, nullptr, c.animation, c.motion, c.factor, 0, 0);
        EXPECT_NEAR(p.mapPoint.x - 100.0f, c.length, 1e-4f) << c.what;
        // Velocity spreads the step over the ticks of the frame shown, its duration plus one: a
        // walk step of 4 over two ticks gives 2.
        EXPECT_NEAR(p.velocity.x, c.length / static_cast<float>(s.GetFrameDuration(s.GetSequence(), s.GetFrame()) + 1),
                    1e-4f)
            << c.what;
    }

    // A frame of stride 0 moves nothing.
    const TFOrder& o = Order(VXGeoPoint2D(400, 50));
    sprite.PlayMovingAnimation(o, nullptr, kStill, 0, 1.0f, 0, 0);
    EXPECT_FLOAT_EQ(sprite.GetPosition().mapPoint.x, 104);
    sprite.PlayMovingAnimation(o, nullptr, kStill, 0, 1.0f, 0, 0);
    EXPECT_FLOAT_EQ(sprite.GetPosition().mapPoint.x, 104);
}

TEST_F(SpriteMoveTest, LongStepsOnDustyGroundRaiseDustEveryThirdStep)
{
    std::vector<float> dust;
    TFSpriteLevel::raiseDust = [&](const VXGeoVector3D& at, u16) { dust.push_back(at.x); };
    sprite.GetPosition().groundMaterial = 5;
    const TFOrder& o = Order(VXGeoPoint2D(400, 50));
    // The run takes a stride of 4 on each tick, so steps 3, 6 and 9 end at 112, 124 and 136.
    for (int i = 0; i < 9; ++i)
        sprite.PlayMovingAnimation(o, nullptr, kRun, 0, 1.0f, 0, 0);
    EXPECT_EQ(dust, (std::vector<float>{112, 124, 136}));
    dust.clear();
    for (int i = 0; i < 9; ++i) // strides of 2: not long enough
        sprite.PlayMovingAnimation(o, nullptr, kRun, 0, 0.5f, 0, 0);
    EXPECT_TRUE(dust.empty());
}

TEST_F(SpriteMoveTest, AFollowMoveJoinsTheNextOrderOfTheSameGaitWithoutStopping)
{
    TFOrder& o = Order(VXGeoPoint2D(110, 50));
    const TFOrder& next = Order(VXGeoPoint2D(200, 80));
    EXPECT_EQ(sprite.PlayMovingAnimation(o, &next, kRun, 5, 1.0f, 0, 0), TF_PLAY_STARTED);
    EXPECT_EQ(sprite.GetPosition().hasNextPoint, 1);
    EXPECT_EQ(sprite.GetPosition().nextPoint, VXGeoPoint2D(200, 80));
    // Only 2 units remain, less than the next stride of 4, so the order is reported finished one
    // tick before the sprite lands on 110.
    EXPECT_EQ(sprite.PlayMovingAnimation(o, &next, kRun, 5, 1.0f, 0, 0), TF_PLAY_FINISHED); // at 108
    EXPECT_EQ(sprite.PlayMovingAnimation(o, &next, kRun, 5, 1.0f, 0, 0), TF_PLAY_CYCLE_ENDED); // mid-cycle
    EXPECT_EQ(sprite.GetPosition().mapPoint, VXGeoPoint2D(110, 50));
    EXPECT_EQ(sprite.GetPosition().mapDirection, VXGeoVector2D(0, 0));
}

// The orders of a sequence element, by code.
std::string Codes(const TFSequenceElement& element)
{
    std::string s;
    for (const TFOrder* o : element.GetOrders())
        s += (s.empty() ? "" : " ") + std::to_string(o->code);
    return s;
}

TEST_F(SpriteMoveTest, ACycleEndingShortOfTheDestinationLooksAheadInTheOrders)
{
    // When the cycle ends, the orders behind are searched for a different gait. If one is found, a
    // copy of it goes in just before it: 1 1 10 becomes 1 1 10 10. An order to (0, 0) is skipped,
    // so 12 is copied rather than 10. If only the same code follows, or 283 comes first, the
    // orders behind are dropped, unless the next one has a 3-D point.
    const struct
    {
        const char* what;
        std::vector<u32> codes;        // after the current order (code 1)
        std::vector<int> zeroPlaces;   // orders whose destination is (0, 0)
        bool firstHasPoint;            // the order behind carries a 3-D point
        const char* after;
    } cases[] = {
        {"alone", {}, {}, false, "1"},
        {"a run behind joins", {1, 10}, {}, false, "1 1 10 10"},
        {"a stop behind ends the walk", {1, 283, 10}, {}, false, "1"},
        {"a pointless order is passed over", {10, 12}, {1}, false, "1 10 12 12"},
        {"a 3-D point behind keeps all", {1, 1}, {}, true, "1 1 1"},
        {"only the same walk behind", {1, 1}, {}, false, "1"},
    };
    for (const auto& c : cases)
    {
        TFSprite s;
        s.CopyProfile(sprite);
        s.GetPosition().SetMapPoint(VXGeoPoint2D(100, 50));
        s.GetPosition().Validate();
        TFSequenceElement list(1, 20, nullptr);
        list.AddOrder(NewOrder(VXGeoPoint2D(400, 50)));
        const TFOrder& o = *list.GetOrders()[0];
        for (size_t k = 0; k < c.codes.size(); ++k)
        {
            TFOrder* q = NewOrder(VXGeoPoint2D(500, 60 + k), c.codes[k]);
            for (int z : c.zeroPlaces)
                if (static_cast<size_t>(z) == k + 1)
                    q->point = VXGeoPoint2D(0, 0);
            if (k == 0 && c.firstHasPoint)
                q->point3D = VXGeoVector3D(1, 2, 0);
            list.AddOrder(q);
        }
        // Read after all orders are made: the counter then holds the serial the next new order
        // gets, which must be the copy's.
        const u32 before = TFOrder::SerialCounter();
        TFSpritePlayResult r = TF_PLAY_RUNNING;
        // One run cycle is 8 ticks of 4 units and ends near 132, far short of 400, so it is the
        // cycle that ends here and not the journey.
        for (int i = 0; i < 20 && r != TF_PLAY_CYCLE_ENDED; ++i)
            r = s.PlayMovingAnimation(o, nullptr, kRun, 5, 1.0f, 0, 0);
        EXPECT_EQ(r, TF_PLAY_CYCLE_ENDED) << c.what;
        EXPECT_EQ(Codes(list), c.after) << c.what;
        if (std::string(c.what) == "a run behind joins")
        {
            EXPECT_EQ(list.GetOrders()[2]->serial, before) << "the copy takes a new serial";
        }
    }
}

TEST_F(SpriteMoveTest, AStalledWalkIsReportedAndFails)
{
    TFElement walker(20);
    TFSequenceElement walk(1, 20, &walker);
    TFOrder& o = Order(VXGeoPoint2D(400, 50));
    o.owner = &walk;
    EXPECT_EQ(sprite.PlayMovingAnimation(o, nullptr, kRun, 0, 1.0f, 0, 0), TF_PLAY_STARTED);
    // Set by hand in place of many blocked ticks; with anti-collision on, this count makes the
    // next tick fail.
    sprite.GetPosition().blockedCounter = 51;
    EXPECT_EQ(sprite.PlayMovingAnimation(o, nullptr, kRun, 0, 1.0f, 0, 0), TF_PLAY_ERROR);
    // Without the anti-collision the walk goes on.
    sprite.GetPosition().antiCollision = 0;
    // The test does not reset the counter, so switching anti-collision off is the only change it
    // makes between the failure and this success.
    EXPECT_EQ(sprite.PlayMovingAnimation(o, nullptr, kRun, 0, 1.0f, 0, 0), TF_PLAY_RUNNING);
}

TEST_F(SpriteMoveTest, PausedPlaysNothing)
{
    // A static shared by all sprites, so it is cleared again at the end of the test.
    TFSpriteLevel::animationPaused = 1;
    const TFOrder& o = Order(VXGeoPoint2D(400, 50));
    EXPECT_EQ(sprite.PlayMovingAnimation(o, nullptr, kRun, 0, 1.0f, 0, 0), TF_PLAY_RUNNING);
    EXPECT_EQ(sprite.GetPosition().mapPoint, VXGeoPoint2D(100, 50));
    TFSpriteLevel::animationPaused = 0;
}

} // namespace
