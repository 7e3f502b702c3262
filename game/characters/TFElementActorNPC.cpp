#include "game/characters/TFElementActorNPC.h"

#include "game/ai/TFArtificialIntelligence.h"

// What the other characters ask of NPCs. Their events carry the AI's own numbers.
static_assert(u32(NPCEventFitAgain) == u32(EventFitAgain) && u32(NPCEventGotHit) == u32(EventGotHit) &&
              u32(NPCEventStop) == u32(EventStop) && u32(NPCEventEnterSwordFight) == u32(EventEnterSwordFight) &&
              u32(NPCEventNet) == u32(EventNet));

bool TFElementActorNPC::IsNPC(const TFElement* element)
{
    return element && (element->kind & 15) == ElementNPC;
}

bool TFElementActorNPC::IsSoldier(const TFElement* element)
{
    return element && (element->kind & 31) == ElementSoldier;
}

bool TFElementActorNPC::IsCivilian(const TFElement* element)
{
    return element && (element->kind & 31) == ElementCivilian;
}

bool TFElementActorNPC::IsPC(const TFElement* element)
{
    return element && (element->kind & 15) == ElementPC;
}

void TFElementActorNPC::TellAI(TFElement* element, u32 eventId)
{
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
        mind->SendEvent(eventId);
}

void TFElementActorNPC::TellAIWith(TFElement* element, u32 eventId, const TFElement* value)
{
    if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(element))
        mind->SendEventWithValue(eventId, value);
}

void TFElementActorNPC::TellSoldierAI(TFElement* element, u32 eventId)
{
    if (IsSoldier(element))
        TellAI(element, eventId);
}

bool TFElementActorNPC::IsAILocked(const TFElement* element)
{
    const TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(const_cast<TFElement*>(element));
    return mind && mind->locked;
}

void TFElementActorNPC::MarkBrawlVictim(TFElement*) {}

void TFElementActorNPC::SetAIWait(TFElement*, u32) {}

bool TFElementActorNPC::IsCombatTrainer(const TFElement*)
{
    return false;
}

TFElement* TFElementActorNPC::GetAIReference(TFElement*)
{
    return nullptr;
}

float TFElementActorNPC::GetDamageFactor(const TFElementActorHuman*)
{
    return 1.0f;
}

bool TFElementActorNPC::BothSidesPlaced()
{
    return false;
}

void TFElementActorNPC::ForgetMarksOf(TFElementActorHuman*) {}

void TFElementActorNPC::BroadcastDetectable(TFElement*, u32) {}

void TFElementActorNPC::CallOutFromNet(TFElementActorHuman*) {}
