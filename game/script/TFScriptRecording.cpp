// Recorded sequences: Start opens a recording, each recording native appends its element at the
// current level, IncrementRecordLevel moves on, and Thanx hands the sequence to the level's
// sequence manager. Only the recording natives whose elements the game executes are here.

#include "game/script/TFScript.h"

#include "VirtualMachine/VMReport.h"
#include "game/elements/TFElement.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"

namespace
{

struct Recording
{
    TFSequence* sequence = nullptr;
    u16 level = 0;
};

Recording& State()
{
    static Recording recording;
    return recording;
}

void Report(const char* message)
{
    VMReport::Emit(0, "TFScript", 0, "%s", message);
}

// Appends the element at the recording level; without a recording the element is dropped.
bool AddToRecording(TFSequenceElement* element, const char* native)
{
    Recording& recording = State();
    if (!recording.sequence)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script error in %s: trying to record in a sequence without having started one.",
                       native);
        delete element;
        return false;
    }
    element->level = recording.level;
    element->AddToSequence(recording.sequence);
    return true;
}

// The natives that build engine elements first name the missing recording in their own words.
bool RecordingOpen(const char* message)
{
    if (State().sequence)
        return true;
    Report(message);
    return false;
}

const char kNoEngineRecording[] =
    "Script Error: to declare a fire at sequence you must initialize the sequence at first";

u32 Start(VMNativeArgs*)
{
    Recording& recording = State();
    if (recording.sequence)
    {
        Report("Script error in Start: you cannont start a new record sequence while another is still being "
               "recorded.");
        return 0;
    }
    recording.sequence = new TFSequence();
    recording.level = 1;
    return 1;
}

u32 Thanx(VMNativeArgs*)
{
    Recording& recording = State();
    if (!recording.sequence)
    {
        Report("Script Error in Thanx: End a sequence recording without ever started it.");
        return 0;
    }
    TFSequence* sequence = recording.sequence;
    recording = Recording();
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    if (sequence->elements.empty() || !manager)
    {
        if (sequence->elements.empty())
            Report("Script Error: Trying to launch an empty sequence.");
        delete sequence;
        return 1;
    }
    manager->Launch(sequence);
    return 1;
}

u32 IncrementRecordLevel(VMNativeArgs*)
{
    Recording& recording = State();
    if (!recording.sequence)
    {
        Report("Trying to increment the sequence level without starting a sequence");
        return 0;
    }
    const auto& elements = recording.sequence->elements;
    if (!elements.empty() && elements.back()->level == recording.level)
        ++recording.level;
    return recording.level;
}

u32 RecordSendMessageWith(u32 handle, u32 message, u32 first, u32 second, const char* native)
{
    TFElement* target = nullptr;
    if (TFScript::ResolveMessageTarget(handle, target))
        AddToRecording(TFScript::MakeMessage(target, message, first, second), native);
    return 0;
}

u32 RecordSendMessage(VMNativeArgs* args)
{
    auto [handle, message] = TFNativeTable::Pop<2>(args);
    return RecordSendMessageWith(handle, message, 0, 0, "RecordSendMessage");
}

u32 RecordSendMessageWithArguments(VMNativeArgs* args)
{
    auto [handle, message, first, second] = TFNativeTable::Pop<4>(args);
    return RecordSendMessageWith(handle, message, first, second, "RecordSendMessageWithArguments");
}

// Codes 4 and 5: the engine locks and unlocks the player's input.
u32 RecordUserLock(u32 code, const char* native)
{
    if (!RecordingOpen(kNoEngineRecording))
        return 0;
    return AddToRecording(new TFSequenceElement(1, code, nullptr), native) ? 1 : 0;
}

u32 RecordLockUser(VMNativeArgs*)
{
    return RecordUserLock(4, "RecordLockUser");
}

u32 RecordUnLockUser(VMNativeArgs*)
{
    return RecordUserLock(5, "RecordUnLockUser");
}

// Code 11: the engine holds the level for the ticks.
u32 RecordTimer(VMNativeArgs* args)
{
    auto [ticks] = TFNativeTable::Pop<1>(args);
    auto* element = new TFSequenceElementGeneric(1, 11, nullptr);
    element->SetParam(2, ticks);
    return AddToRecording(element, "RecordTimer") ? 1 : 0;
}

} // namespace

