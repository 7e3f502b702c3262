#pragma once

#include "game/campaign/TFProductionWorld.h"

class TFEngine;
class TFElementActorPC;
class TFSightObstacle;

// Camp production in the running level: items are counted among the engine's elements, piles and
// relics become bonus elements at the drop points, and workers are the level's PCs.
class TFEngineProductionWorld : public TFProductionWorld
{
public:
    explicit TFEngineProductionWorld(TFEngine& engine) : m_engine(engine) {}

    u32 CountItems(u32 bonusId) override;
    std::vector<Occupant> GetZoneOccupants(TFSectorScript* zone) override;
    void PlaceItems(u32 bonusId, u16 count, const TFProductionDropPoint& at) override;
    void PlaceRelic(u32 itemCode, const TFProductionDropPoint& at) override;
    bool Heal(TFGangMember* member, u32 amount) override;
    bool PutBack(TFGangMember* member, const VXGeoPoint2D& position, u16 floorIndex, TFSectorScript* zone,
                 u32 kind) override;
    void ReenterZones() override;

    // The index of a floor among the grid's sight obstacles, 65535 for none; and back (null for an
    // index past the list).
    u16 FloorIndexOf(const TFSightObstacle* floor) const;
    TFSightObstacle* FloorAt(u16 index) const;
    // The floor under a map point of a sector (65535 when the sector is no motion area).
    u16 FloorIndexUnder(const VXGeoPoint2D& point, class TFSector* sector) const;

private:
    TFElementActorPC* FindPC(const TFGangMember* member) const;
    void AddBonus(class TFElementBonus* bonus, const TFProductionDropPoint& at);

    TFEngine& m_engine;
};
