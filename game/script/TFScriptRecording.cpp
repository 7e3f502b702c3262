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
