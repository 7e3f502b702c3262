// The engine runs the elements that have no owner: on the demo level an ownerless cut-scene
// sequence locks the player's input, jumps the camera, waits 50 ticks, gives the input back, and
// is dropped at the next 256th tick; its save in the middle of the wait reads back byte for byte.

#include "DemoDataFolder.h"
#include "VXLibNG/VXInputEvent.h"
#include "VXLibNG/VXThreadedInput.h"
#include "VXLibNG/WinToolbox.h"
#include "game/start/TFPassHook.h"
#include "EngineLevelFiles.h"
#include "EngineTestSupport.h"

#include "TempDir.h"
#include "game/characters/TFOrder.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/world/TFDoor.h"
#include "game/world/TFSectorDoor.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFCommandMessage.h"
#include "game/start/TFMessageListener.h"
#include "game/start/TFStartupRecord.h"
#include "platform/FileSystem.h"
#include "tools/LoadingPack.h"
#include "tools/DemoLevel.h"
#include "VXLibNG/VXFile.h"

#include <array>
#include <filesystem>

namespace
{

class CommandLog : public TFMessageListener
{
public:
    void ProcessMessage(TFMessage& message) override
    {
        if (auto* command = dynamic_cast<TFCommandMessage*>(&message); command && message.Is(TFMessageKind::Command))
            codes.push_back(command->code);
        if (auto* button = dynamic_cast<TFButtonMessage*>(&message); button && message.Is(TFMessageKind::Button))
            buttons.push_back({button->code, button->argument, message.value});
    }
    std::vector<u32> codes;
    // Button code, argument and value.
    std::vector<std::array<u32, 3>> buttons;
};

// The test's own folder, entered as the game enters its own.
class InDemoFolder
{
public:
    const TempDir& Folder() const { return m_folder; }

private:
    TempDir m_folder;
    InFolder m_in{m_folder.Path()};
};

class EngineSequencesTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        savedIds[0] = TFSequenceElement::NextId();
        savedIds[1] = TFSequence::NextId();
        savedIds[2] = TFOrder::SerialCounter();
        ASSERT_TRUE(demo_level::Write({}, {}, {}, {}, false, {}, demo_data::Folder()));
        MakeEngine(1024, 768);
        ASSERT_TRUE(engine->LoadLevel(DemoMission()));
        // One free PC keeps the mission going.
        engine->AddElement(new FakeElement(ElementPC), false, true);
        TFMessenger::Instance().AddListener(&log);
    }
    void TearDown() override
    {
        TFMessenger::Instance().RemoveListener(&log);
        EngineFixture::TearDown();
        TFSequenceElement::NextId() = savedIds[0];
        TFSequence::NextId() = savedIds[1];
        TFOrder::SerialCounter() = savedIds[2];
    }

    // The manager's block and the engine's delay list, as the level save writes them.
    bool SaveSequences(const std::string& path, u32 openMode)
    {
        VXFile file;
        if (file.Open(path, openMode) != VXFILE_OK)
            return false;
        file.SetVersion(48);
        TFSequenceManager& manager = engine->sequenceManager;
        if (!manager.Serialize(file))
            return false;
        u32 count = static_cast<u32>(engine->delayedElements.size());
        if (file.Serialize(&count, 4) != VXFILE_OK)
            return false;
        if (file.IsReading())
            engine->delayedElements.assign(count, nullptr);
        for (TFSequenceElementGeneric*& delay : engine->delayedElements)
        {
            TFSequenceElement* element = delay;
            if (!manager.SerializeLiveElement(file, &element))
                return false;
            delay = static_cast<TFSequenceElementGeneric*>(element);
        }
        if (file.IsReading())
            manager.ResolvePointers();
        return true;
    }

    InDemoFolder folder;
    CommandLog log;
    u32 savedIds[3] = {};
};

