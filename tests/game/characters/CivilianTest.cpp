// Townsfolk: read from the level's civilian records through the engine's level load (broken
// records refused in child processes), their sides and immunity, the beggar's refusals and hints,
// and the civilian's savegame record.

#include "ChildProcess.h"
#include "RecordBytes.h"
#include "TempDir.h"
#include "game/engine/DemoLevelFixture.h"

#include "VXLibNG/VXChunk.h"
#include "VXLibNG/VXDrawManager.h"
#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementSignal.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementScroll.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/interface/TFMinimap.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"
#include "tools/CivilianChunkWriter.h"
#include "tools/DemoLevel.h"

#include "game/start/TFStartupRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

namespace
{

constexpr const char* kCivilianCase = "TF_CIVILIAN_CASE";
constexpr uint32_t kWifeRow = 0, kBeggarRow = 1, kChildRow = 2;

level::LevelCivilian Townsperson(uint16_t x, uint16_t y, uint32_t row)
{
    level::LevelCivilian c;
    c.x = x;
    c.y = y;
    c.direction = 0x36; // only the low four bits count: 6
    c.sectorId = demo_level::kMeadowSector;
    c.material = 2;
    c.profile = row;
    c.beggar = row == kBeggarRow;
    return c;
}

// Four hidden scrolls on the meadow for a beggar's hints.
std::vector<level::LevelScroll> HiddenScrolls()
{
    std::vector<level::LevelScroll> scrolls;
    for (uint16_t i = 0; i < 4; ++i)
    {
        level::LevelScroll s;
        s.x = static_cast<uint16_t>(700 + 40 * i);
        s.y = 820;
        s.sectorId = demo_level::kMeadowSector;
        scrolls.push_back(s);
    }
    return scrolls;
}

class CivilianLevel : public DemoLevelFixture
{
public:
    void Load(const std::vector<level::LevelCivilian>& civilians, bool withSprites = true,
              std::vector<level::LevelScroll> scrolls = HiddenScrolls())
    {
        LoadContents({.scrolls = scrolls, .civilians = civilians, .withSprites = withSprites});
    }
    TFElementActorCivilian* Civilian(u32 i) const
    {
        u32 seen = 0;
        for (TFElement* npc : engine->npcs.items)
            if (auto* c = dynamic_cast<TFElementActorCivilian*>(npc))
                if (seen++ == i)
                    return c;
        return nullptr;
    }
    // The remarks the civilian's mind asked to say since the last call.
    static std::vector<u32> Remarks(TFElementActorCivilian& c)
    {
        std::vector<u32> said;
        for (const auto& entry : c.eventHistory)
            if (entry.kind == TFArtificialIntelligence::HistorySpeak)
                said.push_back(entry.value);
        c.eventHistory.Clear();
        return said;
    }
};

TEST(LevelCivilian, RecordsPlaceTownsfolkWithTheirProfiles)
{
    level::LevelCivilian wife = Townsperson(600, 760, kWifeRow);
    wife.money = 12;
    wife.route = 3;
    wife.startValue = 48;
    level::LevelCivilian beggar = Townsperson(640, 780, kBeggarRow);
    beggar.hints[0] = {1, 2};
    beggar.hints[9] = {3};
    beggar.money = 1;
    CivilianLevel level;
    level.Load({wife, beggar, Townsperson(680, 800, kChildRow)});
    TFElementActorCivilian* w = level.Civilian(0);
    TFElementActorCivilian* b = level.Civilian(1);
    TFElementActorCivilian* c = level.Civilian(2);
    ASSERT_TRUE(w && b && c);
    const auto& rows = TFProfileManager::GetInstance()->GetCivilians();
    EXPECT_EQ(std::tuple(w->profile, b->profile, c->profile), std::tuple(rows[0], rows[1], rows[2]));
    const TFPositionInterface& p = w->GetPlacement();
    EXPECT_EQ(p.mapPoint, VXGeoPoint2D(600, 760));
    EXPECT_EQ(std::tuple(p.direction, p.targetDirection, p.groundMaterial), std::tuple(u16(6), u16(6), 2u));
    EXPECT_EQ(p.sector, level.engine->grid.GetSector(demo_level::kMeadowSector));
    // Placed, a townsman is where he is meant to be: standing there he is on his way nowhere.
    EXPECT_TRUE(w->IsAtMoveTarget());
    EXPECT_EQ(w->moveTarget2D, p.mapPoint);
    // The record's start value and route are the mind's; the money counts for the level.
    EXPECT_EQ(std::tuple(w->initialAction, w->missionValues[0], w->money), std::tuple(48u, u16(3), 12u));
    EXPECT_EQ(level.engine->missionStat.moneyCarried, 13);
    EXPECT_EQ(w->code, TFElementActorCivilian::kClassCode);
    // Attitude 1 is friendly: the soldiers' side.
    EXPECT_EQ(std::tuple(w->GetSide(), b->GetSide(), c->GetSide()), std::tuple(u16(1), u16(0), u16(1)));
    EXPECT_EQ(std::tuple(w->IsBeggar(), b->IsBeggar(), c->IsChild(), w->IsChild()),
              std::tuple(false, true, true, false));
    EXPECT_EQ(w->GetVoiceCode(), rows[0]->voice);
    EXPECT_EQ(w->outlineColors[0], u16(VXDrawManager::GetInstance()->MakeColor(0, 190, 255)));
    // Only a beggar holds hint lists.
    EXPECT_EQ(w->hintLists, nullptr);
    ASSERT_NE(b->hintLists, nullptr);
    EXPECT_EQ(b->hintLists[0], (std::vector<u16>{1, 2}));
    EXPECT_EQ(b->hintLists[9], (std::vector<u16>{3}));
    EXPECT_TRUE(b->hintLists[4].empty());
    EXPECT_EQ(std::tuple(w->GetMaxHealth(), w->GetRegenerationPeriod(), w->GetWeaponMaterial()),
              std::tuple(i16(100), u16(500), 0u));
}

struct BrokenCivilian
{
    level::LevelCivilian record;
    const char* message;
};

std::vector<BrokenCivilian> BrokenCivilians()
{
    auto with = [](auto change) {
        level::LevelCivilian c = Townsperson(560, 700, kWifeRow);
        change(c);
        return c;
    };
    return {
        {with([](auto& c) { c.profile = 9; }), "civilian (560,700) names profile 9 of 3"},
        {with([](auto& c) { c.projectionArea = 300; }), "civilian (560,700) names projection area 300 of"},
        {with([](auto& c) { c.projectionArea = 1; }), "Civilian (560,700) not lying on projection area"},
        {with([](auto& c) {
             c.projectionArea = 0;
             c.layer = 1;
         }),
         "Civilian (560,700) map position not lying in projection area screen box"},
        {with([](auto& c) { c.layer = 3; }), "civilian record"},
        {with([](auto& c) { c.sectorId = 900; }), "civilian record names sector 900, which does not exist"},
        {with([](auto& c) { c.scripted = true; }), "no valid script class name"},
        {with([](auto& c) {
             c.profile = kBeggarRow;
             c.beggar = true;
             c.hints[3] = {0, 4};
         }),
         "beggar (560,700) hints at scroll 4 of 4"},
    };
}

TEST(LevelCivilianChild, DISABLED_BrokenRecord)
{
    const char* which = std::getenv(kCivilianCase);
    ASSERT_NE(which, nullptr);
    const level::LevelCivilian record = BrokenCivilians().at(std::strtoul(which, nullptr, 10)).record;
    // Only a record that passes every check of its own reaches its look and the scroll check.
    CivilianLevel level;
    level.Load({record}, record.beggar, record.beggar ? HiddenScrolls() : std::vector<level::LevelScroll>{});
}

// A chunk whose count, hint count or name length runs past its bytes fails before it is used.
TEST(LevelCivilianChild, DISABLED_BrokenChunk)
{
    const char* which = std::getenv(kCivilianCase);
    ASSERT_NE(which, nullptr);
    CivilianLevel level;
    level.Load({}, false, {});
    ChunkWriter w;
    w.Begin("OILE", 3);
    w.U16(which[0] == 'c' ? 40 : 1);
    level::LevelCivilian c = Townsperson(560, 700, kBeggarRow);
    c.scriptClass = "Alms";
    level::WriteLevelCivilian(w, c);
    w.End();
    std::vector<uint8_t> bytes = w.Data();
    const size_t record = 12 + 2; // the chunk header and the count
    if (which[0] == 'h')
        bytes[record + 33 + 1] = 0x70; // the first hint count far past the chunk
    if (which[0] == 'n')
        bytes[bytes.size() - 5] = 0x40; // the name's length runs past the chunk
    ChunkWriter raw;
    raw.Bytes(bytes.data(), bytes.size());
    ASSERT_TRUE(raw.SaveTo("oile.bin"));
    VXFile file;
    ASSERT_EQ(file.Open("oile.bin", VXFILE_READ), VXFILE_OK);
    TFElementActorCivilian::LoadLevelChunk(file, [](TFElementActorCivilian* civilian) { delete civilian; });
}

TEST(LevelCivilianFatal, BrokenRecordsEndTheProgramWithTheirReport)
{
    struct Run
    {
        std::string child, which, message;
    };
    std::vector<Run> runs = {{"BrokenChunk", "count", "civilian records do not fit"},
                             {"BrokenChunk", "hints", "hints of a civilian record do not fit"},
                             {"BrokenChunk", "name", "script name bytes of a civilian record do not fit"}};
    const std::vector<BrokenCivilian> cases = BrokenCivilians();
    for (size_t i = 0; i < cases.size(); ++i)
        runs.push_back({"BrokenRecord", std::to_string(i), cases[i].message});
    for (const Run& run : runs)
    {
        TempDir folder;
        std::string errors;
        setenv(kCivilianCase, run.which.c_str(), 1);
        EXPECT_EQ(RunTestInFolder(folder.Path(), "LevelCivilianChild.DISABLED_" + run.child, &errors), 255)
            << run.message;
        EXPECT_NE(errors.find(run.message), std::string::npos) << run.message << ": " << errors;
    }
    unsetenv(kCivilianCase);
}

// A scroll bearer takes no harm until the scroll is taken; anyone else does.
TEST(Civilian, AScrollBearerTakesNoHarm)
{
    for (bool bearer : {false, true})
    {
        TFElementActorCivilian civilian;
        TFElementActorCivilian scroll; // any element stands in for the scroll
        civilian.scroll = bearer ? &scroll : nullptr;
        civilian.ReduceHealth(30, nullptr);
        civilian.TakeDamage(150, nullptr);
        EXPECT_EQ(civilian.GetHealth() == 100, bearer);
        EXPECT_EQ(civilian.IsKnockedOut(), !bearer);
    }
}

// A beggar refuses every element but the thanks for alms, 143 and idling; others take them.
TEST(Civilian, ABeggarRefusesWhatItDoesNotDo)
{
    TFCivilianProfile beggarRow, wifeRow;
    beggarRow.kind = TFElementActorCivilian::KindBeggar;
    wifeRow.kind = TFElementActorCivilian::KindWoman;
    struct Case
    {
        u32 code;
        bool beggarTakes;
    };
    for (const Case c : {Case{2, false}, Case{20, false}, Case{118, true}, Case{143, true}, Case{161, true}})
    {
        SCOPED_TRACE(c.code);
        TFElementActorCivilian beggar, wife;
        beggar.profile = &beggarRow;
        wife.profile = &wifeRow;
        TFSequenceElement forBeggar(1, c.code, &beggar), forWife(1, c.code, &wife);
        if (!c.beggarTakes)
            EXPECT_FALSE(beggar.StartSequenceElement(&forBeggar));
        // Accepted ones reach the human, which answers as it does for the wife.
        else
            EXPECT_EQ(beggar.StartSequenceElement(&forBeggar), wife.StartSequenceElement(&forWife));
    }
    // The thanks plays three orders at priority 8.
    TFElementActorCivilian beggar;
    beggar.profile = &beggarRow;
    TFSequenceElement thanks(1, 118, &beggar);
    EXPECT_EQ(beggar.GetActionPriority(&thanks), 8u);
    beggar.ExecuteAction(&thanks, 0);
    std::vector<u32> orders;
    for (const TFOrder* order : thanks.GetOrders())
        orders.push_back(order->code);
    EXPECT_EQ(orders, (std::vector<u32>{264, 265, 266}));
}

// Each alms gives the next list: its revealable scrolls are shown and the remark says whether a
// later list still holds one (99 or 101); a list with none asks for more (100) or just thanks
// (102); past the tenth list the beggar only thanks.
TEST(Civilian, AlmsRevealTheNextHintList)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint16_t>> lists;
        std::vector<uint16_t> taken; // scrolls already taken
        u32 next;                    // the list the alms open
        u32 remark;
        std::vector<uint16_t> revealed;
        u32 nextAfter;
    };
    const Case cases[] = {
        {"revealed, more to come", {{0, 1}, {2}}, {}, 0, 99, {0, 1}, 1},
        {"revealed, the last", {{0}, {}, {1}}, {1}, 0, 101, {0}, 1},
        {"all taken, a later list", {{0}, {}, {2}}, {0}, 0, 100, {}, 1},
        {"nothing anywhere", {{}, {}, {}}, {}, 0, 102, {}, 1},
        {"a later list only", {{0}, {3}}, {}, 1, 101, {3}, 2},
        {"the eleventh alms", {{0}}, {}, 10, 102, {}, 10},
    };
    CivilianLevel level;
    level::LevelCharacter hero; // the town profile: a VIP, who may give alms
    hero.x = 680;
    hero.y = 780;
    hero.character = 1;
    level.LoadContents({.pcs = {hero}, .scrolls = HiddenScrolls(), .civilians = {Townsperson(640, 780, kBeggarRow)}});
    TFElementActorCivilian* beggar = level.Civilian(0);
    ASSERT_NE(beggar, nullptr);
    auto& scrolls = TFElementScroll::LevelScrolls();
    ASSERT_EQ(scrolls.size(), 4u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (u32 i = 0; i < TFElementActorCivilian::kHintListCount; ++i)
            beggar->hintLists[i] = i < c.lists.size() ? c.lists[i] : std::vector<u16>{};
        for (TFElementScroll* scroll : scrolls)
            scroll->SetStatus(TFElementScroll::StatusHidden);
        for (uint16_t t : c.taken)
            scrolls[t]->SetStatus(TFElementScroll::StatusTaken);
        // The revealed scrolls go to the minimap, which opens to show them.
        TFMinimap minimap(nullptr);
        beggar->nextHintList = c.next;
        beggar->begCooldown = 0;
        CivilianLevel::Remarks(*beggar);
        beggar->GiveHint();
        EXPECT_EQ(CivilianLevel::Remarks(*beggar), std::vector<u32>{c.remark});
        std::vector<u32> shown, expected;
        for (const TFMinimap::Revealed& r : minimap.GetRevealed())
            shown.push_back(r.element);
        for (uint16_t r : c.revealed)
            expected.push_back(scrolls[r]->GetHandle());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(minimap.IsAnimating() || minimap.IsExpanded(), c.remark == 99 || c.remark == 101);
        for (uint16_t r : c.revealed)
            EXPECT_EQ(scrolls[r]->GetStatus(), u32(TFElementScroll::StatusRevealed));
        EXPECT_EQ(beggar->nextHintList, c.nextAfter);
        EXPECT_EQ(beggar->begCooldown, c.next == 10 ? 0 : 3);
    }

    // The hero's alms: 50 of the ransom money buys them. Below that the beggar shows the refusal
    // (104) and takes nothing; with 50 he offers (103) and the hero sets off to give (action 113),
    // which holds only within 45 of the beggar.
    ASSERT_EQ(level.engine->pcs.Size(), 1u);
    auto* pc = dynamic_cast<TFElementActorPC*>(level.engine->pcs[0]);
    ASSERT_NE(pc, nullptr);
    ASSERT_TRUE(pc->IsVIP());
    TFSequenceElementTarget alms(1, 113, pc, beggar);
    for (const auto& [ransom, offer, taken] : std::vector<std::tuple<i32, u16, bool>>{{49, 104, false}, {50, 103, true}})
    {
        SCOPED_TRACE(ransom);
        level.Campaign().SetValue(1, ransom);
        beggar->begCooldown = 0;
        const TFElementSignal* signal = beggar->GetInteraction(pc);
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(signal->code, offer);
        EXPECT_EQ(pc->IsInteractionValid(&alms, 1), taken);
        EXPECT_EQ(beggar->Interact(beggar->GetPlacement().mapPoint, 0, pc), taken);
        EXPECT_EQ(beggar->begCooldown, taken ? 3 : 0);
    }
    pc->GetPlacement().SetMapPoint(VXGeoPoint2D(640 + 46, 780));
    EXPECT_FALSE(pc->IsInteractionValid(&alms, 1)) << "46 from the beggar";
}

