// The demo figures' fight and hit animations: the fight steps stride, so that fighters keep their
// distance and walk in the fight stance; a fall ends on the ground, a lying pose stays there and
// getting up starts from it, so that a knocked-out or dead character is drawn lying, not standing;
// a bound one sits roped.

#include "tools/DemoSprites.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{

// Frame ids by pose: standing 100 + d, kneeling 200 + d, lying 300 + d (d the drawn direction).
demo::FigureFrames NumberedFrames()
{
    demo::FigureFrames f;
    for (u32 d = 0; d < 8; ++d)
    {
        f.stand[d] = 100 + d;
        f.kneel[d] = 200 + d;
        f.lie[d] = 300 + d;
        for (auto& id : f.walk[d])
            id = 400 + d;
        for (auto& id : f.run[d])
            id = 500 + d;
        for (auto& id : f.crawl[d])
            id = 600 + d;
    }
    return f;
}

bool Lying(u32 id) { return id >= 300 && id < 400; }
bool Standing(u32 id) { return id >= 100 && id < 200; }

} // namespace

TEST(DemoFigure, FallsEndLyingAndGettingUpRisesFromTheGround)
{
    const TFSpriteScriptProfile profile = demo::FigureProfile("Test", NumberedFrames());
    enum class Shape
    {
        Fall,
        Lie,
        GetUp,
        Crouch,
    };
    // Knock-out and death falls, the lying poses, getting up, and hits that leave the figure up.
    const struct
    {
        u16 animation;
        Shape shape;
    } cases[] = {{44, Shape::Fall},  {46, Shape::Fall},  {107, Shape::Fall},   {114, Shape::Fall},
                 {41, Shape::Fall},  {105, Shape::Fall}, {45, Shape::Lie},     {48, Shape::Lie},
                 {108, Shape::Lie},  {115, Shape::Lie},  {49, Shape::GetUp},   {110, Shape::GetUp},
                 {117, Shape::GetUp}, {102, Shape::Crouch}, {40, Shape::Crouch}};
    for (const auto& c : cases)
    {
        u32 found = 0;
        for (const TFSpriteScriptSequence& s : profile.sequences)
        {
            if (s.animation != c.animation)
                continue;
            ++found;
            ASSERT_FALSE(s.frames.empty()) << c.animation;
            const u32 first = s.frames.front().frameId, last = s.frames.back().frameId;
            switch (c.shape)
            {
            case Shape::Fall:
                EXPECT_TRUE(Standing(first) && Lying(last)) << c.animation;
                break;
            case Shape::Lie:
                for (const auto& frame : s.frames)
                    EXPECT_TRUE(Lying(frame.frameId)) << c.animation;
                break;
            case Shape::GetUp:
                EXPECT_TRUE(Lying(first) && Standing(last)) << c.animation;
                break;
            case Shape::Crouch:
                for (const auto& frame : s.frames)
                    EXPECT_FALSE(Lying(frame.frameId)) << c.animation;
                break;
            }
        }
        EXPECT_EQ(found, 16u) << c.animation; // one sequence per facing
    }
}

// A figure crouched at rest is drawn as low as it moves crouched: going down ends in the crouched
// walk's pose, the crouched still holds it whatever frame it is on, standing up ends on the feet.
// Drawn on the knees or as a bob up and down, a crouched PC at rest would look upright.
TEST(DemoFigure, CrouchedAtRestStaysLow)
{
    const TFSpriteScriptProfile profile = demo::FigureProfile("Test", NumberedFrames());
    auto low = [](u32 id) { return id >= 600 && id < 700; }; // the crouched walk's own pose
    for (const u16 animation : {13, 14, 17, 18})
    {
        u32 found = 0;
        for (const TFSpriteScriptSequence& s : profile.sequences)
        {
            if (s.animation != animation)
                continue;
            ++found;
            ASSERT_FALSE(s.frames.empty()) << animation;
            const u32 first = s.frames.front().frameId, last = s.frames.back().frameId;
            if (animation == 13)
                EXPECT_TRUE(Standing(first) && low(last)) << animation;
            else if (animation == 18)
                EXPECT_TRUE(low(first) && Standing(last)) << animation;
            else if (animation == 17)
                EXPECT_TRUE(low(last)) << animation;
            else
                for (const auto& frame : s.frames)
                    EXPECT_TRUE(low(frame.frameId)) << animation;
        }
        EXPECT_EQ(found, 16u) << animation;
    }
}