TEST_F(EngineSequencesTest, OwnerlessCutSceneRunsThroughTheEngineTick)
{
    auto* scene = new TFSequence();
    (new TFSequenceElement(1, 4, nullptr))->AddToSequence(scene);
    auto* jump = new TFSequenceElementGeneric(2, 7, nullptr);
    jump->SetParamPoint(8, VXGeoPoint2D(1500, 1000));
    jump->AddToSequence(scene);
    auto* delay = new TFSequenceElementGeneric(3, 11, nullptr);
    delay->SetParam(2, 50);
    delay->AddToSequence(scene);
    (new TFSequenceElement(4, 5, nullptr))->AddToSequence(scene);

    const VXGeoPoint2D expectedOrigin = engine->ComputeCameraOrigin(VXGeoPoint2D(1500, 1000));
    ASSERT_NE(expectedOrigin, engine->origin);
    engine->sequenceManager.Launch(scene);
    // The lock and the jump run within the launch; the delay waits in the engine.
    EXPECT_EQ(log.codes, std::vector<u32>{28});
    EXPECT_EQ(engine->origin, expectedOrigin);
    EXPECT_EQ(engine->viewBufferValid, 0);
    ASSERT_EQ(engine->delayedElements.size(), 1u);
    EXPECT_EQ(delay->state, ElementStateNew);

    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(engine->Tick(), 0u);
    EXPECT_EQ(delay->GetParam(2), 40u);

    // A save in the middle of the wait reads back and saves again to the same bytes.
    const std::string first = folder.Folder() / "first", second = folder.Folder() / "second";
    ASSERT_TRUE(SaveSequences(first, VXFILE_WRITE));
    ASSERT_TRUE(SaveSequences(first, VXFILE_READ));
    ASSERT_TRUE(SaveSequences(second, VXFILE_WRITE));
    EXPECT_EQ(TempDir::Read(first), TempDir::Read(second));
    ASSERT_EQ(engine->sequenceManager.GetRunningSequences().size(), 1u);
    scene = engine->sequenceManager.GetRunningSequences()[0];
    ASSERT_EQ(engine->delayedElements.size(), 1u);
    EXPECT_EQ(engine->delayedElements[0], scene->elements[2]);

    for (int i = 0; i < 39; ++i)
        engine->Tick();
    EXPECT_EQ(log.codes, std::vector<u32>{28});
    engine->Tick();
    EXPECT_EQ(log.codes, (std::vector<u32>{28, 29}));
    EXPECT_TRUE(engine->delayedElements.empty());
    EXPECT_TRUE(scene->IsFinished());

    // The finished sequence stays until the tick whose low byte is 0.
    while ((engine->tick + 1) % 256 != 0)
    {
        engine->Tick();
        ASSERT_TRUE(engine->sequenceManager.ContainsSequence(scene)) << engine->tick;
    }
    engine->Tick();
    EXPECT_FALSE(engine->sequenceManager.ContainsSequence(scene));
}

TEST_F(EngineSequencesTest, CodesOutsideTheEnginesShareAreLeftUntouched)
{
    struct Case
    {
        u32 code;
        u32 stateAfter;
        std::vector<u32> commands;
    };
    // 15 with scripts off and the freezes end; the mini-map (9), a dialogue (12), a pop-up text
    // (16) and a scroll (175) end within their execution too, so that a cut-scene holding one
    // goes on, and the two modal ones forget the clicks held meanwhile. Unknown codes are left.
    // The dialogue and the pop-up text wait in their windows for the player: Escape closes them.
    u32 passes = 0;
    TFPassHook::Set(
        [&passes](TFPassHook::Kind kind)
        {
            if (kind != TFPassHook::kMenu)
                return;
            if (passes % 3 < 2)
            {
                VXInputEvent escape;
                escape.kind = VXINPUT_EVENT_KEYBOARD;
                escape.offset = 1;
                escape.data = passes % 3 == 0 ? 0x80 : 0;
                VXThreadedInput::PushEvent(escape);
            }
            if (++passes > 100)
                g_windowDestroyed = 1; // a window that never closes ends its loop
        });
    const Case cases[] = {{15, ElementStateDone, {}},  {17, ElementStateDone, {}},
                          {18, ElementStateDone, {}},  {9, ElementStateDone, {}},
                          {12, ElementStateDone, {46}}, {16, ElementStateDone, {46}},
                          {175, ElementStateDone, {}}, {300, ElementStateNew, {}}};
    for (const Case& c : cases)
    {
        TFSequenceElementGeneric element(1, c.code, nullptr);
        element.SetParamByte(39, 1);
        engine->animationPaused = 0;
        log.codes.clear();
        engine->ExecuteSequenceElement(&element);
        EXPECT_EQ(element.state, c.stateAfter) << c.code;
        EXPECT_EQ(log.codes, c.commands) << c.code;
        EXPECT_EQ(engine->animationPaused, c.code == 17 || c.code == 18 ? 1 : 0) << c.code;
    }
    // A cut-scene that shows a text between two camera jumps runs to its end.
    auto* scene = new TFSequence();
    (new TFSequenceElementGeneric(1, 16, nullptr))->AddToSequence(scene);
    (new TFSequenceElementGeneric(2, 7, nullptr))->AddToSequence(scene);
    engine->sequenceManager.Launch(scene);
    engine->Tick();
    EXPECT_TRUE(scene->IsFinished());
    // A delay of 0 ticks ends at the next count instead of waiting four billion ticks.
    auto* zero = new TFSequenceElementGeneric(1, 11, nullptr);
    zero->SetParam(2, 0);
    TFSequence* sequence = engine->sequenceManager.LaunchElement(zero);
    engine->Tick();
    EXPECT_TRUE(sequence->IsFinished());
    TFPassHook::Set(nullptr);
    EXPECT_LT(passes, 100u);
    g_windowDestroyed = 0;
}

