/*
 * Numbers the NPCs as their hosts are built and keeps each one's duty post, which
 * ResetViewDirection records from the human's present placement and GetPost hands back as one
 * location.
 */
#include "game/ai/TFArtificialIntelligenceHost.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/world/TFPositionInterface.h"

// The counter comes back by reference, so the first host takes 0, the next 1.
TFArtificialIntelligenceHost::TFArtificialIntelligenceHost() : npcNumber(NextNumber()++) {}

u16& TFArtificialIntelligenceHost::NextNumber()
{
    static u16 counter = 0;
    return counter;
}

void TFArtificialIntelligenceHost::CancelActionsFromAI()
{
    GetHuman().CancelActions(7);
}

void TFArtificialIntelligenceHost::ResetViewDirection()
{
    const TFPositionInterface& p = GetHuman().GetPlacement();
    postDirection.SetDirection16(static_cast<u8>(p.direction & 15), 1.0f);
    postPoint = p.mapPoint;
    postSector = p.sector;
    postLayer = p.layer;
}

TFMapLocation TFArtificialIntelligenceHost::GetPost() const
{
    TFMapLocation post;
    post.x = postPoint.x;
    post.y = postPoint.y;
    post.sector = postSector;
    post.layer = postLayer;
    return post;
}
