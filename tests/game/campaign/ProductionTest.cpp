// Camp production: the yields of each worker kind, who counts as a worker, the piles at the drop
// points, the saved records across archive versions, and the debriefing text built from them.

#include "CampaignFixture.h"
#include "TempDir.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXResourceManager.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFSaveGame.h"
#include "game/campaign/TFSectorProduction.h"
#include "game/world/TFSectorScript.h"
#include "tools/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

// A level that records what production asks of it.
class RecordingWorld : public TFProductionWorld
{
public:
    // Serves items and relics alike: what holds a bonus id or an item code. The x alone identifies
    // the drop point, because Drop gives all points the same y.
    struct Pile
    {
        u32 what;
        u16 count;
        float x;
    };

    // An id that was not set counts as 0, since the map's operator[] adds a zero entry for it.
    u32 CountItems(u32 bonusId) override { return lying[bonusId]; }
    // Gives the same occupants whatever zone is asked for, so a test fills the list once for all
    // its records.
    std::vector<Occupant> GetZoneOccupants(TFSectorScript*) override { return occupants; }
    void PlaceItems(u32 bonusId, u16 count, const TFProductionDropPoint& at) override
    {
        piles.push_back({bonusId, count, at.position.x});
    }
    void PlaceRelic(u32 itemCode, const TFProductionDropPoint& at) override
    {
        relics.push_back({itemCode, 1, at.position.x});
    }
    // Amounts add up over calls, so an unchanged total after a second step proves that the step
    // healed nothing more.
    bool Heal(TFGangMember* member, u32 amount) override
    {
        healed[member] += amount;
        return true;
    }
    bool PutBack(TFGangMember* member, const VXGeoPoint2D& position, u16, TFSectorScript*, u32) override
    {
        // The one member set as missing cannot be put back; the false return is what makes
        // production skip him. With the default null, each real member is found.
        if (member == missing)
            return false;
        putBack[member] = position;
        return true;
    }
    // Counted rather than flagged, so a test can tell one call for the whole step from one call
    // per worker.
    void ReenterZones() override { ++reentered; }

    std::map<u32, u32> lying;
    std::vector<Occupant> occupants;
    std::vector<Pile> piles;
    std::vector<Pile> relics;
    std::map<TFGangMember*, u32> healed;
    std::map<TFGangMember*, VXGeoPoint2D> putBack;
    TFGangMember* missing = nullptr;
    int reentered = 0;
};

// Builds characters, missions and production records by hand, without a level. The fixture owns
// the characters until the test ends, so the raw pointers that records and world hold stay valid.
class Production : public CampaignFixture
{
protected:
    // A character of the kind's hero or a plain one, with the bow or without.
    TFGangMember* Member(const char* lookupName, bool bow = false)
    {
        // The lookup name decides whether a character counts as a kind's hero. In these tests
        // "Tavish des landes" is the hero for kind 0, "Petit Bram" for kind 10 and "Frere Hobb"
        // for kind 11.
        auto profile = std::make_unique<TFCharacterProfile>();
        profile->lookupName = lookupName;
        profile->actions[0] = bow ? TFSectorProduction::kBowAction : 7;
        auto member = std::make_unique<TFGangMember>();
        member->profile = profile.get();
        // Widens the name character by character, which is right for the plain ASCII names used
        // here.
        member->SetName(std::u16string(lookupName, lookupName + std::char_traits<char>::length(lookupName)));
        // Moving the unique_ptr does not move the profile itself, so the pointer the member took
        // above stays good, also when the vector grows.
        m_profiles.push_back(std::move(profile));
        m_members.push_back(std::move(member));
        return m_members.back().get();
    }
    // Each call replaces the fixture's single mission and returns a reference to it, so a result
    // must be used before the next call. The production value is set before the mission is made
    // from the profile.
    TFMission& Played(u32 state, u16 productionValue = 10)
    {
        m_missionProfile.value9 = productionValue;
        m_mission = TFMission(&m_missionProfile);
        m_mission.state = state;
        return m_mission;
    }
    // Only x differs between points, which lets a test recognise a point by that number.
    static TFProductionDropPoint Drop(float x)
    {
        TFProductionDropPoint point;
        point.position = VXGeoPoint2D(x, 10.0f);
        return point;
    }
    // Fills the worker list directly instead of through Leave, so a test can also enter someone
    // Leave would not record, such as the brawler without a bow at kind 9.
    static TFSectorProduction WithWorkers(u32 kind, u16 rate, const std::vector<TFGangMember*>& members)
    {
        TFSectorProduction production(kind);
        production.rate = rate;
        for (TFGangMember* member : members)
            production.workers.push_back({member, VXGeoPoint2D(5.0f, 6.0f), 3});
        return production;
    }