// One camera instruction at a time: each ends the one before it. A move and a zoom stay with the
// camera control, a follow and a release end at once; the notices go to the owner's buttons.
TEST_F(EngineSequencesTest, CameraInstructionsEndTheOneBeforeAndNoticesReachTheButtons)
{
    TFSequenceElementGeneric move(1, 6, nullptr);
    move.SetParamPoint(8, VXGeoPoint2D(1500, 1000));
    move.SetParam(10, 0x10007);
    engine->ExecuteSequenceElement(&move);
    EXPECT_EQ(engine->cameraElement, &move);
    EXPECT_EQ(engine->cameraMoveTarget, engine->ComputeCameraOrigin(VXGeoPoint2D(1500, 1000)));
    EXPECT_EQ(engine->cameraMoveFixedSpeed, 7u) << "the low 16 bits";
    EXPECT_EQ(engine->cameraMoveSpeed, 2.0f);
    EXPECT_EQ(move.state, ElementStateNew);

    TFSequenceElementGeneric zoomOut(1, 8, nullptr);
    zoomOut.SetParamFloat(9, 0.5f);
    engine->ExecuteSequenceElement(&zoomOut);
    EXPECT_EQ(move.state, ElementStateDone);
    EXPECT_EQ(engine->cameraElement, &zoomOut);
    EXPECT_EQ(engine->cameraTargetZoom, 0.5f);

    auto* actor = new FakeElement(ElementPC, 300, 500);
    engine->AddElement(actor, false, true);
    TFSequenceElementTarget follow(1, 13, nullptr, actor);
    engine->ExecuteSequenceElement(&follow);
    EXPECT_EQ(zoomOut.state, ElementStateDone);
    EXPECT_EQ(follow.state, ElementStateDone);
    EXPECT_EQ(engine->cameraElement, nullptr);
    EXPECT_EQ(engine->followTarget, actor);
    EXPECT_EQ(engine->followActive, 1);
    TFSequenceElement release(1, 14, nullptr);
    engine->ExecuteSequenceElement(&release);
    EXPECT_EQ(release.state, ElementStateDone);
    EXPECT_EQ(engine->followActive, 0);

    log.buttons.clear();
    for (u8 offered : {1, 0})
    {
        TFSequenceElementGeneric action(1, 79, actor);
        action.SetParamByte(12, offered);
        action.SetParam(11, 5);
        engine->ExecuteSequenceElement(&action);
        EXPECT_EQ(action.state, ElementStateDone);
    }
    TFSequenceElementGeneric unavailable(1, 80, actor);
    unavailable.SetParamByte(13, 0);
    engine->ExecuteSequenceElement(&unavailable);
    EXPECT_EQ(actor->available, 1) << "an unselectable PC is still in the mission";
    const u32 handle = actor->GetHandle();
    EXPECT_EQ(log.buttons, (std::vector<std::array<u32, 3>>{{BtnActionSlotEnabled, handle, 5},
                                                            {BtnActionSlotDisabled, handle, 5},
                                                            {BtnCharacterUnavailable, handle, 0}}));
}

