// The geometry of a rider's charge: the run that passes 40 units beside the target, free of
// obstacles, with no comrade in the stretch of it that holds the passing point.

#include "game/ai/TFArtificialMalignity.h"

#include "VXLibNG/VXGeoPolygon2D.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{

constexpr float kRiderPassing = 40.0f;  // the target is passed at this distance
constexpr float kRiderRunOut = 80.0f;   // the run goes on past the passing point, in stretches of this
constexpr float kRiderCorridor = 65.0f; // the width beside the run kept free of comrades

} // namespace

bool TFArtificialMalignity::IsActorInPolygon(const VXGeoPolygon2D& polygon, u16 layer)
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return false;
    TFElementActorHuman& rider = Actor();
    for (TFElement* element : engine->sideMembers[rider.GetSide() & 1].items)
    {
        if (element == &rider || element->IsDead() || TFElementActorHuman::IsDown(element))
            continue;
        const TFPositionInterface& p = element->GetPlacement();
        if (p.layer == layer && polygon.IsPointInside(p.mapPoint))
            return true;
    }
    return false;
}

bool TFArtificialMalignity::IsChargeCorridorFree(TFElement* target, TFMapLocation& out, u8& close)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (!target || !grid)
        return false;
    TFElementActorHuman& rider = Actor();
    TFPositionInterface& placement = rider.GetPlacement();
    const VXGeoPoint2D p = placement.mapPoint;
    const VXGeoPoint2D t = target->GetPlacement().mapPoint;
    const VXGeoVector2D d(t.x - p.x, (t.y - p.y) * kHeightScale);
    VXGeoVector2D facing;
    facing.SetDirection16(static_cast<u8>(placement.direction & 15), 1.0f);
    if (facing.DotProduct(d) < 0.0f)
        return false;
    const float dist = d.GetLength(1.0f);
    // At exactly 40 the tangent has no length (c = 0) and the turn below would divide by it: a
    // target that close is refused with the closer ones.
    if (dist <= kRiderPassing)
        return false;
    const float c = std::sqrt(1.0f - kRiderPassing * kRiderPassing / (dist * dist));
    VXGeoVector2D n = d.GetRotated90(false, 1.0f);
    n.Normalize(1.0f);
    n = n * (kRiderPassing / c);
    VXGeoVector2D v(d.x + n.x, d.y + n.y);
    v.Normalize(1.0f);
    v = v * (c * dist);
    const VXGeoVector2D mapV(v.x, v.y * kIso);
    const float length = mapV.GetLength(1.0f);
    if (length <= 0.0f)
        return false;
    const VXGeoVector2D unit = mapV / length;
    const VXGeoPoint2D passing(p.x + mapV.x, p.y + mapV.y);
    const VXGeoPoint2D end(passing.x + unit.x * kRiderRunOut, passing.y + unit.y * kRiderRunOut);
    if (!grid->CanMoveStraight(p, end, placement.layer, placement.GetFootprint(0)))
        return false;
    float m = std::fmod(length, kRiderRunOut);
    if (m <= 0.0f)
        m = kRiderRunOut;
    const VXGeoVector2D side = unit.GetRotated90(true, kIso);
    const VXGeoPoint2D k(passing.x - unit.x * m, passing.y - unit.y * m);
    VXGeoPolygon2D corridor;
    corridor.AddBack(k);
    corridor.AddBack(VXGeoPoint2D(k.x + unit.x * kRiderRunOut, k.y + unit.y * kRiderRunOut));
    corridor.AddBack(VXGeoPoint2D(k.x + unit.x * kRiderRunOut + side.x * kRiderCorridor,
                                  k.y + unit.y * kRiderRunOut + side.y * kRiderCorridor));
    corridor.AddBack(VXGeoPoint2D(k.x + side.x * kRiderCorridor, k.y + side.y * kRiderCorridor));
    if (IsActorInPolygon(corridor, placement.layer))
        return false;
    out = GetElementLocation(&rider, 0);
    out.x = end.x;
    out.y = end.y;
    close = length * length < kRiderRunOut * kRiderRunOut ? 1 : 0;
    return true;
}
