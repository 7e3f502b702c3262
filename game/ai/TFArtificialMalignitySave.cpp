// The soldier's savegame record: the working memory of its behaviours after the AI's local
// record. Counts and indexes read are checked against the bytes left and the level's tables.

#include "game/ai/TFArtificialMalignity.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include "game/campaign/TFArchiveVersion.h"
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

constexpr u32 kOwnSeekPointA = 1111;
constexpr u32 kOwnSeekPointB = 2222;
constexpr u32 kNoSeekPoint = 6666;
constexpr u16 kNoArchery = 666;

} // namespace

bool TFArtificialMalignity::SerializeConcreteAI(VXFile& file)
{
    const u32 version = file.GetVersion();
    const bool reading = file.IsReading();
    auto raw = [&](auto& value) { return Transfer(file, &value, sizeof value); };
    auto position = [&](TFMapLocation& location) { return Nested(SerializePosition(&location, file)); };
    auto list = [&](TFIndexedList<TFElementHandle>& l, ListKind kind) { return Nested(SerializeList(l, file, kind)); };
    auto serial = [&](TFElementHandle& handle) { return Nested(SerializeHandleSerial(handle, file)); };
    auto directions = [&]() {
        u32 count = static_cast<u32>(seekDirections.GetCount());
        if (!ReadCount(file, count, 2))
            return false;
        if (reading)
            seekDirections.Clear();
        for (u32 i = 0; i < count; ++i)
        {
            u16 value = reading ? 0 : *seekDirections.GetAt(static_cast<i32>(i));
            if (!raw(value))
                return false;
            if (reading)
                seekDirections.Append(value);
        }
        return true;
    };
    const auto& seekTable = TFTacticLists::SeekPoints();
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
    if (version >= ArchiveMovementTargetAndPendingAlert && !Nested(SerializeStimulus(pendingAlert, file)))
        return false;
    if (version >= ArchiveSpareWord && !raw(spareWord))
        return false;
    if (version >= ArchiveOtherObjectsAndNoisePlace && !list(otherObjects, ListObjects))
        return false;
    if (version >= ArchiveCrowdValue && !raw(crowdValue))
        return false;
    if (version >= ArchiveBlockedRetries && !raw(blockedRetries))
        return false;
    if (version >= ArchiveAleQueueAndPause && !list(aleQueue, ListObjects))
        return false;
    // The alarm's location slot carries the place the soldier left for the ale: a patrol's chief
    // loaded between the ale and his return still walks back to the patrol first.
    if (!raw(confrontDirection) || !position(returnLocation) || !serial(confrontedActor) || !raw(confrontMark) ||
        !serial(soughtActor) || !raw(confronting))
        return false;
    u32 patrols = static_cast<u32>(patrolLocations.size());
    if (!ReadCount(file, patrols, 28))
        return false;
    if (reading)
        patrolLocations.clear();
    for (u32 i = 0; i < patrols; ++i)
    {
        if (reading)
            patrolLocations.push_back(std::make_unique<TFMapLocation>());
        if (!position(*patrolLocations[i]))
            return false;
    }
    if (!raw(reactionSeverity) || !raw(dutySeverity) || !raw(latestEventSeverity) || !raw(alarmKind) || !raw(worryRate))
        return false;
    if (!list(checkList, ListNPC) || !list(seenBodies, ListHumans) || !list(seekActors, ListHumans))
        return false;
    if (!raw(checkListReady) || !raw(startHealthA) || !raw(startHealthB) || !list(seenEnemies, ListHumans))
        return false;
    if (!raw(startMark) || !raw(fightPlacementFlag) || !raw(bushValuesCleared))
        return false;

    // The bush values: one per bush of the level.
    const u32 bushes = static_cast<u32>(TFTacticLists::Bushes().size());
    u32 bushCount = bushes;
    if (!ReadCount(file, bushCount, 4))
        return false;
    if (reading && bushCount != bushes)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "bush values of another level");
        return false;
    }
    if (!reading)
        bushValues.resize(bushes, 0);
    std::vector<u32> values(bushCount, 0);
    for (u32 i = 0; i < bushCount; ++i)
    {
        values[i] = reading ? 0 : bushValues[i];
        if (!raw(values[i]))
            return false;
    }
    if (reading)
    {
        bushValues = values;
        bushValuesChanged = 1;
    }

    // The seek route by seek point ids.
    bool routeHasA = false, routeHasB = false;
    if (!reading)
        for (i32 i = 0; i < seekRoute.GetCount();)
        {
            if (*seekRoute.GetAt(i) == nullptr)
                seekRoute.RemoveAt(i);
            else
                ++i;
        }
    u32 routeCount = static_cast<u32>(seekRoute.GetCount());
    if (!ReadCount(file, routeCount, 4))
        return false;
    if (reading)
        seekRoute.Clear();
    for (u32 i = 0; i < routeCount; ++i)
    {
        u32 id = reading ? 0 : seekId(*seekRoute.GetAt(static_cast<i32>(i)));
        if (!raw(id))
            return false;
        if (!reading)
            continue;
        if (id == kOwnSeekPointA)
            routeHasA = true;
        else if (id == kOwnSeekPointB)
            routeHasB = true;
        else if (id < seekTable.size())
            seekRoute.Append(seekTable[id].get());
    }
    u32 currentId = reading ? 0 : seekId(currentSeekPoint);
    if (!raw(currentId) || !directions())
        return false;
    for (std::unique_ptr<TFSeekPoint>* own : {&ownSeekPointA, &ownSeekPointB})
    {
        u8 present = *own ? 1 : 0;
        if (!raw(present))
            return false;
        if (reading)
        {
            own->reset();
            if (present)
                *own = std::make_unique<TFSeekPoint>();
        }
        if (present && !Nested((*own)->SerializeAllData(file)))
            return false;
        if (reading && present)
            (*own)->id = own == &ownSeekPointA ? kOwnSeekPointA : kOwnSeekPointB;
    }
    if (reading)
    {
        if (routeHasA && ownSeekPointA)
            seekRoute.InsertAt(ownSeekPointA.get(), 0);
        if (routeHasB && ownSeekPointB)
            seekRoute.Append(ownSeekPointB.get());
        if (currentId == kNoSeekPoint)
            currentSeekPoint = nullptr;
        else if (currentId == kOwnSeekPointA)
            currentSeekPoint = ownSeekPointA.get();
        else if (currentId == kOwnSeekPointB)
            currentSeekPoint = ownSeekPointB.get();
        else if (currentId < seekTable.size())
            currentSeekPoint = seekTable[currentId].get();
        else
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "a seek point the level does not have");
            return false;
        }
    }
    if (!position(seekTarget) || !directions())
        return false;
    u32 locations = static_cast<u32>(seekLocations.GetCount());
    if (!ReadCount(file, locations, 28))
        return false;
    if (reading)
        seekLocations.Clear();
    for (u32 i = 0; i < locations; ++i)
    {
        TFMapLocation at = reading ? TFMapLocation{} : *seekLocations.GetAt(static_cast<i32>(i));
        if (!position(at))
            return false;
        if (reading)
            seekLocations.Append(at);
    }
    if (!raw(seekFlags) || !raw(decisionScore) || !raw(decisionReady) || !raw(checkCount) || !raw(seekFlagA) ||
        !raw(seekFlagB) || !raw(baseSpareWord) || !raw(seekFlags))
        return false;
    if (!raw(courage) || !serial(leftNeighbour) || !serial(rightNeighbour) || !raw(formationFlagA) ||
        !raw(formationFlagB) || !raw(alerted) || !serial(sleepingVictim) || !raw(decisionFlagB) || !raw(fightTestFlag))
        return false;
    if (!position(groupLocation) || !raw(groupDirection) || !raw(groupToLocation))
        return false;
    if (!position(officerLocation) || !raw(resumeState) || !raw(resumeSubstate) || !raw(officerCallFlag) ||
        !raw(officerWaitCounter) || !raw(officerWaitLimit))
        return false;
    if (!list(moneyList, ListObjects) || !list(brawlList, ListNPC) || !list(brawlVictims, ListNPC))
        return false;
    if (!serial(coveredArcher) || !serial(shieldBearer) || !list(otherHumans, ListHumans))
        return false;
    TFLine* line = static_cast<TFLine*>(layerObject);
    if (TFEngine* engine = TFEngine::GetInstance())
    {
        if (!Nested(engine->grid.SerializeLayerObjectPointer(file, line)))
            return false;
    }
    else
    {
        u16 none = 65535;
        if (!raw(none))
            return false;
        line = nullptr;
    }
    if (reading)
        layerObject = line;
    if (!raw(phalanxDirection) || !raw(phalanxFlag) || !raw(waypointSetPending))
        return false;
    if (!SerializeArchery(file))
        return false;
    if (!raw(archeryPathIndex) || !raw(archeryPointIndex) || !raw(archeryStep) || !raw(decisionFlag) || !raw(decisionValue))
        return false;
    if (version < ArchiveSearchRecord)
        return true;
    for (u32& code : searchRecord)
        if (!raw(code))
            return false;
    // The map exit a leaving recruit runs to: a loaded recruit walks out through it on arrival, as
    // he would have without the save. Older savegames send him to the nearest exit again.
    if (version < ArchiveEntranceExitAndRemarkTurn)
    {
        if (reading)
            leaveExit = 65535;
        return true;
    }
    if (!raw(leaveExit))
        return false;
    if (reading && leaveExit != 65535)
    {
        const TFEngine* engine = TFEngine::GetInstance();
        const TFFastFindGrid* grid = engine ? &engine->grid : TFFastFindGrid::GetInstance();
        if (!grid || leaveExit >= grid->GetMapExits().size())
        {
            ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s",
                        "a map exit the level does not have");
            return false;
        }
    }
    return true;
}

