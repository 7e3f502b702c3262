// Damaged copies of a small savegame (the home camp's) loaded the whole way a player loads them:
// from the main menu's load and through Play (which resumes "Continue"), the campaign read, the
// game built, the load in place and a few frames, each change in a child process. No change ends
// the program, none leaves a game running after its refusal, and every refusal names the file,
// the record and the reason. The field sweep sets fields of each record kind to their edges,
// learned from one load of the good file, each load played a few frames; then pairs of related
// fields over every record, each load played 400 frames; none of them ends the program, hangs it
// or leaves a character where none can stand.

#include "tools/SavegameSweep.h"
#include "ChildProcess.h"
#include "DemoGameSuite.h"
#include "ScopedEnvironment.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

// The child's orders come through its environment: the way in, the first change to try.
constexpr const char* kWayVariable = "TF_SWEEP_WAY";
constexpr const char* kFromVariable = "TF_SWEEP_FROM";
// The field list of the field sweep: the map child writes it, the field sweep's children read it.
constexpr const char* kFieldsVariable = "TF_SWEEP_FIELDS";
// Set for the field sweep's long part.
constexpr const char* kLongVariable = "TF_SWEEP_LONG";

// The plans of the two ways: a byte of each record kind's signature, a few bytes and cuts
// anywhere; "Continue" through Play takes a few bytes and a cut.
std::vector<savegame_sweep::Change> SweepPlan(const std::string& good, savegame_sweep::Way way)
{
    return way == savegame_sweep::Way::kLoad ? savegame_sweep::Plan(good, 1, 6, 2, 0x5EED)
                                             : savegame_sweep::Plan(good, 0, 3, 1, 0xC0DE);
}

// Changes of the field sweep's long part.
constexpr size_t kLongChanges = 12;

// The thin field plan: three fields spread over the first record of each kind, each at one edge;
// with `long`, a pair of neighbouring fields of every record, each pair at one of its edges,
// taken evenly down to kLongChanges.
std::vector<savegame_sweep::Change> FieldSweepPlan(const std::string& good, const std::string& fieldList,
                                                   bool longPart)
{
    std::vector<savegame_sweep::Field> fields;
    if (!savegame_sweep::ReadFields(TempDir::Read(fieldList), fields))
        return {};
    if (!longPart)
        return savegame_sweep::FieldPlan(good, fields, 1, 3, false);
    std::vector<savegame_sweep::Change> pairs;
    for (const savegame_sweep::Change& change : savegame_sweep::FieldPlan(good, fields, ~0u, 0, false, 1))
        if (!change.value2.empty())
            pairs.push_back(change);
    std::vector<savegame_sweep::Change> spread;
    for (size_t i = 0; i < std::min(kLongChanges, pairs.size()); ++i)
        spread.push_back(pairs[i * pairs.size() / std::min(kLongChanges, pairs.size())]);
    return spread;
}

// Frames each field change runs after its load: enough for the timers a loaded record arms; the
// long part's, enough for what the loaded characters do with their changed fields.
constexpr u32 kFieldFrames = 4;
constexpr u32 kLongFrames = 400;

const char* SweepName(savegame_sweep::Way way)
{
    return way == savegame_sweep::Way::kLoad ? "QuickSave" : "Continue";
}

class SavegameSweepTest : public DemoGameSuite
{
protected:
    // The home camp played a few frames and quick-saved: "QuickSave" and its copy "Continue".
    static void SetUpTestSuite()
    {
        DemoGameSuite::SetUpTestSuite();
        s_misplaced.clear();
        if (!s_written)
            return;
        DemoGameRun run(s_folder->Path());
        TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
        const std::string base = profiles.GetBaseFolder();
        profiles.Reset();
        profiles.SetBaseFolder(g_startupRecord.savegameFolder);
        platform::FileSystem::CreateDirectory(g_startupRecord.savegameFolder);
        profiles.Load();
        if (!profiles.GetCurrentProfile())
            profiles.SetCurrentProfileAt(0);
        TFMission* camp = nullptr;
        for (TFMission& record : run.campaign->GetMissions())
            if (record.profile && record.profile->location == TFCampaign::kHomeCampLocation)
                camp = &record;
        if (camp && profiles.GetCurrentProfile())
        {
            run.campaign->ForceMission(camp->profile->missionName, camp->profile->levelName, false);
            run.campaign->SelectNextMission();
            run.game = TFGame::Create(camp);
            TFSaveGame* entry = profiles.GetCurrentProfile()->AddSaveGame(u"sweep", "QuickSave");
            run.game->frameHook = [entry](TFGame& g)
            {
                if (g.GetActiveFrameCount() == 3)
                {
                    s_saved = g.SerializeGame(g.CurrentMissionId(), entry, true);
                    MisplaceAPC(*g.GetEngine());
                }
                if (g.GetActiveFrameCount() >= 4)
                    g.requestCode = GameRequestLeave;
            };
            run.game->Run();
            run.game.reset();
            profiles.Save();
        }
        profiles.Reset();
        profiles.SetBaseFolder(base);
    }

