// The scripts of a level's objects on a live engine: an actor's binding, the order changes it is
// told, the messages addressed to it and its variables in the actor's record; the message natives;
// the waypoints' scripts.

#include "ScriptGameTestKit.h"

#include "TempDir.h"
#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXDrawManager.h"
#include "VXLibNG/VXFile.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementActor.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFScript.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFScriptNatives.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFWaypointScript.h"
#include "game/start/TFMessenger.h"
#include "game/start/TFStartupRecord.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFWayPoint.h"
#include "platform/DisplayDevice.h"
#include "tools/RailWriter.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Every method writes what it was given to the console print, which the test records: ActionChange
// (new, old, current actor), ProcessMessage (message, first, second, current actor), FilterAIEvent
// (parameter, code, current actor; it answers the count of Initialize calls), Initialize 1 (and it
// keeps the current actor as its friend).
const char* const kWatcher = R"(
.class Watcher
.member int count
.member Actor friend
.member float ratio

.function Initialize
.temp one
Initialize: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@one :=I 1
	H@count :=I H@count +I T@one
	NATIVEPARAM T@one
	NATIVECALL ConsolePrint
	NATIVECALL GetCurrentActor
	H@friend := NATIVEGETRETURN
	RETURN T@one

.function ActionChange
.temp value
ActionChange: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@value := GETPARAM 4
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	NATIVECALL GetCurrentActor
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	RETURN T@value

.function FilterAIEvent
.temp value
FilterAIEvent: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@value := GETPARAM 4
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	NATIVECALL GetCurrentActor
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	RETURN H@count

.function ProcessMessage
.temp value
ProcessMessage: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@value := GETPARAM 4
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@value := GETPARAM 8
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	NATIVECALL GetCurrentActor
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	RETURN

; Sends 5 to the level script, 1003 (7, 9) to its own actor, and 6 to a handle that names nothing.
.function Relay
.temp value
.temp who
.temp seven
.temp nine
Relay: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@who :=I 0
	T@value :=I 5
	NATIVEPARAM T@who
	NATIVEPARAM T@value
	NATIVECALL SendMessage
	NATIVECALL GetCurrentActor
	T@who := NATIVEGETRETURN
	T@value :=I 1003
	T@seven :=I 7
	T@nine :=I 9
	NATIVEPARAM T@who
	NATIVEPARAM T@value
	NATIVEPARAM T@seven
	NATIVEPARAM T@nine
	NATIVECALL SendMessageWithArguments
	T@who :=I 77777
	T@value :=I 6
	NATIVEPARAM T@who
	NATIVEPARAM T@value
	NATIVECALL SendMessage
	RETURN

; Records a cut-scene: 21 to the level script, then 1005 (1, 2) to the actor given, printing what
; the recording natives answer on the way, the refusals included.
.class Director
.function Stage
.temp zero
.temp value
.temp actor
.temp one
.temp two
Stage: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@actor := GETPARAM 0
	NATIVECALL Thanx
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	NATIVECALL Start
	NATIVECALL Start
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@zero :=I 0
	T@value :=I 21
	NATIVEPARAM T@zero
	NATIVEPARAM T@value
	NATIVECALL RecordSendMessage
	NATIVECALL IncrementRecordLevel
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@value :=I 1005
	T@one :=I 1
	T@two :=I 2
	NATIVEPARAM T@actor
	NATIVEPARAM T@value
	NATIVEPARAM T@one
	NATIVEPARAM T@two
	NATIVECALL RecordSendMessageWithArguments
	NATIVECALL IncrementRecordLevel
	NATIVECALL IncrementRecordLevel
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	NATIVECALL Thanx
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	NATIVECALL Start
	NATIVECALL Thanx
	T@value := NATIVEGETRETURN
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	T@value :=I 5
	NATIVEPARAM T@value
	NATIVECALL RecordTimer
	RETURN

.class Gatepost
.member int visits

.function Initialize
.temp value
Initialize: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value :=I 11
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	RETURN T@value

