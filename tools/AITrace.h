#pragma once

// The AI trace of run_level: after each frame, every NPC's new history entries (as the debug
// view's history dump words them) and the soldiers' alert counters whenever they change. Runs
// with a fixed seed and paths answered on their tick print the same, frame for frame. A fight
// shows in the fighters' health, each change a line, and in a line for each one knocked out; a
// shield bearer's pairing with the archer he covers shows when it is made or parted.

#include "game/ai/TFArtificialIntelligence.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"

#include <cstdio>
#include <map>
#include <string>

class AITrace
{
public:
    void Print(const TFEngine& engine, u32 frame) { std::fputs(Lines(engine, frame).c_str(), stdout); }

    // The same lines as text, for tests that compare whole runs.
    std::string Lines(const TFEngine& engine, u32 frame)
    {
        std::string out;
        char line[512];
        for (u32 i = 0; i < engine.npcs.Size(); ++i)
        {
            TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(engine.npcs[i]);
            if (!mind)
                continue;
            Seen& seen = m_seen[engine.npcs[i]];
            const u32 fresh = mind->historyTotal - seen.total;
            const i32 count = mind->eventHistory.GetCount();
            // Entries pushed out of the history before they were printed are gone: start with
            // the oldest one still kept.
            for (i32 k = fresh >= static_cast<u32>(count) ? 0 : count - static_cast<i32>(fresh); k < count; ++k)
            {
                const std::string text = TFArtificialIntelligence::GetHistoryLineText(*mind->eventHistory.GetAt(k), seen.speech);
                std::snprintf(line, sizeof line, "ai %u npc %u: %s\n", frame, i, text.c_str());
                out += line;
            }
            seen.total = mind->historyTotal;
            Placements(engine, mind, i, frame, seen, out);
            Pairing(engine, mind, i, frame, seen, out);
        }
        Fighters(engine.pcs, "pc", frame, out);
        Fighters(engine.npcs, "npc", frame, out);
        const u16* counters = TFArtificialIntelligence::Global().alertCounters;
        if (counters[0] != m_counters[0] || counters[1] != m_counters[1] || counters[2] != m_counters[2])
        {
            std::snprintf(line, sizeof line, "ai %u alert counters: %u %u %u\n", frame, counters[0], counters[1],
                          counters[2]);
            out += line;
            for (int k = 0; k < 3; ++k)
                m_counters[k] = counters[k];
        }
        return out;
    }

private:
    // Health and knock-outs, from the first look on: what a level starts with prints nothing.
    void Fighters(const TFElementKindList& list, const char* what, u32 frame, std::string& out)
    {
        char line[128];
        for (u32 i = 0; i < list.Size(); ++i)
        {
            const auto* human = dynamic_cast<const TFElementActorHuman*>(list[i]);
            if (!human)
                continue;
            const Body now{human->GetHealth(), human->knockedOut != 0};
            const auto [it, first] = m_bodies.try_emplace(human, now);
            if (first)
                continue;
            if (now.health != it->second.health)
            {
                std::snprintf(line, sizeof line, "ai %u %s %u health %d\n", frame, what, i, static_cast<int>(now.health));
                out += line;
            }
            if (now.down && !it->second.down)
            {
                std::snprintf(line, sizeof line, "ai %u %s %u knocked out\n", frame, what, i);
                out += line;
            }
            it->second = now;
        }
    }

    struct Body
    {
        i16 health = 0;
        bool down = false;
    };
    std::map<const TFElement*, Body> m_bodies;
    struct Seen
    {
        u32 total = 0;
        TFArtificialIntelligence::SpeechClock speech;
        u32 placements = 0;
        const TFElement* coveredArcher = nullptr;
    };
    std::map<const TFElement*, Seen> m_seen;

    // Each place a fighter chose round his enemies: the place, whom he fights from it, its score.
    void Placements(const TFEngine& engine, TFArtificialIntelligence* mind, u32 npc, u32 frame, Seen& seen,
                    std::string& out)
    {
        auto* soldier = dynamic_cast<TFArtificialMalignity*>(mind);
        if (!soldier || soldier->placementChoices == seen.placements)
            return;
        seen.placements = soldier->placementChoices;
        const TFFightPlacement& p = soldier->lastPlacement;
        std::string opponent = "none";
        for (u32 k = 0; k < engine.pcs.Size(); ++k)
            if (engine.pcs[k] == p.opponent)
                opponent = "pc " + std::to_string(k);
        for (u32 k = 0; k < engine.npcs.Size(); ++k)
            if (engine.npcs[k] == p.opponent)
                opponent = "npc " + std::to_string(k);
        char line[160];
        std::snprintf(line, sizeof line, "ai %u npc %u: placement at (%d, %d) against %s, score %d%s\n", frame, npc,
                      static_cast<int>(p.location.x), static_cast<int>(p.location.y), opponent.c_str(),
                      static_cast<int>(p.score), p.mustMove ? ", walks there" : "");
        out += line;
    }
    // A shield bearer paired with an archer he covers, and the pair parted.
    void Pairing(const TFEngine& engine, TFArtificialIntelligence* mind, u32 npc, u32 frame, Seen& seen,
                 std::string& out)
    {
        auto* soldier = dynamic_cast<TFArtificialMalignity*>(mind);
        const TFElement* archer = soldier ? soldier->coveredArcher.Get() : nullptr;
        if (archer == seen.coveredArcher)
            return;
        seen.coveredArcher = archer;
        char line[128];
        if (!archer)
            std::snprintf(line, sizeof line, "ai %u npc %u: covers no archer\n", frame, npc);
        else
        {
            u32 k = 0;
            while (k < engine.npcs.Size() && engine.npcs[k] != archer)
                ++k;
            std::snprintf(line, sizeof line, "ai %u npc %u: covers archer npc %u\n", frame, npc, k);
        }
        out += line;
    }
    u16 m_counters[3] = {0xFFFF, 0xFFFF, 0xFFFF};
};