    RecordingWorld world;
    TFMissionProfile m_missionProfile;
    TFMission m_mission;
    std::vector<std::unique_ptr<TFCharacterProfile>> m_profiles;
    // Declared after the profiles and so destroyed before them, since each member points to its
    // profile.
    std::vector<std::unique_ptr<TFGangMember>> m_members;
};

TEST_F(Production, ItemZonesYieldByValueWorkersHeroAndRate)
{
    struct Case
    {
        const char* what;
        bool hero;
        u32 state;
        u16 stockBefore;
        u16 stock, lastYield;
        std::vector<u16> piles;
        bool full;
    };
    // The yield of 15 agrees with value 10 * 3 workers * rate 500 / 1000, and the hero's 22 with
    // half as much again, 22.5 cut to a whole number. A pile takes at most 5: a stock of 7 makes
    // piles of 5 and 2, while 15 fills both points, leaves 5 over and marks the record full.
    const Case cases[] = {
        {"three workers", false, TFMission::kWon, 0, 15, 15, {5, 5}, true},
        {"the hero among them", true, TFMission::kWon, 0, 22, 22, {5, 5}, true},
        {"a lost mission adds nothing but lays the stock out", false, 2, 7, 7, 0, {5, 2}, false},
        {"a small stock fills one pile", false, 2, 3, 3, 0, {3}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The world is shared by all cases, so the piles of the case before must go first.
        world.piles.clear();
        TFSectorProduction production =
            WithWorkers(0, 500, {Member(c.hero ? "Tavish des landes" : "Helper"), Member("Helper"), Member("Helper")});
        production.stock = c.stockBefore;
        production.AddDropPoint(Drop(1));
        production.AddDropPoint(Drop(2));
        production.RunStep(&Played(c.state), {}, world);
        // Laying piles out does not reduce the stock: it is still 15 with 10 items placed.
        EXPECT_EQ(production.stock, c.stock);
        EXPECT_EQ(production.GetLastYield(), c.lastYield);
        EXPECT_EQ(production.IsFull(), c.full);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(world.piles.size(), c.piles.size());
        for (size_t i = 0; i < c.piles.size(); ++i)
        {
            EXPECT_EQ(world.piles[i].what, 1u) << "arrows";
            EXPECT_EQ(world.piles[i].count, c.piles[i]);
            // Piles follow the order in which the drop points were added, at x 1 and then x 2.
            EXPECT_EQ(world.piles[i].x, static_cast<float>(i + 1));
        }
    }
}

TEST_F(Production, TrainingHealingAndRelicsFollowTheirKinds)
{
    TFGangMember* archer = Member("Helper", true);
    TFGangMember* brawler = Member("Helper", false);
    TFGangMember* bram = Member("Petit Bram");

    // Both are entered as workers, so the check for the bow has to happen in the step itself and
    // not only when workers are recorded.
    TFSectorProduction shooting = WithWorkers(9, 100, {archer, brawler});
    shooting.RunStep(&Played(TFMission::kWon, 150), {}, world);
    // A level takes 100 points, so 150 points give level 1 and leave 50 as progress. Kind 9 trains
    // index 1, kind 10 below trains index 0.
    EXPECT_EQ(archer->GetLevel(1), 1u) << "150 points carry one level";
    EXPECT_EQ(archer->GetProgress(1), 50u);
    EXPECT_EQ(brawler->GetLevel(1), 0u) << "only bow carriers train at the butts";

    TFSectorProduction fighting = WithWorkers(10, 100, {bram});
    fighting.RunStep(&Played(TFMission::kWon, 30), {}, world);
    // 30 * 2 = 60 stays under the 100 points of a level, so all of it shows as progress.
    EXPECT_EQ(bram->GetProgress(0), 60u) << "the hero doubles the training";

    TFSectorProduction healing = WithWorkers(11, 100, {archer, Member("Frere Hobb")});
    healing.RunStep(&Played(TFMission::kWon, 10), {}, world);
    // Here the hero adds only half: 10 becomes 15, where in training he doubles the value.
    EXPECT_EQ(world.healed[archer], 15u);
    healing.RunStep(&Played(2, 10), {}, world);
    EXPECT_EQ(world.healed[archer], 15u) << "no healing after a lost mission";

    TFSectorProduction relics(12);
    for (int i = 0; i < 5; ++i)
        relics.AddDropPoint(Drop(static_cast<float>(i)));
    // The relic kind needs neither workers nor a won mission. Seven codes meet five points, so the
    // codes are used in order up to the fifth, 30, and the last two are not placed.
    relics.RunStep(&Played(2), {26, 27, 28, 29, 30, 31, 32}, world);
    ASSERT_EQ(world.relics.size(), 5u) << "as many relics as drop points";
    EXPECT_EQ(world.relics[4].what, 30u);
}

TEST_F(Production, LeavingCountsTheStockAndRecordsWhoQualifies)
{
    TFSectorScript zone;
    TFGangMember* archer = Member("Helper", true);
    TFGangMember* other = Member("Helper");
    // The archer alone carries a bow, which is what separates the kinds below; the second occupant
    // stands on floor 65535, the value for no floor.
    world.occupants = {{archer, VXGeoPoint2D(1, 2), 4, true}, {other, VXGeoPoint2D(3, 4), 65535, false}};
    // Nine of bonus 1, the arrows, lie in the level. Among the kinds below only kind 0 counts
    // them, so the others must end with a stock of 0.
    world.lying[1] = 9;

    struct Case
    {
        u32 kind;
        u16 stock;
        size_t workers;
    };
    // Kind 0 and the healing kind 11 record both occupants, the shooting kind 9 only the archer,
    // and the relic kind 12 nobody.
    for (const Case& c : {Case{0, 9, 2}, Case{9, 0, 1}, Case{12, 0, 0}, Case{11, 0, 2}})
    {
        SCOPED_TRACE(c.kind);
        // A value outside the record kinds 0 to 12, so the check below can pass only if SetZone
        // wrote the kind.
        zone.productionKind = 14;
        TFSectorProduction production(c.kind);
        production.SetZone(&zone, 300);
        EXPECT_EQ(zone.productionKind, c.kind) << "the zone takes the record's kind";
        production.AddDropPoint(Drop(1));
        // Takes stock and workers from the world, then lets go of the zone and the drop points.
        // What remains in the record is what the next RunStep starts from.
        production.Leave(world);
        EXPECT_EQ(production.kind, c.kind);
        EXPECT_EQ(production.stock, c.stock);
        EXPECT_EQ(production.GetWorkerCount(), c.workers);
        EXPECT_EQ(production.zone, nullptr);
        EXPECT_TRUE(production.dropPoints.empty());
    }

    // Workers go back where they worked; one whose PC is gone is skipped after a warning.
    TFSectorProduction production = WithWorkers(0, 0, {archer, other});
    world.missing = other;
    // The mission may be null: workers are put back all the same.
    production.RunStep(nullptr, {}, world);
    EXPECT_EQ(world.putBack.count(archer), 1u);
    EXPECT_EQ(world.putBack.count(other), 0u);
    // The zones are entered again once for the step, not once for each worker, and Leave above did
    // not ask for it.
    EXPECT_EQ(world.reentered, 1);
}

// The records as the campaign saves them, read back at each archive version that changed them.
TEST_F(Production, RecordsRoundTripWithTheCampaignAndReadOlderVersions)
{
    TFCampaign& campaign = MakeDemo();
    ASSERT_EQ(campaign.GetProductions().size(), TFSectorProduction::kKindCount);
    TFSectorProduction* arrows = campaign.GetProduction(0);
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(campaign.GetProduction(13), nullptr);
    TFGangMember* first = campaign.GetRosterMember(0);
    ASSERT_NE(first, nullptr);
    // The numbers all differ, so fields stored or read in the wrong order would show up.
    arrows->rate = 400;
    arrows->stock = 12;
    arrows->lastYield = 7;
    arrows->full = 1;
    // Both coordinates are exact in binary, so the value read back can be compared with plain
    // equality.
    arrows->workers.push_back({first, VXGeoPoint2D(11.5f, 22.25f), 6});

    TempDir dir;
    const std::string path = dir / "campaign.bin";
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_CREATE), VXFILE_OK);
        // The version is not taken from the file here; writer and reader both set it before
        // Serialize, which picks the record's layout by it.
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(campaign.Serialize(file));
        ASSERT_EQ(file.Close(), VXFILE_OK);
    }
    // From here on only the loaded campaign is used; pointers taken from the first one are not
    // touched again.
    TFCampaign& loaded = MakeDemo();
    {
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(TFSaveGame::kArchiveVersion);
        ASSERT_TRUE(loaded.Serialize(file));
    }
    const TFSectorProduction* read = loaded.GetProduction(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->rate, 400);
    EXPECT_EQ(read->stock, 12);
    EXPECT_EQ(read->GetLastYield(), 7);
    EXPECT_TRUE(read->IsFull());
    ASSERT_EQ(read->GetWorkerCount(), 1u);
    // A worker is stored as a roster number, not a pointer, so he must come back as the member of
    // the loaded campaign's own roster.
    EXPECT_EQ(read->workers[0].member, loaded.GetRosterMember(0));
    EXPECT_EQ(read->workers[0].position.y, 22.25f);
    EXPECT_EQ(read->workers[0].floorIndex, 6);
    EXPECT_EQ(loaded.GetProduction(12)->kind, 12u);

    // One record alone, hand-built at each version: 46 holds a word that is dropped, older ones
    // nothing; both give no floor. A worker naming no roster member is dropped.
    struct Case
    {
        u32 version;
        bool word;
        // The floor expected after reading; 65535 means none. The file holds 6 wherever the word
        // is written, so version 46 shows that the word was read and not used.
        u16 floor;
        i32 roster;
        size_t workers;
    };
    // Version 47 is the first to keep the floor. In the last case roster number 9 names nobody in
    // the demo campaign, so the record reads well but ends with no worker.
    for (const Case& c : {Case{47, true, 6, 0, 1}, Case{46, true, 65535, 0, 1}, Case{45, false, 65535, 0, 1},
                          Case{48, true, 6, 9, 0}})
    {
        SCOPED_TRACE(c.version);
        // Version and roster number together make the name, such as record470.bin for version 47
        // and roster number 0.
        const std::string one = dir / ("record" + std::to_string(c.version) + std::to_string(c.roster) + ".bin");
        {
            VXFile file;
            ASSERT_EQ(file.Open(one, VXFILE_CREATE), VXFILE_OK);
            ASSERT_TRUE(SerializeClassSignature(file, "TFSectorProduction"));
            u32 kind = 3, count = 1;
            u16 rate = 20, stock = 4, yield = 2, floor = 6;
            u8 full = 0;
            i32 roster = c.roster;
            VXGeoPoint2D at(1, 2);
            // Order and sizes are the stored layout: kind, rate, stock, yield, full flag and
            // worker count, then for each worker the roster number, the position and, from version
            // 46, the floor word. A change to the record's Serialize must be matched here.
            const std::pair<void*, u32> fields[] = {{&kind, 4}, {&rate, 2},  {&stock, 2}, {&yield, 2},
                                                    {&full, 1}, {&count, 4}, {&roster, 4}};
            for (auto [field, bytes] : fields)
                ASSERT_EQ(file.Serialize(field, bytes), VXFILE_OK);
            at.Serialize(file);
            if (c.word)
                ASSERT_EQ(file.Serialize(&floor, 2), VXFILE_OK);
            ASSERT_EQ(file.Close(), VXFILE_OK);
        }
        VXFile file;
        ASSERT_EQ(file.Open(one, VXFILE_READ), VXFILE_OK);
        // Must come before Serialize: with the wrong version the reader would expect a floor word
        // that is absent, or leave one unread.
        file.SetVersion(c.version);
        TFSectorProduction production;
        ASSERT_TRUE(production.Serialize(file, loaded));
        EXPECT_EQ(production.kind, 3u);
        ASSERT_EQ(production.GetWorkerCount(), c.workers);
        if (c.workers)
        {
            EXPECT_EQ(production.workers[0].floorIndex, c.floor);
        }
        // Also holds for the dropped word and the dropped worker. Bytes left over would make the
        // next record in a campaign start at the wrong place.
        EXPECT_EQ(file.GetPosition(), file.GetSize()) << "every byte read";
    }
}