.function ReachPoint
.temp value
ReachPoint: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value :=I 1
	H@visits :=I H@visits +I T@value
	T@value := GETPARAM 0
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	RETURN H@visits

.class StartUp
.function ProcessMessage
.temp value
ProcessMessage: slSizeOfVolatile 0, slSizeOfTemporary auto
	T@value := GETPARAM 0
	NATIVEPARAM T@value
	NATIVECALL ConsolePrint
	RETURN
)";

// A static list, since Print is bound as a plain function pointer and cannot reach the fixture.
// SetUp clears it, so no test sees words printed by an earlier one.
std::vector<u32>& Printed()
{
    static std::vector<u32> printed;
    return printed;
}

// Takes the place of the native the scripts call as ConsolePrint. It keeps the one argument as a
// raw word, so integers and element handles land in the same list and are compared in the same
// way.
u32 Print(VMNativeArgs* args)
{
    auto [value] = TFNativeTable::Pop<1>(args);
    Printed().push_back(value);
    return 0;
}

// Plays every order in one step, so each tick brings the next order of the element.
class Walker : public TFElementActor
{
public:
    Walker() : TFElementActor(ElementNPC) { SetPostureAndActionState(1, 1); }
    bool IsDead() const override { return false; } // it stands for a living character
    u32 UpdateActionState(TFOrder*) override { return OrderAdvance; }
};

// Carries a fatal message out of the handler by unwinding the engine call that raised it, up to
// the catch in the test.
struct FatalEnd : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Gives each test a live engine on a 320 by 240 screen with scripts switched on, the classes of
// kWatcher loaded and the console print diverted into Printed.
class ScriptOwnersTest : public GameScriptTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it installs the game's natives, which the rebinding of slot 162 and
        // the assembling in Load below both build on.
        GameScriptTest::SetUp();
        // The startup record and the graphics profile are program-wide, so whole copies are kept
        // here and assigned back in TearDown.
        m_record = g_startupRecord;
        g_startupRecord.scriptsEnabled = 1;
        m_graphics = TFEngine::ProfileGraphics();
        TFEngine::ProfileGraphics().resolution = VXGeoVector2D(320, 240);
        platform::DisplayDevice::ClearFaults();
        m_manager = std::make_unique<VXDrawManager>(false);
        // A fatal failure here leaves SetUp and gtest skips the test body, but TearDown still
        // runs; resetting the engine pointer that is still null does nothing.
        ASSERT_TRUE(m_manager->Initialize(320, 240, 1));
        m_engine = std::make_unique<TFEngine>(m_manager.get(), nullptr);
        TFNativeTable::Bind(162, &Print);
        Printed().clear();
        Load(kWatcher);
    }
    void TearDown() override
    {
        // The engine was built on the manager's raw pointer, so it has to go first. Both are reset
        // here and not left to the member destructors, which run only after TearDown has restored
        // the globals.
        m_engine.reset();
        m_manager.reset();
        TFMessenger::DestroyInstance();
        TFScriptNatives::Bind();
        TFEngine::ProfileGraphics() = m_graphics;
        g_startupRecord = m_record;
        // The base comes last because it uninitializes the program whose classes the engine's
        // machines were bound to.
        GameScriptTest::TearDown();
    }

    // A new actor of the level.
    template <typename Actor = Walker> Actor* Add()
    {
        // The tests hold only this raw pointer and never delete it; the element is handed to the
        // engine.
        auto* actor = new Actor();
        m_engine->AddElement(actor, true, true);
        return actor;
    }
    // Tests call this afresh and compare the result with words a script printed earlier, so they
    // rely on one element getting the same handle each time.
    static u32 Handle(TFElement* element) { return TFScriptHandles::Acquire(element, TFHandleKind::Element); }
    // Reads four bytes at a byte offset into the script's variables. Watcher's members follow one
    // another in declaration order: count at 0, friend at 4, ratio at 8. Copying the bytes lets
    // the float be compared bit for bit as a word.
    static u32 Member(TFElementActor& actor, u32 offset)
    {
        u32 word = 0;
        std::memcpy(&word, actor.machine.GetMembers().GetPtr(offset), 4);
        return word;
    }

    // Writes the actor's record to a file and returns the file's bytes. The version is set before
    // Serialize, and a test that loads the record sets the same 40. The file is closed before it
    // is read back.
    std::string Save(TFElementActor& actor, const std::string& name)
    {
        VXFile file;
        EXPECT_EQ(file.Open(m_dir / name, VXFILE_WRITE), VXFILE_OK);
        file.SetVersion(40);
        EXPECT_TRUE(actor.Serialize(file));
        EXPECT_EQ(file.Close(), VXFILE_OK);
        return TempDir::Read(m_dir / name);
    }

    TempDir m_dir;
    TFStartupRecord m_record;
    TFGraphicConfig m_graphics;
    std::unique_ptr<VXDrawManager> m_manager;
    // Declared after the manager, so that even plain member destruction, which runs in reverse
    // order, drops the engine first.
    std::unique_ptr<TFEngine> m_engine;
};

