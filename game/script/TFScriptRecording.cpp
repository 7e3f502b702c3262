// Recorded sequences: Start opens a recording, each recording native appends its element at the
// current level, IncrementRecordLevel moves on, and Thanx hands the sequence to the level's
// sequence manager.

#include "game/script/TFScript.h"

#include "VirtualMachine/VMReport.h"
#include "game/elements/TFElement.h"
#include "game/script/TFNativeTable.h"
#include "game/script/TFScriptHandles.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"

#include <vector>

namespace
{

// The state of the one open recording. A null sequence means that none is open. The two vectors
// run in parallel, planned[i] belonging to actors[i], so they must grow together. The sequence is
// a plain pointer: assigning a new Recording forgets it without freeing it, so whoever resets the
// state must first delete the sequence or keep the pointer.
struct Recording
{
    TFSequence* sequence = nullptr;
    // 0 while nothing is recorded; Start sets it to 1, the first level.
    u16 level = 0;
    // The actors that walked in this recording and where each will stand once its walks are done.
    std::vector<TFElement*> actors;
    std::vector<TFSequencePlace> planned;
};

// One recording for the whole program, made on first use. The natives reach it through here, and
// so do EndRecording and IsRecording, so two scripts cannot record side by side.
Recording& State()
{
    static Recording recording;
    return recording;
}

void Report(const char* message)
{
    // The text is passed as an argument and not as the format, so a percent sign in it would print
    // as it stands.
    VMReport::Emit(0, "TFScript", 0, "%s", message);
}

// Whether a recording is open; without one the native is named in the shared report.
bool RecordingStarted(const char* native)
{
    if (State().sequence)
        return true;
    VMReport::Emit(0, "TFScript", 0, "Script error in %s: trying to record in a sequence without having started one.",
                   native);
    return false;
}

// Appends the element at the recording level; without a recording the element is dropped.
bool AddToRecording(TFSequenceElement* element, const char* native)
{
    Recording& recording = State();
    if (!RecordingStarted(native))
    {
        // The element belongs to this function from the call on. The caller must not touch it
        // after a false, and need not free it.
        delete element;
        return false;
    }
    // The level is set here for each element added this way, so it does not matter which level the
    // caller built it with.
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

// Shared by the natives for input locks, camera moves, zoom and map display, so the report speaks
// of a fire at sequence whichever of them was called.
const char kNoEngineRecording[] =
    "Script Error: to declare a fire at sequence you must initialize the sequence at first";

// Answers 1 when a recording was opened. When one is open already the answer is 0, and that
// recording goes on untouched with its elements, level and planned places.
u32 Start(VMNativeArgs*)
{
    Recording& recording = State();
    if (recording.sequence)
    {
        Report("Script error in Start: you cannont start a new record sequence while another is still being "
               "recorded.");
        return 0;
    }
    // The reset empties the planned places of the recording before, so the first walk of each
    // actor begins again where the actor really stands.
    recording = Recording();
    recording.sequence = new TFSequence();
    recording.level = 1;
    return 1;
}

// Answers 1 whenever a recording was open, even if its sequence was empty or there was no manager
// to launch it and it was deleted. Only a call without a recording answers 0.
u32 Thanx(VMNativeArgs*)
{
    Recording& recording = State();
    if (!recording.sequence)
    {
        Report("Script Error in Thanx: End a sequence recording without ever started it.");
        return 0;
    }
    TFSequence* sequence = recording.sequence;
    // The state is cleared before the sequence is launched or deleted. From here on only the local
    // pointer refers to it, so a later EndRecording cannot delete a sequence that the manager has
    // been given.
    recording = Recording();
    TFSequenceManager* manager = TFSequenceManager::GetInstance();
    if (sequence->elements.empty() || !manager)
    {
        // An empty sequence is reported; a missing manager alone discards the sequence without a
        // word.
        if (sequence->elements.empty())
            Report("Script Error: Trying to launch an empty sequence.");
        delete sequence;
        return 1;
    }
    // The elements are marked before the launch, because the sequence is handed over there and not
    // used here again.
    for (TFSequenceElement* element : sequence->elements)
        element->recorded = 1;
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
    // The level rises only when the last element stands at the current one, so calls in a row
    // leave no empty levels. With an element at level 1 the first call gives 2, and a second call
    // with nothing recorded in between gives 2 again. In an empty recording the level stays at 1.
    if (!elements.empty() && elements.back()->level == recording.level)
        ++recording.level;
    return recording.level;
}

// Both message natives end here. The target is resolved before the recording is tested, so a bad
// handle is reported first and no element is built for it. The answer is 0 in every case, so a
// script cannot learn from it whether the message was recorded.
u32 RecordSendMessageWith(u32 handle, u32 message, u32 first, u32 second, const char* native)
{
    TFElement* target = nullptr;
    // Handle 0 passes this test and leaves the target null, which addresses the level script.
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
    // Tested before the element is built, so that a missing recording gives this report alone.
    // AddToRecording would name it a second time in the shared words.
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
    // There is no test of its own here: without a recording, AddToRecording frees the element and
    // reports the native by name. The ticks are passed on unchecked.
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
    // The registry test must come first, so that the kind is read only from an element the
    // registry has accepted. The low three bits of the kind have to be 4.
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

// Answers 0 even when the text was recorded, while RecordPlayDialog answers 1.
static u32 RecordDisplayPopupText(VMNativeArgs* args)
{
    auto [id] = TFNativeTable::Pop<1>(args);
    auto* element = new TFSequenceElementGeneric(1, 16, nullptr);
    element->SetParam(20, id);
    AddToRecording(element, "RecordDisplayPopupText");
    return 0;
}

// Drops an unfinished recording without launching it. The delete has to come before the reset,
// which overwrites the only pointer to the sequence. Without a recording the pointer is null and
// the delete does nothing.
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
    // The tests run from the missing recording through the null handle to the wrong kind of
    // location, so each failure has its own report. The element is built after the last of them,
    // and no early return has anything to free.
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
    // Only code 6 is given a speed. For code 7, the jump, the argument is ignored.
    if (code == 6)
        element->SetParam(10, speed);
    return AddToRecording(element, native) ? 1 : 0;
}

u32 RecordScrollCameraTo(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    // A scroll is the same code 6 move that RecordMoveCameraTo records, with the speed fixed at 0.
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
    // A script word is 32 raw bits, so the float is copied bit for bit and not converted. The word
    // 0x3F800000 is 1.0, while the whole number 1 becomes a tiny fraction and is refused below.
    std::memcpy(&zoom, &bits, sizeof zoom);
    // Exact comparison works because 0.5, 1 and 2 have exact float forms. A NaN differs from all
    // three and is refused as well.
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
    // Only the low byte counts: 257 is stored as 1, but 256 as 0.
    element->SetParamByte(22, static_cast<u8>(show & 0xFF));
    return AddToRecording(element, "RecordDisplayMap") ? 1 : 0;
}

// Null unless the element is registered and the low two bits of its kind say actor. The registry
// is asked first, so that the kind is read only from an element it has accepted.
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
    // The element has no owner, since the engine runs it; the actor goes in as its target.
    return AddToRecording(new TFSequenceElementTarget(1, 13, nullptr, actor), "RecordLockCameraOn") ? 1 : 0;
}

u32 RecordClearCameraLock(VMNativeArgs*)
{
    return AddToRecording(new TFSequenceElement(1, 14, nullptr), "RecordClearCameraLock") ? 1 : 0;
}

// Here the actor owns the element, in contrast to the camera lock. It is tested before the
// recording, so a bad handle outside a recording gives the caller's message and not the one about
// the missing recording.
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

// Also the report of RecordCharacterAvailable, which therefore speaks of an action as well.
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
    // Code 79 carries the action word, unchecked, in 11 and the low byte of the flag in 12. Code
    // 80 in the native below has no action and carries its flag in 13.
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


// --- Recorded actors: walks, turns, animations, speech, seeks and actions --------------------------
// Walks of one actor chain through where its earlier recorded walks end, though nothing has moved
// yet while the script records.

#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/world/TFDoor.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"

#include <cmath>

namespace recorded_actors
{

constexpr char kNoWalkRecording[] = "Script Error: To create a sequence you must initialize the sequence at first";
// Used beyond the animation natives: RecordAction and RecordTakeCorpse give this report too.
constexpr char kNoAnimRecording[] =
    "Script Error: to declare a play anim sequence you must initialize the sequence at first";
constexpr char kIllegalMoveLocation[] = "Script Error: You tried to create a move sequence with an illegal location type";
// RecordSeekActor gives this report too, also when it is the target that is missing.
constexpr char kIllegalMoveActor[] = "Script Error: You tried to create a move sequence with an illegal actor";
constexpr char kIllegalMoveStyle[] = "Script Error: You tried to create a move sequence with an illegal style";

// Judges by the class bits alone and does not ask the registry. Callers that need a registered
// actor use RegisteredActorOf.
TFElement* ActorOf(u32 handle)
{
    TFElement* element = TFNativeChecks::ElementOf(handle);
    return element && (element->kind & ElementClassMask) == ElementActor ? element : nullptr;
}

TFElement* RegisteredActorOf(u32 handle)
{
    TFElement* actor = ActorOf(handle);
    // A null actor comes out as null whichever way the registry test goes.
    return TFScript::IsRegisteredElement(actor) ? actor : nullptr;
}

TFSequencePlace PlaceOf(const TFLocation& location)
{
    // The braces fill the place by position: point, sector, layer. PresentPlace relies on the same
    // order.
    return {location.point, location.sector, location.layer};
}

TFSequencePlace PresentPlace(const TFElement* actor)
{
    const TFPositionInterface& p = actor->GetPlacement();
    return {p.mapPoint, p.sector, p.layer};
}

// Where the actor starts its next recorded walk; the destination becomes where it will stand.
TFSequencePlace GetRecordedStartLocation(TFElement* actor, const TFSequencePlace& destination)
{
    // For an actor standing at A whose walks to B and then C are recorded, the first call returns
    // A and plans B; the second returns B and plans C. Each call moves the plan on, so it must be
    // made once for each walk and not merely to look up the start.
    Recording& recording = State();
    for (size_t i = 0; i < recording.actors.size(); ++i)
        if (recording.actors[i] == actor)
        {
            // The old place is copied out before the new destination overwrites it.
            const TFSequencePlace start = recording.planned[i];
            recording.planned[i] = destination;
            return start;
        }
    // The first walk of this actor: both vectors get their entry at the same index, and the start
    // is where the actor really stands.
    recording.actors.push_back(actor);
    recording.planned.push_back(destination);
    return PresentPlace(actor);
}

// The path walk at the recording level; the level ends at that of the last leg. Every leg takes
// the priority when one is given.
void RecordPathWalk(TFElement* actor, const TFSequencePlace& destination, u32 walkStyle, float stopDistance,
                    u32 priority)
{
    // The recording must be open, since the sequence is used below without a test. RecordWalk sees
    // to that before it calls.
    Recording& recording = State();
    TFPathMovementRequest request;
    request.actor = actor;
    request.walkStyle = walkStyle;
    // This also advances the actor's plan, before it is known whether a route exists. The next
    // recorded walk starts at this destination in either case.
    request.start = GetRecordedStartLocation(actor, destination);
    request.destination = destination;
    request.stopDistance = stopDistance;
    // The count is taken before the legs are added, so that the priority loop touches only the new
    // ones and leaves earlier elements as they were.
    const size_t before = recording.sequence->elements.size();
    // The call leaves the level one past the last leg, and the step back at the end corrects that:
    // after legs at 3 and 4 the level is 5 and becomes 4 again. IncrementRecordLevel then finds
    // its last element at the current level and can move on.
    recording.sequence->AddPathMovement(recording.level, request);
    auto& elements = recording.sequence->elements;
    if (priority)
        for (size_t i = before; i < elements.size(); ++i)
            elements[i]->priority = priority;
    // Without a route nothing was added and the level stays where it was.
    if (elements.size() > before && recording.level > 1)
        --recording.level;
}

// The checks of RecordMove and RecordMoveNear, in the rows' order; the reports differ in a word.
u32 RecordWalk(u32 handle, u32 locationHandle, const TFLocation* location, u32 style, float stopDistance,
               u32 closePriority, bool near)
{
    // Only RecordMove has this report for handle 0. In RecordMoveNear a zero handle goes on to the
    // actor test further down.
    if (handle == 0 && !near)
    {
        Report("Script error in RecordMove: invalid actor.");
        return 0;
    }
    if (!RecordingOpen(kNoWalkRecording))
        return 0;
    // The handle serves only for this null test. The walk uses the location argument, which can be
    // another place: RecordEnterBuilding passes the inner end of a door.
    if (locationHandle == 0)
    {
        Report(near ? "Script Error: You tried to create a move-near sequence with a location that was NULL"
                    : "Script Error: You tried to create a move sequence with a location that was NULL");
        return 0;
    }
    if (!location)
    {
        Report(near ? "Script Error: You tried to create a move-near sequence with an illegal location type"
                    : kIllegalMoveLocation);
        return 0;
    }
    TFElement* actor = ActorOf(handle);
    if (!actor)
    {
        Report(near ? "Script Error: You tried to create a move-near sequence with an illegal actor" : kIllegalMoveActor);
        return 0;
    }
    // The style is unsigned, so a negative number from a script is a huge value and is refused
    // too.
    if (style > 3)
    {
        Report(kIllegalMoveStyle);
        return 0;
    }
    // The style packs two choices. Odd values walk with style 10 and even ones with 6; from 2 on,
    // the legs also take the caller's priority. For RecordMove, style 3 thus means walk 10 with
    // priority 6, and style 0 means walk 6 with no priority set.
    const u32 walkStyle = (style == 1 || style == 3) ? 10 : 6;
    RecordPathWalk(actor, PlaceOf(*location), walkStyle, stopDistance, style >= 2 ? closePriority : 0);
    // All checks have passed, but a route may still be missing: RecordPathWalk returns nothing, so
    // the answer is 1 even when no leg was added.
    return 1;
}

u32 RecordMove(VMNativeArgs* args)
{
    auto [handle, location, style] = TFNativeTable::Pop<3>(args);
    return RecordWalk(handle, location, TFNativeChecks::Point(location), style, 0.0f, 6, false);
}

u32 RecordMoveNear(VMNativeArgs* args)
{
    auto [handle, location, style, distance] = TFNativeTable::Pop<4>(args);
    // The distance word is a signed whole number, so 50 becomes 50.0. The seek natives further
    // down read theirs as the bits of a float instead.
    return RecordWalk(handle, location, TFNativeChecks::Point(location), style,
                      static_cast<float>(static_cast<i32>(distance)), 7, true);
}

// The point where a ray from the point in the 16-step direction leaves the map (the point
// itself when it lies off the map).
VXGeoPoint2D MapExit(const VXGeoPoint2D& from, u32 direction16)
{
    // Starting the edge at the point itself gives the answer when there is no engine. The grid is
    // handed the opposite direction, 8 of the 16 steps round: 3 becomes 11, and 12 becomes 20 & 15
    // = 4.
    VXGeoPoint2D edge = from, outside;
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->grid.ProjectToMapEdge(edge, outside, from, static_cast<u16>((direction16 + 8) & 15));
    return edge;
}

u32 DirectionOf(const TFElement* actor, u32 direction)
{
    // The word with all bits set, -1 in a script, stands for the direction of the actor's present
    // placement. For other words only the low four bits count, so 18 is direction 2.
    return direction == 0xFFFFFFFFu ? actor->GetPlacement().direction & 15u : direction & 15u;
}

// The checks RecordEnterGame and RecordLeaveGame share; null when one failed (reported).
const TFLocation* EdgeWalkChecks(u32 handle, u32 locationHandle, u32 style, TFElement*& actor)
{
    // The location is tested before the actor. On failure the actor may be null or may already be
    // set, so callers must go by the returned location.
    const TFLocation* location = TFNativeChecks::Point(locationHandle);
    if (!location)
    {
        Report(kIllegalMoveLocation);
        return nullptr;
    }
    actor = ActorOf(handle);
    if (!actor)
    {
        Report(kIllegalMoveActor);
        return nullptr;
    }
    // Only 0 and 1 are allowed here, where RecordWalk takes styles up to 3.
    if (style > 1)
    {
        Report(kIllegalMoveStyle);
        return nullptr;
    }
    return location;
}

u32 RecordEnterGame(VMNativeArgs* args)
{
    auto [handle, locationHandle, direction, style] = TFNativeTable::Pop<4>(args);
    TFElement* actor = nullptr;
    const TFLocation* location = EdgeWalkChecks(handle, locationHandle, style, actor);
    if (!location || !RecordingStarted("RecordEnterGame"))
        return 0;
    Recording& recording = State();
    bool known = false;
    // An actor that is already in the plan is not put at the edge: it will come from where its
    // earlier recorded walks end. Only its planned place changes, to the new location.
    for (size_t i = 0; i < recording.actors.size(); ++i)
        if (recording.actors[i] == actor)
        {
            recording.planned[i] = PlaceOf(*location);
            known = true;
        }
    if (!known)
    {
        recording.actors.push_back(actor);
        recording.planned.push_back(PlaceOf(*location));
        // The actor waits at the map's edge, on the location's layer and sector.
        TFPositionInterface& p = actor->GetPlacement();
        // The actor is moved at once, while the script is still recording; only the walk waits for
        // the sequence. Point, layer and sector are all set before Validate is called.
        p.SetMapPoint(MapExit(location->point, DirectionOf(actor, direction)));
        p.layer = location->layer;
        p.sector = location->sector;
        p.Validate();
        actor->inWorld = 1;
    }
    // A single movement element to the location, with no path request and no start. It is recorded
    // for a known actor as well as for a new one.
    AddToRecording(new TFSequenceElementMovement(recording.level, 20, actor, style == 1 ? 10 : 6, location->point,
                                                 location->sector, location->layer, 0.0f, 2),
                   "RecordEnterGame");
    // The row answers false, also when it recorded its walk.
    return 0;
}

u32 RecordLeaveGame(VMNativeArgs* args)
{
    auto [handle, locationHandle, direction, style] = TFNativeTable::Pop<4>(args);
    TFElement* actor = nullptr;
    const TFLocation* location = EdgeWalkChecks(handle, locationHandle, style, actor);
    if (!location || !RecordingStarted("RecordLeaveGame"))
        return 0;
    Recording& recording = State();
    const u32 walkStyle = style == 1 ? 10 : 6;
    TFPathMovementRequest request;
    request.actor = actor;
    request.walkStyle = walkStyle;
    // The plan ends at the location and not at the exit beyond it, so a later recorded walk of
    // this actor would start from the location.
    request.start = GetRecordedStartLocation(actor, PlaceOf(*location));
    request.destination = PlaceOf(*location);
    // The level is left past the last leg, without the step back that RecordPathWalk makes. The
    // walk to the edge recorded next therefore comes after the path and not beside its last leg.
    recording.sequence->AddPathMovement(recording.level, request);
    // The half turn here and the one in MapExit cancel out. For direction 4 the grid is handed 4,
    // while RecordEnterGame would hand it 12, so an actor leaves on the opposite side from where
    // it would enter with the same word.
    const VXGeoPoint2D exit = MapExit(location->point, (DirectionOf(actor, direction) + 8) & 15);
    AddToRecording(new TFSequenceElementMovement(recording.level, 20, actor, walkStyle, exit, location->sector,
                                                 location->layer, 0.0f, 2),
                   "RecordLeaveGame");
    return 1;
}

u32 RecordTurnTo(VMNativeArgs* args)
{
    auto [handle, locationHandle] = TFNativeTable::Pop<2>(args);
    TFElement* actor = ActorOf(handle);
    if (!actor)
    {
        Report("ACHTUNG : Script error (\"RecordTurnTo\") : invalid actor !");
        return 0;
    }
    const TFLocation* location = TFNativeChecks::Point(locationHandle);
    if (!location)
    {
        Report("ACHTUNG : Script error in \"RecordTurnTo\" : invalid location !");
        return 0;
    }
    // RecordAction's entry 1 uses the same code 26, but gives a number in parameter 0 instead of a
    // point in 8.
    auto* element = new TFSequenceElementGeneric(1, 26, actor);
    element->SetParamPoint(8, location->point);
    return AddToRecording(element, "RecordTurnTo") ? 1 : 0;
}

bool ActorOrTarget(const TFElement* element)
{
    // The two classes are told apart with different masks: actors by the class bits, targets by
    // the low four bits of the kind. Null is neither.
    return element && ((element->kind & ElementClassMask) == ElementActor || (element->kind & 15) == ElementTarget);
}

u32 RecordAnimation(TFElement* owner, u32 code, u32 animation, const char* native)
{
    auto* element = new TFSequenceElementGeneric(1, code, owner);
    // The animation number is not checked; it goes into the same parameter for all three codes,
    // 164, 165 and 166.
    element->SetParam(21, animation);
    return AddToRecording(element, native) ? 1 : 0;
}

u32 RecordPlayAnim(VMNativeArgs* args)
{
    auto [handle, animation] = TFNativeTable::Pop<2>(args);
    TFElement* element = TFNativeChecks::ElementOf(handle);
    // Handle 0 is reported even when no recording is open, because this test comes before
    // RecordingOpen.
    if (handle == 0)
    {
        Report("Script error in RecordPlayAnim: trying yto use an invalid actor.");
        return 0;
    }
    if (!RecordingOpen(kNoAnimRecording))
        return 0;
    if (!ActorOrTarget(element))
    {
        Report("Script Error: trying to do a play anim on a non actor thing.");
        return 0;
    }
    return RecordAnimation(element, 164, animation, "RecordPlayAnim");
}

u32 RecordPlayAnimLoop(VMNativeArgs* args)
{
    auto [handle, animation] = TFNativeTable::Pop<2>(args);
    TFElement* element = TFNativeChecks::ElementOf(handle);
    if (handle == 0)
    {
        Report("Script error in RecordPlayAnimLoop: trying yto use an invalid actor.");
        return 0;
    }
    if (!RecordingOpen(kNoAnimRecording))
        return 0;
    // Only actors and targets play recorded animations; anything else is no registered owner.
    if (!TFScript::IsRegisteredElement(element) || !ActorOrTarget(element))
    {
        Report("Script Error: trying to do a play anim on a non actor thing.");
        return 0;
    }
    return RecordAnimation(element, 165, animation, "RecordPlayAnimLoop");
}

u32 RecordPlayAnimFreeze(VMNativeArgs* args)
{
    auto [handle, animation] = TFNativeTable::Pop<2>(args);
    // Here the recording is tested first, and handle 0 has no report of its own.
    if (!RecordingOpen(kNoAnimRecording))
        return 0;
    TFElement* element = TFNativeChecks::ElementOf(handle);
    if (!ActorOrTarget(element))
    {
        Report("Script Error: trying to do a play anim on neither an actor nor a target.");
        return 0;
    }
    return RecordAnimation(element, 166, animation, "RecordPlayAnimFreeze");
}

// A seek of the target (code 21); the walk style word is the row's own.
TFSequenceElementMovement* MakeSeek(TFElement* actor, TFElement* target, u32 walkStyle, u32 distanceBits)
{
    float distance = 0.0f;
    std::memcpy(&distance, &distanceBits, sizeof distance);
    // A NaN, an infinity or a negative number in the script's word becomes 0, so the seek is built
    // with a finite distance that is not below zero.
    if (!std::isfinite(distance) || distance < 0.0f)
        distance = 0.0f;
    // Without a recording the level is 0 here. That does no harm, as AddToRecording then deletes
    // the element, and otherwise sets the level itself.
    return new TFSequenceElementMovement(State().level, 21, actor, walkStyle, target, distance, 0);
}

u32 RecordSeekActor(VMNativeArgs* args)
{
    auto [handle, targetHandle, style, distance] = TFNativeTable::Pop<4>(args);
    TFElement* actor = ActorOf(handle);
    TFElement* target = TFNativeChecks::ElementOf(targetHandle);
    if (!actor || !target)
    {
        // A seek needs an actor to walk and something to walk to.
        Report(kIllegalMoveActor);
        return 0;
    }
    // Style 1 gives walk 6 and other values give 10, so the words mean the opposite of those of
    // RecordMove.
    return AddToRecording(MakeSeek(actor, target, style == 1 ? 6 : 10, distance), "RecordSeekActor") ? 1 : 0;
}

u32 RecordSeekWithMessage(u32 handle, u32 targetHandle, u32 style, u32 distance, u32 recipientHandle, u32 message,
                          u32 first, u32 second, bool withArguments)
{
    const char* native = withArguments ? "RecordSeekActorMessageWithArguments" : "RecordSeekActorMessage";
    TFElement* recipient = TFNativeChecks::ElementOf(recipientHandle);
    TFElement* actor = ActorOf(handle);
    TFElement* target = TFNativeChecks::ElementOf(targetHandle);
    // Recipient handle 0 is allowed and leaves the message to the level script. Any other handle
    // must name an actor. The walker must be an actor too, while the target may be any element.
    if ((recipientHandle != 0 && (!recipient || (recipient->kind & ElementClassMask) != ElementActor)) || !actor ||
        !target)
    {
        Report(withArguments ? "Script Error: Wrong parameters for RecordSeekActorMessageWithArguments method"
                             : "Script Error: Wrong parameters for RecordSeekActorMessage method");
        return 0;
    }
    // Only the native with arguments limits the number: 1000 passes and 999 is refused.
    // RecordSeekActorMessage takes whatever it is given.
    if (withArguments && message < 1000)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: ID for custom event is %u, must be >= 1000.", message);
        return 0;
    }
    // Tested before the seek, the message and its sequence are built, and in the words that
    // AddToRecording would use.
    if (!State().sequence)
    {
        VMReport::Emit(0, "TFScript", 0,
                       "Script error in %s: trying to record in a sequence without having started one.", native);
        return 0;
    }
    // Style 0 gives walk 6 and the rest give 10, whereas in RecordSeekActor it is 1 that gives 6.
    TFSequenceElementMovement* seek = MakeSeek(actor, target, style == 0 ? 6 : 10, distance);
    auto* held = new TFSequence();
    TFSequenceElementGeneric* note = TFScript::MakeMessage(recipient, message, first, second);
    // The message goes into a sequence of its own and not into the recording, so AddToRecording
    // does not set its level and it is set here.
    note->level = 1;
    note->AddToSequence(held);
    // The seek takes over the held sequence, which from here on must not be deleted separately.
    seek->heldSequence.reset(held);
    return AddToRecording(seek, native) ? 1 : 0;
}

u32 RecordSeekActorMessage(VMNativeArgs* args)
{
    auto [handle, target, style, distance, recipient, message] = TFNativeTable::Pop<6>(args);
    return RecordSeekWithMessage(handle, target, style, distance, recipient, message, 0, 0, false);
}

u32 RecordSeekActorMessageWithArguments(VMNativeArgs* args)
{
    auto [handle, target, style, distance, recipient, message, first, second] = TFNativeTable::Pop<8>(args);
    return RecordSeekWithMessage(handle, target, style, distance, recipient, message, first, second, true);
}

// RecordAction's entries that name an antagonist take a registry index.
TFElement* Antagonist(u32 argument, const char* message)
{
    // A word above 0x7FFFFFFF turns negative and is refused before the registry is asked. An index
    // in range can still give null, which is reported in the same way. The element's kind is not
    // tested.
    const i32 index = static_cast<i32>(argument);
    TFElement* element =
        index >= 0 && static_cast<u32>(index) < TFScript::GetRegistrySize() ? TFScript::GetRegisteredElement(index) : nullptr;
    if (!element)
        Report(message);
    return element;
}

u32 RecordAction(VMNativeArgs* args)
{
    auto [handle, action, argument] = TFNativeTable::Pop<3>(args);
    if (!RecordingOpen(kNoAnimRecording))
        return 0;
    TFElement* actor = RegisteredActorOf(handle);
    if (!actor)
    {
        Report("Script Error: Trying to record action for an invalid actor.");
        return 0;
    }
    // This also keeps the index into kCodes below its 21 entries.
    if (action > 20)
    {
        Report("Script Error: illegal ID for RecordAction");
        return 0;
    }
    TFSequenceElement* element = nullptr;
    // Each case either returns 0 after a report, before it has allocated anything, or leaves one
    // new element for AddToRecording at the end.
    switch (action)
    {
    case 1:
    {
        // The remainder takes the sign of the argument.
        auto* turn = new TFSequenceElementGeneric(1, 26, actor);
        // 19 gives 3, while -3 stays -3 and is stored as 0xFFFFFFFD.
        turn->SetParam(0, static_cast<u32>(static_cast<i32>(argument) % 16));
        element = turn;
        break;
    }
    case 4:
    {
        TFElement* foe =
            Antagonist(argument, "Script Error: Trying to record shoot action with illegal argument (must be antagonists "
                                 "actor index).");
        if (!foe)
            return 0;
        // The opponent is the target of the element, and the actor its owner.
        element = new TFSequenceElementTarget(1, 178, actor, foe);
        element->scripted = 1;
        break;
    }
    case 5:
    {
        TFElement* foe = Antagonist(argument, "Script Error: Trying to begin swordfight with illegal argument (must be "
                                              "antagonists actor index).");
        if (!foe)
            return 0;
        auto* fight = new TFSequenceElementGeneric(1, 50, actor);
        // Unlike in the shoot action, the opponent goes in as a parameter, next to two values that
        // are fixed at 0 and false.
        fight->SetParamElement(33, foe);
        fight->SetParam(24, 0);
        fight->SetParamBool(34, false);
        fight->scripted = 1;
        element = fight;
        break;
    }
    case 17:
    case 18:
        // A soldier is told by the low five bits of the kind. The script's argument is not used
        // for these two actions.
        if ((actor->kind & 31) != ElementSoldier)
        {
            Report("Script Error: Trying to make a non-soldier look sidewards.");
            return 0;
        }
        element = new TFSequenceElement(1, action == 17 ? 135 : 136, actor);
        break;
    default:
        // These nine actions map straight onto codes: 8 gives 59 and 16 gives 67.
        if (action >= 8 && action <= 16)
        {
            TFElement* foe = Antagonist(argument, "Script Error: Trying to make sword trust with illegal argument (must "
                                                  "be antagonists actor index).");
            if (!foe)
                return 0;
            element = new TFSequenceElementTarget(1, action + 51, actor, foe);
            break;
        }
        {
            // 0 idles, 2 and 3 change stance, 6 and 7 draw and sheathe, 19 and 20 as the table gives.
            static constexpr u32 kCodes[21] = {161, 0, 29, 34, 0, 0, 51, 52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 77};
            // The zeros stand at 1, 4, 5 and 8 to 18, which are all dealt with above, so code 0 is
            // not used. A new entry needs its code here or a case of its own. Action 2 gives code
            // 29, and 20 gives 77.
            element = new TFSequenceElement(1, kCodes[action], actor);
            element->scripted = (action == 6 || action == 19) ? 1 : 0;
        }
        break;
    }
    return AddToRecording(element, "RecordAction") ? 1 : 0;
}

u32 RecordReplaceAnim(VMNativeArgs* args)
{
    auto [handle, animation, replacement] = TFNativeTable::Pop<3>(args);
    TFElement* actor = ActorOf(handle);
    if (!actor)
    {
        Report("Script Error: You tried to create a replace-anim sequence with an illegal actor");
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 170, actor);
    // Parameter 37 names the animation to be replaced and 38 the one to play instead.
    // RecordRestoreAnim needs only 37.
    element->SetParam(37, animation);
    element->SetParam(38, replacement);
    return AddToRecording(element, "RecordReplaceAnim") ? 1 : 0;
}

u32 RecordRestoreAnim(VMNativeArgs* args)
{
    auto [handle, animation] = TFNativeTable::Pop<2>(args);
    if (!RecordingOpen(kNoWalkRecording))
        return 0;
    TFElement* actor = ActorOf(handle);
    if (!actor)
    {
        Report("Script Error: You tried to create a restore-anim sequence with an illegal actor");
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 171, actor);
    element->SetParam(37, animation);
    return AddToRecording(element, "RecordRestoreAnim") ? 1 : 0;
}

u32 RecordSpeakPC(VMNativeArgs* args)
{
    auto [handle, speech, argument] = TFNativeTable::Pop<3>(args);
    if (!RecordingOpen("Script Error: to declare a speak PC sequence you must initialize the sequence at first"))
        return 0;
    TFElement* pc = TFNativeChecks::ElementOf(handle);
    // The low four bits of the kind must say PC, so other humans are refused here; RecordSpeak
    // looks at three bits and tests for humans.
    if (!pc || (pc->kind & 15) != ElementPC)
    {
        Report("Script Error: trying to do a record speak PC on a non-PC.");
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 146, pc);
    element->SetParam(15, speech);
    element->SetParam(17, argument);
    return AddToRecording(element, "RecordSpeakPC") ? 1 : 0;
}

u32 RecordSpeak(VMNativeArgs* args)
{
    constexpr u32 kRemarks = 120;
    auto [handle, remark] = TFNativeTable::Pop<2>(args);
    if (!RecordingOpen("Script Error: to declare a speak sequence you must initialize the sequence at first"))
        return 0;
    TFElement* human = TFNativeChecks::ElementOf(handle);
    if (!human || (human->kind & 7) != ElementHuman)
    {
        Report("Script Error: trying to do a record speak on a non-human.");
        return 0;
    }
    // Remarks run from 0 to 119. The comparison is unsigned, so a negative number is refused as
    // well.
    if (remark >= kRemarks)
    {
        VMReport::Emit(0, "TFScript", 0, "Script Error: ID for speak is %u, must be < %u.", remark, kRemarks);
        return 0;
    }
    auto* element = new TFSequenceElementGeneric(1, 146, human);
    // The same code 146 as in RecordSpeakPC. There the script supplies 17 and leaves 16 unset;
    // here both are fixed.
    element->SetParam(15, remark);
    element->SetParam(17, 0);
    element->SetParam(16, 12);
    return AddToRecording(element, "RecordSpeak") ? 1 : 0;
}

// A PC that may carry bodies (action 25 or 26).
TFElementActorPC* Carrier(u32 handle)
{
    // The cast gives null both for a missing element and for one that is no PC, so a caller cannot
    // tell these apart from a PC without the actions.
    auto* pc = dynamic_cast<TFElementActorPC*>(TFNativeChecks::ElementOf(handle));
    return pc && (pc->HasAction(25) || pc->HasAction(26)) ? pc : nullptr;
}

u32 RecordTakeCorpse(VMNativeArgs* args)
{
    auto [handle, corpseHandle, style] = TFNativeTable::Pop<3>(args);
    if (!RecordingOpen(kNoAnimRecording))
        return 0;
    TFElementActorPC* taker = Carrier(handle);
    if (!taker)
    {
        Report("Script Error: In RecordTakeCorpse, the taker is not a valid actor");
        return 0;
    }
    TFElement* corpse = ActorOf(corpseHandle);
    if (!corpse)
    {
        Report("Script Error: In RecordTakeCorpse, the corpse is not valid");
        return 0;
    }
    // The taker stops where its carrying pose reaches the body: its hot spot's reach.
    VXGeoVector3D hot;
    taker->GetHotSpotPoint(hot, -1.0f);
    const VXGeoPoint2D at = taker->GetPlacement().mapPoint;
    // The flat distance from the taker's map point to the hot spot, without height: an offset of 3
    // and 4 gives a reach of 5. Only the length is used, so it does not matter that the taker will
    // be elsewhere by then.
    const float reach = std::hypot(hot.x - at.x, hot.y - at.y);
    Recording& recording = State();
    TFPathMovementRequest request;
    request.actor = taker;
    // Unlike the style of RecordMove, this is read as a signed number with no upper limit: 0 and
    // below give walk 6, anything greater gives 10.
    request.walkStyle = static_cast<i32>(style) > 0 ? 10 : 6;
    request.start = GetRecordedStartLocation(taker, PresentPlace(corpse));
    // The body's place is read now, while the script records. The walk goes there even if the body
    // has been moved by the time it runs.
    request.destination = PresentPlace(corpse);
    request.stopDistance = std::isfinite(reach) ? reach : 0.0f;
    recording.sequence->AddPathMovement(recording.level, request);
    // The take runs after the last leg; the level stays at the take, so that what is recorded next
    // runs with it.
    AddToRecording(new TFSequenceElementTarget(recording.level, 101, taker, corpse), "RecordTakeCorpse");
    // Also the answer when the path request added no leg.
    return 1;
}

u32 RecordLeaveCorpse(VMNativeArgs* args)
{
    auto [handle] = TFNativeTable::Pop<1>(args);
    TFElementActorPC* taker = Carrier(handle);
    if (!taker)
    {
        Report("Script Error: In RecordLeaveCorpse, the taker is not a valid actor");
        return 0;
    }
    return AddToRecording(new TFSequenceElement(1, 102, taker), "RecordLeaveCorpse") ? 1 : 0;
}

u32 RecordEnterBuilding(VMNativeArgs* args)
{
    auto [handle, locationHandle, style] = TFNativeTable::Pop<3>(args);
    const TFLocation* location = TFNativeChecks::Point(locationHandle);
    if (!location)
    {
        Report("Script Error: Trying to walk into a building using a wrong location type.");
        return 0;
    }
    // The building entrance whose inner end lies nearest, within 300 units.
    const TFDoor* entrance = nullptr;
    // This is 300 squared, so the loop can compare squared distances without a root. The limit
    // itself is outside: offsets of 180 and 240 give exactly 90000 and the door is not taken. Each
    // better door lowers the bound, and of two equally near ones the first stays.
    float best = 90000.0f;
    if (TFEngine* engine = TFEngine::GetInstance())
        for (const TFPassage* passage : engine->grid.GetDoors())
        {
            // The kind must be tested before the static_cast, which does not check what the
            // passage really is.
            const auto* door = passage && passage->kind == TFPassage::kDoor ? static_cast<const TFDoor*>(passage) : nullptr;
            // Doors whose owner is not a building sector are passed over, however near they are.
            if (!door || !dynamic_cast<const TFSectorBuilding*>(door->owner))
                continue;
            const float dx = door->pointB.x - location->point.x, dy = door->pointB.y - location->point.y;
            if (dx * dx + dy * dy < best)
            {
                best = dx * dx + dy * dy;
                entrance = door;
            }
        }
    if (!entrance)
    {
        // The coordinates go through i32 because converting a negative float straight to unsigned
        // is undefined. A coordinate of -5 prints as 4294967291.
        VMReport::Emit(0, "TFScript", 0,
                       "Script Error: Trying to walk into a building, but no door found in a radius of 300 points "
                       "around (%u, %u)",
                       static_cast<u32>(static_cast<i32>(location->point.x)),
                       static_cast<u32>(static_cast<i32>(location->point.y)));
        return 0;
    }
    TFLocation entry;
    // The walk ends at the inner end of the door, with its sector and layer, and not at the
    // location the script named.
    entry.point = entrance->pointB;
    entry.sector = entrance->sectorB;
    entry.layer = entrance->layerB;
    // Actor, style and recording are tested only in here, after the search, so a missing door is
    // reported before any of them. The script's own handle goes along for the null test.
    return RecordWalk(handle, locationHandle, &entry, style, 0.0f, 6, false);
}

// Mobile scenery by its place in the level's list; an index past the list records nothing.
void RecordMobile(u32 index, u32 code, const char* native)
{
    TFEngine* engine = TFEngine::GetInstance();
    // The index is unsigned, so a negative number counts as past the list. This is the one failure
    // that gives no report; a missing recording is still named by AddToRecording.
    if (!engine || index >= engine->mobiles.Size())
        return;
    AddToRecording(new TFSequenceElement(1, code, engine->mobiles[index]), native);
}

u32 RecordStartMobileElement(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    RecordMobile(index, 156, "RecordStartMobileElement");
    // This native and the three after it differ only in code and name. They answer 0 whether or
    // not anything was recorded.
    return 0;
}

u32 RecordStopMobileElement(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    RecordMobile(index, 157, "RecordStopMobileElement");
    return 0;
}

u32 RecordActiveMobileElement(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    RecordMobile(index, 158, "RecordActiveMobileElement");
    return 0;
}

u32 RecordDeactivateMobileElement(VMNativeArgs* args)
{
    auto [index] = TFNativeTable::Pop<1>(args);
    RecordMobile(index, 159, "RecordDeactivateMobileElement");
    return 0;
}

u32 RecordFreezeAll(VMNativeArgs* args)
{
    auto [freeze] = TFNativeTable::Pop<1>(args);
    auto* element = new TFSequenceElementGeneric(1, 17, nullptr);
    // Only the low byte of the word is kept, as in RecordDisplayMap, but the answer is 0 even
    // after recording.
    element->SetParamByte(39, static_cast<u8>(freeze & 0xFF));
    AddToRecording(element, "RecordFreezeAll");
    return 0;
}

} // namespace recorded_actors