TEST_F(Production, BrokenRecordsAreRefused)
{
    TFCampaign& campaign = MakeDemo();
    TempDir dir;
    struct Case
    {
        const char* what;
        u32 kind, count;
        bool signature;
    };
    // Each case breaks one thing only. Kind 13 is the first past the last valid kind, 12; the huge
    // count has no worker bytes behind it; the third has valid fields under another class's
    // signature.
    for (const Case& c : {Case{"kind 13", 13, 0, true}, Case{"count past the file", 2, 0xFFFFFFFFu, true},
                          Case{"another record", 2, 0, false}})
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir / (std::string(c.what) + ".bin");
        {
            VXFile file;
            ASSERT_EQ(file.Open(path, VXFILE_CREATE), VXFILE_OK);
            ASSERT_TRUE(SerializeClassSignature(file, c.signature ? "TFSectorProduction" : "TFCampaign"));
            u32 kind = c.kind, count = c.count;
            // Rate, stock and yield in one go: three zero words, written as six bytes in the
            // layout used above.
            u16 words[3] = {};
            u8 full = 0;
            const std::pair<void*, u32> fields[] = {{&kind, 4}, {words, 6}, {&full, 1}, {&count, 4}};
            for (auto [field, bytes] : fields)
                ASSERT_EQ(file.Serialize(field, bytes), VXFILE_OK);
            ASSERT_EQ(file.Close(), VXFILE_OK);
        }
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(48);
        TFSectorProduction production;
        EXPECT_FALSE(production.Serialize(file, campaign));
    }
}