TEST_F(ScriptOwnersTest, BindingCallsInitializeOnlyWithScriptsOn)
{
    Walker* actor = Add();
    EXPECT_TRUE(actor->BindScript("Watcher"));
    EXPECT_TRUE(actor->machine.IsBound());
    EXPECT_EQ(actor->scriptClassName, "Watcher");
    // Initialize adds 1 to a count that starts at 0 and prints the 1. A second call would show
    // here as {1, 1} and below as a count of 2.
    EXPECT_EQ(Printed(), (std::vector<u32>{1}));
    EXPECT_EQ(Member(*actor, 0), 1u);
    EXPECT_EQ(Member(*actor, 4), Handle(actor)) << "Initialize runs with the actor as the current one";
    EXPECT_EQ(TFScript::CurrentScriptActor, nullptr);
    EXPECT_TRUE(Reports().empty());

    // The engine's own flag decides here; the startup record still says 1.
    m_engine->scriptsEnabled = 0;
    Printed().clear();
    Walker* off = Add();
    EXPECT_FALSE(off->BindScript("Watcher"));
    EXPECT_FALSE(off->machine.IsBound());
    EXPECT_EQ(off->scriptBound, 0);
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(Reports().empty()) << "nothing is called on the unbound machine";
}

TEST_F(ScriptOwnersTest, AClassTheProgramLacksIsFatal)
{
    // The handler throws so that BindScript is left at the fatal report. The previous handler is
    // put back before the expectations are checked.
    const FatalHandler previous =
        SetFatalHandler([](const char*, i32, const char* message) { throw FatalEnd(message); });
    Walker* actor = Add();
    std::string message;
    try
    {
        actor->BindScript("Nobody");
    }
    catch (const FatalEnd& end)
    {
        message = end.what();
    }
    SetFatalHandler(previous);
    // If BindScript had returned normally, the message would still be empty and this search would
    // fail.
    EXPECT_NE(message.find("an Actor has got a script reference that does not exist"), std::string::npos)
        << message;
    EXPECT_TRUE(Printed().empty());
}

