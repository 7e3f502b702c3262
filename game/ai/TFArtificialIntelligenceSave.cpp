// The AI's part of a savegame: the global record, the local record of every NPC, the event
// record and the element and list references they hold. One routine writes and reads (the
// archive's mode decides). Savegames are outside input: every field goes through the checked
// field reader, held to its kind and bounds, and a damaged record fails the load naming the field
// instead of ending the game.

#include "game/ai/TFArtificialIntelligence.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include "game/ai/TFAIAudio.h"
#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"
#include "game/world/TFWayPoint.h"

#include <cstring>

namespace
{

// Marks an empty element reference in the record, so it can never serve as a place: the search in
// TransferPlace stops on reaching it, and an element at place 54321 or later goes out as none. The
// number is part of the savegame format.
constexpr u16 kNoElement = 54321;

// A pointer as its u16 place among the candidates (`none` for none), found again on reading; a
// place past them refuses the field.
template <class Range, class T>
bool TransferPlace(VXFile& file, const Range* candidates, T*& slot, u16 none, const char* field,
                   const char* why)
{
    // Starting from `none` covers three cases on writing: an empty slot, no candidate list, and a
    // pointer that is not among the candidates. All three are written as none and do not fail the
    // save.
    u16 index = none, place = 0;
    if (!file.IsReading() && slot && candidates)
        for (T* candidate : *candidates)
        {
            // The test on `place` comes into play when the list is longer than the marker value:
            // the walk ends there, so that no place is written which a load would take for none.
            // With candidates A, B, C and the slot at C, the walk stops at place 2 and writes 2.
            if (place == none || candidate == slot)
            {
                index = candidate == slot ? place : none;
                break;
            }
            ++place;
        }
    if (!TFSaveFields(file).Plain(field, index))
        return false;
    if (!file.IsReading())
        return true;
    // This must be tested before the search, since the marker is not a place and would otherwise
    // be refused. An empty reference loads even when there are no candidates.
    if (index == none)
    {
        slot = nullptr;
        return true;
    }
    // The same walk in the same order turns the place back into a pointer, so the candidates must
    // stand in the order they had at the save. With three candidates, 2 finds the last one and 3
    // runs out and is refused, leaving the slot as it was.
    place = 0;
    if (candidates)
        for (T* candidate : *candidates)
            if (place++ == index)
            {
                slot = candidate;
                return true;
            }
    return TFSaveFields::Refuse(field, why);
}

} // namespace

// Moves raw bytes in either direction and turns the archive's negative result into a report and
// false. It checks nothing about the value, so callers must test what they read, as
// SerializeSector does with its marker.
bool TFArtificialIntelligence::Transfer(VXFile& file, void* data, u32 size)
{
    if (file.Serialize(data, size) >= 0)
        return true;
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
}

// Passes the result of a nested record through unchanged, so it can wrap a call inside a
// condition. Each enclosing level that uses it adds its own report, so a single damaged field can
// leave several in the log.
bool TFArtificialIntelligence::Nested(bool ok)
{
    // A damaged savegame fails the load: the report is not fatal.
    if (!ok)
        ReportError(0, __FILE__, __LINE__, "Serialization failed");
    return ok;
}

// Without an engine there is no element list: a save then writes the none marker, and a load
// accepts nothing else.
bool TFArtificialIntelligence::SerializeElementIndex(TFElement** slot, VXFile& file)
{
    TFEngine* engine = TFEngine::GetInstance();
    return TransferPlace(file, engine ? &engine->allElements.items : nullptr, *slot, kNoElement,
                         "TFArtificialIntelligence element index", "an index past the level's elements");
}

// Works on a plain pointer and touches the handle only on reading, after the index was accepted. A
// failed load leaves the handle as it was, and a save never changes it.
bool TFArtificialIntelligence::SerializeHandleIndex(TFElementHandle& handle, VXFile& file)
{
    TFElement* element = handle.Get();
    if (!SerializeElementIndex(&element, file))
        return false;
    if (file.IsReading())
        handle.Set(element);
    return true;
}

// Counterpart of SerializeHandleIndex that leaves the form of the reference to TFElement instead
// of writing a place in the element list. The two forms are not interchangeable: a handle has to
// be read with the routine that wrote it.
bool TFArtificialIntelligence::SerializeHandleSerial(TFElementHandle& handle, VXFile& file)
{
    TFElement* element = handle.Get();
    if (!TFElement::SerializeElementPointer(file, element))
        return false;
    if (file.IsReading())
        handle.Set(element);
    return true;
}