// The pointer over a beggar: with nothing armed (mode 3) a VIP finds him to give alms, except
// while he bows his thanks, and a recruit does not; the strangling hold (mode 15) finds only a
// townsperson still hidden under his blip.
TEST(Civilian, PointerFindsTheBeggarForAlmsAndOnlyTheBlippedForTheHold)
{
    CivilianLevel level;
    level::LevelCharacter hero, recruit; // the town profile is a VIP; a peasant is not
    hero.x = 700;
    hero.y = 780;
    hero.character = 1;
    recruit.x = 740;
    recruit.y = 780;
    recruit.character = 2;
    level.LoadContents(
        {.pcs = {hero, recruit}, .scrolls = HiddenScrolls(), .civilians = {Townsperson(640, 780, kBeggarRow)}});
    TFElementActorCivilian* beggar = level.Civilian(0);
    ASSERT_NE(beggar, nullptr);
    ASSERT_EQ(level.engine->pcs.Size(), 2u);
    auto* vip = dynamic_cast<TFElementActorPC*>(level.engine->pcs[0]);
    auto* peasant = dynamic_cast<TFElementActorPC*>(level.engine->pcs[1]);
    ASSERT_TRUE(vip && peasant);
    ASSERT_TRUE(vip->IsVIP());
    ASSERT_FALSE(peasant->IsVIP());
    beggar->UnBlip(); // spotted: he shows his own figure, not the blip's
    // A point on his figure.
    VXGeoPoint2D on;
    bool found = false;
    for (float dy = 0; dy < 60 && !found; dy += 2)
        if (beggar->HitTest(on = beggar->GetPlacement().mapPoint - VXGeoVector2D(0, dy), vip, 2))
            found = true;
    ASSERT_TRUE(found);
    TFMessenger& messenger = TFMessenger::Instance();
    struct Case
    {
        const char* name;
        TFElement* actor;
        u32 mode;
        u16 armed;
        u8 blip;
        u32 animation; // 0: as he stands
        bool hit;
    };
    const Case cases[] = {
        {"alms from a VIP", vip, 3, 0, 0, 0, true},
        {"not while he bows", vip, 3, 0, 0, 265, false},
        {"no alms from a recruit", peasant, 3, 0, 0, 0, false},
        {"the hold, nothing armed", vip, 15, 0, 1, 0, false},
        {"the hold on a known beggar", vip, 15, 8, 0, 0, false},
        {"the hold on a blip", vip, 15, 8, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        messenger.pendingAction = c.armed;
        beggar->blip = c.blip;
        const u32 standing = beggar->GetSprite()->GetAnimation();
        if (c.animation)
            beggar->GetSprite()->SetAnimation(c.animation, 0);
        EXPECT_EQ(beggar->HitTest(on, c.actor, c.mode), c.hit);
        beggar->GetSprite()->SetAnimation(standing, 0);
    }
    messenger.pendingAction = 0;
    beggar->blip = 0;
    // With the console's vengeance switch on, a pixel of the ambiance colour (the figure's
    // shadow) is struck as well: the pointer hits the townsman on more of his picture.
    auto hits = [&]
    {
        u32 n = 0;
        const VXGeoPoint2D at = beggar->GetPlacement().mapPoint;
        for (float dy = -70; dy <= 20; dy += 1)
            for (float dx = -30; dx <= 30; dx += 1)
                n += beggar->HitTest(at + VXGeoVector2D(dx, dy), vip, 2) ? 1 : 0;
        return n;
    };
    const u32 plain = hits();
    g_startupRecord.vengeanceMode = 1;
    const u32 vengeful = hits();
    g_startupRecord.vengeanceMode = 0;
    EXPECT_GT(vengeful, plain);
}

// The civilian's record follows the NPC's: its hint list index; one past the ten lists is a
// broken save.
TEST(Civilian, SaveKeepsTheNextHintListAndRefusesOnePastTen)
{
    TempDir dir;
    TFSequenceManager sequences;
    auto transfer = [](TFElementActorCivilian& c) {
        return [&c](VXFile& file) {
            file.SetVersion(48);
            return c.Serialize(file);
        };
    };
    TFElement::SerialCounter() = 0;
    TFElementActorCivilian saved;
    saved.nextHintList = 4;
    saved.begCooldown = 2;
    saved.cryCount = 5;
    const std::string bytes = SaveToBytes(dir, transfer(saved));
    ASSERT_FALSE(bytes.empty());
    TFElementActorCivilian loaded;
    ASSERT_TRUE(LoadFromBytes(dir, bytes, transfer(loaded)));
    EXPECT_EQ(std::tuple(loaded.nextHintList, loaded.begCooldown, loaded.cryCount), std::tuple(4u, u16(2), u16(5)));

    for (u32 next : {10u, 11u, 0xFFFFFFFFu})
    {
        std::string broken = bytes;
        std::memcpy(broken.data() + broken.size() - 4, &next, 4);
        TFElementActorCivilian again;
        EXPECT_EQ(LoadFromBytes(dir, broken, transfer(again)), next == 10) << next;
    }
}

} // namespace