    // What the sweep's check of the characters says of the camp as it stands, and of its first PC
    // put at a position that is not a number, far off the map and on a layer the level lacks
    // (each put back after).
    static void MisplaceAPC(TFEngine& engine)
    {
        s_misplaced.push_back(savegame_sweep::Misplaced(engine));
        if (engine.pcs.items.empty())
            return;
        TFElement& pc = *engine.pcs.items.front();
        const float x = pc.x;
        const u16 layer = pc.layer;
        pc.x = std::numeric_limits<float>::quiet_NaN();
        s_misplaced.push_back(savegame_sweep::Misplaced(engine));
        pc.x = engine.grid.GetMapBox().max.x + 5000.0f;
        s_misplaced.push_back(savegame_sweep::Misplaced(engine));
        pc.x = x;
        // The grid keeps its layers 0 to the count, both included.
        pc.layer = static_cast<u16>(engine.grid.GetLayerCount() + 1);
        s_misplaced.push_back(savegame_sweep::Misplaced(engine));
        pc.layer = layer;
    }

    static inline bool s_saved = false;
    static inline std::vector<std::string> s_misplaced;
};

TEST_F(SavegameSweepTest, ACharacterAtNaNOffTheMapOrOnAMissingLayerIsMisplaced)
{
    ASSERT_EQ(s_misplaced.size(), 4u);
    EXPECT_EQ(s_misplaced[0], "") << "the camp as it stands";
    EXPECT_NE(s_misplaced[1].find("not a number"), std::string::npos) << s_misplaced[1];
    EXPECT_NE(s_misplaced[2].find("off the map"), std::string::npos) << s_misplaced[2];
    EXPECT_NE(s_misplaced[3].find("layer"), std::string::npos) << s_misplaced[3];
    EXPECT_EQ(s_misplaced[3].find("off the map"), std::string::npos) << s_misplaced[3];
}

// The savegame entry of the way, in the current profile.
TFSaveGame* ChildEntry(savegame_sweep::Way way)
{
    TFPlayerProfileManager& profiles = TFPlayerProfileManager::Instance();
    profiles.Reset();
    profiles.SetBaseFolder(g_startupRecord.savegameFolder);
    profiles.Load();
    if (!profiles.GetCurrentProfile())
        profiles.SetCurrentProfileAt(0);
    return profiles.GetCurrentProfile() ? profiles.GetCurrentProfile()->FindSaveGame(SweepName(way))
                                        : nullptr;
}

// Tries the plan's changes from the one its environment names, each through the outer loop; the
// field plan when the environment names a field list.
TEST(SavegameSweepChild, DISABLED_Try)
{
    const char* wayText = std::getenv(kWayVariable);
    const char* fromText = std::getenv(kFromVariable);
    const char* fieldList = std::getenv(kFieldsVariable);
    const bool longPart = std::getenv(kLongVariable) != nullptr;
    ASSERT_TRUE(wayText && fromText);
    const auto way = std::string(wayText) == "play" ? savegame_sweep::Way::kPlay : savegame_sweep::Way::kLoad;
    DemoGameRun run(".");
    TFSaveGame* entry = ChildEntry(way);
    ASSERT_NE(entry, nullptr);
    const std::string good = TempDir::Read(platform::FileSystem::ToNative(entry->GetFilePath()) + ".good");
    const std::vector<savegame_sweep::Change> plan =
        fieldList ? FieldSweepPlan(good, fieldList, longPart) : SweepPlan(good, way);
    for (size_t i = static_cast<size_t>(std::atoi(fromText)); i < plan.size(); ++i)
        savegame_sweep::TryOne(static_cast<u32>(i), plan[i], good, *entry, *run.campaign, run.clock, way,
                               !fieldList ? 2
                               : longPart ? kLongFrames
                                          : kFieldFrames);
}

