// The AI's part of a savegame: the global record, the local record of every NPC, the event
// record and the element and list references they hold. One routine writes and reads (the
// archive's mode decides). Savegames are outside input: every count and index read is checked
// before use, and a damaged record fails the load instead of ending the game.

#include "game/ai/TFArtificialIntelligence.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include "game/ai/TFArtificialIntelligenceHost.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"
#include "game/world/TFWayPoint.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr u16 kNoElement = 54321;

// A pointer as its u16 place among the candidates (`none` for none), found again on reading; a
// place past them fails the record, with the reason when one is given.
template <class Range, class T>
bool TransferPlace(VXFile& file, const Range* candidates, T*& slot, u16 none, const char* why)
{
    u16 index = none, place = 0;
    if (!file.IsReading() && slot && candidates)
        for (T* candidate : *candidates)
        {
            if (place == none || candidate == slot)
            {
                index = candidate == slot ? place : none;
                break;
            }
            ++place;
        }
    if (!TFArtificialIntelligence::Transfer(file, &index, 2))
        return false;
    if (!file.IsReading())
        return true;
    if (index == none)
    {
        slot = nullptr;
        return true;
    }
    place = 0;
    if (candidates)
        for (T* candidate : *candidates)
            if (place++ == index)
            {
                slot = candidate;
                return true;
            }
    if (why)
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", why);
    return false;
}

} // namespace

bool TFArtificialIntelligence::Transfer(VXFile& file, void* data, u32 size)
{
    if (file.Serialize(data, size) >= 0)
        return true;
    ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", file.GetLastErrorText().c_str());
    return false;
}

bool TFArtificialIntelligence::Nested(bool ok)
{
    // A damaged savegame fails the load: the report is not fatal.
    if (!ok)
        ReportError(0, __FILE__, __LINE__, "Serialization failed");
    return ok;
}

u32 TFArtificialIntelligence::BytesLeft(VXFile& file)
{
    return file.GetSize() - std::min(file.GetSize(), file.GetPosition());
}

bool TFArtificialIntelligence::ReadCount(VXFile& file, u32& count, u32 entrySize)
{
    if (!Transfer(file, &count, 4))
        return false;
    if (file.IsReading() && entrySize != 0 && count > BytesLeft(file) / entrySize)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a count past the end of the record");
        return false;
    }
    return true;
}

bool TFArtificialIntelligence::SerializeElementIndex(TFElement** slot, VXFile& file)
{
    TFEngine* engine = TFEngine::GetInstance();
    return TransferPlace(file, engine ? &engine->allElements.items : nullptr, *slot, kNoElement, nullptr);
}

bool TFArtificialIntelligence::SerializeHandleIndex(TFElementHandle& handle, VXFile& file)
{
    TFElement* element = handle.Get();
    if (!SerializeElementIndex(&element, file))
        return false;
    if (file.IsReading())
        handle.Set(element);
    return true;
}

bool TFArtificialIntelligence::SerializeHandleSerial(TFElementHandle& handle, VXFile& file)
{
    TFElement* element = handle.Get();
    if (!TFElement::SerializeElementPointer(file, element))
        return false;
    if (file.IsReading())
        handle.Set(element);
    return true;
}

