/*
 * Works out what one camp zone yields while the band is on a mission. SetZone and AddDropPoint
 * bind the record to the loaded camp; Leave turns the zone's occupants into workers and drops that
 * binding. Serialize carries the workers and stock through a savegame. RunStep pays out by kind
 * and puts the workers back, so the camp must be bound again before it runs, or there is no zone
 * to return them to and nowhere to lay items.
 */
#include "game/campaign/TFSectorProduction.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFCharacterProfile.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFGangMember.h"
#include "game/world/TFLocation.h"
#include "game/world/TFSectorScript.h"

#include <algorithm>

namespace
{

struct ProductionKindRow
{
    // For kinds 9 to 12 this is 0, the same value as kNoBonus.
    u32 bonusId;
    const char* hero;
};

// Worker kinds 0 to 12: the bonus id of the items (0 for the kinds that make none) and the
// lookup name of the hero whose presence raises the yield.
constexpr ProductionKindRow kProductionKinds[TFSectorProduction::kKindCount] = {
    {1, "Tavish des landes"}, {4, "Tavish des landes"}, {5, "Orrin Ashby"}, {11, "Wystan"},
    {12, "Frere Hobb"},       {13, "Frere Hobb"},       {16, "Lady Elsbeth"}, {17, "Wystan"},
    {19, "Frere Hobb"},       {0, "Tavish des landes"}, {0, "Petit Bram"},  {0, "Frere Hobb"},
    {0, ""}};

// The kind comparisons below rely on the table's order: item kinds come first, and the special
// kinds follow with their row numbers.
constexpr u32 kLastItemKind = 8;
constexpr u32 kShootingKind = 9, kFightingKind = 10, kHealingKind = 11, kRelicKind = 12;
// Roster index and two coordinates. The floor index is left out because older archives do not hold
// it, so this is the least a worker takes.
constexpr u32 kSavedWorkerBytes = 4 + 8;

// A null mission or one without a profile counts as 0, so nothing is earned from it.
u32 ProductionValueOf(const TFMission* mission)
{
    return mission && mission->profile ? mission->profile->value9 : 0;
}

} // namespace

u32 TFSectorProduction::GetBonusId(u32 kindValue)
{
    return kindValue < kKindCount ? kProductionKinds[kindValue].bonusId : kNoBonus;
}

// Gives an empty string, not null, for unknown kinds; FindHeroWorker reads its first character
// without a null check.
const char* TFSectorProduction::GetHeroName(u32 kindValue)
{
    return kindValue < kKindCount ? kProductionKinds[kindValue].hero : "";
}

void TFSectorProduction::SetZone(TFSectorScript* zoneValue, u16 rateValue)
{
    zone = zoneValue;
    // Read as thousandths for items and as hundredths for experience and healing.
    rate = rateValue;
    // The zone takes the record's kind: a level's zones start with none (14), and a record taking
    // that from the zone would make nothing ever after.
    if (zone)
        zone->productionKind = kind;
}

void TFSectorProduction::AddDropPoint(const TFLocation& location, u16 floorIndex)
{
    TFProductionDropPoint point;
    point.position = location.point;
    point.layer = location.layer;
    point.sector = location.sector;
    point.floorIndex = floorIndex;
    // The order of adding matters: RunStep fills the points from the first on, and relic n goes to
    // point n.
    dropPoints.push_back(point);
}

TFGangMember* TFSectorProduction::FindHeroWorker() const
{
    const char* hero = GetHeroName(kind);
    // Without this, a kind that has no hero would match a worker whose lookup name is empty.
    if (!*hero)
        return nullptr;
    for (const Worker& worker : workers)
        if (worker.member && worker.member->profile && worker.member->profile->lookupName == hero)
            return worker.member;
    return nullptr;
}

void TFSectorProduction::Leave(TFProductionWorld& world)
{
    // The stock is replaced by what the world still holds, so items taken from the piles or added
    // to them since RunStep are accounted for.
    if (kind <= kLastItemKind)
        stock = static_cast<u16>(world.CountItems(GetBonusId(kind)));
    // With no zone bound, the workers recorded earlier are kept.
    if (zone)
    {
        workers.clear();
        for (const TFProductionWorld::Occupant& occupant : world.GetZoneOccupants(zone))
        {
            // The relic zone records nobody, and the shooting zone takes only occupants with a
            // bow. Those skipped are not put back by RunStep either.
            if (!occupant.member || kind == kRelicKind || (kind == kShootingKind && !occupant.hasBow))
                continue;
            workers.push_back({occupant.member, occupant.position, occupant.floorIndex});
        }
    }
    // Zone and points belong to the camp as loaded now; the next load binds new ones.
    zone = nullptr;
    dropPoints.clear();
}