TEST_F(ScriptOwnersTest, EachNewOrderIsToldOnceWithTheActorAsCurrent)
{
    Walker* actor = Add();
    ASSERT_TRUE(actor->BindScript("Watcher"));
    // Drops the 1 printed by Initialize, so that from here on the list holds only ActionChange's
    // triples: new code, old code, current actor.
    Printed().clear();
    const u32 self = Handle(actor);

    // The idle element's orders follow one another until it ends (283, no order), and the
    // next idle element starts over: each change is told once, with the code told before it.
    auto heard = [&](u32 code)
    {
        // Steps by three to look only at the new codes; 283 also appears as the old code of the
        // following triple.
        for (size_t i = 0; i < Printed().size(); i += 3)
            if (Printed()[i] == code)
                return true;
        return false;
    };
    // Runs until 283 has been told and another order has followed it, which covers the start-over
    // as well as the end. Fifty ticks cap the loop in case that never happens. Pending elements
    // are started before the actor's update, so that an element launched in one tick can play in
    // the next.
    for (int tick = 0; tick < 50 && !(heard(283) && actor->reportedOrderCode != 283); ++tick)
    {
        m_engine->sequenceManager.StartPendingElements();
        actor->Update();
    }
    ASSERT_TRUE(heard(283));
    // A list of whole triples is what makes the reads at i + 1 and i + 2 below stay inside it.
    ASSERT_EQ(Printed().size() % 3, 0u);
    // The first call must name 291 as its old code. After that the calls form a chain: if the
    // first is (a, 291), the second must be (b, a) with b different from a.
    u32 previous = 291;
    for (size_t i = 0; i < Printed().size(); i += 3)
    {
        EXPECT_NE(Printed()[i], previous) << "call " << i / 3;
        EXPECT_EQ(Printed()[i + 1], previous) << "call " << i / 3;
        EXPECT_EQ(Printed()[i + 2], self) << "call " << i / 3;
        previous = Printed()[i];
    }
    // The last code told is also the one the actor remembers, so no change was left untold.
    EXPECT_EQ(previous, actor->reportedOrderCode);
    EXPECT_EQ(TFScript::CurrentScriptActor, nullptr) << "restored after each call";

    // With scripts off the script hears nothing.
    m_engine->scriptsEnabled = 0;
    Printed().clear();
    // The machine is still bound and the actor still ticks, so the silence comes from the flag
    // alone.
    for (int tick = 0; tick < 10; ++tick)
    {
        m_engine->sequenceManager.StartPendingElements();
        actor->Update();
    }
    EXPECT_TRUE(Printed().empty());
}

TEST_F(ScriptOwnersTest, AMessageElementReachesTheOwnersScriptAtOnce)
{
    Walker* actor = Add();
    ASSERT_TRUE(actor->BindScript("Watcher"));
    Walker* silent = Add();
    Printed().clear();
    for (Walker* owner : {actor, silent})
    {
        // Parameters 3, 4 and 5 hold the message and its two arguments, which reach ProcessMessage
        // as GETPARAM 0, 4 and 8. They have to be set before the launch, because the launch itself
        // delivers them.
        auto* message = new TFSequenceElementGeneric(1, 15, owner);
        message->SetParam(3, 1002);
        message->SetParam(4, 7);
        message->SetParam(5, 9);
        m_engine->sequenceManager.LaunchElement(message);
        // Delivered within the launch, before any tick.
        EXPECT_EQ(message->state, ElementStateDone);
    }
    EXPECT_EQ(Printed(), (std::vector<u32>{1002, 7, 9, Handle(actor)}))
        << "the actor without a script hears nothing";
}

TEST_F(ScriptOwnersTest, MessageNativesReachTheLevelOrAnActorWithinTheCall)
{
    Walker* actor = Add();
    ASSERT_TRUE(actor->BindScript("Watcher"));
    // The engine's own machine is the level script; a message sent to handle 0 goes there, which
    // is where Relay's 5 ends up.
    ASSERT_TRUE(m_engine->scriptMachine.Bind("StartUp"));
    Printed().clear();
    {
        // Makes the actor current for the call, since Relay asks GetCurrentActor whom to send 1003
        // to. The scope ends with the block, before the list is checked.
        TFScript::ActorScope scope(actor);
        actor->machine.CallFunction("Relay");
    }
    // The actor's own machine is re-entered by the message to itself.
    EXPECT_EQ(Printed(), (std::vector<u32>{5, 1003, 7, 9, Handle(actor)}));
    // Relay's third message goes to 77777, which names no element: it leaves this report and
    // prints nothing, so the 6 is absent from the list above.
    EXPECT_TRUE(Reported("trying to send a message to non actor object"));

    // AskFilterAIEvent: the actor's verdict, asked as the current actor; no script, no verdict.
    auto ask = [](u32 handle)
    {
        // The native is called straight from the table, without a script: three argument words, 12
        // bytes in all, laid out as handle, parameter and code.
        u32 words[3] = {handle, 3, 106};
        VMNativeArgs args{words, 12};
        return TFNativeTable::Entries()[108].function(&args);
    };
    Printed().clear();
    // FilterAIEvent returns the count member, which is 1 after the single Initialize, so the
    // answer is shown to come from the script.
    EXPECT_EQ(ask(Handle(actor)), 1u);
    // No ActorScope is open here, so the handle in third place shows that the native itself makes
    // the actor current.
    EXPECT_EQ(Printed(), (std::vector<u32>{3, 106, Handle(actor)}));
    EXPECT_EQ(ask(Handle(Add())), 0u);
    EXPECT_EQ(ask(0), 0u);
}

