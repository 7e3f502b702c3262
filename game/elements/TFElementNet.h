#pragma once

#include "game/elements/TFElementProjectile.h"
#include "game/world/TFObstacleLine.h"

#include <vector>

class TFElementActorHuman;

// A thrown net: it opens wide over flat open ground (narrow where it would hang over an edge or
// against a wall) and holds every walker it falls on until a comrade takes it off them. A VIP, a
// rider or a PC who carries nets himself spoils the throw: the net drops narrow and empty.
class TFElementNet : public TFElementProjectile
{
    template <class> friend struct TFSavedMembersProbe;

public:
    static constexpr u32 kFlying = 196, kWideOpening = 221, kHolding = 222, kWideEmpty = 195, kFolded = 223,
                         kNarrowOpening = 224, kNarrowEmpty = 225, kStanding = 226;
    static constexpr float kWideRadius = 40.0f, kNarrowRadius = 10.0f;

    explicit TFElementNet(TFElementActorHuman* owner);

    // From the net's template, showing the flying look; false without a template.
    bool InitFromTemplate(u8 activeByte);

    float GetObstacleRadius() const override { return narrow ? kNarrowRadius : kWideRadius; }
    bool HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode) override;
    bool Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor) override;
    bool Update() override;
    bool Serialize(VXFile& file) override;
    void CollectObstacles(TFIndexedList<TFObstacleLine*>& posts, TFIndexedList<TFMotionEdgeLine*>& walls,
                          const TFElement* asking) override;
    void Land() override;

    // Right after the launch: when the net opens and whether the ground lets it open wide.
    void ComputeSpread();
    void CatchCharacters();
    // The net is taken off: everyone it holds is free again once no other net holds him.
    void ReleaseCaughtActors();
    bool IsAnyCaughtActorStruggling() const;

    // Gathered up: folded flat, or standing for a narrow net.
    void ShowGathered() { Show(narrow ? kStanding : kFolded); }
    bool IsNarrow() const { return narrow != 0; }
    bool Holds(const TFElementActorHuman* human) const;
    const std::vector<TFElementActorHuman*>& GetCaught() const { return caught; }
    u32 GetSpreadCountdown() const { return spreadCountdown; }

private:
    void Show(u32 animationNumber);
    void PlaceCaughtNextToNet();
    // The depth the net draws at: as if it stood further up the map by its radius.
    void ComputePlacementDepth();

    TFObstacleLine secondLine;
    std::vector<TFElementActorHuman*> caught;
    u32 spreadCountdown = 0;
    u8 narrow = 0;
    u8 placementPending = 0;
};
