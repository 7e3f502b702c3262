#pragma once

#include "VXLibNG/VXGeoPoint2D.h"
#include "VXLibNG/VXTypes.h"
#include "game/campaign/TFProductionWorld.h"

#include <vector>

class TFCampaign;
class TFGangMember;
class TFLocation;
class TFMission;
class TFSectorScript;
class VXFile;

// One kind of work in the home camp. PCs left standing in the kind's zone when the next mission is
// chosen work there while the band is away; after a won mission the zone yields items, experience,
// healing or, for the relic zone, the relics found so far on show. The camp script binds the zone
// and its drop points each time the camp is loaded; only stock, last yield, the full flag and the
// workers last beyond it.
class TFSectorProduction
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kKindCount = 13;
    static constexpr u32 kBowAction = 1;
    static constexpr u32 kPileSize = 5;
    static constexpr u32 kNoBonus = 0;

    struct Worker
    {
        TFGangMember* member = nullptr;
        VXGeoPoint2D position;
        u16 floorIndex = TFProductionDropPoint::kNoFloor;
    };

    explicit TFSectorProduction(u32 kindValue = 0) : kind(kindValue) {}

    // The zone's production kind becomes the record's kind.
    void SetZone(TFSectorScript* zoneValue, u16 rateValue);
    void AddDropPoint(const TFLocation& location, u16 floorIndex);
    void AddDropPoint(const TFProductionDropPoint& point) { dropPoints.push_back(point); }

    u32 GetWorkerCount() const { return static_cast<u32>(workers.size()); }
    u16 GetLastYield() const { return lastYield; }
    bool IsFull() const { return full != 0; }
    // The first worker whose character is the kind's hero, null for none.
    TFGangMember* FindHeroWorker() const;

    // Counts the stock anew, records the workers, unbinds the zone.
    void Leave(TFProductionWorld& world);
    // One production step after the mission just played (null for none).
    void RunStep(const TFMission* played, const std::vector<u32>& relics, TFProductionWorld& world);

    // Both directions by the archive's mode; members are named by their roster index.
    bool Serialize(VXFile& file, TFCampaign& campaign);

    // The bonus id of the items kinds 0 to 8 make (kNoBonus for the others), the character
    // lookup name of the kind's hero (empty for none), and the saved form's least size.
    static u32 GetBonusId(u32 kind);
    static const char* GetHeroName(u32 kind);
    static constexpr u32 kMinimumSavedBytes = 16 + 4 + 2 + 2 + 2 + 1 + 4;

    u32 kind = 0;
    u16 rate = 0;
    TFSectorScript* zone = nullptr;
    std::vector<TFProductionDropPoint> dropPoints;
    std::vector<Worker> workers;
    u16 stock = 0;
    u16 lastYield = 0;
    u8 full = 0;
};
