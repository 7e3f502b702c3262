// The natives that move actors in and out of script zones and buildings and force emergency
// boxes, called as a script calls them, with handles.
#include "game/characters/TestHuman.h"
#include "game/elements/TFElementTarget.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFZoneNatives.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"
#include "game/world/TFSectorMotionArea.h"
#include "game/world/TFSectorScript.h"
#include "VirtualMachine/VMReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// words is a copy, so the caller's list is untouched. resize pads it with zeros to the full
// capacity and must come before data(), since it may move the storage. top is in bytes and follows
// the native's arity, not the number of words given: arity 2 makes it 8.
u32 Call(u32 id, std::vector<u32> words)
{
    VMNativeArgs args;
    words.resize(VMNativeArgs::kCapacityWords);
    args.base = words.data();
    args.top = 4 * TFNativeTable::Entries()[id].arity;
    return TFNativeTable::Entries()[id].function(&args);
}

// Positions in the native table, which Call uses as plain indices.
constexpr u32 kForceEmergencyBox = 25, kCleanFromBuilding = 152, kCleanFromZone = 153, kAddToZone = 154,
              kPutInBuilding = 156, kCount = 204, kActorAt = 205;

// Binds the natives before a test calls them and gives each test one registered actor with a
// handle. The registry is emptied in TearDown because walker lives inside the fixture and is
// destroyed with it.
class ZoneNatives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFZoneNatives::Bind();
        TFScript::RegisterElement(&walker);
        actor = TFScriptHandles::Acquire(&walker, TFHandleKind::Element);
    }
    void TearDown() override { TFScript::ClearRegistry(); }

    TestHuman walker;
    u32 actor = 0;
};

// The observer below is a plain function and cannot capture the test's vector, so it goes through
// this pointer; while it is null, messages are dropped.
static std::vector<std::string>* g_zoneReports = nullptr;
static void CollectZoneReport(u8, const std::string& message)
{
    if (g_zoneReports)
        g_zoneReports->push_back(message);
}

TEST_F(ZoneNatives, ScriptsMoveActorsInAndOutOfZones)
{
    std::vector<std::string> reports;
    g_zoneReports = &reports;
    const VMReport::Observer previous = VMReport::SetObserver(&CollectZoneReport);
    TFSectorScript zone;
    const u32 handle = TFScriptHandles::Acquire(&zone, TFHandleKind::Sector);
    EXPECT_EQ(Call(kAddToZone, {actor, handle}), 1u);
    EXPECT_EQ(Call(kAddToZone, {actor, handle}), 0u) << "already inside";
    // Each refusal is reported to the script's author.
    TestHuman stranger; // never registered
    const u32 strangerHandle = TFScriptHandles::Acquire(&stranger, TFHandleKind::Element);
    EXPECT_EQ(Call(kCleanFromZone, {strangerHandle, handle}), 0u);
    EXPECT_EQ(Call(kCleanFromZone, {actor, 0}), 0u) << "no zone: quietly";
    EXPECT_EQ(Call(kActorAt, {handle, 1}), 0u) << "the index past the last";
    // The whole list is compared, so the messages must come in call order: the second add, the
    // unregistered actor, index 1 with a single actor inside. The call with zone 0 adds none.
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "Script Error: You tried to add an actor to a script zone who wasn't inside",
                           "Script Error: You tried to clean an illegal actor from a script zone",
                           "Script Error: trying to call GetActorInSector with invalid index."}));
    VMReport::SetObserver(previous);
    // reports is local, so the global pointer must not outlive it.
    g_zoneReports = nullptr;
    TFScriptHandles::Release(&stranger);
    EXPECT_EQ(Call(kCount, {handle}), 1u);
    EXPECT_EQ(Call(kActorAt, {handle, 0}), actor);
    EXPECT_EQ(Call(kActorAt, {handle, 1}), 0u) << "the index past the last";
    EXPECT_EQ(Call(kCleanFromZone, {actor, handle}), 1u);
    EXPECT_EQ(Call(kCount, {handle}), 0u);
    EXPECT_EQ(Call(kAddToZone, {actor, 0}), 0u) << "no zone";
    // The handle is live but its kind is Element, so a native that wants a Sector finds nothing.
    EXPECT_EQ(Call(kCount, {actor}), 0u) << "an element is no sector";
    TFScriptHandles::Release(&zone);
}

