// Scripted targets: what a character may do to one (action, cursor and mark by mask, skill and
// hero flag), the hit modes, activations and animation actions, the listener and take bits, and
// the savegame record. Scenery effects: the mask-line depth rule.

#include "TempDir.h"
#include "game/campaign/TableFolder.h"

#include "VXLibNG/VXFile.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFSaveGame.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFGangMember.h"
#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementTarget.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFStartupRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

class TargetRules : public ::testing::Test
{
protected:
    TFElementActorPC& Pc(bool skill9, bool skill23, bool vip)
    {
        if (!m_pc)
        {
            auto* member = new TFGangMember(m_campaign.GetProfiles().GetCharacters()[0], true);
            m_campaign.AddToRoster(member);
            m_pc = std::make_unique<TFElementActorPC>(member);
        }
        TFCharacterProfile& p = *m_pc->GetProfile();
        for (u32& ability : p.abilities)
            if (ability == 9 || ability == 23)
                ability = 0;
        p.abilities[0] = skill9 ? 9 : p.abilities[0];
        p.abilities[1] = skill23 ? 23 : p.abilities[1];
        p.hero = vip ? 1 : 0;
        return *m_pc;
    }

    TempDir m_dir;
    TableFolder m_folder;
    TFCampaign m_campaign{m_folder.Path(), false};
    std::unique_ptr<TFElementActorPC> m_pc;
};

} // namespace

TEST_F(TargetRules, ActionCursorAndMarkFollowTheFirstMatchingRule)
{
    struct Case
    {
        u32 mask;
        bool skill9, skill23, vip;
        u32 action, cursor, mark;
    };
    const Case cases[] = {
        {0x100 | 0x2, false, true, false, 85, 112, 51},
        {0x100 | 0x2, false, false, false, 112, 197, 48},
        // A lever for a skilled character: action and cursor by the lever rule, the mark by the next.
        {0x10 | 0x2, true, false, true, 110, 182, 48},
        {0x10 | 0x2, true, false, false, 110, 274, 48},
        {0x10, true, false, false, 110, 274, 54},
        {0x10, false, false, true, 0, 0, 31},
        {0x4 | 0x400, false, false, false, 111, 198, 47},
        {0x400, false, false, false, 116, 91, 39},
        {0x8, false, false, true, 113, 103, 36},
        {0x8 | 0x1, false, false, false, 0, 0, 14},
        {0x20, false, false, false, 0, 0, 10},
        {0x40, false, false, false, 0, 0, 37},
        {0x80, false, false, false, 0, 0, 45},
        {0x200, false, false, false, 0, 0, 3},
        {0, true, true, true, 0, 0, 3},
    };
    TFElementTarget target;
    for (const Case& c : cases)
    {
        target.interactionMask = c.mask;
        const TFElementActorPC& pc = Pc(c.skill9, c.skill23, c.vip);
        EXPECT_EQ(std::tuple(target.GetActionCode(&pc), target.GetCursorCode(&pc), target.GetMarkParameter(&pc)),
                  std::tuple(c.action, c.cursor, c.mark))
            << "mask " << c.mask;
    }
    // No cursor, no interaction and no walk for a target that accepts nothing a click does.
    target.interactionMask = 0x1 | 0x20 | 0x40;
    TFElementActorPC& pc = Pc(true, true, true);
    EXPECT_EQ(target.GetInteraction(&pc), nullptr);
    EXPECT_FALSE(target.Interact(VXGeoPoint2D(0, 0), 1, &pc));
    // Mode 3 never hits a target that only takes projectiles; unknown modes hit nothing.
    for (u32 mode : {3u, 5u, 11u})
        EXPECT_FALSE(target.HitTest(VXGeoPoint2D(0, 0), &pc, mode)) << mode;
    EXPECT_FALSE(target.HitTest(VXGeoPoint2D(0, 0), nullptr, 4));
}

// A click on a target the character can use sends him walking to it; only when the walk has
// ended does he turn to it and act, each a level of the sequence after the other.
TEST_F(TargetRules, AClickWalksTheCharacterThereBeforeHeActs)
{
    TFSequenceManager manager;
    TFElementTarget target;
    target.interactionMask = 0x4;
    TFElementActorPC& pc = Pc(false, false, false);
    pc.sequenceManager = &manager;
    ASSERT_TRUE(target.Interact(VXGeoPoint2D(0, 0), 1, &pc));
    ASSERT_EQ(manager.GetRunningSequences().size(), 1u);
    std::vector<std::tuple<u32, u16>> steps;
    for (const TFSequenceElement* e : manager.GetRunningSequences()[0]->elements)
        steps.emplace_back(e->actionCode, e->level);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(std::get<1>(steps[0]), 1u);
    EXPECT_EQ(steps[1], std::tuple(26u, u16(2)));
    EXPECT_EQ(steps[2], std::tuple(111u, u16(3)));
    // Only the walk starts.
    EXPECT_EQ(manager.GetPendingElements().size(), 1u);
    pc.sequenceManager = nullptr;
}

TEST_F(TargetRules, ActivationsFinishAndAnimationActionsSetThePlayMode)
{
    TFElementTarget target;
    TFElementActorPC& pc = Pc(false, false, false);
    for (u32 code : {147u, 150u, 155u, 156u, 163u, 200u})
    {
        TFSequenceElementTarget hit(1, code, &target, &pc);
        EXPECT_TRUE(target.StartSequenceElement(&hit));
        EXPECT_EQ(hit.state, ElementStateDone) << code;
    }
    struct Case
    {
        u32 code, mode;
    };
    for (const Case& c : {Case{164, 0}, Case{165, 1}, Case{166, 8}})
    {
        TFSequenceElementGeneric play(1, c.code, &target);
        play.SetParam(21, 40 + c.code);
        EXPECT_TRUE(target.StartSequenceElement(&play));
        EXPECT_EQ(std::tuple(target.animation, target.playMode, play.state),
                  std::tuple(40 + c.code, c.mode, static_cast<u32>(ElementStateDone)));
    }
}