// An archer is seen to hold the bow in every bow animation, the string drawn until the arrow
// leaves (the action frame, 1) and let go after it: an arrow that strikes someone shows whose it
// was. Other animations keep their frames.
TEST(DemoFigure, ArchersHoldTheBow)
{
    TFSpriteScriptProfile profile = demo::FigureProfile("Test", NumberedFrames());
    demo::BowFrames bow;
    for (u32 d = 0; d < 8; ++d)
        bow.drawn[d] = 700 + d, bow.loosed[d] = 800 + d;
    demo::AddBowSequences(profile, bow);
    u32 bowSequences = 0;
    for (const TFSpriteScriptSequence& s : profile.sequences)
    {
        const bool isBow = std::find(std::begin(demo::kBowAnimations), std::end(demo::kBowAnimations), s.animation) !=
                           std::end(demo::kBowAnimations);
        for (size_t i = 0; i < s.frames.size(); ++i)
        {
            const u32 id = s.frames[i].frameId;
            if (!isBow)
                EXPECT_LT(id, 700u) << s.animation;
            else if (i <= 1)
                EXPECT_TRUE(id >= 700 && id < 708) << s.animation << " frame " << i;
            else
                EXPECT_TRUE(id >= 800 && id < 808) << s.animation << " frame " << i;
        }
        bowSequences += isBow ? 1 : 0;
    }
    EXPECT_EQ(bowSequences, 16u * std::size(demo::kBowAnimations));
}

// Each fight step covers 12 units (the step length a fighter takes, read from animation 56), in
// every facing; a step without a stride would leave a fighter walking on the spot for ever.
TEST(DemoFigure, FightStepsStrideTwelveUnits)
{
    const TFSpriteScriptProfile profile = demo::FigureProfile("Test", NumberedFrames());
    for (u16 animation = 55; animation <= 58; ++animation)
    {
        u32 found = 0;
        for (const TFSpriteScriptSequence& s : profile.sequences)
        {
            if (s.animation != animation)
                continue;
            ++found;
            i32 total = 0;
            for (const auto& frame : s.frames)
                total += frame.stride;
            EXPECT_EQ(total, 12) << animation;
        }
        EXPECT_EQ(found, 16u) << animation;
    }
}

// Only a figure with a shield has the shield's animations: 171 in a sprite makes a soldier with a
// flagged sword a shield bearer. Raising ends behind the shield, holding stays there, lowering
// ends standing.
TEST(DemoFigure, OnlyAShieldFigureRaisesAShield)
{
    demo::FigureFrames frames = NumberedFrames();
    for (const TFSpriteScriptSequence& s : demo::FigureProfile("Plain", frames).sequences)
        EXPECT_TRUE(s.animation < 170 || s.animation > 173) << s.animation;
    frames.shield = true;
    for (u32 d = 0; d < 8; ++d)
        frames.guard[d] = 700 + d;
    auto guarded = [](u32 id) { return id >= 700 && id < 800; };
    const struct
    {
        u16 animation;
        bool endsGuarded;
    } cases[] = {{170, true}, {171, true}, {172, true}, {173, false}};
    const TFSpriteScriptProfile profile = demo::FigureProfile("Bearer", frames);
    for (const auto& c : cases)
    {
        u32 found = 0;
        for (const TFSpriteScriptSequence& s : profile.sequences)
            if (s.animation == c.animation && !s.frames.empty())
            {
                ++found;
                EXPECT_EQ(guarded(s.frames.back().frameId), c.endsGuarded) << c.animation;
                EXPECT_TRUE(c.endsGuarded || Standing(s.frames.back().frameId)) << c.animation;
            }
        EXPECT_EQ(found, 16u) << c.animation;
    }
}

// A bound figure (posture 18 holds animation 219) is drawn roped where it sits: every facing of
// 219 shows the bound frames, the twist against the rope between two still ones, and the drawn
// figure carries the rope's colour where the crouch it replaces had none.
TEST(DemoFigure, ABoundFigureShowsItsBonds)
{
    TFSpriteScriptProfile profile = demo::FigureProfile("Test", NumberedFrames());
    demo::TiedFrames tied;
    for (u32 d = 0; d < 8; ++d)
    {
        tied.still[d] = 800 + d;
        tied.straining[d] = 900 + d;
    }
    demo::AddTiedSequences(profile, tied);
    u32 found = 0;
    for (const TFSpriteScriptSequence& s : profile.sequences)
    {
        if (s.animation != demo::kTiedAnimation)
            continue;
        const u32 d = found++ / 2;
        ASSERT_EQ(s.frames.size(), 3u);
        EXPECT_EQ(s.frames[0].frameId, 800 + d);
        EXPECT_EQ(s.frames[1].frameId, 900 + d);
        EXPECT_EQ(s.frames[2].frameId, 800 + d);
    }
    EXPECT_EQ(found, 16u);

    const uint16_t rope = demo::KeyedCanvas::Opaque(demo::RopeColour());
    auto ropePixels = [rope](const demo::KeyedCanvas& c)
    { return std::count(c.Pixels().begin(), c.Pixels().end(), rope); };
    const demo::Figure soldier = demo::DemoFigures()[2];
    for (int d = 0; d < 8; ++d)
    {
        EXPECT_GT(ropePixels(demo::DrawFigure(soldier, d, demo::Pose::Tied, 0)), 20) << d;
        EXPECT_EQ(ropePixels(demo::DrawFigure(soldier, d, demo::Pose::Kneel, 0)), 0) << d;
    }
}
