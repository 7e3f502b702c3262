// The soldier's savegame record: the working memory of its behaviours after the AI's local
// record. Its fields go through the checked field reader: counts against the bytes left, indexes
// against the level's tables, flags, states and places against their bounds.

#include "game/ai/TFArtificialMalignity.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFBushMarker.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFLine.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"

namespace
{

// These ids go into the record where a seek point's table index would stand. On load they are
// compared before the table size, so an index of 1111, 2222 or 6666 could not be told from them:
// the level's table has to stay shorter than that.
constexpr u32 kOwnSeekPointA = 1111;
constexpr u32 kOwnSeekPointB = 2222;
// Stands for a null pointer and equally for a point found neither in the table nor among the
// soldier's own two.
constexpr u32 kNoSeekPoint = 6666;
// Takes the place of an archery sector's index when the soldier holds no position or no sector; it
// is used for both.
constexpr u16 kNoArchery = 666;

} // namespace

// One routine both saves and loads: each field call writes the member or fills it, so the order of
// the calls is the layout of the record and moving one breaks existing savegames. The first
// failing field ends the work with false. On load the members read up to then keep their new
// values, so after a failure the soldier is a mixture of old and new state.
bool TFArtificialMalignity::SerializeConcreteAI(VXFile& file)
{
    const u32 version = file.GetVersion();
    const bool reading = file.IsReading();
    TFSaveFields f(file);
    auto position = [&](TFMapLocation& location, const char* field)
    { return Nested(SerializePosition(&location, file, field)); };
    auto list = [&](TFIndexedList<TFElementHandle>& l, ListKind kind) { return Nested(SerializeList(l, file, kind)); };
    auto serial = [&](TFElementHandle& handle) { return Nested(SerializeHandleSerial(handle, file)); };
    // The record holds this list twice, once after the current seek point and once after the seek
    // target. On load the second reading clears the first, so the later copy is the one that
    // stays.
    auto directions = [&]() {
        u32 count = static_cast<u32>(seekDirections.GetCount());
        // The last argument is the size of one entry, 2 bytes for a u16, which lets the count be
        // held against the bytes left before anything is appended.
        if (!f.Count("TFArtificialMalignity seekDirections", count, 2))
            return false;
        // Cleared only once the count has been accepted: a refused count leaves the old list as it
        // was.
        if (reading)
            seekDirections.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            u16 value = reading ? 0 : *seekDirections.GetAt(static_cast<i32>(i));
            if (!f.Plain("TFArtificialMalignity seekDirections", value))
                return false;
            if (reading)
                seekDirections.Append(value);
        }
        return true;
    };
    const auto& seekTable = TFTacticLists::SeekPoints();
    // Pointers cannot be saved, so a point becomes its index in the level's table. The own points
    // live outside that table and are tested first. The null test must come before them, because
    // an own point that does not exist is null too and would match.
    auto seekId = [&](const TFSeekPoint* point) -> u32 {
        if (!point)
            return kNoSeekPoint;
        if (point == ownSeekPointA.get())
            return kOwnSeekPointA;
        if (point == ownSeekPointB.get())
            return kOwnSeekPointB;
        for (size_t i = 0; i < seekTable.size(); ++i)
            if (seekTable[i].get() == point)
                return static_cast<u32>(i);
        return kNoSeekPoint;
    };

    if (!Nested(SerializeClassSignature(file, "TFArtificialMalignity")))
        return false;
    // When the file's version is older than a field, the test skips it and the member keeps the
    // value it had before. Such fields stand in the middle of the record, so a missing test would
    // shift everything read after it.
    if (version >= ArchiveMovementTargetAndPendingAlert && !Nested(SerializeStimulus(pendingAlert, file)))
        return false;
    if (version >= ArchiveSpareWord && !f.Plain("TFArtificialMalignity spareWord", spareWord))
        return false;
    if (version >= ArchiveOtherObjectsAndNoisePlace && !list(otherObjects, ListObjects))
        return false;
    if (version >= ArchiveCrowdValue && !f.Plain("TFArtificialMalignity crowdValue", crowdValue))
        return false;
    if (version >= ArchiveBlockedRetries && !f.Plain("TFArtificialMalignity blockedRetries", blockedRetries))
        return false;
    if (version >= ArchiveAleQueueAndPause && !list(aleQueue, ListObjects))
        return false;
    // The alarm's location slot carries the place the soldier left for the ale: a patrol's chief
    // loaded between the ale and his return still walks back to the patrol first.
    if (!f.Plain("TFArtificialMalignity confrontDirection", confrontDirection) ||
        !position(returnLocation, "TFArtificialMalignity returnLocation") || !serial(confrontedActor) ||
        !f.Plain("TFArtificialMalignity confrontMark", confrontMark) || !serial(soughtActor) ||
        !f.Flag("TFArtificialMalignity confronting", confronting))
        return false;
    u32 patrols = static_cast<u32>(patrolLocations.size());
    if (!f.Count("TFArtificialMalignity patrolLocations", patrols, 28))
        return false;
    if (reading)
        patrolLocations.clear();
    // While loading, each place is created before it is read, since the reader fills an existing
    // object. While saving, every entry is dereferenced, so the list must hold no null pointers.
    for (u32 i = 0; i < patrols; ++i)
    {
        if (reading)
            patrolLocations.push_back(std::make_unique<TFMapLocation>());
        if (!position(*patrolLocations[i], "TFArtificialMalignity patrolLocations"))
            return false;
    }
    if (!f.Plain("TFArtificialMalignity reactionSeverity", reactionSeverity) ||
        !f.Plain("TFArtificialMalignity dutySeverity", dutySeverity) ||
        !f.Plain("TFArtificialMalignity latestEventSeverity", latestEventSeverity) ||
        !f.Plain("TFArtificialMalignity alarmKind", alarmKind) ||
        !f.Plain("TFArtificialMalignity worryRate", worryRate))
        return false;
    if (!list(checkList, ListNPC) || !list(seenBodies, ListHumans) || !list(seekActors, ListHumans))
        return false;
    if (!f.Plain("TFArtificialMalignity checkListReady", checkListReady) ||
        !f.Plain("TFArtificialMalignity startHealthA", startHealthA) ||
        !f.Plain("TFArtificialMalignity startHealthB", startHealthB) || !list(seenEnemies, ListHumans))
        return false;
    if (!f.Plain("TFArtificialMalignity startMark", startMark) ||
        !f.Plain("TFArtificialMalignity fightPlacementFlag", fightPlacementFlag) ||
        !f.Flag("TFArtificialMalignity bushValuesCleared", bushValuesCleared))
        return false;

    // The bush values: one per bush of the level.
    const u32 bushes = static_cast<u32>(TFTacticLists::Bushes().size());
    // Starts as the level's number of bushes, which is what a save writes; a load overwrites it
    // with the number in the record.
    u32 bushCount = bushes;
    if (!f.Count("TFArtificialMalignity bushValues", bushCount, 4))
        return false;
    // The values are matched to bushes by index alone, so the numbers must be equal. With 12
    // bushes in the level and 9 values in the record, nothing would tell which bushes the 9 belong
    // to.
    if (reading && bushCount != bushes)
        return TFSaveFields::Refuse("TFArtificialMalignity bushValues", "bush values of another level");
    // Makes every index below valid for a soldier whose values were never set up or are too few;
    // the added ones are 0.
    if (!reading)
        bushValues.resize(bushes, 0);
    // The values are read into a buffer and handed over after the last one, so a record that
    // breaks off halfway leaves the old bush values whole.
    std::vector<u32> values(bushCount, 0);
    for (u32 i = 0; i < bushCount; ++i)
    {
        values[i] = reading ? 0 : bushValues[i];
        if (!f.Plain("TFArtificialMalignity bushValues", values[i]))
            return false;
    }
    if (reading)
    {
        bushValues = values;
        bushValuesChanged = 1;
    }

    // The seek route by seek point ids.
    bool routeHasA = false, routeHasB = false;
    // Empty entries are dropped before the count is taken, so that count and ids agree. This
    // alters the live route during a save. The index stands still after a removal because the next
    // entry has moved into its place.
    if (!reading)
        for (i32 i = 0; i < seekRoute.GetCount();)
        {
            if (*seekRoute.GetAt(i) == nullptr)
                seekRoute.RemoveAt(i);
            else
                ++i;
        }
    u32 routeCount = static_cast<u32>(seekRoute.GetCount());
    if (!f.Count("TFArtificialMalignity seekRoute", routeCount, 4))
        return false;
    if (reading)
        seekRoute.Clear();
    for (u32 i = 0; i < routeCount; ++i)
    {
        u32 id = reading ? 0 : seekId(*seekRoute.GetAt(static_cast<i32>(i)));
        if (!f.Plain("TFArtificialMalignity seekRoute", id))
            return false;
        if (!reading)
            continue;
        // The own points come later in the record, so here it is only noted that the route
        // contained them. An id outside the table, the one for no point included, is left out of
        // the route without failing the load.
        if (id == kOwnSeekPointA)
            routeHasA = true;
        else if (id == kOwnSeekPointB)
            routeHasB = true;
        else if (id < seekTable.size())
            seekRoute.Append(seekTable[id].get());
    }
    // Kept as an id for now: it may name an own point, which does not exist until the loop below
    // has read it.
    u32 currentId = reading ? 0 : seekId(currentSeekPoint);
    if (!f.Plain("TFArtificialMalignity currentSeekPoint", currentId) || !directions())
        return false;
    // Each own point is a flag, followed by its data only if the flag is set. Resetting destroys
    // the old object, to which the route and the current seek point hold plain pointers: the route
    // has been emptied above, and the current point is assigned anew below.
    for (std::unique_ptr<TFSeekPoint>* own : {&ownSeekPointA, &ownSeekPointB})
    {
        u8 present = *own ? 1 : 0;
        if (!f.Flag("TFArtificialMalignity ownSeekPoint", present))
            return false;
        if (reading)
        {
            own->reset();
            if (present)
                *own = std::make_unique<TFSeekPoint>();
        }
        if (present && !Nested((*own)->SerializeAllData(file)))
            return false;
        // Set after the point's data has been read, so this id wins over anything the data brought
        // along.
        if (reading && present)
            (*own)->id = own == &ownSeekPointA ? kOwnSeekPointA : kOwnSeekPointB;
    }
    if (reading)
    {
        // Point A returns to the front and point B to the end, the places where a search puts
        // them. A route saved as 1111, 4, 7, 2222 is first read as 4, 7 and becomes A, 4, 7, B
        // here. A noted point whose flag was not set is left out.
        if (routeHasA && ownSeekPointA)
            seekRoute.InsertAt(ownSeekPointA.get(), 0);
        if (routeHasB && ownSeekPointB)
            seekRoute.Append(ownSeekPointB.get());
        // Stricter than the route: with 40 points in the table, an id of 55 fails the load. An own
        // id whose point is absent simply gives null.
        if (currentId == kNoSeekPoint)
            currentSeekPoint = nullptr;
        else if (currentId == kOwnSeekPointA)
            currentSeekPoint = ownSeekPointA.get();
        else if (currentId == kOwnSeekPointB)
            currentSeekPoint = ownSeekPointB.get();
        else if (currentId < seekTable.size())
            currentSeekPoint = seekTable[currentId].get();
        else
            return TFSaveFields::Refuse("TFArtificialMalignity currentSeekPoint",
                                        "a seek point the level does not have");
    }
    if (!position(seekTarget, "TFArtificialMalignity seekTarget") || !directions())
        return false;
    u32 locations = static_cast<u32>(seekLocations.GetCount());
    if (!f.Count("TFArtificialMalignity seekLocations", locations, 28))
        return false;
    if (reading)
        seekLocations.Clear();
    for (u32 i = 0; i < locations; ++i)
    {
        // The place passes through a copy: a save leaves the list entry alone, and a load appends
        // it only after it has been read in full.
        TFMapLocation at = reading ? TFMapLocation{} : *seekLocations.GetAt(static_cast<i32>(i));
        if (!position(at, "TFArtificialMalignity seekLocations"))
            return false;
        if (reading)
            seekLocations.Append(at);
    }
    // The seek flags stand twice in this block, first and last. Both must stay for the layout to
    // hold, and on load the last one counts.
    if (!f.Plain("TFArtificialMalignity seekFlags", seekFlags) ||
        !f.Plain("TFArtificialMalignity decisionScore", decisionScore) ||
        !f.Flag("TFArtificialMalignity decisionReady", decisionReady) ||
        !f.Plain("TFArtificialMalignity checkCount", checkCount) ||
        !f.Flag("TFArtificialMalignity seekFlagA", seekFlagA) ||
        !f.Flag("TFArtificialMalignity seekFlagB", seekFlagB) ||
        !f.Plain("TFArtificialMalignity baseSpareWord", baseSpareWord) ||
        !f.Plain("TFArtificialMalignity seekFlags", seekFlags))
        return false;
    if (!f.Plain("TFArtificialMalignity courage", courage) || !serial(leftNeighbour) ||
        !serial(rightNeighbour) || !f.Plain("TFArtificialMalignity formationFlagA", formationFlagA) ||
        !f.Plain("TFArtificialMalignity formationFlagB", formationFlagB) ||
        !f.Flag("TFArtificialMalignity alerted", alerted) || !serial(sleepingVictim) ||
        !f.Plain("TFArtificialMalignity decisionFlagB", decisionFlagB) ||
        !f.Plain("TFArtificialMalignity fightTestFlag", fightTestFlag))
        return false;
    if (!position(groupLocation, "TFArtificialMalignity groupLocation") ||
        !f.Plain("TFArtificialMalignity groupDirection", groupDirection) ||
        !f.Flag("TFArtificialMalignity groupToLocation", groupToLocation))
        return false;
    // The casts give both bounds the type of the field they limit.
    if (!position(officerLocation, "TFArtificialMalignity officerLocation") ||
        !f.Range("TFArtificialMalignity resumeState", resumeState, decltype(resumeState)(0),
                 decltype(resumeState)(6)) ||
        !f.Range("TFArtificialMalignity resumeSubstate", resumeSubstate, decltype(resumeSubstate)(0),
                 decltype(resumeSubstate)(253)) ||
        !f.Flag("TFArtificialMalignity officerCallFlag", officerCallFlag) ||
        !f.Plain("TFArtificialMalignity officerWaitCounter", officerWaitCounter) ||
        !f.Plain("TFArtificialMalignity officerWaitLimit", officerWaitLimit))
        return false;
    if (!list(moneyList, ListObjects) || !list(brawlList, ListNPC) || !list(brawlVictims, ListNPC))
        return false;
    if (!serial(coveredArcher) || !serial(shieldBearer) || !list(otherHumans, ListHumans))
        return false;
    // The pointer is exchanged through a local, and the member takes it over only on load, so a
    // save never changes it, even where the local is set to null below.
    TFLine* line = static_cast<TFLine*>(layerObject);
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        if (!Nested(engine->grid.SerializeLayerObjectPointer(file, line)))
            return false;
    }
    else
    {
        // Without an engine there is no grid to name the line by. A save writes 65535 here; a load
        // reads the word, ignores it and leaves the soldier without a line.
        u16 none = 65535;
        if (!f.Plain("TFArtificialMalignity layerObject", none))
            return false;
        line = nullptr;
    }
    if (reading)
        layerObject = line;
    if (!f.Plain("TFArtificialMalignity phalanxDirection", phalanxDirection) ||
        !f.Flag("TFArtificialMalignity phalanxFlag", phalanxFlag) ||
        !f.Flag("TFArtificialMalignity waypointSetPending", waypointSetPending))
        return false;
    if (!SerializeArchery(file))
        return false;
    if (!f.Plain("TFArtificialMalignity archeryPathIndex", archeryPathIndex) ||
        !f.Plain("TFArtificialMalignity archeryPointIndex", archeryPointIndex) ||
        !f.Plain("TFArtificialMalignity archeryStep", archeryStep) ||
        !f.Flag("TFArtificialMalignity decisionFlag", decisionFlag) ||
        !f.Plain("TFArtificialMalignity decisionValue", decisionValue))
        return false;
    // An older record is complete at this point, so this is success and not a failure.
    if (version < ArchiveSearchRecord)
        return true;
    // No count is stored with these codes: changing the number of entries would shift the exit
    // that follows them.
    for (u32& code : searchRecord)
        if (!f.Plain("TFArtificialMalignity searchRecord", code))
            return false;
    // The map exit a leaving recruit runs to: a loaded recruit walks out through it on arrival, as
    // he would have without the save. Older savegames send him to the nearest exit again.
    if (version < ArchiveEntranceExitAndRemarkTurn)
    {
        // 65535 means that no exit is chosen. It is set only on load, because a save in an older
        // format must not make the living soldier forget his exit.
        if (reading)
            leaveExit = 65535;
        return true;
    }
    if (!f.Plain("TFArtificialMalignity leaveExit", leaveExit))
        return false;
    // Checked at once, since the number is an index into the level's exits: with 3 exits, 0 to 2
    // pass and 3 is refused, while 65535 skips the test. Without a grid the index cannot be
    // checked, and the load fails as well.
    if (reading && leaveExit != 65535)
    {
        const TFEngine* engine = TFEngine::GetInstance();
        const TFFastFindGrid* grid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
        if (!grid || leaveExit >= grid->GetMapExits().size())
            return TFSaveFields::Refuse("TFArtificialMalignity leaveExit",
                                        "a map exit the level does not have");
    }
    return true;
}

