/*
 * Runs script methods through the actor and engine proxies and checks the handle table that lets
 * scripts name game objects by a number. A proxy works on the machine it is given, which must be
 * bound to a class first; the call then runs the method of that name in the bound class, and
 * results are read from the return value or from the class's members. The handle test passes one
 * table slot from one object to another to show when an old handle stops resolving.
 */
#include "ScriptGameTestKit.h"

#include "game/script/TFActorScriptProxy.h"
#include "game/script/TFEngineScriptProxy.h"
#include "game/script/TFScriptHandles.h"

#include <cstring>

namespace
{

// GETPARAM offsets are in bytes, so 0 is the first argument and 4 the second. Guard has no
// ProcessMessage, which the missing-method check relies on.
const char* kActor = R"(
.class Guard
.member int first
.member int second
.function Initialize
Initialize: slSizeOfVolatile 0, slSizeOfTemporary 0
	RETURN
.function ActionChange
ActionChange: slSizeOfVolatile 0, slSizeOfTemporary 0
	H@first := GETPARAM 0
	H@second := GETPARAM 4
	RETURN H@second
.function FilterAIEvent
FilterAIEvent: slSizeOfVolatile 4, slSizeOfTemporary 0
	S@0 := GETPARAM 4
	RETURN S@0
.class StartUp
.member int won
.function CheckVictoryCondition
CheckVictoryCondition: slSizeOfVolatile 0, slSizeOfTemporary 0
	H@won :=I 3
	RETURN H@won
.function PostInitialize
PostInitialize: slSizeOfVolatile 0, slSizeOfTemporary 0
	H@won :=I 9
	RETURN
)";

TEST_F(GameScriptTest, ProxiesPassArgumentsInOrderAndReadResults)
{
    Load(kActor);
    TFVirtualMachine machine;
    machine.InitializeExtensionsOnce();
    ASSERT_TRUE(machine.Bind("Guard"));
    TFActorScriptProxy actor;
    actor.machine = &machine;
    EXPECT_EQ(actor.ActionChange(12, 283), 283u);
    u32 first = 0;
    std::memcpy(&first, machine.GetMembers().GetPtr(0), 4);
    EXPECT_EQ(first, 12u);
    EXPECT_EQ(actor.FilterAIEvent(9, 0), 0u);
    EXPECT_EQ(actor.FilterAIEvent(9, 5), 5u);
    // "Initialize" returns no value: the previous return stands.
    EXPECT_EQ(actor.Initialize(), 5u);
    // A class without "ProcessMessage": reported at bind, and the call runs nothing.
    EXPECT_FALSE(actor.ReportMissingMethods());
    EXPECT_TRUE(Reported("Script class Guard has no method ProcessMessage"));
    actor.ProcessMessage(1, 2, 3);
    EXPECT_TRUE(Reported("class Guard has no method ProcessMessage"));
    EXPECT_EQ(machine.GetFrameCount(), 0u);

    TFVirtualMachine mission;
    mission.InitializeExtensionsOnce();
    ASSERT_TRUE(mission.Bind("StartUp"));
    TFEngineScriptProxy engine;
    engine.machine = &mission;
    EXPECT_EQ(engine.CheckVictoryCondition(3), 3u);
    EXPECT_TRUE(engine.HasPostInitialize());
    engine.PostInitialize();
    u32 won = 0;
    std::memcpy(&won, mission.GetMembers().GetPtr(0), 4);
    // CheckVictoryCondition left 3 here, so 9 shows that PostInitialize ran.
    EXPECT_EQ(won, 9u);
    // Binding the same machine to another class changes the engine proxy's answer: it looks at the
    // class bound now, and Guard has no PostInitialize.
    ASSERT_TRUE(mission.Bind("Guard"));
    EXPECT_FALSE(engine.HasPostInitialize());
}

TEST(TFScriptHandles, StaleAndForeignHandlesResolveToNull)
{
    int hero = 0, gate = 0;
    u32 heroHandle = TFScriptHandles::Acquire(&hero, TFHandleKind::Element);
    ASSERT_NE(heroHandle, 0u);
    EXPECT_EQ(TFScriptHandles::Acquire(&hero, TFHandleKind::Element), heroHandle);
    EXPECT_EQ(TFScriptHandles::Find(&hero), heroHandle);
    EXPECT_EQ(TFScriptHandles::Resolve(heroHandle, TFHandleKind::Element), &hero);
    EXPECT_EQ(TFScriptHandles::Resolve(heroHandle, TFHandleKind::Location), nullptr);
    EXPECT_EQ(TFScriptHandles::Resolve(0, TFHandleKind::Element), nullptr);
    // The low 16 bits name the slot, so flipping 0x0100 asks for a slot 256 away, where hero is
    // not found.
    EXPECT_EQ(TFScriptHandles::Resolve(heroHandle ^ 0x0100u, TFHandleKind::Element), nullptr);
    EXPECT_EQ(TFScriptHandles::Acquire(nullptr, TFHandleKind::Element), 0u);

    TFScriptHandles::Release(&hero);
    EXPECT_EQ(TFScriptHandles::Resolve(heroHandle, TFHandleKind::Element), nullptr);
    // The slot is reused with a new generation: the old word stays stale.
    u32 gateHandle = TFScriptHandles::Acquire(&gate, TFHandleKind::Door);
    EXPECT_NE(gateHandle, heroHandle);
    EXPECT_EQ(gateHandle & 0xFFFF, heroHandle & 0xFFFF);
    EXPECT_EQ(TFScriptHandles::KindOf(gateHandle), TFHandleKind::Door);
    EXPECT_EQ(TFScriptHandles::KindOf(heroHandle), TFHandleKind::None);
    TFScriptHandles::Release(&gate);
    // This counts the whole shared table, so handles left behind by an earlier test in the same
    // process would show up here.
    EXPECT_EQ(TFScriptHandles::GetLiveCount(), 0u);
}

} // namespace
