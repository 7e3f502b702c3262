// Every script native that changes the game, called on the running demo mission with a value unlike
// the level's, then saved and loaded into a fresh game with a fresh campaign: the loaded game reads
// back what the game that saved read after the call.

#include "DemoSavegameSuite.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFPlayerProfile.h"
#include "game/campaign/TFPlayerProfileManager.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFShortBriefings.h"
#include "game/script/TFNativeCatalogue.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/start/TFGame.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorDoor.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The objects of the demo level that the rows act on, found again in each game.
struct Level
{
    TFEngine* engine = nullptr;
    TFElement* pc = nullptr;
    TFElementActorSoldier* soldier = nullptr;
    TFElementActorSoldier* secondSoldier = nullptr;
    TFElementActorCivilian* civilian = nullptr;
    TFSectorBuilding* building = nullptr;
    TFDoor* doorObject = nullptr;
    u32 door = 0;

    explicit Level(TFEngine& e) : engine(&e)
    {
        pc = e.pcs.Size() > 0 ? e.pcs[0] : nullptr;
        for (u32 i = 0; i < e.npcs.Size(); ++i)
        {
            if (auto* s = dynamic_cast<TFElementActorSoldier*>(e.npcs[i]); s && !soldier)
                soldier = s;
            else if (s && !secondSoldier)
                secondSoldier = s;
            if (auto* c = dynamic_cast<TFElementActorCivilian*>(e.npcs[i]); c && !civilian)
                civilian = c;
        }
        if (!e.grid.GetBuildings().empty())
            building = e.grid.GetBuildings()[0];
        // A door with a sector of its own, which SetDoorActive switches.
        for (TFPassage* passage : e.grid.GetDoors())
            if (auto* d = dynamic_cast<TFDoor*>(passage); d && d->doorSector && !doorObject)
                doorObject = d;
        if (doorObject)
            door = TFScriptHandles::Acquire(doorObject, TFHandleKind::Door);
    }
    static TFArtificialIntelligence& Mind(TFElement* element)
    {
        return *TFArtificialIntelligence::Of(element);
    }
    static u32 Of(TFElement* element) { return TFScriptHandles::Acquire(element, TFHandleKind::Element); }
    u32 Building() const { return TFScriptHandles::Acquire(building, TFHandleKind::Building); }
};

// Calls the native of that name with these words; its result.
u32 Call(const std::string& name, std::vector<u32> words)
{
    for (u32 id = 0; id < TFNativeTable::Count(); ++id)
    {
        if (name != TFNativeCatalogue::Row(id).name)
            continue;
        words.resize(VMNativeArgs::kCapacityWords, 0);
        VMNativeArgs args;
        args.base = words.data();
        args.top = 4 * TFNativeCatalogue::Row(id).arity;
        return TFNativeTable::Entries()[id].function(&args);
    }
    ADD_FAILURE() << "no native " << name;
    return 0;
}

struct Row
{
    const char* setter;
    // The call's words, chosen against the level's own value.
    std::function<std::vector<u32>(Level&)> words;
    // What the call changed, as the game reads it.
    std::function<u32(Level&)> read;
    // A value another branch of the savegame keeps: the row is reported, not checked, until the
    // two come together (then this becomes null).
    const char* keptElsewhere = nullptr;
};

