// The archer knight shooting at the hero, replayed: run_level walks the hero into his view past
// sword reach (archers.txt). A shield bearer before him raises his shield and covers him; he loads,
// aims and shoots, and decides again after each arrow, aiming again with the bow still drawn;
// every tick's AI lines must equal the recorded run; TF_REWRITE_EXPECTED=1 records it afresh.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

TEST(ArcherReplay, TheArcherLoadsAimsAndShootsTickForTick)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 300 --ai-trace --input '" + run_level_trace::InputFile("archers.txt") + "'",
        std::regex("^ai "));
    // The cycle, whatever the recording: a shot decided, loading, aiming, shooting, and again:
    // the bow stays drawn after a shot, so the next shot is aimed without loading.
    const std::vector<std::string> cycle = {
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-LOADING", "npc 1: Decision: DECISION-SHOOT",
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-AIMING", "npc 1: State change: SUBSTATE-ATTACKING-BOW-SHOOTING",
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-AIMING", "npc 1: Decision: DECISION-SHOOT",
        "npc 1: State change: SUBSTATE-ATTACKING-BOW-SHOOTING"};
    size_t at = 0;
    for (const std::string& part : cycle)
    {
        at = trace.find(part, at);
        ASSERT_NE(at, std::string::npos) << part;
        ++at;
    }
    EXPECT_EQ(trace.find("npc 1: Decision: DECISION-ARCHER-STEP-BACK"), std::string::npos)
        << "out of sword reach the archer shoots";
    const std::string loading = "npc 1: State change: SUBSTATE-ATTACKING-BOW-LOADING";
    EXPECT_EQ(trace.find(loading, trace.find(loading) + 1), std::string::npos) << "he loads once and keeps the bow drawn";
    // A shield bearer before him raises his shield, is paired with him and the archer takes cover.
    for (const char* part : {"npc 7: State change: SUBSTATE-ATTACKING-PROTECTING-WITH-SHIELD",
                             "npc 1: Decision: DECISION-COVER-BEHIND-SHIELD-BEARER", "npc 7: covers archer npc 1"})
        EXPECT_NE(trace.find(part), std::string::npos) << part;
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/archers_replay.txt", trace);
}

// The rider on the meadow charges the hero who walks into his sight (rider.txt): he gallops at
// him, cries his charge near the passing point and passes, rides out and turns back.
TEST(ArcherReplay, TheRiderChargesPassesAndTurnsBack)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 290 --ai-trace --input '" + run_level_trace::InputFile("rider.txt") + "'",
        std::regex("^ai "));
    // His lines in order: seen, the charge, a stride's stock-taking, the cry and the pass, the
    // ride out and the turn back; seen once, he keeps the hero in view until he passes him.
    std::vector<std::string> rider;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.find(" npc 8: ") != std::string::npos)
            rider.push_back(line.substr(line.find(" npc 8: ") + 8));
    const std::vector<std::string> charge = {
        "EVENT-VIEW", "State change: SUBSTATE-ATTACKING-RIDER-CHARGING-APPROACHING", "EVENT-GALOPP-LOOP-END",
        "Speak: \"A l'assaut!\"", "State change: SUBSTATE-ATTACKING-RIDER-CHARGING-PASSING", "EVENT-OUTOFVIEW",
        "State change: SUBSTATE-ATTACKING-RIDER-CHARGING-GETTING-DISTANCE",
        "State change: SUBSTATE-ATTACKING-RIDER-CHARGING-RETURNING"};
    size_t next = 0;
    for (const std::string& line : rider)
    {
        if (next < charge.size() && line.find(charge[next]) != std::string::npos)
            ++next;
        else
            EXPECT_FALSE(next > 0 && next < 5 && line.find("EVENT-OUTOFVIEW") != std::string::npos)
                << "lost before the pass: " << line;
    }
    EXPECT_EQ(next, charge.size()) << "missing: " << (next < charge.size() ? charge[next] : "");
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/rider_replay.txt", trace);
}

namespace
{

// Whether the NPC's first raised-shield line from the given place on faces where its target
// stands ("  npc N shield up facing A, its target toward A").
::testing::AssertionResult ShieldFacesTarget(const std::string& trace, int npc, size_t from)
{
    const std::string head = "  npc " + std::to_string(npc) + " shield up facing ";
    const size_t at = trace.find(head, from);
    if (at == std::string::npos)
        return ::testing::AssertionFailure() << "npc " << npc << " raises no shield";
    const std::string line = trace.substr(at, trace.find('\n', at) - at);
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("facing (\\d+), its target toward (\\d+)")) || m[1] != m[2])
        return ::testing::AssertionFailure() << line;
    return ::testing::AssertionSuccess();
}

} // namespace

