#include "ScriptGameTestKit.h"

#include "TempDir.h"
#include "game/script/TFCampaignNatives.h"
#include "game/script/TFCampaignValueNatives.h"
#include "game/script/TFEngineNatives.h"
#include "game/script/TFEngineScriptProxy.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptGlobals.h"

#include <fstream>
#include <sstream>

namespace
{

std::string ReadScript(const char* name)
{
    std::ifstream in(std::string(TF_SOURCE_DIR) + "/tools/scripts/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fake level answers for the natives the demo script names.
struct FakeLevel
{
    static inline u32 hero = 0;
    static inline u32 distance = 0;
    static inline int distanceCalls = 0;
    static inline std::vector<u32> teamAdds;
    static u32 GetHero(VMNativeArgs*) { return hero; }
    static u32 AddPCToNextMissionTeam(VMNativeArgs* args)
    {
        auto [pc] = TFNativeTable::Pop<1>(args);
        teamAdds.push_back(pc);
        return 0;
    }
    // The camp's PCs by index, the members taken out of the team, and the game's trade mode.
    static inline std::vector<u32> pcs;
    static inline std::vector<u32> teamRemovals;
    static inline u32 trading = 0;
    static u32 RemovePCFromNextMissionTeam(VMNativeArgs* args)
    {
        auto [pc] = TFNativeTable::Pop<1>(args);
        teamRemovals.push_back(pc);
        return 0;
    }
    static u32 GetNumberOfPCs(VMNativeArgs*) { return static_cast<u32>(pcs.size()); }
    static u32 GetPC(VMNativeArgs* args)
    {
        auto [index] = TFNativeTable::Pop<1>(args);
        return index < pcs.size() ? pcs[index] : 0;
    }
    static u32 IsCampaignMode(VMNativeArgs*) { return trading; }
    static u32 GetActorLocation(VMNativeArgs* args)
    {
        auto [actor] = TFNativeTable::Pop<1>(args);
        return actor ? 0x20001u : 0u;
    }
    static u32 GetLocation(VMNativeArgs* args)
    {
        TFNativeTable::Pop<1>(args);
        return 0x30001u;
    }
    static u32 GetDistance(VMNativeArgs* args)
    {
        TFNativeTable::Pop<2>(args);
        ++distanceCalls;
        return distance;
    }
    // The recorded sequence the start-up opens to hold the hand cart: which mobiles it stops.
    static inline std::vector<u32> stoppedMobiles;
    static u32 OpenOrCloseRecording(VMNativeArgs*) { return 1; }
    static u32 RecordStopMobileElement(VMNativeArgs* args)
    {
        auto [mobile] = TFNativeTable::Pop<1>(args);
        stoppedMobiles.push_back(mobile);
        return 0;
    }
    // The production records the camp binds a zone to, and those given a drop point.
    static inline std::vector<u32> zoneRecords, dropRecords;
    static u32 SetProductionZone(VMNativeArgs* args)
    {
        auto [record, zone, rate] = TFNativeTable::Pop<3>(args);
        zoneRecords.push_back(record);
        return 0;
    }
    static u32 AddProductionDropPoint(VMNativeArgs* args)
    {
        auto [record, location] = TFNativeTable::Pop<2>(args);
        dropRecords.push_back(record);
        return 0;
    }
};

class DemoScript : public GameScriptTest
{
protected:
    void SetUp() override
    {
        GameScriptTest::SetUp();
        TFNativeTable::Bind(211, &FakeLevel::GetHero);
        TFNativeTable::Bind(95, &FakeLevel::GetActorLocation);
        TFNativeTable::Bind(6, &FakeLevel::GetLocation);
        TFNativeTable::Bind(160, &FakeLevel::GetDistance);
        TFNativeTable::Bind(165, &FakeLevel::AddPCToNextMissionTeam);
        TFNativeTable::Bind(166, &FakeLevel::RemovePCFromNextMissionTeam);
        TFNativeTable::Bind(216, &FakeLevel::GetNumberOfPCs);
        TFNativeTable::Bind(217, &FakeLevel::GetPC);
        TFNativeTable::Bind(173, &FakeLevel::IsCampaignMode);
        FakeLevel::pcs.clear();
        FakeLevel::teamRemovals.clear();
        FakeLevel::trading = 0;
        TFNativeTable::Bind(199, &FakeLevel::SetProductionZone);
        TFNativeTable::Bind(200, &FakeLevel::AddProductionDropPoint);
        TFNativeTable::Bind(30, &FakeLevel::OpenOrCloseRecording);
        TFNativeTable::Bind(31, &FakeLevel::OpenOrCloseRecording);
        TFNativeTable::Bind(68, &FakeLevel::RecordStopMobileElement);
        FakeLevel::stoppedMobiles.clear();
        FakeLevel::zoneRecords.clear();
        FakeLevel::dropRecords.clear();
        FakeLevel::hero = 0;
        FakeLevel::distanceCalls = 0;
        FakeLevel::teamAdds.clear();
        TFScriptGlobals::SetCurrent(&m_globals);
    }
    // Loads a mission script and binds a machine to its "StartUp" class.
    void Start(const char* script)
    {
        Load(ReadScript(script));
        m_machine.InitializeExtensionsOnce();
        ASSERT_TRUE(m_machine.Bind("StartUp"));
        m_mission.machine = &m_machine;
        EXPECT_TRUE(m_mission.ReportMissingMethods());
    }
    void TearDown() override
    {
        TFScript::BindRecordingNatives();
        TFEngineNatives::Bind();
        TFCampaignNatives::Bind();
        TFCampaignValueNatives::Bind();
        TFScriptGlobals::SetCurrent(nullptr);
        GameScriptTest::TearDown();
    }
    TFScriptGlobals m_globals;
    TFVirtualMachine m_machine;
    TFEngineScriptProxy m_mission;
};

TEST_F(DemoScript, TheMissionIsWonNearTheMarkAndNeverOnAFailedNative)
{
    Start("StartUp.txt");
    TFEngineScriptProxy& mission = m_mission;
    mission.Initialize(0);
    EXPECT_EQ(m_globals.GetSize(), 16u);
    // The hand cart stands until the lever is pulled.
    EXPECT_EQ(FakeLevel::stoppedMobiles, std::vector<u32>{0});

    // No hero yet: GetDistance would give 0 and must not be asked.
    FakeLevel::distance = 0;
    EXPECT_EQ(mission.CheckVictoryCondition(3), 0u);
    EXPECT_EQ(FakeLevel::distanceCalls, 0);

    FakeLevel::hero = 0x10001;
    FakeLevel::distance = 200;
    EXPECT_EQ(mission.CheckVictoryCondition(6), 0u);
    FakeLevel::distance = 63;
    EXPECT_EQ(mission.CheckVictoryCondition(9), 1u);

    mission.ProcessMessage(42, 0, 0);
    EXPECT_EQ(m_globals.Words()[0], 42u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DemoScript, TheHubNeverEnds)
{
    Start("HubStartUp.txt");
    FakeLevel::hero = 0x10001;
    FakeLevel::distance = 0;
    EXPECT_EQ(m_mission.CheckVictoryCondition(3), 0u);
}

// The camp empties the next mission's team as it places the gang: its script puts the hero back,
// or no one when the level has no hero (a null handle would be refused).
TEST_F(DemoScript, TheHubSendsItsHeroOnTheNextMission)
{
    Start("HubStartUp.txt");
    m_mission.Initialize(0);
    EXPECT_TRUE(FakeLevel::teamAdds.empty());

    Start("HubStartUp.txt");
    FakeLevel::hero = 0x10001;
    m_mission.Initialize(0);
    EXPECT_EQ(FakeLevel::teamAdds, std::vector<u32>{0x10001u});
    EXPECT_TRUE(Reports().empty());
    // Each stay binds the fletchers' (record 0) and the cooks' (record 5) zones again.
    EXPECT_EQ(FakeLevel::zoneRecords, (std::vector<u32>{0, 5, 0, 5}));
    EXPECT_EQ(FakeLevel::dropRecords, (std::vector<u32>{0, 5, 0, 5}));
}

// Peasants traded for blazons: while the game trades (its campaign mode) the camp's peasants make up
// the next mission's team, so that the trade takes them; the hero stays out of it, and goes alone
// again once the trade is over.
TEST_F(DemoScript, WhileTheBandTradesThePeasantsMakeUpTheTeamAndTheHeroStaysOut)
{
    Start("HubStartUp.txt");
    FakeLevel::hero = 0x10001;
    FakeLevel::pcs = {0x20002, 0x10001, 0x30003};
    m_mission.Initialize(0);
    FakeLevel::teamAdds.clear();

    FakeLevel::trading = 1;
    m_mission.Hourglass(1);
    EXPECT_EQ(FakeLevel::teamAdds, (std::vector<u32>{0x20002, 0x30003}));
    EXPECT_EQ(FakeLevel::teamRemovals, std::vector<u32>{0x10001});

    FakeLevel::teamAdds.clear();
    FakeLevel::teamRemovals.clear();
    FakeLevel::trading = 0;
    m_mission.Hourglass(2);
    EXPECT_EQ(FakeLevel::teamAdds, std::vector<u32>{0x10001});
    EXPECT_EQ(FakeLevel::teamRemovals, (std::vector<u32>{0x20002, 0x30003}));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DemoScript, OnlyAPCJoinsOrLeavesTheNextMissionTeam)
{
    TFCampaignNatives::Bind();
    const std::string source = R"(
.class Team
.function Join
.temp nobody
Join: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@nobody :=I 0
	NATIVEPARAM T@nobody
	NATIVECALL AddPCToNextMissionTeam
	NATIVEPARAM T@nobody
	NATIVECALL RemovePCFromNextMissionTeam
	RETURN T@nobody
)";
    Load(source);
    TFVirtualMachine machine;
    machine.InitializeExtensionsOnce();
    ASSERT_TRUE(machine.Bind("Team"));
    EXPECT_TRUE(machine.CallFunction("Join"));
    EXPECT_TRUE(Reported("Trying to add an element that is not a PC to the team for the next mission."));
    EXPECT_TRUE(Reported("Trying to remove an element that is not a PC from the team for the next mission."));
}

TEST_F(DemoScript, LoadingLogsTheNativesNotAvailableYetOnce)
{
    ScriptAssembler assembler(TFNativeTable::Entries(), TFNativeTable::Count());
    std::vector<u8> bytes;
    std::string errors;
    const std::string waiting = R"(
.class Waiting
.function Ask
.temp count
Ask: slSizeOfVolatile 0, slSizeOfTemporary auto
	NATIVECALL GetNumberOfLivingPCs
	T@count := NATIVEGETRETURN
	RETURN T@count
)";
    ASSERT_TRUE(assembler.Assemble(ReadScript("StartUp.txt") + waiting, bytes, errors)) << errors;
    TempDir folder;
    folder.Write("Levels/Demo.scb", std::string(bytes.begin(), bytes.end()));
    // Slot 245 serves as the stub here whatever its body is.
    TFVirtualMachine::InstallNatives();
    const VMNativeFunction living = TFNativeTable::Entries()[245].function;
    TFNativeTable::Unbind(245);
    testing::internal::CaptureStderr();
    TFVirtualMachine::Initialize(folder / "Levels/Demo");
    TFVirtualMachine machine;
    machine.InitializeExtensionsOnce();
    ASSERT_TRUE(machine.Bind("StartUp"));
    TFEngineScriptProxy mission;
    mission.machine = &machine;
    mission.Hourglass(1);
    mission.ProcessMessage(1, 0, 0);
    mission.ProcessMessage(2, 0, 0);
    std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "native 245 (GetNumberOfLivingPCs) not available yet";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));
    EXPECT_EQ(log.find("native 162"), std::string::npos);
    EXPECT_EQ(log.find("native 29 "), std::string::npos);
    EXPECT_EQ(log.find("native 211 "), std::string::npos);
    TFNativeTable::Bind(245, living);
}

} // namespace