TEST_F(TargetRules, ListenerAndTakeBitsChangeOnce)
{
    const u8 saved = g_startupRecord.scriptsEnabled;
    g_startupRecord.scriptsEnabled = 1;
    TFElementTarget target;
    target.interactionMask = 0x200 | 0x4;
    TFElementActorPC& pc = Pc(false, false, false);
    target.NotifyListener(&pc);
    EXPECT_EQ(target.interactionMask, 0x4u);
    target.NotifyListener(&pc);
    EXPECT_EQ(target.interactionMask, 0x4u);
    g_startupRecord.scriptsEnabled = saved;

    EXPECT_TRUE(target.TransformHandleToTake());
    EXPECT_EQ(target.interactionMask, 0x400u);
    EXPECT_FALSE(target.TransformHandleToTake()); // already takable
    target.interactionMask = 0x2;
    EXPECT_FALSE(target.TransformHandleToTake()); // not handlable
    EXPECT_EQ(target.interactionMask, 0x2u);
}

TEST_F(TargetRules, SavedRecordRoundTripsAndRefusesUnknownPlayModes)
{
    auto save = [&](TFElementTarget& t, u32 version) {
        const std::string path = m_dir / "target.sav";
        VXFile file;
        EXPECT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(version);
        EXPECT_TRUE(t.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(path);
    };
    auto load = [&](const std::string& bytes, TFElementTarget& t, u32 version) {
        VXFile file;
        EXPECT_EQ(file.Open(m_dir.Write("in.sav", bytes), VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        return t.Serialize(file);
    };
    TFElementTarget written;
    written.animation = 7;
    written.playMode = 8;
    written.linkedEffects = {nullptr, nullptr};
    const std::string bytes = save(written, 31);
    TFElementTarget read;
    read.serial = written.serial; // as the level load makes it
    ASSERT_TRUE(load(bytes, read, 31));
    EXPECT_EQ(std::tuple(read.animation, read.playMode, read.linkedEffects.size()), std::tuple(7u, 8u, size_t{2}));
    EXPECT_EQ(save(read, 31), bytes);

    // Below version 31 no linked effects are stored.
    TFElementTarget older;
    older.linkedEffects = {nullptr};
    ASSERT_TRUE(load(save(written, 30), older, 30));
    EXPECT_EQ(older.linkedEffects.size(), 1u);

    std::string broken = bytes;
    const std::string mode(reinterpret_cast<const char*>(&written.playMode), 4);
    const size_t at = broken.find(mode, broken.find(std::string("\x07\0\0\0", 4)));
    ASSERT_NE(at, std::string::npos);
    broken[at] = 2;
    TFElementTarget refused;
    EXPECT_FALSE(load(broken, refused, 31));
}

TEST_F(TargetRules, TheSavedRecordKeepsTheMaskAsPlayLeftIt)
{
    // Listened to (0x200 gone) and turned into a take target (0x4 to 0x400): a load from the
    // mission's 0x204 brings back 0x400; a file older than the mask keeps the mission's.
    const std::string path = m_dir / "target.sav";
    TFElementTarget played;
    played.interactionMask = 0x400;
    for (const u32 version : {u32(TFSaveGame::kArchiveVersion), u32(ArchiveAfterimageMaskAndPartners - 1)})
    {
        SCOPED_TRACE(version);
        {
            VXFile file;
            ASSERT_EQ(file.Open(path, VXFILE_WRITE), VXFILE_OK);
            file.SetVersion(version);
            ASSERT_TRUE(played.Serialize(file));
        }
        TFElementTarget loaded;
        loaded.serial = played.serial;
        loaded.interactionMask = 0x204;
        VXFile file;
        ASSERT_EQ(file.Open(path, VXFILE_READ), VXFILE_OK);
        file.SetVersion(version);
        ASSERT_TRUE(loaded.Serialize(file));
        EXPECT_EQ(loaded.interactionMask, version >= ArchiveAfterimageMaskAndPartners ? 0x400u : 0x204u);
    }
}

TEST(EffectMask, ElementsBehindTheLineAreDrawnBeforeTheEffect)
{
    // A line from (0, 100) to (100, 50); the effect itself stands at y 80.
    const std::vector<VXGeoPoint2D> line = {{0, 100}, {100, 50}};
    struct Case
    {
        float x, y;
        bool behind;
    };
    for (const Case& c : {Case{50, 70, true}, Case{50, 80, false}, Case{10, 90, true}, Case{10, 99, false},
                          Case{-10, 79, true}, Case{-10, 81, false}, Case{150, 79, true}, Case{150, 20, true},
                          Case{150, 90, false}})
        EXPECT_EQ(TFElementFX::IsBehindMaskLine(line, 80, VXGeoPoint2D(c.x, c.y)), c.behind) << c.x << "," << c.y;
    // Without a line the effect's own projected y decides.
    EXPECT_TRUE(TFElementFX::IsBehindMaskLine({}, 80, VXGeoPoint2D(500, 79)));
    EXPECT_FALSE(TFElementFX::IsBehindMaskLine({}, 80, VXGeoPoint2D(500, 80)));
}
