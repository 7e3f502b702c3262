#pragma once

// A soldier whose mind only writes down what it is told: each event with its tick and the
// element it names. Its side and its rider flag come from its own profile row.

#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFHumanStatus.h"
#include "game/engine/TFEngine.h"

#include <vector>

class RecordingSoldier : public TFElementActorSoldier
{
public:
    struct Heard
    {
        u32 event;
        u32 tick;
        TFElement* element;
        u16 loudness; // EVENT-HEAR only
    };

    explicit RecordingSoldier(u16 side = 1)
    {
        row.flags = static_cast<u8>(side ? 1 : 0);
        profile = &row;
        status = new TFHumanStatus();
        blip = 0;
        health = 100;
    }
    bool HandleEvent(const TFStimulus* event) override
    {
        const TFEngine* engine = TFEngine::GetInstance();
        const bool hear = event->eventId == NPCEventHear;
        log.push_back({event->eventId, engine ? engine->tick : 0, hear ? nullptr : event->GetElement(0),
                       hear ? event->GetU16(20) : u16(0)});
        return true;
    }
    // The ticks on which an event came.
    std::vector<u32> TicksOf(u32 event) const
    {
        std::vector<u32> ticks;
        for (const Heard& h : log)
            if (h.event == event)
                ticks.push_back(h.tick);
        return ticks;
    }

    TFSoldierProfile row;
    std::vector<Heard> log;
};
