#pragma once

// The scenery part of run_level's element trace: effects, carts and scripted targets as the
// level places them, then what changes: effects switched on or off, carts reaching waypoints,
// targets activated (with the message the level script got) or changing their mask.

#include "game/elements/TFElementFX.h"
#include "game/elements/TFElementMobile.h"
#include "game/elements/TFElementTarget.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFScriptGlobals.h"
#include "game/world/TFPath.h"

#include <cstdio>
#include <map>
#include <string>

class SceneryTrace
{
public:
    void Print(const TFEngine& engine, u32 frame) { std::fputs(Lines(engine, frame).c_str(), stdout); }

    std::string Lines(const TFEngine& engine, u32 frame)
    {
        std::string out;
        char line[256];
        auto add = [&](const char* format, auto... values) {
            std::snprintf(line, sizeof line, format, values...);
            out += line;
        };
        u32 message = 0;
        if (const TFScriptGlobals* globals = TFScriptGlobals::GetCurrent())
            globals->Get(0, message);
        for (TFElement* e : engine.allElements.items)
        {
            const VXGeoPoint2D at = e->GetPlacement().mapPoint;
            if (auto* cart = dynamic_cast<const TFElementMobile*>(e))
            {
                const u32 heading = cart->GetPath() ? cart->GetPath()->GetCurrent() : 0;
                auto [seen, isNew] = m_carts.try_emplace(cart, heading);
                if (isNew)
                    add("scenery %u cart serial %u at %.0f,%.0f heading for waypoint %u\n", frame, cart->serial,
                        static_cast<double>(at.x), static_cast<double>(at.y), heading);
                else if (seen->second != heading)
                    add("scenery %u cart serial %u reaches %.0f,%.0f speed %.2f, heads for waypoint %u\n", frame,
                        cart->serial, static_cast<double>(at.x), static_cast<double>(at.y),
                        static_cast<double>(cart->speed), heading);
                seen->second = heading;
                continue;
            }
            if (auto* target = dynamic_cast<const TFElementTarget*>(e))
            {
                auto [seen, isNew] = m_targets.try_emplace(target, Seen{target->activationCount, target->interactionMask});
                if (isNew)
                    add("scenery %u target serial %u mask 0x%X at %.0f,%.0f%s\n", frame, target->serial,
                        target->interactionMask, static_cast<double>(at.x), static_cast<double>(at.y),
                        target->IsScriptBound() ? " scripted" : "");
                else if (seen->second.count != target->activationCount)
                    add("scenery %u target serial %u activated by code %u from serial %d, level message %u\n", frame,
                        target->serial, target->lastActivation, static_cast<int>(target->lastActivatorSerial), message);
                if (!isNew && seen->second.mask != target->interactionMask)
                    add("scenery %u target serial %u mask 0x%X -> 0x%X\n", frame, target->serial, seen->second.mask,
                        target->interactionMask);
                seen->second = Seen{target->activationCount, target->interactionMask};
                continue;
            }
            if (auto* effect = dynamic_cast<const TFElementFX*>(e))
            {
                auto [seen, isNew] = m_effects.try_emplace(effect, effect->inWorld);
                if (isNew)
                    add("scenery %u effect serial %u %s at %.0f,%.0f%s\n", frame, effect->serial,
                        effect->GetSprite()->GetSpriteName().c_str(), static_cast<double>(at.x),
                        static_cast<double>(at.y), effect->inWorld ? "" : " (off)");
                else if (seen->second != effect->inWorld)
                    add("scenery %u effect serial %u %s\n", frame, effect->serial, effect->inWorld ? "on" : "off");
                seen->second = effect->inWorld;
            }
        }
        return out;
    }

private:
    struct Seen
    {
        u32 count;
        u32 mask;
    };
    std::map<const TFElementMobile*, u32> m_carts;
    std::map<const TFElementTarget*, Seen> m_targets;
    std::map<const TFElementFX*, u8> m_effects;
};