bool TFArtificialIntelligence::SerializePosition(TFMapLocation* location, VXFile& file)
{
    if (!SerializeClassSignature(file, "TFArtificialIntelligencePosition"))
        return false;
    if (!Transfer(file, &location->x, 4) || !Transfer(file, &location->y, 4) || !Transfer(file, &location->layer, 2))
        return false;
    return SerializeSector(location->sector, file);
}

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
    static const char* const kNames[] = {"ListOfPointerToActorsNPC", "ListOfPointerToHumans", "ListOfPointerToObjects"};
    if (!SerializeClassSignature(file, kNames[kind]))
        return false;
    u32 count = static_cast<u32>(list.GetCount());
    if (!ReadCount(file, count, 2))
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
    list.Clear();
    for (u32 i = 0; i < count; ++i)
    {
        TFElement* element = nullptr;
        if (!SerializeElementIndex(&element, file))
            return false;
        switch (kind)
        {
        case ListNPC:
            if (!element)
                break;
            if ((element->kind & 15) != ElementNPC)
                return false;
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

bool TFArtificialIntelligence::SerializeGlobal(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFArtificialIntelligence"))
        return Nested(false);
    Globals& g = Global();
    if (!Transfer(file, &g.soldiersStupid, 1))
        return false;
    for (const auto& point : TFTacticLists::SeekPoints())
        if (!Nested(point->Serialize(file)))
            return false;
    for (const auto& sector : TFTacticLists::ArcherySectors())
        if (!Nested(sector->Serialize(file)))
            return false;
    for (u16& counter : g.alertCounters)
        if (!Transfer(file, &counter, 2))
            return false;
    if (!Transfer(file, &g.levelValueA, 4) || !Transfer(file, &g.levelValueB, 4))
        return false;
    // The seed is the game's own random state, not the calendar's seconds: two saves of one state
    // are the same bytes. Only a load seeds: seeding restarts the draws for what is only heard
    // too, and a game that saved (or wrote its records) would then hear other delays and samples
    // than the game that never saved; the level's heard random record gives the load its stream.
    u32 seed = file.IsReading() ? 0 : TFRandom::GetState();
    if (!Transfer(file, &seed, 4))
        return false;
    // The turn of the three-variant remarks goes on from where it was, not from the first.
    // Older savegames leave it as it is.
    u16 variant = g.remarkVariant;
    if (file.GetVersion() >= ArchiveEntranceExitAndRemarkTurn)
    {
        if (!Transfer(file, &variant, 2))
            return false;
        if (file.IsReading() && variant > 2)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        "a remark variant past the third");
            return false;
        }
    }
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
    if (file.IsReading() && !PeekClassSignature(file, "TFRemarkMemory", 4))
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "no remark memory");
        return false;
    }
    if (!Nested(SerializeClassSignature(file, "TFRemarkMemory")))
        return false;
    std::vector<RemarkMemory>& memory = Global().remarkMemory;
    constexpr u32 kEntryBytes = 4 + 2 + 4 + 2 + 1 + 4;
    u32 count = static_cast<u32>(memory.size());
    if (!ReadCount(file, count, kEntryBytes))
        return false;
    std::vector<RemarkMemory> entries = file.IsReading() ? std::vector<RemarkMemory>(count) : memory;
    for (RemarkMemory& entry : entries)
    {
        if (!Transfer(file, &entry.remark, 4) || !Transfer(file, &entry.blocking, 2) || !Transfer(file, &entry.voice, 4) ||
            !Transfer(file, &entry.serial, 2) || !Transfer(file, &entry.soldier, 1) || !Transfer(file, &entry.expiry, 4))
            return false;
        if (file.IsReading() && entry.remark >= kNoRemark)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a remark out of range");
            return false;
        }
    }
    if (file.IsReading())
        memory = std::move(entries);
    return true;
}