void TFScript::BindRecordedActorNatives()
{
    using namespace recorded_actors;
    TFNativeTable::Bind(45, &RecordMove);
    TFNativeTable::Bind(46, &RecordEnterGame);
    TFNativeTable::Bind(47, &RecordLeaveGame);
    TFNativeTable::Bind(48, &RecordTurnTo);
    TFNativeTable::Bind(49, &RecordPlayAnim);
    TFNativeTable::Bind(50, &RecordPlayAnimLoop);
    TFNativeTable::Bind(51, &RecordPlayAnimFreeze);
    TFNativeTable::Bind(57, &RecordSeekActor);
    TFNativeTable::Bind(59, &RecordAction);
    TFNativeTable::Bind(60, &RecordReplaceAnim);
    TFNativeTable::Bind(61, &RecordRestoreAnim);
    TFNativeTable::Bind(62, &RecordSpeakPC);
    TFNativeTable::Bind(63, &RecordTakeCorpse);
    TFNativeTable::Bind(64, &RecordEnterBuilding);
    TFNativeTable::Bind(65, &RecordLeaveCorpse);
    TFNativeTable::Bind(67, &RecordStartMobileElement);
    TFNativeTable::Bind(68, &RecordStopMobileElement);
    TFNativeTable::Bind(69, &RecordSpeak);
    TFNativeTable::Bind(70, &RecordSeekActorMessage);
    TFNativeTable::Bind(71, &RecordSeekActorMessageWithArguments);
    TFNativeTable::Bind(72, &RecordActiveMobileElement);
    TFNativeTable::Bind(73, &RecordDeactivateMobileElement);
    TFNativeTable::Bind(212, &RecordMoveNear);
    TFNativeTable::Bind(226, &RecordFreezeAll);
}
