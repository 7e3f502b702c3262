#include "game/characters/TFElementActorNPC.h"

// What the other characters ask of NPCs.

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

void TFElementActorNPC::TellAI(TFElement*, u32) {}

void TFElementActorNPC::TellAIWith(TFElement*, u32, const TFElement*) {}

void TFElementActorNPC::TellSoldierAI(TFElement* element, u32 eventId)
{
    if (IsSoldier(element))
        TellAI(element, eventId);
}

bool TFElementActorNPC::IsAILocked(const TFElement*)
{
    return false;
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