// The debriefing text, with wording of the test's own.
class Debriefing : public Production
{
protected:
    void SetUp() override
    {
        Production::SetUp();
        // Must be larger than the highest id set below, 329, because the ids index it directly.
        std::vector<std::u16string> texts(400);
        // Each kind has a yield text of its own: 89 for kind 0, 97 for kind 1, 68 for kind 10 and
        // 70 for kind 11. Text 70 asks for two numbers on purpose, one more than the report
        // passes, so it must appear unformatted.
        const std::map<u32, std::u16string> wording = {
            {72, u"[head]"},   {329, u"quiet"},  {89, u"arrows %i"}, {97, u"purses %i"}, {86, u"by"},
            {98, u"worker"},   {99, u"workers"}, {87, u" hero %s"},  {71, u"full"},      {68, u"fight %i"},
            {79, u"score %i"}, {81, u"spared %i"}, {83, u"time %s"}, {70, u"heal %i %i"}};
        for (const auto& [id, text] : wording)
            texts[id] = text;
        ResourceFileWriter writer;
        writer.AddTexts(1000507, texts);
        const std::string path = m_dir / "texts.res";
        ASSERT_TRUE(writer.Save(path));
        resources = std::make_unique<VXResourceManager>();
        ASSERT_TRUE(resources->AddFile(path));
    }

