// A fight inside a building moves to its door: the civilians inside flee, the smaller side goes
// out first to places facing the door, and the other side follows, each to a place halfway out
// facing its opponent.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFDoor.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSectorKind.h"

#include <cmath>
#include <vector>

// Turns a fight between two groups in one building into paired fights at a door. The living,
// standing occupants are sorted into civilians, side 1 soldiers, and PCs together with the other
// soldiers. The group that is not larger is handed on as first, the PCs' group on a tie, because
// SetUpDoorFight finds an opponent for each of its members by walking through second. That method
// then chooses a door near first[0] and gives out places, directions and rising numbers through
// OnDoorCombat.
void TFArtificialMalignity::StartBuildingFight()
{
    TFEngine* engine = TFEngine::GetInstance();
    TFSector* sector = Actor().GetPlacement().sector;
    if (!engine || !sector || !(sector->kind & TF_SECTOR_BUILDING))
        return;
    // The fighters pair up in the order they came in: a building's occupant list; another hidden
    // place keeps no such list and is taken in the engine's order.
    std::vector<TFElement*> inside;
    if (const auto* house = dynamic_cast<const TFSectorBuilding*>(sector))
    {
        for (TFElement* element : house->occupants)
            inside.push_back(element);
    }
    else
        for (TFElement* element : engine->allElements.items)
            if (element && element->GetPlacement().sector == sector)
                inside.push_back(element);
    std::vector<TFElementActorHuman*> x, y, z;
    for (TFElement* element : inside)
    {
        TFElementActorHuman* h = HumanOf(element);
        if (!h || h->IsDead() || TFElementActorHuman::IsDown(h))
            continue;
        if ((element->kind & 31) == ElementCivilian)
            z.push_back(h);
        else if ((element->kind & 15) == ElementPC || ((element->kind & 31) == ElementSoldier && h->GetSide() != 1))
            x.push_back(h);
        else if ((element->kind & 31) == ElementSoldier)
            y.push_back(h);
    }
    // This test stands before the civilians are told to flee, so they are left alone when only one
    // side is present.
    if (x.empty() || y.empty())
        return;
    for (TFElementActorHuman* civilian : z)
        if (TFArtificialIntelligence* mind = Of(civilian))
            mind->Flee(8, 0, 2);
    if (x.size() > y.size())
        SetUpDoorFight(y, x);
    else
        SetUpDoorFight(x, y);
}

// Expects first to be no larger than second: its members are reached only by the index running
// over second, so a surplus member would get no order. A sector that is not a TFSectorBuilding
// offers no door list and ends at the cast.
void TFArtificialMalignity::SetUpDoorFight(const std::vector<TFElementActorHuman*>& first,
                                           const std::vector<TFElementActorHuman*>& second)
{
    TFFastFindGrid* grid = TFFastFindGrid::GetInstance();
    if (first.empty() || !grid)
        return;
    auto* building = dynamic_cast<TFSectorBuilding*>(first[0]->GetPlacement().sector);
    if (!building)
        return;
    const VXGeoPoint2D p0 = first[0]->GetPlacement().mapPoint;
    TFDoor* door = nullptr;
    u16 best = 65535;
    for (TFPassage* passage : building->doors)
    {
        auto* d = passage->kind == TFPassage::kDoor ? static_cast<TFDoor*>(passage) : nullptr;
        if (!d || d->state1 != 0 || d->state2 != 0)
            continue;
        // The larger of the two axis distances, cut to whole units: an offset of (12.7, 5.2)
        // counts as 12. On equal values the door earlier in the list stays.
        const u16 norm = static_cast<u16>(static_cast<i32>(
            std::max(std::fabs(d->position.x - p0.x), std::fabs(d->position.y - p0.y))));
        if (!door || norm < best)
        {
            best = norm;
            door = d;
        }
    }
    if (!door)
        return;
    const VXGeoPoint2D inner = door->sectorA == building ? door->pointA : door->pointB;
    const TFSector* outer = door->sectorA == building ? door->sectorB : door->sectorA;
    const u16 outerLayer = door->sectorA == building ? door->layerB : door->layerA;
    const u8 out = VXGeoVector2D(door->position.x - inner.x, door->position.y - inner.y).GetDirection16(kIso);
    const TFMapLocation at{door->position.x, door->position.y, const_cast<TFSector*>(outer), outerLayer};
    const size_t count = first.size();
    for (size_t i = 0; i < second.size(); ++i)
    {
        TFElementActorHuman* s = second[i];
        // If all ten tries fail, both places stay at the door itself and the direction stays
        // straight out.
        TFMapLocation a = at, b = at;
        u8 d = out;
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            // Picks one of seven directions around out, wrapping in the ring of 16: with out 1 and
            // a remainder of 0, 1 - 3 = -2 becomes 14.
            const u8 tried = static_cast<u8>(((TFRandom::Next() % 7) + out - 3) & 15);
            VXGeoVector2D v;
            v.SetDirection16(tried, 1.0f);
            v.y *= kIso;
            // The length is 30 to 93, applied after y was scaled by kIso, so the reach follows the
            // map's slant.
            v = v * static_cast<float>((TFRandom::Next() & 63) + 30);
            const VXGeoPoint2D candidate(door->position.x + v.x, door->position.y + v.y);
            if (grid->CanMoveStraight(door->position, candidate, outerLayer, s->GetPlacement().GetFootprint(0)))
            {
                b.x = candidate.x;
                b.y = candidate.y;
                a.x = door->position.x + v.x * 0.5f;
                a.y = door->position.y + v.y * 0.5f;
                d = tried;
                break;
            }
        }
        TFElementActorHuman* partner;
        if (i < count)
        {
            partner = first[i];
            // Flipping bit 8 gives the opposite of 16 directions, 14 becoming 6, so the partner at
            // the far place looks back towards the door.
            partner->OnDoorCombat(b, static_cast<u16>(d ^ 8), static_cast<u16>(10 * (i + 1)), nullptr);
        }
        else
            partner = first[TFRandom::Next() % count];
        // These numbers start above those of first: with two in first, they get 10 and 20, and
        // second gets 40, 50 and so on. The modulo above relies on first not being empty.
        s->OnDoorCombat(a, d, static_cast<u16>(10 * (count + i + 2)), partner);
    }
}