// An element of code 129 for the actor: it shows itself when the recording reaches it.
static u32 RecordUnBlip(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    auto* actor = static_cast<TFElement*>(TFScriptHandles::Resolve(handle, TFHandleKind::Element));
    if (!TFScript::IsRegisteredElement(actor) || (actor->kind & 7) != 4)
    {
        Report("Script Error: Wrong parameter for RecordUnBlip method");
        return 0;
    }
    return AddToRecording(new TFSequenceElement(1, 129, actor), "RecordUnBlip") ? 1 : 0;
}

// Engine elements without an owner: a dialogue (code 12, dialogue id in 18) and a popup text
// (code 16, text id in 20).
static u32 RecordPlayDialog(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    auto* element = new TFSequenceElementGeneric(1, 12, nullptr);
    element->SetParam(18, id);
    element->SetParam(19, 0);
    return AddToRecording(element, "RecordPlayDialog") ? 1 : 0;
}

static u32 RecordDisplayPopupText(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    auto* element = new TFSequenceElementGeneric(1, 16, nullptr);
    element->SetParam(20, id);
    AddToRecording(element, "RecordDisplayPopupText");
    return 0;
}

void TFScript::EndRecording()
{
    Recording& recording = State();
    delete recording.sequence;
    recording = Recording();
}

bool TFScript::IsRecording()
{
    return State().sequence != nullptr;
}

void TFScript::BindRecordingNatives()
{
    TFNativeTable::Bind(30, &Start);
    TFNativeTable::Bind(31, &Thanx);
    TFNativeTable::Bind(32, &IncrementRecordLevel);
    TFNativeTable::Bind(43, &RecordSendMessage);
    TFNativeTable::Bind(243, &RecordUnBlip);
    TFNativeTable::Bind(44, &RecordSendMessageWithArguments);
    TFNativeTable::Bind(54, &RecordLockUser);
    TFNativeTable::Bind(55, &RecordUnLockUser);
    TFNativeTable::Bind(56, &RecordTimer);
    TFNativeTable::Bind(41, &RecordPlayDialog);
    TFNativeTable::Bind(203, &RecordDisplayPopupText);
}

// --- Recorded camera moves, map display and AI locks --------------------------------------------
// Elements the engine runs itself (no owner) or the actor's AI lock; the engine's sequence step
// moves, jumps and zooms the camera by codes 6, 7, 8, 13 and 14.

#include "game/script/TFNativeChecks.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/world/TFLocation.h"

#include <cstring>