// Loads the good "QuickSave" once as a player, noting each field read, and writes the field
// list where the environment names.
TEST(SavegameSweepChild, DISABLED_Map)
{
    const char* fieldList = std::getenv(kFieldsVariable);
    ASSERT_TRUE(fieldList);
    DemoGameRun run(".");
    TFSaveGame* entry = ChildEntry(savegame_sweep::Way::kLoad);
    ASSERT_NE(entry, nullptr);
    const std::string good = TempDir::Read(platform::FileSystem::ToNative(entry->GetFilePath()));
    ASSERT_FALSE(good.empty());
    savegame_sweep::FieldRecorder recorder(good);
    const savegame_sweep::Outcome outcome = savegame_sweep::LoadAsAPlayer(
        *entry, *run.campaign, run.clock, savegame_sweep::Way::kLoad, kFieldFrames);
    ASSERT_EQ(outcome.kind, savegame_sweep::Outcome::kLoaded) << outcome.text;
    std::ofstream(fieldList, std::ios::trunc) << savegame_sweep::WriteFields(recorder.Fields());
}

TEST_F(SavegameSweepTest, NoDamageEndsTheProgramOrLeavesAGameRunningAfterItsRefusal)
{
    ASSERT_TRUE(s_written);
    ASSERT_TRUE(s_saved) << "the home camp was saved";
    const std::string folder = s_folder->Path();
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const auto way : {savegame_sweep::Way::kLoad, savegame_sweep::Way::kPlay})
    {
        const std::string name = SweepName(way);
        SCOPED_TRACE(name);
        std::string path;
        for (const auto& profile : fs::directory_iterator(folder + "/Data/Savegame"))
            if (fs::exists(profile.path() / name))
                path = (profile.path() / name).string();
        ASSERT_FALSE(path.empty());
        const std::string good = TempDir::Read(path);
        ASSERT_FALSE(good.empty());
        auto write = [](const std::string& file, const std::string& bytes)
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; };
        write(path + ".good", good);
        const std::vector<savegame_sweep::Change> plan = SweepPlan(good, way);
        u32 kinds = 0;
        for (const savegame_sweep::Change& change : plan)
            kinds += change.kind.empty() ? 0 : 1;
        if (way == savegame_sweep::Way::kLoad)
            EXPECT_GT(kinds, 25u) << "the record kinds were found";

        std::string lines;
        const savegame_sweep::Tally tally = savegame_sweep::Run(
            static_cast<u32>(plan.size()),
            [&](u32 from)
            {
                write(path, good);
                std::vector<std::string> env = environment;
                env.push_back(std::string(kWayVariable) + "=" + (way == savegame_sweep::Way::kPlay ? "play" : "load"));
                env.push_back(std::string(kFromVariable) + "=" + std::to_string(from));
                std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=SavegameSweepChild.DISABLED_Try",
                                                 "--gtest_also_run_disabled_tests"};
                return std::make_pair(args, env);
            },
            [&](const std::string& line) { lines += line + "\n"; },
            folder);
        EXPECT_EQ(tally.ended, 0u) << lines;
        EXPECT_EQ(tally.faults, 0u) << lines;
        EXPECT_EQ(tally.loaded + tally.refused, plan.size()) << lines;
        EXPECT_GT(tally.refused, 0u) << lines;
        EXPECT_EQ(TempDir::Read(path), good);
    }
}

