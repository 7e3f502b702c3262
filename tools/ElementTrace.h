/*
 * Turns the running engine into text by difference: one long-lived tracer keeps the last values it
 * saw, compares them with the present ones and writes a line where they differ. A call goes
 * through the ransom, the objects and the PCs, then appends the projectile trace's lines. Call it
 * once per frame on the same instance, since a change undone between two calls leaves no line. The
 * first call has nothing to compare with, so it states ransom, objects and supplies as a baseline.
 */
#pragma once

// The element trace of run_level: the things lying on the level and what happens to them, after
// each frame: objects taken or changed, the ransom money, and the PCs' supplies as they change.
// Runs with a fixed seed print the same, frame for frame.

#include "game/campaign/TFCampaign.h"
#include "game/characters/TFElementActorPC.h"
#include "game/elements/TFElementObject.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/engine/TFEngine.h"
#include "tools/ProjectileTrace.h"

#include <cstdio>
#include <map>
#include <string>

class ElementTrace
{
public:
    // Goes through Lines and so moves the memory on: after calling one for a frame, the other no
    // longer finds that frame's element changes.
    void Print(const TFEngine& engine, u32 frame) { std::fputs(Lines(engine, frame).c_str(), stdout); }

    std::string Lines(const TFEngine& engine, u32 frame)
    {
        std::string out;
        char line[256];
        auto add = [&](const char* format, auto... values)
        {
            // Text beyond 255 characters is cut, and the closing newline would go with it, so
            // formats must stay short.
            std::snprintf(line, sizeof line, format, values...);
            out += line;
        };
        const TFCampaign* campaign = TFCampaign::GetInstance();
        const i32 ransom = campaign ? campaign->GetValue(1) : 0;
        // The first call prints the present amount on both sides, as 500 -> 500; a later rise to
        // 700 prints 500 -> 700.
        if (!m_started || ransom != m_ransom)
            add("element %u ransom %d -> %d\n", frame, m_started ? m_ransom : ransom, ransom);
        m_ransom = ransom;
        for (TFElement* e : engine.allElements.items)
        {
            const auto* object = dynamic_cast<const TFElementObject*>(e);
            if (!object)
                continue;
            const auto* scroll = dynamic_cast<const TFElementScroll*>(object);
            // Anything but a scroll gets status 0.
            Seen now{object->inWorld, object->GetState(), object->taken, scroll ? scroll->GetStatus() : 0u};
            auto found = m_objects.find(object);
            // An object's first sighting gives one full line and skips the comparisons below, so
            // net and nest details can appear from its second sighting on.
            if (found == m_objects.end())
            {
                const VXGeoPoint2D at = object->GetPlacement().mapPoint;
                add("element %u item %u serial %u state %u at %.0f,%.0f%s%s\n", frame, object->GetItemIndex(),
                    object->serial, now.state, static_cast<double>(at.x), static_cast<double>(at.y),
                    now.active ? "" : " (inactive)", scroll ? (now.status == 1 ? " revealed" : " hidden") : "");
                m_objects[object] = now;
                continue;
            }
            Seen& was = found->second;
            // Only the step from not taken to taken is reported; the way back is silent but lets a
            // later taking print again.
            if (now.taken && !was.taken)
                add("element %u item %u serial %u taken\n", frame, object->GetItemIndex(), object->serial);
            if (now.state != was.state)
                add("element %u item %u serial %u state %u -> %u\n", frame, object->GetItemIndex(), object->serial,
                    was.state, now.state);
            if (scroll && now.status != was.status)
                add("element %u scroll serial %u status %u -> %u\n", frame, object->serial, was.status, now.status);
            if (const auto* net = dynamic_cast<const TFElementNet*>(object))
            {
                // Packs both facts into one number to compare: three caught and narrow gives 3 * 2
                // + 1 = 7, three and wide gives 6. An unknown net reads as 0, so an empty, wide
                // one prints nothing at first.
                const u32 shape = static_cast<u32>(net->GetCaught().size()) * 2 + (net->IsNarrow() ? 1 : 0);
                if (shape != m_nets[net])
                    add("element %u net serial %u holds %zu, %s\n", frame, object->serial, net->GetCaught().size(),
                        net->IsNarrow() ? "narrow" : "wide");
                m_nets[net] = shape;
                // The gatherer's hands reach it: it slides to him, though it no longer flies.
                const VXGeoVector3D& drift = net->GetPlacement().velocity;
                const bool gathered = !net->IsInFlight() && (drift.x != 0.0f || drift.y != 0.0f || drift.z != 0.0f);
                // Reports the start of the slide once, not every frame it lasts.
                if (gathered && !m_gathered[net])
                    add("element %u net serial %u gathered\n", frame, object->serial);
                m_gathered[net] = gathered;
            }
            if (const auto* nest = dynamic_cast<const TFElementWaspNest*>(object))
            {
                if (nest->GetWaspCount() != m_swarms[nest])
                    add("element %u nest serial %u wasps %u\n", frame, object->serial, nest->GetWaspCount());
                m_swarms[nest] = nest->GetWaspCount();
            }
            if (now.active != was.active)
                add("element %u item %u serial %u %s\n", frame, object->GetItemIndex(), object->serial,
                    now.active ? "back in the level" : "leaves the level");
            // Writes through the reference into the map, and must come last because the tests
            // above need the old values.
            was = now;
        }
        for (u32 i = 0; i < engine.pcs.Size(); ++i)
        {
            auto* pc = dynamic_cast<TFElementActorPC*>(engine.pcs[i]);
            if (!pc)
                continue;
            for (u32 action : {1u, 4u, 5u, 11u, 12u, 13u, 14u, 16u, 17u, 19u})
            {
                if (!pc->HasAction(action))
                    continue;
                const u16 count = pc->GetAmmunition(static_cast<i32>(action));
                // A missing entry is created as 0, so after the first call a newly seen action
                // prints only if its count isn't 0.
                auto& seen = m_supplies[{pc, action}];
                if (!m_started || seen != count)
                    add("element %u pc %u action %u supplies %u\n", frame, i, action, count);
                seen = count;
            }
            // Health only as it changes: a heal or a meal.
            const i16 health = pc->GetHealth();
            // Uses find instead of [], which would report a first sighting as a change from 0.
            auto known = m_health.find(pc);
            if (known != m_health.end() && known->second != health)
                add("element %u pc %u health %d -> %d\n", frame, i, known->second, health);
            m_health[pc] = health;
        }
        out += m_flights.Lines(engine, frame);
        // Set only at the end, since both the ransom and the supplies test it during the first
        // call.
        m_started = true;
        return out;
    }

private:
    struct Seen
    {
        u8 active = 0;
        u16 state = 0;
        u8 taken = 0;
        u32 status = 0;
    };
    bool m_started = false;
    i32 m_ransom = 0;
    // The maps are looked up but never walked: their order follows addresses, which can differ
    // between runs, while the order of lines comes from the engine's lists.
    std::map<const TFElementObject*, Seen> m_objects;
    std::map<std::pair<const TFElementActorPC*, u32>, u16> m_supplies;
    std::map<const TFElementActorPC*, i16> m_health;
    std::map<const TFElementNet*, u32> m_nets;
    std::map<const TFElementNet*, bool> m_gathered;
    std::map<const TFElementWaspNest*, u32> m_swarms;
    ProjectileTrace m_flights;
};