TEST_F(ScriptOwnersTest, ARecordedCutSceneDeliversItsMessagesLevelByLevel)
{
    Walker* actor = Add();
    ASSERT_TRUE(actor->BindScript("Watcher"));
    ASSERT_TRUE(m_engine->scriptMachine.Bind("StartUp"));
    // This machine belongs to no element and is driven by hand: extensions first, then the class,
    // then parameters, then the call.
    TFVirtualMachine director;
    director.InitializeExtensionsOnce();
    ASSERT_TRUE(director.Bind("Director"));
    Printed().clear();
    const u32 self = Handle(actor);
    // The four bytes pushed are what Stage reads as GETPARAM 0, the actor its second message is
    // recorded for.
    director.PushParameter(&self, 4);
    // In the expected list, 21 is printed by StartUp and the next four words by Watcher. The two
    // IncrementRecordLevel calls in a row, with nothing recorded between them, lead from 2 to 3
    // and not to 4.
    director.CallFunction("Stage");
    // Thanx refused, Start refused, level 2, level 3 (raised once); then Thanx launches the
    // sequence, whose messages pass at once, level 1 ending before level 2 starts; Thanx returns,
    // and the empty recording's Thanx.
    EXPECT_EQ(Printed(), (std::vector<u32>{0, 0, 2, 3, 21, 1005, 1, 2, self, 1, 1}));
    // These come, in order, from the first Thanx, the second Start, the Thanx on the empty
    // recording and the RecordTimer after it.
    for (const char* refusal :
         {"End a sequence recording without ever started it", "you cannont start a new record sequence",
          "Trying to launch an empty sequence",
          "Script error in RecordTimer: trying to record in a sequence without having started one"})
        EXPECT_TRUE(Reported(refusal)) << refusal;
    // The recording state is static and outlives this machine, so Thanx must have closed the empty
    // recording too.
    EXPECT_FALSE(TFScript::IsRecording());
}