// The field plan reaches past the first record of a kind, each next record from one field on,
// gives a field the value of the same field in the next record (a duplicate id), and changes
// neighbouring fields together: a point at not-a-number, a count one more with its first entry
// the largest, both copied from the next record.
TEST(SavegameFieldPlan, ReachesEveryRecordAndChangesRelatedFieldsTogether)
{
    std::string good(24, '\0');
    const u32 ids[2] = {25, 26};
    std::memcpy(&good[0], &ids[0], 4);
    std::memcpy(&good[12], &ids[1], 4);
    good[16] = 7;
    const std::vector<savegame_sweep::Field> fields = {
        {0, 4, 1, "TFSequenceElement::Serialize"},  {4, 4, 1, "TFSequenceElement::Serialize"},
        {8, 2, 1, "TFSequenceElement::Serialize"},  {12, 4, 2, "TFSequenceElement::Serialize"},
        {16, 4, 2, "TFSequenceElement::Serialize"}, {20, 2, 2, "TFSequenceElement::Serialize"}};
    auto has = [](const std::vector<savegame_sweep::Change>& plan, u32 offset, const std::string& edge)
    {
        return std::any_of(plan.begin(), plan.end(),
                           [&](const savegame_sweep::Change& c)
                           { return c.offset == offset && c.edge == edge; });
    };
    const std::vector<savegame_sweep::Change> plan = savegame_sweep::FieldPlan(good, fields, ~0u, 1, true, 1);
    EXPECT_TRUE(has(plan, 0, "the next record's value"));
    EXPECT_TRUE(has(plan, 16, "one more")) << "the second record from its second field on";
    EXPECT_FALSE(has(plan, 12, "one more"));
    EXPECT_TRUE(has(plan, 0, "both not a number"));
    EXPECT_TRUE(has(plan, 0, "one more and the largest"));
    EXPECT_TRUE(has(plan, 0, "the next record's values"));
    for (const savegame_sweep::Change& c : plan)
        if (c.offset == 0 && c.edge == "the next record's value")
        {
            EXPECT_EQ(c.Apply(good).substr(0, 4), good.substr(12, 4));
            EXPECT_NE(c.Describe().find("19000000 to 1a000000"), std::string::npos) << c.Describe();
        }
        else if (c.offset == 0 && c.edge == "one more and the largest")
        {
            EXPECT_EQ(c.offset2, 4u);
            const std::string changed = c.Apply(good);
            EXPECT_EQ(changed.substr(0, 8), std::string("\x1a\0\0\0\xff\xff\xff\xff", 8));
        }
    EXPECT_FALSE(has(savegame_sweep::FieldPlan(good, fields, 1, 1, true, 1), 16, "one more"))
        << "the first record of each kind only";
}

// The checked reader tells the recorder each field's name, kind and bounds; the plan sets each
// field to the edges of its kind, those outside its bounds marked to be refused, and keeps the
// size-based edges for a field read without the reader.
TEST(SavegameFieldPlan, TakesEachFieldsNameKindAndBoundsFromTheReader)
{
    u8 flag = 1;
    u16 health = 40, count = 2;
    u32 entries[2] = {7, 8}, ids[2] = {25, 26}, plain = 3;
    float x = 5.0f, y = 6.0f;
    std::unordered_set<u32> seen;
    auto transfer = [&](VXFile& file)
    {
        seen.clear();
        TFSaveFields fields(file);
        return fields.Flag("knocked out", flag) && fields.Range<u16>("health", health, 0, 100) &&
               fields.Count("entries", count, 4, 10) && fields.Bytes("entry block", entries, 8) &&
               fields.MapPoint("position", x, y) && fields.UniqueId("id", ids[0], seen) &&
               fields.UniqueId("id", ids[1], seen) && file.Serialize(&plain, 4) == VXFILE_OK;
    };
    VXFile out;
    out.OpenMemory();
    ASSERT_TRUE(transfer(out));
    const std::vector<u8> bytes = out.TakeBytes();
    const std::string good(bytes.begin(), bytes.end());
    std::vector<savegame_sweep::Field> fields;
    {
        savegame_sweep::FieldRecorder recorder(good);
        VXFile in;
        in.OpenMemory(bytes);
        ASSERT_TRUE(transfer(in));
        fields = recorder.Fields();
    }
    ASSERT_TRUE(savegame_sweep::ReadFields(savegame_sweep::WriteFields(fields), fields));
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[1].note.name, "health");
    EXPECT_EQ(fields[1].note.kind, TFSaveFields::kRange);
    EXPECT_EQ(fields[1].note.high, 100.0);
    EXPECT_EQ(fields[2].note.unit, 4u);
    EXPECT_EQ(fields[4].note.kind, TFSaveFields::kMapX);
    EXPECT_EQ(fields[5].note.kind, TFSaveFields::kMapY);
    EXPECT_TRUE(std::isnan(fields[5].note.high)) << "no level: no map";
    EXPECT_EQ(fields[7].note.other, 25u);
    EXPECT_EQ(fields[8].note.kind, 0u);

    const std::vector<savegame_sweep::Change> plan =
        savegame_sweep::FieldPlan(good, fields, ~0u, 0, true, ~0u);
    auto edge = [&](u32 offset, const std::string& name) -> const savegame_sweep::Change*
    {
        for (const savegame_sweep::Change& c : plan)
            if (c.offset == offset && c.edge == name)
                return &c;
        ADD_FAILURE() << "no edge \"" << name << "\" at " << offset;
        return nullptr;
    };
    struct Row
    {
        u32 offset;
        const char* edge;
        std::string value;
        bool outside;
    };
    // After the count: the 8 bytes of the block, the point, the two ids and the plain field.
    const Row rows[] = {
        {0, "2 (no flag)", "\x02", true},
        {1, "one above its range", std::string("\x65\0", 2), true},
        {1, "one below its range", "\xff\xff", true},
        {1, "the top of its range", std::string("\x64\0", 2), false},
        {3, "a count past what the file holds", std::string("\x08\0", 2), true},
        {3, "a count above its limit", std::string("\x0b\0", 2), true},
        {3, "as many as the file holds", std::string("\x07\0", 2), false},
        {13, "not a number", "", true},
        {13, "both not a number", "", true},
        {25, "an id another of its kind has", std::string("\x19\0\0\0", 4), true},
        {29, "9999 (a serial of no element)", std::string("\x0f\x27\0\0", 4), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.edge);
        const savegame_sweep::Change* change = edge(row.offset, row.edge);
        if (!change)
            continue;
        EXPECT_EQ(change->outside, row.outside);
        if (!row.value.empty())
            EXPECT_EQ(change->value, row.value);
    }
    if (const savegame_sweep::Change* c = edge(1, "one above its range"))
        EXPECT_NE(c->Describe().find("\"health\": field 1 of 2 bytes"), std::string::npos) << c->Describe();
    if (const savegame_sweep::Change* c = edge(13, "both not a number"))
        EXPECT_EQ(c->offset2, 17u);
}