// The order is signature, x and y, layer, then sector. A place inside a stimulus is laid out
// differently, without a signature and with the sector ahead of the layer, so neither routine can
// read the other's bytes.
bool TFArtificialIntelligence::SerializePosition(TFMapLocation* location, VXFile& file, const char* field)
{
    if (!SerializeClassSignature(file, "TFArtificialIntelligencePosition"))
        return false;
    TFSaveFields f(file);
    if (!f.MapPoint(field, location->x, location->y) || !f.Plain(field, location->layer))
        return false;
    // 65535: a place not yet given a layer (a location that was never set).
    if (file.IsReading() && location->layer != 65535 && !TFSaveFields::CheckLayer(field, location->layer))
        return false;
    return SerializeSector(location->sector, file);
}

// With no engine the field still takes its two bytes, so what follows stays aligned. Only 65535 is
// then accepted on reading, because any other value names a sector that cannot be looked up.
bool TFArtificialIntelligence::SerializeSector(TFSector*& sector, VXFile& file)
{
    if (TFEngine* engine = TFEngine::GetInstance())
        return engine->grid.SerializeSectorPointer(file, sector);
    u16 none = 65535;
    if (!Transfer(file, &none, 2))
        return false;
    if (file.IsReading())
        sector = nullptr;
    return none == 65535;
}

bool TFArtificialIntelligence::SerializeList(TFIndexedList<TFElementHandle>& list, VXFile& file, ListKind kind)
{
    // Indexed by `kind`, so the order must follow the ListKind values. The names are also the
    // signatures in the savegame: changing one makes existing saves unreadable.
    static const char* const kNames[] = {"ListOfPointerToActorsNPC", "ListOfPointerToHumans", "ListOfPointerToObjects"};
    if (!SerializeClassSignature(file, kNames[kind]))
        return false;
    u32 count = static_cast<u32>(list.GetCount());
    // The 2 is the size of one entry, a u16 element index.
    if (!TFSaveFields(file).Count(kNames[kind], count, 2))
        return false;
    if (!file.IsReading())
    {
        for (i32 i = 0; i < list.GetCount(); ++i)
        {
            TFElement* element = list.GetAt(i)->Get();
            if (!SerializeElementIndex(&element, file))
                return false;
        }
        return true;
    }
    // The old entries go before the first new one is read, so a load that fails midway leaves the
    // list with just the entries read so far.
    list.Clear();
    for (u32 i = 0; i < count; ++i)
    {
        TFElement* element = nullptr;
        if (!SerializeElementIndex(&element, file))
            return false;
        // The kinds treat an empty entry differently: NPC and object lists drop it, while a list
        // of humans keeps it as an empty handle. After loading, the first two can therefore be
        // shorter than the count in the record.
        switch (kind)
        {
        case ListNPC:
            if (!element)
                break;
            // The low four bits of `kind` are compared as a whole. A wrong element here means a
            // damaged record and fails the load, whereas the object list below passes over a wrong
            // one without a word.
            if ((element->kind & 15) != ElementNPC)
                return TFSaveFields::Refuse(kNames[kind], "an entry that is not an NPC");
            list.Append(TFElementHandle(element));
            break;
        case ListHumans:
            list.Append(TFElementHandle(element));
            break;
        case ListObjects:
            if (element && (element->kind & 3) == 3)
                list.Append(TFElementHandle(element));
            break;
        }
    }
    return true;
}