bool TFArtificialIntelligence::SerializeLocal(VXFile& file)
{
    const u32 version = file.GetVersion();
    const bool reading = file.IsReading();
    auto raw = [&](auto& value) { return Transfer(file, &value, sizeof value); };
    if (!Nested(SerializeClassSignature(file, "TFArtificialIntelligenceLocalAI")))
        return false;
    if (version >= ArchiveMovementTargetAndPendingAlert)
    {
        if (!Nested(SerializePosition(&movementTarget, file)) || !raw(movementValueA) || !raw(movementValueB))
            return false;
    }
    else if (reading)
        movementTarget.sector = nullptr;
    if (version >= ArchiveRemarksAndFollowUp)
    {
        u32 count = static_cast<u32>(forbiddenRemarks.GetCount());
        if (!ReadCount(file, count, 4))
            return false;
        if (reading)
            forbiddenRemarks.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            u32 remark = reading ? 0 : *forbiddenRemarks.GetAt(static_cast<i32>(i));
            if (!raw(remark))
                return false;
            if (reading)
                forbiddenRemarks.Append(remark);
        }
    }
    if (version >= ArchiveTalkFlags && !raw(talkFlags))
        return false;
    if (version >= ArchiveEventHistoryAndPartnerStep)
    {
        u32 count = static_cast<u32>(eventHistory.GetCount());
        if (!ReadCount(file, count, 12))
            return false;
        if (reading && count > kHistorySize)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a history past its size");
            return false;
        }
        if (reading)
            eventHistory.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            HistoryEntry entry = reading ? HistoryEntry{} : *eventHistory.GetAt(static_cast<i32>(i));
            if (!raw(entry.kind) || !raw(entry.value) || !raw(entry.frame))
                return false;
            if (reading)
                eventHistory.Append(entry);
        }
    }
    TFElement* self = owner ? &Actor() : nullptr;
    if (!Nested(SerializeElementIndex(&self, file)))
        return false;
    if (!raw(state) || !raw(eventState) || !raw(substate) || !raw(alertLevel) || !raw(timerSubstate) || !raw(classCode))
        return false;
    if (reading && (state > 6 || substate > 253 || alertLevel > 2))
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a state out of range");
        return false;
    }
    if (!raw(missionFlag) || !raw(initialAction) || !raw(missionMark) || !raw(reservedPathByte) || !raw(speedOverride) ||
        !raw(walkOverride) || !raw(speedValue))
        return false;
    // A soldier keeps his drink level here: the level and the ale never take it past 100.
    if (reading && IsSoldier() && missionFlag > 100)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a drink level past 100");
        return false;
    }
    if (!Nested(path.SerializeStatus(file)))
        return false;
    if (!raw(onPath))
        return false;
    // A list runs at the current waypoint while commands are left of it. Its cursor is written as
    // its distance from the start of that waypoint's program; a list that has ended, or one of a
    // waypoint the soldier has left, leaves nothing to run and goes out as none.
    const TFWayPoint* waypoint = onPath ? CurrentWayPoint() : nullptr;
    const bool listRuns = waypoint && commandWaypoint == waypoint && waypointCommandCount > 0;
    u16 cursor = listRuns ? commandCursor : 0;
    if (onPath && !raw(cursor))
        return false;
    u16 commandCount = listRuns ? waypointCommandCount : 0;
    if (!raw(commandCount) || !raw(macroRunning))
        return false;
    if (reading)
    {
        // Older savegames kept the cursor of a list that had ended: with no command left it
        // points nowhere, and reads as none.
        if (commandCount != 0 && !waypoint)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        "commands left without their waypoint");
            return false;
        }
        if (commandCount != 0 && !IsCommandListRest(*waypoint, cursor, commandCount))
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        "a command cursor and count that are not the rest of a command list of the waypoint");
            return false;
        }
        commandWaypoint = waypoint;
        commandCursor = commandCount != 0 ? cursor : 0;
        waypointCommandCount = commandCount;
    }
    for (TFElementHandle* handle : {&personTarget, &secondPerson, &thirdPerson, &objectTarget, &otherPerson, &eventElement})
        if (!Nested(SerializeHandleIndex(*handle, file)))
            return false;
    if (!raw(timer0Armed) || !raw(timer0Due) || !raw(timer1Armed) || !raw(timer1Due) || !raw(eventWord) ||
        !raw(watchValue))
        return false;
    for (u32& value : reservedSubstates)
        if (!raw(value))
            return false;
    for (u16& value : reservedCounters)
        if (!raw(value))
            return false;
    if (!raw(isGroupCaller) || !Nested(SerializeHandleIndex(auxPerson, file)))
        return false;
    if (!Nested(SerializePosition(&targetLocation, file)) || !Nested(SerializePosition(&alertPoint, file)))
        return false;
    if (!raw(panicRunStarted) || !raw(dangerPoint.x) || !raw(dangerPoint.y) || !raw(panicRunsLeft) || !raw(fleeFromDanger))
        return false;
    if (!Nested(SerializeList(humans, file, ListHumans)) || !Nested(SerializeList(npcsA, file, ListNPC)) ||
        !Nested(SerializeList(npcsB, file, ListNPC)))
        return false;
    for (u8* flag : {&couldntReachPending, &reachedPending, &donePending, &postLowState, &postStandState, &reservedFlagA,
                     &alertGiven, &pathFlagC, &busyFlags, &wasBusy})
        if (!Transfer(file, flag, 1))
            return false;
    u32 deferred = static_cast<u32>(deferredEvents.GetCount());
    if (!ReadCount(file, deferred, 16))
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
    if (!raw(locked) || !raw(queueWhileLocked) || !raw(buildingIndex) || !raw(startFrame) || !raw(reservedOne))
        return false;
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
    if (!Nested(SerializeList(objects, file, ListObjects)))
        return false;
    for (TFElementHandle* handle : {&causeElement, &watchedElement, &combatElement})
        if (!Nested(SerializeHandleSerial(*handle, file)))
            return false;
    if (!raw(combatFlag) || !raw(waypointCommandFlag) || !Nested(SerializeList(npcsC, file, ListNPC)))
        return false;
    const bool civilian = owner && (Actor().kind & 31) == ElementCivilian;
    if (civilian && !reading && (walkingFlags & 0xD802))
    {
        ReportError(0, __FILE__, __LINE__, "Bad walking flags for civilians written!");
        walkingFlags &= 0x27FD;
    }
    if (!raw(walkingFlags))
        return false;
    if (civilian && reading && (walkingFlags & 0xD802))
    {
        ReportError(0, __FILE__, __LINE__, "Bad walking flags for civilians read!");
        walkingFlags &= 0x27FD;
    }
    if (!raw(walkingByte) || !raw(currentRemark))
        return false;
    if (reading && currentRemark > kNoRemark)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a remark out of range");
        return false;
    }
    u16 percent = static_cast<u16>(storedPercent | (percentStored << 8));
    if (!raw(percent) || !raw(percentStored))
        return false;
    if (reading)
        storedPercent = static_cast<u8>(percent & 0xFF);
    if (!raw(emoticon) || !raw(emoticonDue) || !raw(emoticonTimed))
        return false;
    if (!Nested(reconReport.Serialize(file)))
        return false;
    if (!raw(brawlKnockedOut) || !raw(auxFlagB) || !Nested(SerializeHandleSerial(groupChief, file)))
        return false;
    // A knocked-out comrade one looter chose is no other's to loot: a loaded game leaves him to
    // the first, as the game that saved. Older savegames load with no one chosen.
    if (version >= ArchiveLootVictimMark)
    {
        if (!raw(unsavedFlag))
            return false;
        if (reading && unsavedFlag > 1)
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        "a loot mark neither set nor clear");
            return false;
        }
    }
    else if (reading)
        unsavedFlag = 0;
    // A group list that fails to read fails the record like every other list.
    for (TFIndexedList<TFElementHandle>* list : {&groupListA, &groupListB, &groupListC})
        if (!Nested(SerializeList(*list, file, ListNPC)))
            return false;
    if (!raw(patrolStopped) || !raw(followDirection))
        return false;
    if (reading && currentRemark != kNoRemark)
    {
        // The talk that was under way ends once the level is loaded and its references hold.
        currentRemark = kNoRemark;
        talkDonePending = static_cast<u16>(talkFlags);
        talkFlags = 0;
    }
    return SerializeConcreteAI(file);
}