TEST_F(ScriptOwnersTest, KindNativesReadTheKindWordOfRegisteredElements)
{
    Walker* npc = Add();
    auto* effect = new TFElement(1);
    m_engine->AddElement(effect, true, true);
    TFElement loose(1); // never registered
    auto call = [](u32 id, std::initializer_list<u32> words)
    {
        // Room for four words, the most a call here may pass. The size given to the native is 4 *
        // n bytes, so it sees only the words listed and not the zeros behind them.
        u32 block[4] = {};
        u32 n = 0;
        for (u32 word : words)
            block[n++] = word;
        VMNativeArgs args{block, 4 * n};
        return TFNativeTable::Entries()[id].function(&args);
    };
    // Ids 76-84 on an NPC and on an effect.
    const u32 npcAnswers[] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    // Both arrays are indexed by id - 76. Id 80, for example, reads index 4, which is 1 for the
    // NPC and 0 for the effect.
    const u32 effectAnswers[] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (u32 id = 76; id <= 84; ++id)
    {
        EXPECT_EQ(call(id, {Handle(npc)}), npcAnswers[id - 76]) << id;
        EXPECT_EQ(call(id, {Handle(effect)}), effectAnswers[id - 76]) << id;
    }
    EXPECT_TRUE(Reports().empty());
    // The unregistered element gets the same 1 from id 76 as the registered effect did.
    EXPECT_EQ(call(76, {Handle(&loose)}), 1u) << "no registry test";
    EXPECT_EQ(call(79, {0}), 0u);
    EXPECT_TRUE(Reports().empty()) << "null is quietly not a PC";
    // Null is answered with 0 here as well, but unlike id 79 this native reports it; that is why
    // the list was checked for emptiness just before.
    EXPECT_EQ(call(83, {0}), 0u);
    EXPECT_TRUE(Reported("(\"IsActorAnimal\") : invalid actor !"));
    EXPECT_EQ(call(80, {Handle(&loose)}), 0u);
    EXPECT_TRUE(Reported("(\"IsActorNPC\") : invalid actor !"));

    // While the flag is set, id 222 answers 0. Id 99 clears it and answers 1 because something
    // changed, so its second call answers 0.
    npc->blip = 1;
    EXPECT_EQ(call(222, {Handle(npc)}), 0u);
    // UnBlip shows a blipped element once.
    EXPECT_EQ(call(99, {Handle(npc)}), 1u);
    EXPECT_EQ(call(222, {Handle(npc)}), 1u);
    EXPECT_EQ(call(99, {Handle(npc)}), 0u);
    EXPECT_EQ(call(99, {Handle(&loose)}), 0u);
    EXPECT_TRUE(Reported("(\"UnBlip\") : invalid actor !"));
    // 0x100 is not zero as a word, but its low byte is, and the two queries that follow answer 0.
    EXPECT_EQ(call(143, {Handle(effect), 0x100}), 1u) << "the low byte";
    EXPECT_EQ(call(142, {Handle(effect)}), 0u);
    EXPECT_EQ(call(240, {Handle(effect)}), 0u);
    // The NPC is registered but is not an animation, so the call is refused with 0 and a report.
    EXPECT_EQ(call(143, {Handle(npc), 1}), 0u);
    EXPECT_TRUE(Reported("(\"SetAnimationState\") : invalid animation !"));
}

TEST_F(ScriptOwnersTest, TheRecordKeepsTheClassAndItsVariablesByteForByte)
{
    Walker* actor = Add();
    Walker* other = Add();
    ASSERT_TRUE(actor->BindScript("Watcher"));
    const float ratio = 0.1f; // not exact in "%f"
    const u32 friendHandle = Handle(other);
    // Initialize had stored the actor's own handle here. Another element's handle is written over
    // it, so the check after loading cannot pass on a value Initialize would have set.
    std::memcpy(actor->machine.GetMembers().GetPtr(4), &friendHandle, 4);
    std::memcpy(actor->machine.GetMembers().GetPtr(8), &ratio, 4);
    const std::string first = Save(*actor, "a.sav");

    Printed().clear();
    // Has to be set before Add creates the actor, or the second save could differ from the first
    // in the serial alone.
    TFElement::SerialCounter() = actor->serial; // a reloaded level gives the same creation serial
    auto* loaded = Add();
    {
        VXFile file;
        ASSERT_EQ(file.Open(m_dir / "a.sav", VXFILE_READ), VXFILE_OK);
        file.SetVersion(40);
        // The same Serialize call that wrote the record reads it here, because the file is open
        // for reading.
        ASSERT_TRUE(loaded->Serialize(file));
    }
    EXPECT_TRUE(Printed().empty()) << "a loaded script goes on without Initialize";
    EXPECT_TRUE(loaded->machine.IsBound());
    EXPECT_EQ(loaded->scriptClassName, "Watcher");
    EXPECT_EQ(Member(*loaded, 0), 1u);
    EXPECT_EQ(Member(*loaded, 4), friendHandle) << "the handle names the same element";
    // Compared as raw words, so a ratio that had been rounded on its way through the file would
    // show.
    EXPECT_EQ(Member(*loaded, 8), Member(*actor, 8));
    // Saving the loaded actor again must give the same bytes, which covers the whole record and
    // not just the members checked above.
    EXPECT_EQ(Save(*loaded, "b.sav"), first);

    // The variables are part of the record: cut inside them, the load fails.
    const size_t tail = first.rfind("Watcher") + std::strlen("Watcher");
    Walker* broken = Add();
    VXFile file;
    ASSERT_EQ(file.Open(m_dir.Write("cut.sav", first.substr(0, tail + 6)), VXFILE_READ), VXFILE_OK);
    file.SetVersion(40);
    EXPECT_FALSE(broken->Serialize(file));
}