TEST_F(ZoneNatives, ScriptsPutActorsIntoBuildingsAndTakeThemOut)
{
    TFSectorBuilding inn;
    const u32 handle = TFScriptHandles::Acquire(&inn, TFHandleKind::Sector);
    Call(kPutInBuilding, {actor, handle});
    EXPECT_EQ(walker.GetPlacement().sector, &inn);
    EXPECT_EQ(walker.inWorld, 0);
    EXPECT_EQ(Call(kCount, {handle}), 1u);
    EXPECT_EQ(Call(kCleanFromBuilding, {actor}), 1u);
    EXPECT_EQ(walker.inWorld, 1);
    EXPECT_EQ(Call(kCount, {handle}), 0u);
    // Cleared by hand so that the walker stands in no building and the next call takes the
    // refusing path.
    walker.GetPlacement().sector = nullptr;
    EXPECT_EQ(Call(kCleanFromBuilding, {actor}), 0u) << "not in a building";
    TFScriptHandles::Release(&inn);
}

TEST_F(ZoneNatives, OnlyAMotionAreaBecomesAnEmergencyBox)
{
    TFSectorMotionArea area;
    TFSectorScript zone;
    const u32 areaHandle = TFScriptHandles::Acquire(&area, TFHandleKind::Sector);
    const u32 zoneHandle = TFScriptHandles::Acquire(&zone, TFHandleKind::Sector);
    const u32 zoneKind = zone.kind;
    // -3 travels as the word 0xFFFFFFFD and must come out as -3.0f, so the native has to read the
    // word as signed before it turns it into a float.
    Call(kForceEmergencyBox, {areaHandle, static_cast<u32>(-3)});
    EXPECT_EQ(area.kind, static_cast<u32>(TF_SECTOR_EMERGENCY_BOX));
    EXPECT_EQ(area.emergencyValue, -3.0f);
    Call(kForceEmergencyBox, {zoneHandle, 5});
    EXPECT_EQ(zone.kind, zoneKind);
    TFScriptHandles::Release(&area);
    TFScriptHandles::Release(&zone);
}


// A handle target turns into a take target once; effects link to a target without a registry test.
TEST_F(ZoneNatives, ScriptedTargetsBecomeTakableAndLinkEffects)
{
    constexpr u32 kToTake = 247, kLink = 263;
    TFElementTarget target, unregistered;
    TFElementFX fx;
    TFScript::RegisterElement(&target);
    // The Lever bit rides along to show that only Handlable is exchanged for Takable.
    target.interactionMask = TFElementTarget::Handlable | TFElementTarget::Lever;
    const u32 handle = TFScriptHandles::Acquire(&target, TFHandleKind::Element);
    const u32 other = TFScriptHandles::Acquire(&unregistered, TFHandleKind::Element);
    const u32 effect = TFScriptHandles::Acquire(&fx, TFHandleKind::Element);

    Call(kToTake, {handle});
    EXPECT_EQ(target.interactionMask, TFElementTarget::Takable | TFElementTarget::Lever);
    Call(kToTake, {handle}); // already takable: reported, nothing changes
    EXPECT_EQ(target.interactionMask, TFElementTarget::Takable | TFElementTarget::Lever);
    unregistered.interactionMask = TFElementTarget::Handlable;
    // Three refusals: a target outside the registry, a registered actor that is no target, and the
    // null handle.
    for (u32 word : {other, actor, 0u})
        Call(kToTake, {word});
    EXPECT_EQ(unregistered.interactionMask, TFElementTarget::Handlable) << "only a registered target turns";

    Call(kLink, {other, effect});
    Call(kLink, {other, effect});
    Call(kLink, {other, actor}); // an actor is no effect
    Call(kLink, {actor, effect}); // an actor is no target
    // The same effect linked twice is stored twice, so linking does not look for duplicates; the
    // two calls with an actor add nothing.
    ASSERT_EQ(unregistered.linkedEffects.size(), 2u);
    EXPECT_EQ(unregistered.linkedEffects[0], &fx);
    EXPECT_TRUE(target.linkedEffects.empty());
    // Drops every handle, the walker's included, while the objects they name still exist.
    TFScriptHandles::ReleaseAll();
}

} // namespace