// The order of the calls is the format. Values are read straight into the globals, except for the
// seed and the remark turn, which wait in locals until the whole record has been read.
bool TFArtificialIntelligence::SerializeGlobal(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFArtificialIntelligence"))
        return Nested(false);
    Globals& g = Global();
    TFSaveFields f(file);
    if (!f.Flag("TFArtificialIntelligence soldiersStupid", g.soldiersStupid))
        return false;
    // No count is written for the seek points or the archery sectors. The level must already have
    // built the same lists in the same order, or the records would be read into the wrong objects
    // and the following fields would shift.
    for (const auto& point : TFTacticLists::SeekPoints())
        if (!Nested(point->Serialize(file)))
            return false;
    for (const auto& sector : TFTacticLists::ArcherySectors())
        if (!Nested(sector->Serialize(file)))
            return false;
    for (u16& counter : g.alertCounters)
        if (!f.Plain("TFArtificialIntelligence alertCounters", counter))
            return false;
    if (!f.Plain("TFArtificialIntelligence levelValueA", g.levelValueA) ||
        !f.Plain("TFArtificialIntelligence levelValueB", g.levelValueB))
        return false;
    // The seed is the game's own random state, not the calendar's seconds: two saves of one state
    // are the same bytes. Only a load seeds: seeding restarts the draws for what is only heard
    // too, and a game that saved (or wrote its records) would then hear other delays and samples
    // than the game that never saved; the level's heard random record gives the load its stream.
    u32 seed = file.IsReading() ? 0 : TFRandom::GetState();
    if (!f.Plain("TFArtificialIntelligence seed", seed))
        return false;
    // The turn of the three-variant remarks goes on from where it was, not from the first.
    // Older savegames leave it as it is.
    u16 variant = g.remarkVariant;
    if (file.GetVersion() >= ArchiveEntranceExitAndRemarkTurn)
    {
        if (!f.Range("TFArtificialIntelligence remarkVariant", variant, u16(0), u16(2)))
            return false;
    }
    // Reached only when the whole record was read, so a damaged one neither restarts the random
    // draws nor forgets the remarks.
    if (file.IsReading())
    {
        TFRandom::Seed(seed);
        ForgetRemarks();
        g.remarkVariant = variant;
    }
    return true;
}

bool TFArtificialIntelligence::SerializeRemarkMemory(VXFile& file)
{
    // Looks for the signature before consuming it, so that a savegame without this record fails
    // with a report that says what is absent.
    if (file.IsReading() && !PeekClassSignature(file, "TFRemarkMemory", 4))
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "no remark memory");
        return false;
    }
    if (!Nested(SerializeClassSignature(file, "TFRemarkMemory")))
        return false;
    std::vector<RemarkMemory>& memory = Global().remarkMemory;
    // Bytes of one entry in the order of the fields below, 17 in all, so three entries take 51. A
    // field added to the loop must be added here too.
    constexpr u32 kEntryBytes = 4 + 2 + 4 + 2 + 1 + 4;
    TFSaveFields f(file);
    u32 count = static_cast<u32>(memory.size());
    if (!f.Count("TFRemarkMemory count", count, kEntryBytes))
        return false;
    // Reading fills a separate vector that replaces the memory only after the last entry was
    // accepted, so a failed load keeps the old remarks. Writing runs the same loop over a copy.
    std::vector<RemarkMemory> entries = file.IsReading() ? std::vector<RemarkMemory>(count) : memory;
    for (RemarkMemory& entry : entries)
        if (!f.Range("TFRemarkMemory remark", entry.remark, 0u, kNoRemark - 1) ||
            !f.Plain("TFRemarkMemory blocking", entry.blocking) ||
            !f.Plain("TFRemarkMemory voice", entry.voice) ||
            !f.Plain("TFRemarkMemory serial", entry.serial) ||
            !f.Plain("TFRemarkMemory soldier", entry.soldier) ||
            !f.Plain("TFRemarkMemory expiry", entry.expiry))
            return false;
    if (file.IsReading())
        memory = std::move(entries);
    return true;
}