// The field sweep: its own suite, so that the trees whose runs it would only slow can leave it out.
class SavegameFieldSweepTest : public SavegameSweepTest
{
};

TEST_F(SavegameFieldSweepTest, NoFieldAtAnEdgeEndsTheProgramOrHangsIt)
{
    ASSERT_TRUE(s_written);
    ASSERT_TRUE(s_saved) << "the home camp was saved";
    const std::string folder = s_folder->Path();
    std::string path;
    for (const auto& profile : fs::directory_iterator(folder + "/Data/Savegame"))
        if (fs::exists(profile.path() / "QuickSave"))
            path = (profile.path() / "QuickSave").string();
    ASSERT_FALSE(path.empty());
    const std::string good = TempDir::Read(path);
    ASSERT_FALSE(good.empty());
    std::ofstream(path + ".good", std::ios::binary | std::ios::trunc) << good;

    // The fields, learned in a child from one load of the good file.
    const std::string fieldList = fs::absolute(path + ".fields").string();
    ScopedEnvironment fieldsVariable(kFieldsVariable, fieldList.c_str());
    std::string errors;
    ASSERT_EQ(RunTestInFolder(folder, "SavegameSweepChild.DISABLED_Map", &errors, 300), 0) << errors;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.push_back(std::string(kWayVariable) + "=load");
    for (const bool longPart : {false, true})
    {
        SCOPED_TRACE(longPart ? "pairs of fields, played long" : "single fields");
        const std::vector<savegame_sweep::Change> plan = FieldSweepPlan(good, fieldList, longPart);
        std::set<std::string> kinds;
        for (const savegame_sweep::Change& change : plan)
            kinds.insert(change.kind);
        EXPECT_GT(kinds.size(), longPart ? 5u : 25u) << "the fields of the record kinds were found";
        std::vector<std::string> partEnvironment = environment;
        if (longPart)
            partEnvironment.push_back(std::string(kLongVariable) + "=1");
        std::string lines;
        const savegame_sweep::Tally tally = savegame_sweep::Run(
            static_cast<u32>(plan.size()),
            [&](u32 from)
            {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
                std::vector<std::string> env = partEnvironment;
                env.push_back(std::string(kFromVariable) + "=" + std::to_string(from));
                std::vector<std::string> args = {"/proc/self/exe",
                                                 "--gtest_filter=SavegameSweepChild.DISABLED_Try",
                                                 "--gtest_also_run_disabled_tests"};
                return std::make_pair(args, env);
            },
            [&](const std::string& line) { lines += line + "\n"; }, folder, 60);
        EXPECT_EQ(tally.ended, 0u) << lines;
        EXPECT_EQ(tally.hung, 0u) << lines;
        EXPECT_EQ(tally.misplaced, 0u) << lines;
        EXPECT_EQ(tally.faults, 0u) << lines;
        EXPECT_EQ(tally.loaded + tally.refused, plan.size()) << lines;
        if (!longPart)
            EXPECT_GT(tally.refused, 0u) << lines;
        EXPECT_EQ(TempDir::Read(path), good);
    }
}

} // namespace