// Yields depend on the kind and, except for relics, on a won mission. Laying out piles and relics
// and putting workers back happen after any result, or with no mission at all.
void TFSectorProduction::RunStep(const TFMission* played, const std::vector<u32>& relics, TFProductionWorld& world)
{
    const bool won = played && played->state == TFMission::kWon;
    const float production = static_cast<float>(ProductionValueOf(played));
    const bool hero = FindHeroWorker() != nullptr;
    if (kind <= kLastItemKind)
    {
        if (won)
        {
            const float factor = static_cast<float>(rate * 0.001);
            // Grows with the number of workers and is cut to a whole number. Production 10, three
            // workers, the hero among them and rate 500 give 10 * 3 * 1.5 * 0.5 = 22.5, so 22
            // items.
            const double yield = production * static_cast<double>(workers.size()) * (hero ? 1.5 : 1.0) * factor;
            const u16 amount = static_cast<u16>(static_cast<i32>(yield));
            stock = static_cast<u16>(stock + amount);
            // Set on a win only; after another result the figure of the last won mission stays.
            lastYield = amount;
        }
        // The piles are laid out whatever the mission's result; the stock itself stays as it is
        // until the camp is left and counted again.
        u32 remaining = stock;
        // A stock of 12 is laid out as 5, 5 and 2. With two points, 5 and 5 are placed and the
        // other 2 remain in the stock without a pile.
        for (const TFProductionDropPoint& point : dropPoints)
        {
            if (remaining == 0)
                break;
            const u16 pile = static_cast<u16>(std::min<u32>(remaining, kPileSize));
            world.PlaceItems(GetBonusId(kind), pile, point);
            remaining -= pile;
        }
        // Compares with the room on all points: with two points, 10 or more is full. With no
        // points the flag is set as well.
        full = stock >= kPileSize * dropPoints.size() ? 1 : 0;
    }
    else if ((kind == kShootingKind || kind == kFightingKind) && won)
    {
        // Not shared out: each worker who qualifies gets the whole amount. Production 10 with the
        // hero at rate 50 gives 10 * 2 * 0.5 = 10 points.
        const double amount = production * (hero ? 2.0 : 1.0) * (rate * 0.01);
        const u32 points = static_cast<u32>(static_cast<i32>(amount));
        // Fighting trains all the workers as experience 0; shooting trains those with the bow
        // action as experience 1.
        for (const Worker& worker : workers)
            if (worker.member && (kind == kFightingKind || worker.member->HasAction(kBowAction)))
                worker.member->AddExperience(kind == kFightingKind ? 0 : 1, points);
    }
    else if (kind == kHealingKind && won)
    {
        // Also a full amount for each worker, cut to a whole number: production 10 with the hero
        // at rate 50 gives 7.5, so 7.
        const double amount = production * (hero ? 1.5 : 1.0) * (rate * 0.01);
        for (const Worker& worker : workers)
            if (worker.member)
                world.Heal(worker.member, static_cast<u32>(static_cast<i32>(amount)));
    }
    else if (kind == kRelicKind)
    {
        // Stops at the shorter list, so relics beyond the last drop point are not shown.
        for (size_t i = 0; i < relics.size() && i < dropPoints.size(); ++i)
            world.PlaceRelic(relics[i], dropPoints[i]);
    }

    for (const Worker& worker : workers)
    {
        if (!worker.member)
            continue;
        // A worker who cannot be put back is reported, and the loop goes on with the others.
        if (!world.PutBack(worker.member, worker.position, worker.floorIndex, zone, kind))
            ReportError(0, "TFSectorProduction", __LINE__, "ACHTUNG : PC for profile \"%s\" was not found !",
                        worker.member->profile ? worker.member->profile->lookupName.c_str() : "");
    }
    // Comes after the loop, so that it sees the workers in their final places.
    world.ReenterZones();
}

bool TFSectorProduction::Serialize(VXFile& file, TFCampaign& campaign)
{
    const bool reading = file.IsReading();
    if (reading && !PeekClassSignature(file, "TFSectorProduction", 0))
        return TFSaveFields::Refuse("TFSectorProduction signature", "not a production record");
    if (!SerializeClassSignature(file, "TFSectorProduction"))
        return false;
    TFSaveFields f(file);
    // The order of these calls is the order of the fields in the archive. The range check keeps a
    // loaded kind within the 13 rows of the table.
    if (!f.Range("TFSectorProduction kind", kind, 0u, u32(kKindCount - 1)) ||
        !f.Plain("TFSectorProduction rate", rate) || !f.Plain("TFSectorProduction stock", stock) ||
        !f.Plain("TFSectorProduction lastYield", lastYield) || !f.Flag("TFSectorProduction full", full))
        return false;

    u32 count = static_cast<u32>(workers.size());
    if (!f.Count("TFSectorProduction workers", count, kSavedWorkerBytes))
        return false;
    const u32 version = file.GetVersion();
    // Makes empty workers for the loop to fill, so reading and writing share one path.
    if (reading)
        workers.assign(count, Worker());
    for (Worker& worker : workers)
    {
        // The member by his place in the roster read before (one the roster lacks is dropped
        // below); the position is the camp's, which the level being played need not be; the
        // floor is looked up in the camp's list when the worker is put back.
        i32 index = reading ? -1 : campaign.IndexInRoster(worker.member);
        // Starts at -1 when reading and is replaced by the stored index; when writing it is the
        // member's place in the roster.
        if (!f.Plain("TFSectorProduction worker", index) ||
            !f.Coordinate("TFSectorProduction worker position", worker.position.x) ||
            !f.Coordinate("TFSectorProduction worker position", worker.position.y))
            return false;
        if (reading)
            worker.member = campaign.GetRosterMember(index);
        // Three layouts exist: from ArchiveWorkerFloor on a floor index follows the position, at
        // ArchiveWorkerWord an unused word does, and in other versions nothing. Writing uses the
        // first.
        if (!reading || version >= ArchiveWorkerFloor)
        {
            if (!f.Plain("TFSectorProduction worker floorIndex", worker.floorIndex))
                return false;
        }
        else
        {
            if (version == ArchiveWorkerWord)
            {
                u16 ignored = 0;
                // The word is read and discarded so that the next worker starts at the right byte.
                if (!f.Plain("TFSectorProduction worker", ignored))
                    return false;
            }
            worker.floorIndex = TFProductionDropPoint::kNoFloor;
        }
    }
    // Done after the loop, since the records of dropped workers must still be read to reach the
    // data behind them.
    if (reading)
        // A worker whose member the roster lacks cannot be put back: it is dropped.
        workers.erase(std::remove_if(workers.begin(), workers.end(), [](const Worker& w) { return !w.member; }),
                      workers.end());
    return true;
}