// Members are mostly read in place, so after a false return the NPC is a mix of old and loaded
// values and should not go on being used. The order of the fields is the format: a new one needs
// its own archive version test, with a value for older savegames where the present one will not
// do.
bool TFArtificialIntelligence::SerializeLocal(VXFile& file)
{
    const u32 version = file.GetVersion();
    const bool reading = file.IsReading();
    TFSaveFields f(file);
    auto position = [&](TFMapLocation& location, const char* field)
    { return Nested(SerializePosition(&location, file, field)); };
    auto handle = [&](TFElementHandle& h) { return Nested(SerializeHandleIndex(h, file)); };
    auto list = [&](TFIndexedList<TFElementHandle>& l, ListKind kind)
    { return Nested(SerializeList(l, file, kind)); };
    if (!Nested(SerializeClassSignature(file, "TFArtificialIntelligenceLocalAI")))
        return false;
    if (version >= ArchiveMovementTargetAndPendingAlert)
    {
        if (!position(movementTarget, "TFArtificialIntelligenceLocalAI movementTarget") ||
            !f.Plain("TFArtificialIntelligenceLocalAI movementValueA", movementValueA) ||
            !f.Plain("TFArtificialIntelligenceLocalAI movementValueB", movementValueB))
            return false;
    }
    else if (reading)
        movementTarget.sector = nullptr;
    if (version >= ArchiveRemarksAndFollowUp)
    {
        u32 count = static_cast<u32>(forbiddenRemarks.GetCount());
        if (!f.Count("TFArtificialIntelligenceLocalAI forbiddenRemarks", count, 4))
            return false;
        if (reading)
            forbiddenRemarks.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            // On reading the list was just emptied and has no entry at `i`, so the value starts at
            // 0 and is appended once it has been accepted. The history and the deferred events
            // below follow the same pattern.
            u32 remark = reading ? 0 : *forbiddenRemarks.GetAt(static_cast<i32>(i));
            if (!f.Range("TFArtificialIntelligenceLocalAI forbiddenRemarks", remark, 0u, kNoRemark))
                return false;
            if (reading)
                forbiddenRemarks.Append(remark);
        }
    }
    if (version >= ArchiveTalkFlags && !f.Plain("TFArtificialIntelligenceLocalAI talkFlags", talkFlags))
        return false;
    if (version >= ArchiveEventHistoryAndPartnerStep)
    {
        u32 count = static_cast<u32>(eventHistory.GetCount());
        // Each entry takes 12 bytes for its three fields, and the last argument holds the count to
        // kHistorySize, the limit of the history.
        if (!f.Count("TFArtificialIntelligenceLocalAI eventHistory", count, 12, kHistorySize))
            return false;
        if (reading)
            eventHistory.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            HistoryEntry entry = reading ? HistoryEntry{} : *eventHistory.GetAt(static_cast<i32>(i));
            if (!f.Plain("TFArtificialIntelligenceLocalAI eventHistory", entry.kind) ||
                !f.Plain("TFArtificialIntelligenceLocalAI eventHistory", entry.value) ||
                !f.Plain("TFArtificialIntelligenceLocalAI eventHistory", entry.frame))
                return false;
            if (reading)
                eventHistory.Append(entry);
        }
    }
    // The index of the NPC itself keeps its place in the record, but what is read ends in this
    // local: loading never changes the owner. The index must still be a valid one, or the record
    // fails.
    TFElement* self = owner ? &Actor() : nullptr;
    if (!Nested(SerializeElementIndex(&self, file)))
        return false;
    // The bounds are inclusive, so a state of 6 loads and 7 is refused. Anyone adding a state,
    // substate or class code must raise the bound here, or savegames holding the new value will
    // not load.
    if (!f.Range("TFArtificialIntelligenceLocalAI state", state, 0u, 6u) ||
        !f.Range("TFArtificialIntelligenceLocalAI eventState", eventState, 0u, 6u) ||
        !f.Range("TFArtificialIntelligenceLocalAI substate", substate, 0u, 253u) ||
        !f.Range("TFArtificialIntelligenceLocalAI alertLevel", alertLevel, 0u, 2u) ||
        !f.Range("TFArtificialIntelligenceLocalAI timerSubstate", timerSubstate, 0u, 253u) ||
        !f.Range("TFArtificialIntelligenceLocalAI classCode", classCode, 0u, 4u))
        return false;
    // A soldier keeps his drink level here: the level and the ale never take it past 100. A
    // townsperson's byte is the level's, any value.
    if (!(IsSoldier() ? f.Range("TFArtificialIntelligenceLocalAI missionFlag (drink level)", missionFlag,
                                u8(0), u8(100))
                      : f.Plain("TFArtificialIntelligenceLocalAI missionFlag", missionFlag)))
        return false;
    if (!f.Plain("TFArtificialIntelligenceLocalAI initialAction", initialAction) ||
        !f.Plain("TFArtificialIntelligenceLocalAI missionMark", missionMark) ||
        !f.Plain("TFArtificialIntelligenceLocalAI reservedPathByte", reservedPathByte) ||
        !f.Flag("TFArtificialIntelligenceLocalAI speedOverride", speedOverride) ||
        !f.Flag("TFArtificialIntelligenceLocalAI walkOverride", walkOverride) ||
        !f.Plain("TFArtificialIntelligenceLocalAI speedValue", speedValue))
        return false;
    // The path must come before onPath and the command list: the checks below ask it for its
    // waypoint set, and CurrentWayPoint has to answer from the loaded path.
    if (!Nested(path.SerializeStatus(file)))
        return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI onPath", onPath))
        return false;
    // A walker on his path with no set arrives where he stands, again and again, without end.
    if (reading && onPath && !path.GetSet() && TFHikingGuide::GetInstance())
        return TFSaveFields::Refuse("TFArtificialIntelligenceLocalAI onPath",
                                    "on a path with no waypoint set");
    // A list runs at the current waypoint while commands are left of it. Its cursor is written as
    // its distance from the start of that waypoint's program; a list that has ended, or one of a
    // waypoint the soldier has left, leaves nothing to run and goes out as none.
    const TFWayPoint* waypoint = onPath ? CurrentWayPoint() : nullptr;
    const bool listRuns = waypoint && commandWaypoint == waypoint && waypointCommandCount > 0;
    u16 cursor = listRuns ? commandCursor : 0;
    // The cursor is in the record only for a walker on his path, while the count always is. A list
    // at cursor 6 with 3 commands left writes 6 and 3, an ended one on the path writes 0 and 0,
    // and off the path a lone 0 is written for the count.
    if (onPath && !f.Plain("TFArtificialIntelligenceLocalAI commandCursor", cursor))
        return false;
    u16 commandCount = listRuns ? waypointCommandCount : 0;
    if (!f.Plain("TFArtificialIntelligenceLocalAI waypointCommandCount", commandCount) ||
        !f.Flag("TFArtificialIntelligenceLocalAI macroRunning", macroRunning))
        return false;
    if (reading)
    {
        // Older savegames kept the cursor of a list that had ended: with no command left it
        // points nowhere, and reads as none.
        if (commandCount != 0 && !waypoint)
            return TFSaveFields::Refuse("TFArtificialIntelligenceLocalAI waypointCommandCount",
                                        "commands left without their waypoint");
        // Cursor and count are tested together against the waypoint's own program, because each
        // can look right alone while the pair runs past the end of a list or starts in the middle
        // of a command.
        if (commandCount != 0 && !IsCommandListRest(*waypoint, cursor, commandCount))
            return TFSaveFields::Refuse(
                "TFArtificialIntelligenceLocalAI commandCursor",
                "a cursor and count that are not the rest of a command list of the waypoint");
        // The three members are set together, after the checks. The waypoint is kept even with no
        // command left; the count of 0 is what says that nothing runs.
        commandWaypoint = waypoint;
        commandCursor = commandCount != 0 ? cursor : 0;
        waypointCommandCount = commandCount;
    }
    // The order in these braces is the order in the savegame. Swapping two handles would exchange
    // the persons on loading without any error, since an index does not tell which role it fills.
    for (TFElementHandle* h :
         {&personTarget, &secondPerson, &thirdPerson, &objectTarget, &otherPerson, &eventElement})
        if (!handle(*h))
            return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI timer0Armed", timer0Armed) ||
        !f.Plain("TFArtificialIntelligenceLocalAI timer0Due", timer0Due) ||
        !f.Flag("TFArtificialIntelligenceLocalAI timer1Armed", timer1Armed) ||
        !f.Plain("TFArtificialIntelligenceLocalAI timer1Due", timer1Due) ||
        !f.Plain("TFArtificialIntelligenceLocalAI eventWord", eventWord) ||
        !f.Plain("TFArtificialIntelligenceLocalAI watchValue", watchValue))
        return false;
    for (u32& value : reservedSubstates)
        if (!f.Plain("TFArtificialIntelligenceLocalAI reservedSubstates", value))
            return false;
    for (u16& value : reservedCounters)
        if (!f.Plain("TFArtificialIntelligenceLocalAI reservedCounters", value))
            return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI isGroupCaller", isGroupCaller) || !handle(auxPerson))
        return false;
    if (!position(targetLocation, "TFArtificialIntelligenceLocalAI targetLocation") ||
        !position(alertPoint, "TFArtificialIntelligenceLocalAI alertPoint"))
        return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI panicRunStarted", panicRunStarted) ||
        !f.MapPoint("TFArtificialIntelligenceLocalAI dangerPoint", dangerPoint.x, dangerPoint.y) ||
        !f.Plain("TFArtificialIntelligenceLocalAI panicRunsLeft", panicRunsLeft) ||
        !f.Flag("TFArtificialIntelligenceLocalAI fleeFromDanger", fleeFromDanger))
        return false;
    if (!list(humans, ListHumans) || !list(npcsA, ListNPC) || !list(npcsB, ListNPC))
        return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI couldntReachPending", couldntReachPending) ||
        !f.Flag("TFArtificialIntelligenceLocalAI reachedPending", reachedPending) ||
        !f.Flag("TFArtificialIntelligenceLocalAI donePending", donePending) ||
        !f.Flag("TFArtificialIntelligenceLocalAI postLowState", postLowState) ||
        !f.Flag("TFArtificialIntelligenceLocalAI postStandState", postStandState) ||
        !f.Plain("TFArtificialIntelligenceLocalAI reservedFlagA", reservedFlagA) ||
        !f.Flag("TFArtificialIntelligenceLocalAI alertGiven", alertGiven) ||
        !f.Flag("TFArtificialIntelligenceLocalAI pathFlagC", pathFlagC) ||
        !f.Plain("TFArtificialIntelligenceLocalAI busyFlags", busyFlags) ||
        !f.Flag("TFArtificialIntelligenceLocalAI wasBusy", wasBusy))
        return false;
    // The events are written from first to last and appended in that order, so those held back are
    // still handled in the sequence in which they came.
    u32 deferred = static_cast<u32>(deferredEvents.GetCount());
    if (!f.Count("TFArtificialIntelligenceLocalAI deferredEvents", deferred, 16))
        return false;
    if (reading)
        deferredEvents.Clear();
    for (u32 i = 0; i < deferred; ++i)
    {
        TFStimulus event = reading ? TFStimulus{} : *deferredEvents.GetAt(static_cast<i32>(i));
        if (!Nested(SerializeStimulus(event, file)))
            return false;
        if (reading)
            deferredEvents.Append(event);
    }
    if (!f.Flag("TFArtificialIntelligenceLocalAI locked", locked) ||
        // A script's lock hands its flag over as it is: any value reads as set.
        !f.Plain("TFArtificialIntelligenceLocalAI queueWhileLocked", queueWhileLocked) ||
        !f.Plain("TFArtificialIntelligenceLocalAI buildingIndex", buildingIndex) ||
        !f.Plain("TFArtificialIntelligenceLocalAI startFrame", startFrame) ||
        !f.Plain("TFArtificialIntelligenceLocalAI reservedOne", reservedOne))
        return false;
    // The building has to be read before its entrance, because the entrance is a place among this
    // building's doors and would otherwise be looked up in the building held before the load.
    if (!Nested(SerializeBuilding(building, file)))
        return false;
    // The entrance held with the building, by its place among the building's doors: the door
    // nearest the last movement target need not be the one the soldier ran to. Older savegames
    // take that nearest door.
    if (version >= ArchiveEntranceExitAndRemarkTurn)
    {
        if (!Nested(SerializeBuildingEntry(file)))
            return false;
    }
    else if (reading)
        RestoreBuildingEntry();
    if (!list(objects, ListObjects))
        return false;
    // These three, and groupChief further down, use the form of reference that TFElement writes,
    // not the index used for the handles above.
    for (TFElementHandle* h : {&causeElement, &watchedElement, &combatElement})
        if (!Nested(SerializeHandleSerial(*h, file)))
            return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI combatFlag", combatFlag) ||
        !f.Flag("TFArtificialIntelligenceLocalAI waypointCommandFlag", waypointCommandFlag) ||
        !list(npcsC, ListNPC))
        return false;
    const bool civilian = owner && (Actor().kind & 31) == ElementCivilian;
    // The mask 0xD802 holds the bits a civilian may not have, and 0x27FD is its complement. Flags
    // of 0x1803, for example, come out as 0x0001. The report does not fail the save, and the
    // correction also applies to the running game.
    if (civilian && !reading && (walkingFlags & 0xD802))
    {
        ReportError(0, __FILE__, __LINE__, "Bad walking flags for civilians written!");
        walkingFlags &= 0x27FD;
    }
    if (!f.Plain("TFArtificialIntelligenceLocalAI walkingFlags", walkingFlags))
        return false;
    // The same correction after reading, since the bits can come from the savegame itself. The
    // load goes on with the remaining flags.
    if (civilian && reading && (walkingFlags & 0xD802))
    {
        ReportError(0, __FILE__, __LINE__, "Bad walking flags for civilians read!");
        walkingFlags &= 0x27FD;
    }
    if (!f.Plain("TFArtificialIntelligenceLocalAI walkingByte", walkingByte) ||
        !f.Range("TFArtificialIntelligenceLocalAI currentRemark", currentRemark, 0u, kNoRemark))
        return false;
    // Packs two members into one field: the percentage in the low byte and its flag in the high
    // byte, so 75 with the flag set is written as 0x014B. On reading only the low byte is used, as
    // the flag follows in a field of its own.
    u16 percent = static_cast<u16>(storedPercent | (percentStored << 8));
    if (!f.Plain("TFArtificialIntelligenceLocalAI storedPercent", percent) ||
        !f.Flag("TFArtificialIntelligenceLocalAI percentStored", percentStored))
        return false;
    if (reading)
        storedPercent = static_cast<u8>(percent & 0xFF);
    if (!f.Plain("TFArtificialIntelligenceLocalAI emoticon", emoticon) ||
        !f.Plain("TFArtificialIntelligenceLocalAI emoticonDue", emoticonDue) ||
        !f.Flag("TFArtificialIntelligenceLocalAI emoticonTimed", emoticonTimed))
        return false;
    if (!Nested(reconReport.Serialize(file)))
        return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI brawlKnockedOut", brawlKnockedOut) ||
        !f.Flag("TFArtificialIntelligenceLocalAI auxFlagB", auxFlagB) ||
        !Nested(SerializeHandleSerial(groupChief, file)))
        return false;
    // A knocked-out comrade one looter chose is no other's to loot: a loaded game leaves him to
    // the first, as the game that saved. Older savegames load with no one chosen.
    if (version >= ArchiveLootVictimMark)
    {
        if (!f.Flag("TFArtificialIntelligenceLocalAI unsavedFlag (loot mark)", unsavedFlag))
            return false;
    }
    else if (reading)
        unsavedFlag = 0;
    // A group list that fails to read fails the record like every other list.
    for (TFIndexedList<TFElementHandle>* l : {&groupListA, &groupListB, &groupListC})
        if (!list(*l, ListNPC))
            return false;
    if (!f.Flag("TFArtificialIntelligenceLocalAI patrolStopped", patrolStopped) ||
        !f.Plain("TFArtificialIntelligenceLocalAI followDirection", followDirection))
        return false;
    if (reading && currentRemark != kNoRemark)
    {
        // The talk that was under way ends once the level is loaded and its references hold.
        currentRemark = kNoRemark;
        // The flags of the interrupted talk are parked here, and FinishLoading sends the event
        // from them. If they are 0, no event follows.
        talkDonePending = static_cast<u16>(talkFlags);
        talkFlags = 0;
    }
    // The part belonging to the concrete kind of AI comes last, after all the common members are
    // in place, and its result decides the whole record.
    return SerializeConcreteAI(file);
}