u32 Flip(u32 word)
{
    return word ? 0u : 1u;
}

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"SetNPCCustomValue",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier), 1, 4242};
         },
         [](Level& l) {
             return Call("GetNPCCustomValue", {Level::Of(l.secondSoldier), 1});
         }},
        {"SetDebriefingID", [](Level&) { return std::vector<u32>{5}; },
         [](Level& l) { return l.engine->debriefingId; }},
        {"RequestVictoryCheck", [](Level&) { return std::vector<u32>{}; },
         [](Level& l) { return u32{l.engine->victoryCheckRequested}; }},
        {"SetNPCSightRange", [](Level&) { return std::vector<u32>{260}; },
         [](Level& l) { return u32{l.engine->sightRange}; }},
        {"SetBuildingBlip",
         [](Level& l) {
             return std::vector<u32>{l.Building(), Flip(l.building->active)};
         },
         [](Level& l) { return u32{l.building->active}; }},
        {"DeclareAsCombatTrainer", [](Level& l) { return std::vector<u32>{Level::Of(l.soldier)}; },
         [](Level& l) { return u32{l.soldier->combatTrainer}; }},
        {"SetCampaignCustomValue",
         [](Level&) {
             return std::vector<u32>{2, 919};
         },
         [](Level&) { return Call("GetCampaignCustomValue", {2}); }},
        {"SetRansomMoney", [](Level&) { return std::vector<u32>{321}; },
         [](Level&) { return Call("GetRansomMoney", {}); }},
        {"SetInvisible",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), 1};
         },
         [](Level& l) { return Call("IsInvisible", {Level::Of(l.pc)}); }},
        {"SetDoorFlag1",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag1", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag1", {l.door}); }},
        {"SetDoorFlag2",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag2", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag2", {l.door}); }},
        {"SetDoorFlag3",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag3", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag3", {l.door}); }},
        {"SetDoorFlag4",
         [](Level& l) {
             return std::vector<u32>{l.door, Flip(Call("GetDoorFlag4", {l.door}))};
         },
         [](Level& l) { return Call("GetDoorFlag4", {l.door}); }},
        {"UnBlip", [](Level& l) { return std::vector<u32>{Level::Of(l.civilian)}; },
         [](Level& l) { return Call("IsUnblipped", {Level::Of(l.civilian)}); }},
        {"Deactivate", [](Level& l) { return std::vector<u32>{Level::Of(l.civilian)}; },
         [](Level& l) { return Call("IsActorActive", {Level::Of(l.civilian)}); }},
        {"SetActorDirection",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), (Call("GetActorDirection", {Level::Of(l.pc)}) + 4) % 8};
         },
         [](Level& l) { return Call("GetActorDirection", {Level::Of(l.pc)}); }},
        {"SetScriptGlobal",
         [](Level&)
         {
             Call("DeclareScriptGlobal", {9, 0});
             return std::vector<u32>{9, 555};
         },
         [](Level&) { return Call("GetScriptGlobal", {9}); }},
        {"SetAlertState",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier), 2};
         },
         [](Level& l) { return Call("GetAlertState", {Level::Of(l.secondSoldier)}); }},
        {"SetUserLock", [](Level&) { return std::vector<u32>{Flip(Call("IsUserLocked", {}))}; },
         [](Level&) { return Call("IsUserLocked", {}); }},
        {"SelectPC",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.pc), Flip(Call("IsPCSelected", {Level::Of(l.pc)}))};
         },
         [](Level& l) { return Call("IsPCSelected", {Level::Of(l.pc)}); }},
        {"SetActionState",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.civilian), 3};
         },
         [](Level& l) { return Call("GetActionState", {Level::Of(l.civilian)}); }},
        {"PauseAllAnimations", [](Level&) { return std::vector<u32>{1}; },
         [](Level& l) { return u32{l.engine->animationPaused}; }},
        {"SetDoorFlag5",
         [](Level& l) {
             return std::vector<u32>{l.door, 0, 0};
         },
         [](Level& l) { return u32{l.doorObject->pcBarred}; }},
        {"SetDoorActive",
         [](Level& l) {
             return std::vector<u32>{Flip(l.doorObject->doorSector->active), l.door};
         },
         [](Level& l) { return u32{l.doorObject->doorSector->active}; }},
        {"SetPathWalkingStyle",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier),
                                     Flip(Level::Mind(l.secondSoldier).walkingFlags)};
         },
         [](Level& l) { return u32{Level::Mind(l.secondSoldier).walkingFlags}; }},
        {"ForbidNPCRemark",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.civilian), 2, 1};
         },
         [](Level& l) { return u32{Level::Mind(l.civilian).forbiddenRemarks.Find(2, 1) >= 0}; }},
        {"AddShortBriefing",
         [](Level&) {
             return std::vector<u32>{3, 1};
         },
         [](Level& l) { return l.engine->GetShortBriefings()->Count(true); }},
        {"SetEmoticon",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.civilian), 3, 500};
         },
         [](Level& l) { return Level::Mind(l.civilian).emoticon; }},
        {"LockAI",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.secondSoldier), 1};
         },
         [](Level& l) { return u32{Level::Mind(l.secondSoldier).locked}; }},
        {"EnableViewCone", [](Level& l) { return std::vector<u32>{Level::Of(l.soldier)}; },
         [](Level& l) { return u32{l.engine->currentActor == l.soldier}; }},
        {"SetAlwaysAttentive",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.soldier), 1};
         },
         [](Level& l) { return Call("GetAlertState", {Level::Of(l.soldier)}); }},
        {"SetCompanyNumber",
         [](Level& l) {
             return std::vector<u32>{Level::Of(l.soldier), 7};
         },
         [](Level& l) { return u32{l.soldier->company}; }},
    };
    return rows;
}

class NativeSave : public DemoSavegameSuite
{
protected:
    // The handles this test made name objects of games that are gone: the table starts clean again.
    void TearDown() override
    {
        DemoSavegameSuite::TearDown();
        TFScriptHandles::ReleaseAll();
    }

    // Plays the demo mission to its third frame and calls `at` there, then leaves.
    void AtThirdFrame(const std::function<void(TFGame&)>& at)
    {
        TFGame* game = m_run->StartDemoMission();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(DemoGameRun::RunCallingAt(*game, 3, at));
    }

    TFSaveGame& Entry() { return *m_profile->AddSaveGame(u"natives", "NativeSave"); }
};

TEST_F(NativeSave, EveryValueANativeSetsComesBackAfterALoad)
{
    ASSERT_NE(m_profile, nullptr);
    std::vector<u32> set(Rows().size(), 0);
    AtThirdFrame(
        [&](TFGame& g)
        {
            Level level(*g.GetEngine());
            ASSERT_TRUE(level.pc && level.soldier && level.secondSoldier && level.civilian &&
                        level.building && level.door);
            for (size_t i = 0; i < Rows().size(); ++i)
            {
                const Row& row = Rows()[i];
                const u32 before = row.read(level);
                Call(row.setter, row.words(level));
                set[i] = row.read(level);
                EXPECT_NE(set[i], before) << row.setter << " changed nothing: choose another value";
            }
            ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), &Entry(), true)) << g.lastRefusal;
        });
    // A fresh game of a fresh campaign: nothing but the savegame carries the calls over.
    m_run->game.reset();
    m_run->campaign.reset();
    TFScriptHandles::ReleaseAll();
    m_run->campaign = std::make_unique<TFCampaign>();
    AtThirdFrame(
        [&](TFGame& g)
        {
            ASSERT_TRUE(g.SerializeGame(g.CurrentMissionId(), &Entry(), false)) << g.lastRefusal;
            Level level(*g.GetEngine());
            for (size_t i = 0; i < Rows().size(); ++i)
            {
                const Row& row = Rows()[i];
                const u32 loaded = row.read(level);
                if (row.keptElsewhere)
                {
                    std::printf("%s: %s is not checked here (loaded %u, saved %u)\n", row.setter,
                                row.keptElsewhere, loaded, set[i]);
                    continue;
                }
                EXPECT_EQ(loaded, set[i]) << row.setter << " is lost by a save and a load";
            }
        });
}

} // namespace