void TFArtificialIntelligence::FinishLoading()
{
    if (talkDonePending == 0)
        return;
    const u16 flags = talkDonePending;
    talkDonePending = 0;
    SendTalkDoneEvent(flags);
}

bool TFArtificialIntelligence::SerializeStimulus(TFStimulus& event, VXFile& file)
{
    const u32 version = file.GetVersion();
    const bool reading = file.IsReading();
    auto raw = [&](auto& value) { return Transfer(file, &value, sizeof value); };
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
        if (!raw(value))
            return false;
        if (reading)
            event.SetU16(offset, value);
        return true;
    };
    // x, y, sector, layer of a location at the offset (the sector before the layer).
    auto location = [&](u32 offset, bool layerFirst) {
        TFMapLocation at = event.GetLocation(offset);
        bool ok = raw(at.x) && raw(at.y);
        if (layerFirst)
            ok = ok && raw(at.layer) && SerializeSector(at.sector, file);
        else
            ok = ok && SerializeSector(at.sector, file) && raw(at.layer);
        if (ok && reading)
            event.SetLocation(offset, at);
        return ok;
    };
    if (!SerializeClassSignature(file, "TFStimulus"))
        return false;
    if (version >= ArchiveStimulusFlag && !raw(event.reservedFlag))
        return false;
    if (!raw(event.eventId) || !raw(event.parameterKind))
        return false;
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
        TFMapLocation at = event.GetLocation(0);
        if (!reading)
        {
            std::memcpy(rawPlace, &at.x, 4);
            std::memcpy(rawPlace + 4, &at.y, 4);
            std::memcpy(rawPlace + 12, &at.layer, 2);
        }
        if (!Transfer(file, rawPlace, 16) || !SerializeSector(at.sector, file))
            return false;
        if (reading)
        {
            std::memcpy(&at.x, rawPlace, 4);
            std::memcpy(&at.y, rawPlace + 4, 4);
            std::memcpy(&at.layer, rawPlace + 12, 2);
        }
        if (version >= ArchiveOtherObjectsAndNoisePlace &&
            !(raw(at.x) && raw(at.y) && raw(at.layer) && SerializeSector(at.sector, file)))
            return false;
        if (reading)
            event.SetLocation(0, at);
        u32 noise = event.GetU32(16);
        if (!raw(noise) || !u16At(20) || !u16At(22))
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
        return location(0, false) && element(20) && u16At(16);
    case 6:
        return element(0) && element(4);
    case 7:
        return location(4, false) && element(0);
    case 8:
        return u16At(0) && u16At(20) && location(4, false) && element(24);
    case 9:
        return u16At(0);
    default:
        return true;
    }
}

bool TFArtificialIntelligence::SerializeBuildingEntry(VXFile& file)
{
    return TransferPlace(file, building ? &building->doors : nullptr, buildingEntry, 65535,
                         "an entrance its building does not have");
}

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