bool TFArtificialMalignity::SerializeArchery(VXFile& file)
{
    const auto& sectors = TFTacticLists::ArcherySectors();
    const bool reading = file.IsReading();
    // The reserved position: its sector's index and its index among that sector's paths.
    u16 sectorIndex = kNoArchery, pathIndex = 0;
    if (!reading && archeryPoint)
    {
        bool found = false;
        for (size_t s = 0; s < sectors.size() && !found; ++s)
            for (size_t p = 0; p < sectors[s]->paths.size(); ++p)
                if (sectors[s]->paths[p].get() == archeryPoint)
                {
                    sectorIndex = static_cast<u16>(s);
                    pathIndex = static_cast<u16>(p);
                    found = true;
                    break;
                }
        if (!found)
            return false;
    }
    if (!Transfer(file, &sectorIndex, 2))
        return false;
    if (sectorIndex != kNoArchery)
    {
        if (!Transfer(file, &pathIndex, 2))
            return false;
        if (reading)
        {
            if (sectorIndex >= sectors.size() || pathIndex >= sectors[sectorIndex]->paths.size())
                return false;
            archeryPoint = sectors[sectorIndex]->paths[pathIndex].get();
            // The point's reservation is not saved with the level's paths: the archer renews it.
            archeryPoint->occupant = SelfElement();
        }
    }
    else if (reading)
        archeryPoint = nullptr;
    u16 reserved = kNoArchery;
    if (!reading && archerySector)
    {
        const auto found = std::find_if(sectors.begin(), sectors.end(),
                                        [&](const std::unique_ptr<TFSectorArchery>& s) { return s.get() == archerySector; });
        if (found == sectors.end())
            return false;
        reserved = static_cast<u16>(found - sectors.begin());
    }
    if (!Transfer(file, &reserved, 2))
        return false;
    if (reading)
    {
        if (reserved == kNoArchery)
            archerySector = nullptr;
        else if (reserved < sectors.size())
            archerySector = sectors[reserved].get();
        else
            return false;
    }
    return true;
}