// Stores two separate things, the position the soldier holds and then the sector he is assigned,
// each as indexes into the level's archery tables. The pointers are looked up by address when
// saving and taken from the tables again when loading, so the tables must be filled, in the same
// order, before a load.
bool TFArtificialMalignity::SerializeArchery(VXFile& file)
{
    const auto& sectors = TFTacticLists::ArcherySectors();
    const bool reading = file.IsReading();
    // The reserved position: its sector's index and its index among that sector's paths.
    u16 sectorIndex = kNoArchery, pathIndex = 0;
    if (!reading && archeryPoint)
    {
        bool found = false;
        // The inner break leaves only the loop over the paths; the test of the found mark ends the
        // loop over the sectors.
        for (size_t s = 0; s < sectors.size() && !found; ++s)
            for (size_t p = 0; p < sectors[s]->paths.size(); ++p)
                if (sectors[s]->paths[p].get() == archeryPoint)
                {
                    sectorIndex = static_cast<u16>(s);
                    pathIndex = static_cast<u16>(p);
                    found = true;
                    break;
                }
        // A position outside the tables has no index. The save fails here, before any archery
        // field is written, rather than record the soldier as having none.
        if (!found)
            return false;
    }
    TFSaveFields f(file);
    if (!f.Plain("TFArtificialMalignity archerySector", sectorIndex))
        return false;
    // The path index follows only when there is a sector, so the record is one word shorter
    // without a position. A load decides by the sector index it has just read.
    if (sectorIndex != kNoArchery)
    {
        if (!f.Plain("TFArtificialMalignity archeryPoint", pathIndex))
            return false;
        if (reading)
        {
            // The sector is tested first: only when it is in range may its list of paths be looked
            // at.
            if (sectorIndex >= sectors.size() || pathIndex >= sectors[sectorIndex]->paths.size())
                return TFSaveFields::Refuse("TFArtificialMalignity archeryPoint",
                                            "an archery position the level does not have");
            archeryPoint = sectors[sectorIndex]->paths[pathIndex].get();
            // The point's reservation is not saved with the level's paths: the archer renews it.
            archeryPoint->occupant = SelfElement();
        }
    }
    else if (reading)
        archeryPoint = nullptr;
    // Saved independently of the position above, so a soldier may have a sector without a position
    // in it.
    u16 reserved = kNoArchery;
    if (!reading && archerySector)
    {
        const auto found = std::find_if(sectors.begin(), sectors.end(),
                                        [&](const std::unique_ptr<TFSectorArchery>& s) { return s.get() == archerySector; });
        // As with the position, a sector missing from the table fails the save.
        if (found == sectors.end())
            return false;
        reserved = static_cast<u16>(found - sectors.begin());
    }
    if (!f.Plain("TFArtificialMalignity archerySector", reserved))
        return false;
    if (reading)
    {
        // The mark for no sector is tested before the range, since in a level with fewer sectors
        // than 666 it would otherwise be refused as a bad index.
        if (reserved == kNoArchery)
            archerySector = nullptr;
        else if (reserved < sectors.size())
            archerySector = sectors[reserved].get();
        else
            return TFSaveFields::Refuse("TFArtificialMalignity archerySector",
                                        "an archery sector the level does not have");
    }
    return true;
}