// Brings a running game to the state a load produces when a remark was under way: no current
// remark, its flags parked in talkDonePending. Here the sound must be stopped as well. The event
// itself is left to FinishLoading.
void TFArtificialIntelligence::EndRemarkAsLoaded()
{
    if (currentRemark == kNoRemark)
        return;
    TFAIAudio::Get().StopSpeech(&Actor());
    currentRemark = kNoRemark;
    talkDonePending = static_cast<u16>(talkFlags);
    talkFlags = 0;
}

void TFArtificialIntelligence::FinishLoading()
{
    if (talkDonePending == 0)
        return;
    const u16 flags = talkDonePending;
    // Cleared before the event is sent, so a talk that ends while the event is being handled can
    // park its own flags without having them wiped, and a second call sends nothing.
    talkDonePending = 0;
    SendTalkDoneEvent(flags);
}

// A fixed head is followed by parameters whose layout depends on parameterKind. The helpers take
// byte offsets into the event's parameter block, and the same offset means different things for
// different kinds, so the kind has to be read before any parameter.
bool TFArtificialIntelligence::SerializeStimulus(TFStimulus& event, VXFile& file)
{
    const u32 version = file.GetVersion();
    const bool reading = file.IsReading();
    TFSaveFields f(file);
    auto element = [&](u32 offset) {
        TFElement* e = reading ? nullptr : event.GetElement(offset);
        if (!SerializeElementIndex(&e, file))
            return false;
        if (reading)
            event.SetElement(offset, e);
        return true;
    };
    auto u16At = [&](u32 offset) {
        u16 value = event.GetU16(offset);
        if (!f.Plain("TFStimulus parameter", value))
            return false;
        if (reading)
            event.SetU16(offset, value);
        return true;
    };
    // x, y, sector, layer of a location at the offset (the sector before the layer).
    auto location = [&](u32 offset, bool layerFirst) {
        TFMapLocation at = event.GetLocation(offset);
        // The results are chained so that the first failure stops the later fields from being
        // read, and the event receives the place only when all its parts were accepted.
        bool ok = f.MapPoint("TFStimulus place", at.x, at.y);
        if (layerFirst)
            ok = ok && f.Plain("TFStimulus place", at.layer) && Nested(SerializeSector(at.sector, file));
        else
            ok = ok && Nested(SerializeSector(at.sector, file)) && f.Plain("TFStimulus place", at.layer);
        ok = ok && (!reading || at.layer == 65535 || TFSaveFields::CheckLayer("TFStimulus place", at.layer));
        if (ok && reading)
            event.SetLocation(offset, at);
        return ok;
    };
    if (!SerializeClassSignature(file, "TFStimulus"))
        return false;
    if (version >= ArchiveStimulusFlag && !f.Plain("TFStimulus reservedFlag", event.reservedFlag))
        return false;
    if (!f.Plain("TFStimulus eventId", event.eventId) ||
        !f.Plain("TFStimulus parameterKind", event.parameterKind))
        return false;
    // This reference is always written empty. On reading it is consumed to keep the following
    // fields aligned, then dropped.
    TFElement* reserved = nullptr;
    if (!TFElement::SerializeElementPointer(file, reserved))
        return false;
    if (reading)
        event.reservedElement = 0;
    switch (event.parameterKind)
    {
    case 1:
    {
        // The raw form of the place holds a sector handle and padding: written as zeros, and the
        // sector follows anyway.
        u8 rawPlace[16] = {};
        // Layout of the 16 bytes: x at 0, y at 4, the sector handle at 8, the layer at 12 and two
        // bytes of padding at 14. Only x, y and layer are copied, so bytes 8 to 11 and 14 to 15
        // stay zero and equal events give equal bytes.
        TFMapLocation at = event.GetLocation(0);
        if (!reading)
        {
            std::memcpy(rawPlace, &at.x, 4);
            std::memcpy(rawPlace + 4, &at.y, 4);
            std::memcpy(rawPlace + 12, &at.layer, 2);
        }
        if (!f.Bytes("TFStimulus place", rawPlace, 16) || !SerializeSector(at.sector, file))
            return false;
        if (reading)
        {
            std::memcpy(&at.x, rawPlace, 4);
            std::memcpy(&at.y, rawPlace + 4, 4);
            std::memcpy(&at.layer, rawPlace + 12, 2);
        }
        // Newer savegames repeat the place field by field after the raw form. Both are read, and
        // the values read last are the ones kept.
        if (version >= ArchiveOtherObjectsAndNoisePlace &&
            !(f.Plain("TFStimulus place", at.x) && f.Plain("TFStimulus place", at.y) &&
              f.Plain("TFStimulus place", at.layer) && SerializeSector(at.sector, file)))
            return false;
        // The check stands after both forms, so it tests the values that will be stored, whichever
        // form they came from.
        if (reading && !(TFSaveFields::CheckMapPoint("TFStimulus place", at.x, at.y) &&
                         (at.layer == 65535 || TFSaveFields::CheckLayer("TFStimulus place", at.layer))))
            return false;
        if (reading)
            event.SetLocation(0, at);
        u32 noise = event.GetU32(16);
        if (!f.Plain("TFStimulus noise", noise) || !u16At(20) || !u16At(22))
            return false;
        if (reading)
            event.SetU32(16, noise);
        return true;
    }
    case 2:
        return location(0, false);
    case 3:
    case 5:
        return element(0);
    case 4:
        // Parameters are not written in the order of their offsets: the element at 20 goes before
        // the word at 16. Reordering the calls to match the block would break existing savegames.
        return location(0, false) && element(20) && u16At(16);
    case 6:
        return element(0) && element(4);
    case 7:
        return location(4, false) && element(0);
    case 8:
        // A place takes 16 bytes, so the one at 4 reaches up to 19, and the word at 20 and the
        // element at 24 lie behind it.
        return u16At(0) && u16At(20) && location(4, false) && element(24);
    case 9:
        return u16At(0);
    // A kind without a case has no parameters in the record, so the event ends with its head.
    default:
        return true;
    }
}

// Without a building there are no doors to search: the entrance is written as 65535, and any other
// value is refused on reading. The marker is not the one used for elements.
bool TFArtificialIntelligence::SerializeBuildingEntry(VXFile& file)
{
    return TransferPlace(file, building ? &building->doors : nullptr, buildingEntry, 65535,
                         "TFArtificialIntelligenceLocalAI buildingEntry",
                         "an entrance its building does not have");
}

// Follows SerializeSector: the grid resolves the building when there is an engine, and otherwise
// two bytes holding 65535 keep the field's place and any other value fails the load.
bool TFArtificialIntelligence::SerializeBuilding(TFSectorBuilding*& slot, VXFile& file)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (engine)
        return engine->grid.SerializeBuildingPointer(file, slot);
    u16 none = 65535;
    if (!Transfer(file, &none, 2))
        return false;
    if (file.IsReading())
        slot = nullptr;
    return none == 65535;
}
