#include "game/engine/TFSprite.h"
#include "game/campaign/TFRandom.h"

#include "SpriteTestData.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Animation 3: frames 0, 1, 2 lasting 1, 0 and 2 ticks, key frame 1. Animation 9: one frame of
// one tick. Animation 12: frame 4 lasting 4 ticks, twice. Each in 16 directions.
class SpriteAnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TFSpriteScriptSequence three = Sequence(3, 0, 3, 0, 0, 1);
        three.frames[0].duration = 1;
        three.frames[2].duration = 2;
        data.Script("Data\\Characters\\hero.tfs",
                    {DirectionalProfile("Hero", {three, Sequence(9, 5, 1, 1), Sequence(12, 4, 2, 4)}),
                     DirectionalProfile("Other", {Sequence(1, 6, 1, 3), Sequence(2, 7, 2, 3)})});
        data.Script("Data\\Characters\\blip00.tfs", {DirectionalProfile("Blip 00", {Sequence(3, 7, 1, 5)})});
        sprite.SetScriptProfile(0, "hero", "Hero", 0);
    }

    // Steps a mode n times from a restart: "frame.tick", "|" after a step that ended a cycle.
    static std::string Trace(TFSprite& sprite, u32 mode, int steps, u32 animation = 3)
    {
        std::string out;
        for (int i = 0; i < steps; ++i)
        {
            const TFSpritePlayResult r = sprite.PlayAnimation(nullptr, animation, mode, 0);
            if (!out.empty())
                out += ' ';
            out += std::to_string(sprite.GetFrame()) + "." + std::to_string(sprite.GetTick());
            if (r == TF_PLAY_CYCLE_ENDED)
                out += '|';
        }
        return out;
    }

    TempDir dir;
    SpriteDataFolder data{dir.Path()};
    TFSprite sprite;
};

} // namespace

TEST_F(SpriteAnimationTest, PlayModes)
{
    struct Case
    {
        u32 mode;
        int steps;
        const char* trace;
    };
    const Case cases[] = {
        {0, 8, "0.0 0.1 1.0 2.0 2.1 2.2| 0.0 0.1"},
        {1, 8, "0.0 0.1 1.0 2.0 2.1 2.2 0.0 0.1"},
        {2, 4, "1.0 2.0 0.0| 1.0"},
        {3, 7, "0.0 0.1 2.0 2.1 2.2 0.0 0.1"},
        {6, 4, "1.0 2.0 2.1 2.2|"},
        {8, 8, "0.0 0.1 1.0 2.0 2.0 2.0 2.0 2.0"},
        {9, 5, "0.0 0.1 1.0 1.0 1.0"},
        {10, 2, "0.0 0.0"},
        {11, 2, "0.65535 0.65535"},
        {12, 2, "2.65535 2.65535"},
        {13, 8, "2.0 2.1 2.2 1.0 0.0 0.1| 2.0 2.1"},
        {14, 5, "0.0 0.1 2.0 2.0 2.0"},
    };
    for (const Case& c : cases)
    {
        TFSprite fresh;
        fresh.CopyProfile(sprite);
        EXPECT_EQ(Trace(fresh, c.mode, c.steps), c.trace) << "mode " << c.mode;
    }
}

TEST_F(SpriteAnimationTest, RandomModesMostlyWaitAtTheCycleStart)
{
    for (u32 mode : {4u, 5u})
    {
        TFSprite fresh;
        fresh.CopyProfile(sprite);
        int still = 0;
        for (int i = 0; i < 400; ++i)
        {
            fresh.PlayAnimation(nullptr, 3, mode, 0);
            still += fresh.GetFrame() == 0 && fresh.GetTick() == 0;
        }
        EXPECT_GT(still, 300) << mode;
    }
}

TEST_F(SpriteAnimationTest, RandomModesReplayFromTheSeed)
{
    for (u32 mode : {4u, 5u})
    {
        auto run = [&]
        {
            TFRandom::Seed(77);
            TFSprite fresh;
            fresh.CopyProfile(sprite);
            return Trace(fresh, mode, 300);
        };
        const std::string first = run();
        EXPECT_NE(first.find("2.2"), std::string::npos) << mode << ": the animation went on at times";
        EXPECT_EQ(run(), first) << mode;
    }
}