// Two shield bearers form a line against the hero drawing his bow far off (phalanx.txt): the
// proud one runs to the free end of the covering bearer's line, reaches it and stands in it; when
// the hero runs off past their flank, the line's head turns the whole line toward him at once, and
// each bearer reaches his new place and raises his shield toward the hero.
TEST(ArcherReplay, TwoBearersFormALineAgainstADrawnBow)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 400 --ai-trace --input '" + run_level_trace::InputFile("phalanx.txt") + "'",
        std::regex("^(ai |  npc [67] shield )"));
    const std::vector<std::string> story = {
        "npc 7: State change: SUBSTATE-ATTACKING-PROTECTING-WITH-SHIELD",
        "npc 7: covers archer npc 1",
        "npc 6: Decision: DECISION-TOO-PROUD-TO-ATTACK",
        "npc 6: Speak: \"En ligne!\"",
        "npc 6: State change: SUBSTATE-ATTACKING-RUNNING-TO-PHALANX",
        "npc 7: State change: SUBSTATE-ATTACKING-PHALANX",
        "npc 1: Decision: DECISION-SHOOT",
        "npc 6: Event in frame",
        "npc 6: State change: SUBSTATE-ATTACKING-PHALANX",
        "npc 6: State change: SUBSTATE-ATTACKING-RUNNING-TO-PHALANX",
        "npc 7: State change: SUBSTATE-ATTACKING-RUNNING-TO-PHALANX"};
    // The frame of each story line, found in order ("npc 6: Event in frame" is his arrival).
    std::vector<unsigned> frames;
    size_t at = 0;
    for (const std::string& part : story)
    {
        if (part == "npc 6: Event in frame")
        {
            std::smatch m;
            const std::string rest = trace.substr(at);
            at = std::regex_search(rest, m, std::regex("npc 6: Event in frame \\d+: EVENT-REACHPOINT"))
                     ? at + static_cast<size_t>(m.position(0))
                     : std::string::npos;
        }
        else
            at = trace.find(part, at);
        ASSERT_NE(at, std::string::npos) << "missing after the lines before it: " << part;
        const size_t start = trace.rfind('\n', at) == std::string::npos ? 0 : trace.rfind('\n', at) + 1;
        frames.push_back(static_cast<unsigned>(std::stoul(trace.substr(start + 3))));
        ++at;
    }
    // The head sends the whole line to its new places in one tick.
    EXPECT_EQ(frames[9], frames[10]) << "the line turns as one";
    // Each bearer reaches his new place and raises his shield there toward the hero.
    const std::string after = trace.substr(at);
    for (int npc : {6, 7})
    {
        EXPECT_TRUE(std::regex_search(after, std::regex("npc " + std::to_string(npc) +
                                                        ": Event in frame \\d+: EVENT-REACHPOINT")))
            << "npc " << npc << " never reaches his new place";
        EXPECT_TRUE(ShieldFacesTarget(trace, npc, at));
    }
    EXPECT_EQ(trace.find("EVENT-COULDNT-REACHPOINT"), std::string::npos) << "every place of the line is reached";
    run_level_trace::ExpectRecorded(std::string(TF_SOURCE_DIR) + "/tests/game/ai/data/phalanx_replay.txt", trace);
}

// A bearer running to join the line sees the hero loose an arrow at him (shield.txt): he stops,
// turns to the shooter, raises his shield toward him and stands behind it.
TEST(ArcherReplay, ABearerTurnsHisShieldToTheShooter)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 250 --ai-trace --input '" + run_level_trace::InputFile("shield.txt") + "'",
        std::regex("^(ai |  npc 6 |  pc 0 shoots)"));
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"pc 0 shoots at", "npc 6: State change: SUBSTATE-ATTACKING-RUNNING-TO-PHALANX",
                "npc 6 event EVENT-ARROW-LAUNCHED", "npc 6: State change: SUBSTATE-ATTACKING-PROTECTING-WITH-SHIELD"}));
    // The shield up: standing (posture 1) with the shield raised (action state 12), in that frame
    // (the frame's actor lines come before its AI lines).
    EXPECT_TRUE(run_level_trace::InOrder(trace, {"npc 6: State change: SUBSTATE-ATTACKING-RUNNING-TO-PHALANX",
                                                 "npc 6 blip 0 posture 1 state 12", "npc 6 event EVENT-ARROW-LAUNCHED"}));
    // ... and turned toward the shooter.
    EXPECT_TRUE(ShieldFacesTarget(trace, 6, trace.find("npc 6: State change: SUBSTATE-ATTACKING-RUNNING-TO-PHALANX")));
}

// The archer knight with an empty quiver (arrows.txt) runs into a building for arrows instead of
// shooting, and comes back with them: he searches where the hero was, finds him and shoots where he
// stands (no bearer has his shield up yet; the story's own checks follow him behind it later).
TEST(ArcherReplay, AnArcherOutOfArrowsFetchesMoreAndComesBack)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 420 --ai-trace --input '" + run_level_trace::InputFile("arrows.txt") + "'",
        std::regex("^(ai |  npc 1 )"));
    EXPECT_TRUE(run_level_trace::InOrder(
        trace, {"npc 1 has his arrows", "npc 1: Speak: \"J'ai plus de fleches!",
                "npc 1: State change: SUBSTATE-FLEEING-RUN-FOR-ARROW-RESERVES",
                "npc 1: Decision: DECISION-RUN-FOR-NEW-ARROWS", "npc 1 event EVENT-REACHPOINT",
                "npc 1: State change: SUBSTATE-SEEKING-SEEKPOINT", "npc 1: State change: SUBSTATE-ATTACKING-REACTIONTIME",
                "npc 1: Decision: DECISION-SHOOT"}));
    // Without arrows he never shoots before he has fetched them.
    const size_t fetched = trace.find("npc 1: State change: SUBSTATE-SEEKING-SEEKPOINT");
    EXPECT_GT(trace.find("npc 1: Decision: DECISION-SHOOT"), fetched);
}