// The walks that the path builders make on the demo grid, as their action codes.
TEST_F(EngineSequencesTest, PathBuildersCutWalksAtThePassagesOfTheirRoute)
{
    auto* walker = new FakeElement(ElementNPC, 300, 500);
    engine->AddElement(walker, false, true);
    TFSector* meadow = engine->grid.GetSector(demo_level::kMeadowSector);
    TFSector* walkway = engine->grid.GetSector(demo_level::HamletId(4));
    TFSector* pond = engine->grid.GetSector(1);
    ASSERT_TRUE(meadow && walkway && pond);
    auto codes = [](const TFSequence& sequence) {
        std::vector<u32> list;
        for (const TFSequenceElement* element : sequence.elements)
            list.push_back(element->actionCode);
        return list;
    };
    auto request = [&](TFSector* to, const VXGeoPoint2D& point, u16 layer) {
        TFPathMovementRequest r;
        r.actor = walker;
        r.walkStyle = WalkStyleRun;
        r.start = {VXGeoPoint2D(300, 500), meadow, 0};
        r.destination = {point, to, layer};
        r.stopDistance = 3.0f;
        return r;
    };

    // Inside one sector: one walk, with the caller's style and stop.
    TFSequence inside;
    u16 level = 1;
    ASSERT_TRUE(inside.AddPathMovement(level, request(meadow, VXGeoPoint2D(900, 900), 0)));
    ASSERT_EQ(codes(inside), std::vector<u32>{20});
    auto* walk = static_cast<TFSequenceElementMovement*>(inside.elements[0]);
    EXPECT_EQ(walk->destination, VXGeoPoint2D(900, 900));
    EXPECT_EQ(walk->walkStyle, WalkStyleRun);
    EXPECT_EQ(walk->stopDistance, 3.0f);
    EXPECT_EQ(level, 2);

    // Up the stair to the walkway: a checkpoint first, the crossing, then the last leg.
    TFSequence up;
    level = 1;
    ASSERT_TRUE(up.AddPathMovement(level, request(walkway, VXGeoPoint2D(600, 300), 1)));
    ASSERT_EQ(codes(up), (std::vector<u32>{2, 20, 2, 19, 2, 20}));
    auto* first = static_cast<TFSequenceElementMovement*>(up.elements[0]);
    EXPECT_EQ(first->destinationSector, meadow);
    EXPECT_EQ(first->approachElement, walker);
    auto* crossing = static_cast<TFSequenceElementMovement*>(up.elements[3]);
    ASSERT_NE(crossing->passage, nullptr);
    EXPECT_EQ(crossing->passage->kind, TFPassage::kDoor);
    EXPECT_EQ(static_cast<TFSequenceElementMovement*>(up.elements[2])->stopDistance, 10.0f);
    for (size_t i = 0; i < up.elements.size(); ++i)
        EXPECT_EQ(up.elements[i]->level, i + 1);
    // The legs of the route (no jump on it) say they come before any jump; the last leg does not.
    auto flagsOf = [](const TFSequence& sequence, size_t i) {
        return static_cast<const TFSequenceElementMovement*>(sequence.elements[i])->flags;
    };
    EXPECT_EQ(flagsOf(up, 1) & MoveBeforeJump, static_cast<u32>(MoveBeforeJump));
    EXPECT_EQ(flagsOf(up, 3) & MoveBeforeJump, static_cast<u32>(MoveBeforeJump));
    EXPECT_EQ(flagsOf(up, 5) & MoveBeforeJump, 0u);

    // To the stair door itself: the route through that door ends on its far side, no leg after.
    const TFDoor* stair = nullptr;
    for (const TFPassage* passage : engine->grid.GetDoors())
        if (passage->kind == TFPassage::kDoor && passage->pointA == VXGeoPoint2D(390, 380))
            stair = static_cast<const TFDoor*>(passage);
    ASSERT_TRUE(stair && stair->doorSector);
    TFSequence toDoor;
    level = 1;
    ASSERT_TRUE(toDoor.AddPathMovement(level, request(stair->doorSector, VXGeoPoint2D(0, 0), 0)));
    ASSERT_EQ(codes(toDoor), (std::vector<u32>{2, 20, 2, 19, 2}));
    EXPECT_EQ(static_cast<TFSequenceElementMovement*>(toDoor.elements[4])->destination, stair->pointB);

    // Standing on the stair door, the walk starts from its end at the foot: one walk on the meadow.
    TFPathMovementRequest fromDoor = request(meadow, VXGeoPoint2D(900, 900), 0);
    fromDoor.start = {VXGeoPoint2D(400, 375), stair->doorSector, 0};
    TFSequence down;
    level = 1;
    ASSERT_TRUE(down.AddPathMovement(level, fromDoor));
    EXPECT_EQ(codes(down), std::vector<u32>{20});

    // No way into the pond: false, and the checkpoint already added stays.
    TFSequence wet;
    level = 1;
    EXPECT_FALSE(wet.AddPathMovement(level, request(pond, VXGeoPoint2D(250, 650), 0)));
    EXPECT_EQ(codes(wet), std::vector<u32>{2});
}

} // namespace