TEST_F(SpriteAnimationTest, OrdersRestartAndFinish)
{
    const u32 first = 10, second = 11;
    EXPECT_EQ(sprite.PlayAnimation(&first, 3, 0, 0), TF_PLAY_STARTED);
    EXPECT_EQ(sprite.GetTick(), TFSprite::kNotBegun); // no step yet
    EXPECT_EQ(sprite.GetFinishFrame(), 1);
    EXPECT_EQ(sprite.GetTicksToFinish(), 2); // before the first step the tick is 65535: 1 - 65535 wraps to 2
    EXPECT_EQ(sprite.PlayAnimation(&first, 3, 0, 0), TF_PLAY_RUNNING);
    EXPECT_EQ(sprite.PlayAnimation(&first, 3, 0, 0), TF_PLAY_RUNNING);
    EXPECT_FALSE(sprite.IsAnimationFinished(&first, 3));
    EXPECT_EQ(sprite.PlayAnimation(&first, 3, 0, 0), TF_PLAY_FINISHED);
    EXPECT_TRUE(sprite.IsAnimationFinished(&first, 3));
    EXPECT_FALSE(sprite.IsAnimationFinished(&second, 3));
    // A new order for the animation already playing keeps the play position.
    EXPECT_EQ(sprite.PlayAnimation(&first, 3, 0, 0), TF_PLAY_RUNNING);
    EXPECT_EQ(sprite.PlayAnimation(&second, 3, 0, 0), TF_PLAY_STARTED);
    EXPECT_EQ(sprite.GetFrame(), 2);

    // Start frozen: the first call holds frame 0; the next restarts and steps.
    const u32 third = 12;
    EXPECT_EQ(sprite.PlayAnimation(&third, 12, 0, 1), TF_PLAY_STARTED);
    EXPECT_EQ(sprite.GetAnimation(), 3u);
    EXPECT_EQ(sprite.PlayAnimation(&third, 12, 0, 1), TF_PLAY_RUNNING);
    EXPECT_EQ(sprite.GetAnimation(), 12u);
    EXPECT_EQ(sprite.GetTick(), 0);

    // One frame of at most one tick never finishes.
    const u32 fourth = 13;
    sprite.PlayAnimation(&fourth, 9, 0, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(sprite.PlayAnimation(&fourth, 9, 0, 0), TF_PLAY_FINISHED);
}

TEST_F(SpriteAnimationTest, PauseChangesNothing)
{
    sprite.PlayAnimation(nullptr, 3, 0, 0);
    TFSpriteLevel::animationPaused = 1;
    EXPECT_EQ(sprite.PlayAnimation(nullptr, 12, 0, 0), TF_PLAY_RUNNING);
    EXPECT_EQ(sprite.Animate(0), TF_PLAY_RUNNING);
    EXPECT_EQ(sprite.AnimateScaled(2.0f, 0), TF_PLAY_RUNNING);
    TFSpriteLevel::animationPaused = 0;
    EXPECT_EQ(sprite.GetAnimation(), 3u);
    EXPECT_EQ(sprite.GetTick(), 0);
}

TEST_F(SpriteAnimationTest, ReplacementsChainAndUseTheReplacementTables)
{
    sprite.AddReplacement(9, 12);
    sprite.AddReplacement(12, 3); // 9 now plays as 3
    EXPECT_EQ(sprite.GetReplacedAnimations(), (std::vector<u32>{9}));
    sprite.PlayAnimation(nullptr, 9, 0, 0);
    EXPECT_EQ(sprite.GetAnimation(), 3u);
    sprite.RemoveReplacement(9);
    EXPECT_TRUE(sprite.GetReplacedAnimations().empty());

    // Folder mode 1 shows the blip profile: its tables serve the same animation number.
    TFSprite blip;
    blip.GetPosition().direction = 4;
    blip.SetScriptProfile(TFSpriteScriptor::kCharactersWithBlip, "hero", "Hero", 0);
    EXPECT_TRUE(blip.IsReplacementActive());
    blip.PlayAnimation(nullptr, 3, 1, 0);
    EXPECT_EQ(blip.GetSequence(), 4);
    EXPECT_EQ(blip.GetFrameIdAt(blip.GetSequence(), 0), 7u);
    blip.ToggleReplacement();
    EXPECT_EQ(blip.GetSequence(), 4);
    EXPECT_EQ(blip.GetFrameIdAt(blip.GetSequence(), 0), 0u);
}

TEST_F(SpriteAnimationTest, TurnsScalesAndEvents)
{
    // Mode 7 at the key frame turns two steps a tick for eight ticks: a full turn.
    TFSprite turner;
    turner.CopyProfile(sprite);
    turner.GetPosition().direction = 0;
    turner.PlayAnimation(nullptr, 3, 7, 0); // frame 0, tick 0
    turner.PlayAnimation(nullptr, 3, 7, 0); // 0.1
    turner.PlayAnimation(nullptr, 3, 7, 0); // key frame 1 begins
    u16 seen = 0;
    for (int i = 0; i < 8; ++i)
    {
        turner.StepAnimation(7);
        seen |= u16(1u << turner.GetPosition().direction);
        EXPECT_EQ(turner.GetPosition().targetDirection, turner.GetPosition().direction);
    }
    EXPECT_EQ(turner.GetPosition().direction, 0);
    EXPECT_EQ(seen, 0x5555);
    turner.StepAnimation(7);
    EXPECT_EQ(turner.GetFrame(), 2);

    // A factor of 0.5 shows a frame of duration 4 for three steps.
    TFSprite scaled;
    scaled.CopyProfile(sprite);
    scaled.SetAnimation(12, 0);
    scaled.SetPlayPosition(scaled.GetSequence(), 0, TFSprite::kNotBegun);
    std::string frames;
    for (int i = 0; i < 4; ++i)
    {
        scaled.AnimateScaled(0.5f, 0);
        frames += std::to_string(scaled.GetFrame());
    }
    EXPECT_EQ(frames, "0001");

    // Events: once on a frame's first tick.
    TFSprite events;
    events.CopyProfile(sprite);
    events.PlayAnimation(nullptr, 3, 0, 0);
    EXPECT_EQ(events.TakeFrameEvent(), 1);
    EXPECT_EQ(events.TakeFrameEvent(), 0);
    events.PlayAnimation(nullptr, 3, 0, 0);
    EXPECT_EQ(events.TakeFrameEvent(), 0);
    events.PlayAnimation(nullptr, 3, 0, 0);
    EXPECT_EQ(events.TakeFrameEvent(), 2);
}

TEST_F(SpriteAnimationTest, DirectionsStayInsideTheirAnimation)
{
    // "Other" has 16 sequences of animation 1 then 16 of animation 2; a table of one sequence per
    // animation would send direction 5 into the next animation, or past the table.
    data.Script("Data\\Characters\\short.tfs",
                {[]
                 {
                     TFSpriteScriptProfile p;
                     p.name = "Short";
                     p.sequences = {Sequence(1, 0, 1, 1), Sequence(2, 1, 1, 1), Sequence(4, 2, 0)};
                     return p;
                 }()});
    TFSprite s;
    s.SetScriptProfile(0, "short", "Short", 0);
    s.GetPosition().direction = 5;
    s.PlayAnimation(nullptr, 1, 0, 0);
    EXPECT_EQ(s.GetSequence(), 0);
    s.PlayAnimation(nullptr, 2, 0, 0);
    EXPECT_EQ(s.GetSequence(), 1);
    EXPECT_EQ(s.PlayAnimation(nullptr, 4, 0, 0), TF_PLAY_ERROR); // no frames
}

// Displacements: the free part of the way by halves and quarters, spread over the ticks until the
// last frame begins.
TEST_F(SpriteAnimationTest, DisplacementsTakeTheFreePartOfTheWay)
{
    struct Case
    {
        const char* name;
        float blockedFrom; // straight moves longer than this are blocked
        float endX;
    };
    for (const Case& c : {Case{"free", 1000, 40}, Case{"half free, three quarters blocked", 25, 20},
                          Case{"three quarters free", 31, 30}, Case{"a quarter free", 15, 10},
                          Case{"nothing free", 5, 0}})
    {
        TFSpriteLevel::canMoveStraight = [&](const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16,
                                             const VXGeoBoundingBox2D&) { return to.x - from.x <= c.blockedFrom; };
        TFSprite s;
        s.CopyProfile(sprite);
        s.GetPosition().SetWorldPoint(VXGeoVector3D(100, 50, 0));
        s.GetPosition().Validate();
        const VXGeoVector2D jump(40, 0);
        s.ClampAnimationDisplacement(3, TFMapLocation{100, 50, nullptr, 0}, &jump, VXGeoBoundingBox2D(-2, -2, 2, 2), 0);
        // Animation 3: frames of 1 and 0 ticks before the last, so 1 + 2 + 1 = 4 steps.
        EXPECT_FLOAT_EQ(s.GetPosition().velocity.x, c.endX / 4) << c.name;
        const u32 order = 1;
        TFSpritePlayResult r = s.PlayAnimationAndMove(&order, 3, 0, 0, 0);
        EXPECT_EQ(r, TF_PLAY_STARTED);
        for (int i = 0; i < 10 && r != TF_PLAY_CYCLE_ENDED; ++i)
            r = s.PlayAnimationAndMove(&order, 3, 0, 0, 0);
        EXPECT_EQ(r, TF_PLAY_CYCLE_ENDED) << c.name;
        EXPECT_FLOAT_EQ(s.GetPosition().worldPoint.x, 100 + c.endX) << c.name;
        EXPECT_EQ(s.GetPosition().antiCollision, 1);
    }

    TFSpriteLevel::canMoveStraight = nullptr;

    // One frame: the whole way in one tick.
    TFSprite one;
    one.CopyProfile(sprite);
    const VXGeoVector2D step(12, 6);
    one.ClampAnimationDisplacement(9, TFMapLocation{0, 0, nullptr, 0}, &step, VXGeoBoundingBox2D(), 0);
    EXPECT_FLOAT_EQ(one.GetPosition().velocity.x, 12);
    EXPECT_FLOAT_EQ(one.GetPosition().velocity.y, 6);
}

TEST(SpriteAnimationChild, DISABLED_PlaysAMissingAnimation)
{
    SpriteDataFolder data(".");
    data.Script("Data\\Characters\\hero.tfs", {DirectionalProfile("Hero", {Sequence(3, 0, 1)})});
    TFSprite sprite;
    sprite.SetScriptProfile(0, "hero", "Hero", 0);
    sprite.PlayAnimation(nullptr, 5, 0, 0);
}

TEST(SpriteAnimationFatalTest, AMissingAnimationIsFatal)
{
    TempDir folder;
    std::string errors;
    EXPECT_EQ(RunTestInFolder(folder.Path(), "SpriteAnimationChild.DISABLED_PlaysAMissingAnimation", &errors), 255);
    EXPECT_NE(errors.find("Trying to play non-existing animation 5 of sprite Hero"), std::string::npos) << errors;
}