TEST_F(ScriptOwnersTest, WaypointsNamingAClassRunItsScript)
{
    ChunkWriter w;
    // Two paths: the first has a point whose script flag is off and a Gatepost, the second a
    // single Gatepost. That makes two scripts among three waypoints.
    rail::WriteRail(w, {{{10, 10, 65535, 0, false, "xy"}, {20, 10, 65535, 0, true, "Gatepost"}},
                        {{30, 10, 65535, 0, true, "Gatepost"}}});
    // Captures the writer by reference, so a later call loads whatever rail has been put into w by
    // then. An assertion that fails inside returns from the lambda only.
    auto load = [&]
    {
        VXFile file;
        ASSERT_EQ(
            file.Open(m_dir.Write("rail.bin", std::string(w.Data().begin(), w.Data().end())), VXFILE_READ),
            VXFILE_OK);
        m_engine->hikingGuide.LoadPathHunk(file, m_engine->grid);
        m_engine->BindLevelScript();
    };
    load();
    // This reference and post below point into the loaded guide and are used only until load runs
    // again.
    const TFWayPointSet& first = *m_engine->hikingGuide.GetSet(0);
    EXPECT_EQ(Printed(), (std::vector<u32>{11, 11})) << "each one's Initialize";
    EXPECT_EQ(TFWaypointScript::GetCount(), 2u);
    // This point was written with its flag off, so it has no script object.
    EXPECT_EQ(TFWaypointScript::Of(first[0].get()), nullptr);
    TFWaypointScript* post = TFWaypointScript::Of(first[1].get());
    ASSERT_NE(post, nullptr);
    Walker* actor = Add();
    Printed().clear();
    // ReachPoint returns its visits member after adding 1, hence 1 and then 2, and prints the
    // handle of the actor that arrived.
    EXPECT_EQ(post->ReachPoint(actor), 1u);
    EXPECT_EQ(post->ReachPoint(actor), 2u);
    EXPECT_EQ(Printed(), (std::vector<u32>{Handle(actor), Handle(actor)}));
    EXPECT_EQ(TFWaypointScript::Of(m_engine->hikingGuide.GetSet(1)->front().get())->ReachPoint(actor), 1u)
        << "each waypoint has its own variables";

    // Its variables go with the waypoint in a savegame.
    {
        VXFile file;
        ASSERT_EQ(file.Open(m_dir / "post.sav", VXFILE_WRITE), VXFILE_OK);
        EXPECT_TRUE(TFWaypointScript::SerializeFor(first[1].get(), file));
        EXPECT_TRUE(TFWaypointScript::SerializeFor(first[0].get(), file)) << "nothing to move";
    }
    // Gatepost has one int member, so its variables are exactly four bytes, with no name or header
    // around them; the waypoint without a script adds nothing and still succeeds.
    EXPECT_EQ(TempDir::Read(m_dir / "post.sav").size(), 4u);

    // -NOSCRIPT binds none.
    m_engine->scriptsEnabled = 0;
    Printed().clear();
    load();
    // The two scripts of the first load are gone as well: loading again replaces them and does not
    // add to them.
    EXPECT_EQ(TFWaypointScript::GetCount(), 0u);
    EXPECT_TRUE(Printed().empty());

    // A class the program lacks is fatal.
    m_engine->scriptsEnabled = 1;
    // A fresh writer, so that the file holds only the new rail and not the first one in front of
    // it.
    w = ChunkWriter();
    rail::WriteRail(w, {{{10, 10, 65535, 0, true, "Nowhere"}}});
    const FatalHandler previous =
        SetFatalHandler([](const char*, i32, const char* message) { throw FatalEnd(message); });
    std::string message;
    try
    {
        load();
    }
    catch (const FatalEnd& end)
    {
        message = end.what();
    }
    // The throw has passed out through load by now; the earlier handler goes back before the
    // message is checked.
    SetFatalHandler(previous);
    EXPECT_NE(message.find("a Waypoint has got a script reference that does not exist"), std::string::npos);
}

} // namespace

