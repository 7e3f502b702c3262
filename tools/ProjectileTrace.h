#pragma once

// The flights of run_level's element trace: each projectile's launch, every frame of its flight
// (its map point and height) and the frame the flight ends, with where it came down.

#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElementProjectile.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFPositionInterface.h"

#include <cstdio>
#include <map>
#include <string>

class ProjectileTrace
{
public:
    std::string Lines(const TFEngine& engine, u32 frame)
    {
        std::string out;
        char line[200];
        for (TFElement* e : engine.allElements.items)
        {
            const auto* p = dynamic_cast<const TFElementProjectile*>(e);
            // Wasps fly about on their own, not along a thrown flight.
            if (!p || p->GetItemIndex() == TFElementProjectile::ItemWasp)
                continue;
            const TFPositionInterface& at = p->GetPlacement();
            auto [it, fresh] = m_flying.try_emplace(p, 0);
            if (fresh)
            {
                std::snprintf(line, sizeof line, "flight %u item %u serial %u launched by serial %d toward direction %u, %zu points\n",
                              frame, p->GetItemIndex(), p->serial, p->GetOwner() ? static_cast<int>(p->GetOwner()->serial) : -1,
                              static_cast<unsigned>(p->direction), p->GetFlightPoints().size() + 1);
                out += line;
            }
            if (p->IsInFlight())
            {
                std::snprintf(line, sizeof line, "flight %u serial %u at %.0f,%.0f height %.0f\n", frame, p->serial,
                              static_cast<double>(at.mapPoint.x), static_cast<double>(at.mapPoint.y),
                              static_cast<double>(at.worldPoint.z));
                out += line;
                it->second = 1;
            }
            else if (it->second != 2)
            {
                std::snprintf(line, sizeof line, "flight %u serial %u ends at %.0f,%.0f layer %d%s\n", frame, p->serial,
                              static_cast<double>(at.mapPoint.x), static_cast<double>(at.mapPoint.y),
                              at.layer == 0xFFFF ? -1 : static_cast<int>(at.layer), p->inWater ? " in water" : "");
                out += line;
                it->second = 2;
            }
        }
        return out;
    }

private:
    // 0 new, 1 flying, 2 ended.
    std::map<const TFElementProjectile*, u8> m_flying;
};
