// A sword fight saved and loaded: run_level walks the hero into the sentry's view (alert.txt),
// quick-saves at a tick of the sentry's sword fight, and a second process loads that save into a
// fresh level. From the next tick on, the loaded run's AI trace must be the saving run's: states,
// substates, events, decisions, timers, health and alert counters. Remarks are left out: the
// program-wide memory of recent remarks is emptied by every load, so a remark refused in the
// saving run may be spoken in the loaded one.
// The captain's combat orders (combat_orders.txt) send his footmen at the hero.

#include "DemoDataFolder.h"
#include "RunLevelTrace.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kFightRunLevel = TF_BINARY_DIR "/run_level";
constexpr unsigned kSaveTick = 250;

// The AI lines of a run (without remarks) from the tick after `after` on, ticks counted from
// `after`; with `saved` set when the run reported its quick save.
std::vector<std::string> FightLines(const std::string& folder, const std::string& arguments, unsigned after,
                                    bool* saved = nullptr)
{
    const std::string command = "cd '" + folder + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                kFightRunLevel + "' . HF --ai-trace --input '" + TF_SOURCE_DIR +
                                "/tools/inputs/alert.txt' " + arguments + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        const std::string line(buffer);
        if (saved && line == "saved: QuickSave\n")
            *saved = true;
        std::istringstream in(line);
        std::string word;
        unsigned tick = 0;
        if (!(in >> word >> tick) || word != "ai" || tick <= after || line.find(": Speak") != std::string::npos)
            continue;
        std::string rest;
        std::getline(in, rest);
        lines.push_back("ai " + std::to_string(tick - after) + rest);
    }
    pclose(pipe);
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(FightReplay, ASwordFightSavedAndLoadedGoesOnAsTheRunThatSaved)
{
    if (!std::filesystem::exists(kFightRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    bool saved = false;
    const std::vector<std::string> before = FightLines(folder.Path(), "--frames " + std::to_string(kSaveTick), 0);
    ASSERT_TRUE(HasLine(before, "State change: SUBSTATE-ATTACKING-SWORDFIGHT")) << "the save falls in the fight";
    const std::vector<std::string> saving =
        FightLines(folder.Path(), "--frames 400 --save " + std::to_string(kSaveTick), kSaveTick, &saved);
    ASSERT_TRUE(saved);
    const std::vector<std::string> loaded = FightLines(
        folder.Path(), "--load QuickSave --from " + std::to_string(kSaveTick) + " --frames 150", 0);
    EXPECT_TRUE(HasLine(saving, "SUBSTATE-ATTACKING-SWORDFIGHT")) << "the fight goes on after the save";
    ASSERT_FALSE(loaded.empty());
    for (size_t i = 0; i < std::max(saving.size(), loaded.size()); ++i)
    {
        const std::string s = i < saving.size() ? saving[i] : "(end)", l = i < loaded.size() ? loaded[i] : "(end)";
        if (s != l)
        {
            ADD_FAILURE() << "first difference after the load\n  saving run: " << s << "\n  loaded run: " << l;
            break;
        }
    }
}

// With the companions gone out of sight, the sentry that knocked the hero out walks up to him and
// stands over him, and leaves him for his post at the first look, the hero being only knocked out.
TEST(FightReplay, TheSentryStandsOverTheHeroItKnockedOut)
{
    if (!std::filesystem::exists(kFightRunLevel))
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::vector<std::string> lines = FightLines(folder.Path(), "--frames 1400", 0);
    const auto at = [&](const std::string& part)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos)
                return i;
        return lines.size();
    };
    const size_t down = at("pc 0 knocked out");
    const size_t approach = at("npc 0: State change: SUBSTATE-ATTACKING-APPROACHING-SLEEPING-ENEMY");
    const size_t menace = at("npc 0: State change: SUBSTATE-MENACING-PC-IN-COMA");
    ASSERT_LT(down, lines.size());
    EXPECT_LT(down, approach);
    ASSERT_LT(approach, menace);
    ASSERT_LT(menace, lines.size());
    // The hero is only knocked out, not in an amulet's coma: at the first look (20 frames on) the
    // sentry leaves him for his post.
    size_t next = menace + 1;
    while (next < lines.size() && lines[next].find("npc 0: State change") == std::string::npos)
        ++next;
    ASSERT_LT(next, lines.size());
    EXPECT_NE(lines[next].find("npc 0: State change: SUBSTATE-DEFAULT-GOTOPOST"), std::string::npos) << lines[next];
    const auto frame = [&](size_t i) { return std::stoi(lines[i].substr(3)); };
    EXPECT_EQ(frame(next) - frame(menace), 20) << lines[menace] << " / " << lines[next];
    EXPECT_TRUE(HasLine(lines, "npc 1: State change: SUBSTATE-DEFAULT-GOTOPOST"));
}

// The hero walking up behind the captain: the captain sees him first, challenges him and gives
// his combat orders, so his footmen take the alert from him rather than see the hero themselves;
// then they close with the hero and choose their places round him.
TEST(FightReplay, TheCaptainsFootmenTakeHisCombatOrdersAndFight)
{
    if (!run_level_trace::IsBuilt())
        GTEST_SKIP() << "run_level is not built";
    TempDir folder;
    ASSERT_TRUE(demo_data::CopyTo(folder.Path())) << "the demo_data test writes the demo data first";
    const std::string trace = run_level_trace::Lines(
        folder.Path(), "--frames 300 --ai-trace --input '" + run_level_trace::InputFile("combat_orders.txt") + "'",
        std::regex("^ai "));
    size_t orders = std::string::npos, from = 0;
    for (const char* part : {"npc 4: Speak: \"Declinez votre identite! \"",
                             "npc 4: State change: SUBSTATE-ATTACKING-OFFICER-GIVING-ORDERS\n",
                             "npc 4: Decision: DECISION-ALERT-SOLDIERS",
                             "npc 9: State change: SUBSTATE-SEEKING-COMBAT-ALERT-REACTIONTIME",
                             "npc 10: State change: SUBSTATE-SEEKING-COMBAT-ALERT-REACTIONTIME",
                             "npc 4: State change: SUBSTATE-ATTACKING-OFFICER-GIVING-ORDERS-WAITING",
                             "npc 10: State change: SUBSTATE-ATTACKING-SWORDFIGHT\n", "placement at ("})
    {
        const size_t at = trace.find(part, from);
        ASSERT_NE(at, std::string::npos) << part << " (in order)";
        if (orders == std::string::npos && std::string(part).find("GIVING-ORDERS") != std::string::npos)
            orders = at;
        from = at;
    }
    // Neither footman had taken up the fight of his own before the orders.
    const std::string before = trace.substr(0, orders);
    EXPECT_EQ(before.find("npc 9: State change: SUBSTATE-ATTACKING-"), std::string::npos);
    EXPECT_EQ(before.find("npc 10: State change: SUBSTATE-ATTACKING-"), std::string::npos);
    EXPECT_NE(trace.find("npc 9: State change: SUBSTATE-ATTACKING-SWORDFIGHT\n"), std::string::npos);
}