TEST_F(ScriptOwnersTest, InterfaceNativesMarkMinimapDotsKeepTheDebriefingAndRecordTextElements)
{
    Walker* npc = Add();
    TFElement loose(1); // never registered
    auto call = [](u32 id, std::initializer_list<u32> words)
    {
        u32 block[4] = {};
        u32 n = 0;
        for (u32 word : words)
            block[n++] = word;
        VMNativeArgs args{block, 4 * n};
        return TFNativeTable::Entries()[id].function(&args);
    };
    // CustomizeMinimapDisplay: a known code is kept and its family paints the three dot and
    // outline colours; the human codes refuse a non-human, unknown codes and unregistered
    // elements are refused, each with its report, the code and colours left as they were.
    const VXDrawManager& draw = *m_manager;
    // The expected colours come from the same draw manager, so they are in the screen's own pixel
    // format whatever that is.
    const u16 red = static_cast<u16>(draw.MakeColor(255, 0, 0));
    const u16 green = static_cast<u16>(draw.MakeColor(165, 255, 82));
    const u16 blue = static_cast<u16>(draw.MakeColor(0, 190, 255));
    struct Case
    {
        // The kept code and the colour are what the element must show after the call; a null
        // report means that nothing may be reported.
        TFElement* element;
        u32 code;
        u16 kept;
        u16 colour;
        const char* report;
    };
    // The rows run in order on the same NPC, so a refused row expects what the last accepted one
    // left: codes 111 and 7 both still find 302 and blue. The loose element was never painted,
    // hence its 1 and 0.
    const Case cases[] = {
        {npc, 200, 200, red, nullptr},
        {npc, 666, 666, red, nullptr},
        {npc, 101, 101, green, nullptr},
        {npc, 0, 0, green, nullptr},
        {npc, 302, 302, blue, nullptr},
        {npc, 111, 302, blue, "Minimap display codes 111, 222, 333 only valid for humans."},
        {npc, 7, 302, blue, "Trying to customize minimap display with illegal dot ID."},
        {&loose, 100, 1, 0, "Trying to customize minimap display of invalid actor."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        Reports().clear();
        // The loose element is addressed by a made-up handle word, while its own fields are still
        // checked for staying untouched.
        call(24, {c.element == npc ? Handle(npc) : 0xDEAD0001u, c.code});
        EXPECT_EQ(c.element->minimapCode, c.kept);
        // Of the five outline colours only the first three are painted; the last two must stay 0.
        EXPECT_EQ((std::vector<u16>(c.element->outlineColors, c.element->outlineColors + 5)),
                  (std::vector<u16>{c.colour, c.colour, c.colour, 0, 0}));
        if (c.report)
            EXPECT_TRUE(Reported(c.report));
        else
            EXPECT_TRUE(Reports().empty());
    }
    // SetDebriefingID.
    call(28, {2});
    EXPECT_EQ(m_engine->debriefingId, 2u);
    // RecordPlayDialog and RecordDisplayPopupText need a recording.
    Reports().clear();
    // Outside a recording the native answers 0 and reports; after Start the same call answers 1.
    EXPECT_EQ(call(41, {0}), 0u);
    call(203, {1});
    EXPECT_TRUE(Reported("Script error in RecordPlayDialog: trying to record in a sequence without having started one."));
    EXPECT_TRUE(
        Reported("Script error in RecordDisplayPopupText: trying to record in a sequence without having started one."));
    EXPECT_EQ(call(30, {}), 1u); // Start
    EXPECT_EQ(call(41, {0}), 1u);
    // Closes the recording opened by Start, since that state is static and would otherwise still
    // be open for the next test.
    TFScript::EndRecording();
}