    // Also serves as the profile's folder; declared first, it outlives the resource manager.
    TempDir m_dir;
    VXDrawManager drawManager{false};
    std::unique_ptr<VXResourceManager> resources;
};

TEST_F(Debriefing, TextReportsEachZoneAndTheStatistics)
{
    TFPlayerProfile profile(m_dir.Path());
    profile.score = 1200;
    profile.sparedPercent = 75;
    // 3 hours, 7 minutes and 59 seconds must show as 03:07: seconds are cut off, not rounded up.
    profile.playTime = 3 * 3600 + 7 * 60 + 59;
    const std::u16string statistics = u"score 1200\nspared 75\ntime 03:07\n";

    struct Case
    {
        const char* what;
        std::vector<std::pair<u32, std::vector<const char*>>> zones; // kind and workers
        u16 yield;
        bool full;
        std::u16string text;
    };
    // A zone without workers or yield is left out, and if none remains the quiet text stands in. A
    // hero is named only among several workers or in a training zone; as the single worker of an
    // item zone he is just counted. Training and healing lines give no worker count.
    const Case cases[] = {
        {"nothing to report", {{0, {}}, {10, {}}}, 0, false, u"[head] quiet\n\n"},
        {"one worker who is the hero", {{0, {"Tavish des landes"}}}, 4, false, u"[head]\narrows 4 by 1 worker.\n\n"},
        {"the hero among several, full",
         {{0, {"Tavish des landes", "Helper"}}},
         9,
         true,
         u"[head]\narrows 9 by 2 workers hero Tavish des landes full.\n\n"},
        {"a training zone with only the hero", {{10, {"Petit Bram"}}}, 0, false, u"[head]\nfight 0  hero Petit Bram.\n\n"},
        {"zones in kind order, a format from data that does not fit",
         {{11, {"Helper"}}, {1, {"Helper"}}},
         5,
         false,
         u"[head]\npurses 5 by 1 worker.\nheal %i %i.\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that records filled for the case before do not appear in
        // this text.
        TFCampaign& campaign = MakeDemo();
        for (const auto& [kind, names] : c.zones)
        {
            std::vector<TFGangMember*> members;
            for (const char* name : names)
                members.push_back(Member(name));
            // The zones are filled in the order of the case, 11 before 1 in the last one, yet the
            // text must list kind 1 first.
            TFSectorProduction* production = campaign.GetProduction(kind);
            *production = WithWorkers(kind, 0, members);
            // Yield and full flag are set by hand, as no step runs here: the text is built from
            // the results stored in the record.
            production->lastYield = c.yield;
            production->full = c.full ? 1 : 0;
        }
        EXPECT_EQ(campaign.BuildDebriefText(&profile), c.text + statistics);
    }
}

} // namespace