namespace recorded_camera
{

constexpr char kNoCameraPlace[] = "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !";

// A camera element to the point (codes 6 and 7), after the row's checks.
u32 RecordCameraTo(u32 handle, u32 code, u32 speed, const char* native)
{
    if (!RecordingOpen(kNoEngineRecording))
        return 0;
    if (handle == 0)
    {
        Report(kNoCameraPlace);
        return 0;
    }
    const TFLocation* point = TFNativeChecks::Point(handle);
    if (!point)
    {
        Report("Script Error: Wrong kind of location for this operation");
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, code, nullptr);
    element->SetParamPoint(8, point->point);
    if (code == 6)
        element->SetParam(10, speed);
    return AddToRecording(element, native) ? 1 : 0;
}

u32 RecordScrollCameraTo(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    return RecordCameraTo(handle, 6, 0, "RecordScrollCameraTo");
}

u32 RecordJumpCameraTo(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    return RecordCameraTo(handle, 7, 0, "RecordJumpCameraTo");
}

u32 RecordMoveCameraTo(VMNativeArgs* args)
{
    auto [handle, speed] = TFNativeTable::Pop<2>(args);
    return RecordCameraTo(handle, 6, speed, "RecordMoveCameraTo");
}

u32 RecordSetZoom(VMNativeArgs* args)
{
    auto [bits] = TFNativeTable::Pop<1>(args);
    if (!RecordingOpen(kNoEngineRecording))
        return 0;
    float zoom = 0.0f;
    std::memcpy(&zoom, &bits, sizeof zoom);
    if (zoom != 0.5f && zoom != 1.0f && zoom != 2.0f)
    {
        Report("Script Error: Wanted zoom level is incorrect in RecordSetZoom.");
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 8, nullptr);
    element->SetParamFloat(9, zoom);
    return AddToRecording(element, "RecordSetZoom") ? 1 : 0;
}

u32 RecordDisplayMap(VMNativeArgs* args)
{
    auto [show] = TFNativeTable::Pop<1>(args);
    if (!RecordingOpen(kNoEngineRecording))
        return 0;
    auto* element = new TFSequenceElementGeneric(1, 9, nullptr);
    element->SetParamByte(22, static_cast<u8>(show & 0xFF));
    return AddToRecording(element, "RecordDisplayMap") ? 1 : 0;
}

TFElement* RegisteredActor(u32 handle)
{
    TFElement* element = TFNativeChecks::ElementOf(handle);
    return TFScript::IsRegisteredElement(element) && (element->kind & 3) == ElementActor ? element : nullptr;
}

u32 RecordLockCameraOn(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElement* actor = RegisteredActor(handle);
    if (!actor)
    {
        Report("Script Error: You tried to create a move sequence with an illegal actor");
        return 0;
    }
    return AddToRecording(new TFSequenceElementTarget(1, 13, nullptr, actor), "RecordLockCameraOn") ? 1 : 0;
}

u32 RecordClearCameraLock(VMNativeArgs*)
{
    return AddToRecording(new TFSequenceElement(1, 14, nullptr), "RecordClearCameraLock") ? 1 : 0;
}

u32 RecordAILock(u32 handle, u32 code, const char* message, const char* native)
{
    TFElement* actor = RegisteredActor(handle);
    if (!actor)
    {
        Report(message);
        return 0;
    }
    return AddToRecording(new TFSequenceElement(1, code, actor), native) ? 1 : 0;
}

u32 RecordLockAI(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    return RecordAILock(handle, 127, "Script Error: Wrong parameters for lock AI method", "RecordLockAI");
}

u32 RecordUnlockAI(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    return RecordAILock(handle, 128, "Script Error: Wrong parameters for unlock AI method", "RecordUnlockAI");
}

constexpr char kNoAvailabilityActor[] =
    "Script Error: You tried to create a action available sequence with an illegal actor";

u32 RecordActionAvailable(VMNativeArgs* args)
{
    auto [handle, action, available] = TFNativeTable::Pop<3>(args);
    TFElement* actor = RegisteredActor(handle);
    if (!actor)
    {
        Report(kNoAvailabilityActor);
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 79, actor);
    element->SetParam(11, action);
    element->SetParamByte(12, static_cast<u8>(available & 0xFF));
    return AddToRecording(element, "RecordActionAvailable") ? 1 : 0;
}

u32 RecordCharacterAvailable(VMNativeArgs* args)
{
    auto [handle, available] = TFNativeTable::Pop<2>(args);
    TFElement* actor = RegisteredActor(handle);
    if (!actor)
    {
        Report(kNoAvailabilityActor);
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 80, actor);
    element->SetParamByte(13, static_cast<u8>(available & 0xFF));
    return AddToRecording(element, "RecordCharacterAvailable") ? 1 : 0;
}

} // namespace recorded_camera

void TFScript::BindRecordedCameraNatives()
{
    using namespace recorded_camera;
    TFNativeTable::Bind(33, &RecordScrollCameraTo);
    TFNativeTable::Bind(34, &RecordJumpCameraTo);
    TFNativeTable::Bind(35, &RecordSetZoom);
    TFNativeTable::Bind(36, &RecordDisplayMap);
    TFNativeTable::Bind(39, &RecordLockCameraOn);
    TFNativeTable::Bind(40, &RecordClearCameraLock);
    TFNativeTable::Bind(42, &RecordMoveCameraTo);
    TFNativeTable::Bind(52, &RecordLockAI);
    TFNativeTable::Bind(53, &RecordUnlockAI);
    TFNativeTable::Bind(37, &RecordActionAvailable);
    TFNativeTable::Bind(38, &RecordCharacterAvailable);
}
