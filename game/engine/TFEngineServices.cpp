// The managers every element borrows from the running level: published when a level is loaded,
// so that the elements its files build find them, and withdrawn when the engine goes. While they
// are out the engine is also the level the walkers' anti-collision steps around, and its grid
// answers the sprites' straight-move test.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFFrameHolder.h"
#include "game/engine/TFSpriteLevel.h"
#include "game/world/TFPositionInterface.h"

void TFEngine::PublishElementServices()
{
    TFElementServices& services = TFElement::Services();
    services.sequenceManager = &sequenceManager;
    services.drawManager = drawManager;
    services.grid = &grid;
    services.frameHolder = TFFrameHolder::GetInstance();
    services.pathFinder = pathFinder.get();
    TFPositionInterface::SetHost(this);
    TFSpriteLevel::canMoveStraight = [this](const VXGeoPoint2D& from, const VXGeoPoint2D& to, u16 layer,
                                            const VXGeoBoundingBox2D& footprint)
    { return grid.CanMoveStraight(from, to, layer, footprint); };
}

void TFEngine::WithdrawElementServices()
{
    // Another engine may have published its own since; those stay.
    TFElementServices& services = TFElement::Services();
    if (&TFPositionInterface::GetHost() == this)
        TFPositionInterface::SetHost(nullptr);
    if (services.sequenceManager != &sequenceManager)
        return;
    services.sequenceManager = nullptr;
    services.drawManager = nullptr;
    services.grid = nullptr;
    services.frameHolder = nullptr;
    services.pathFinder = nullptr;
    TFSpriteLevel::canMoveStraight = nullptr;
}

const TFPositionInterface* TFEngine::GetPosition(const TFElement* element) const
{
    return element->GetSprite() ? &element->GetPlacement() : nullptr;
}

bool TFEngine::IsActive(const TFElement* element) const
{
    return element->inWorld != 0;
}

bool TFEngine::HasLinks(const TFElement* element) const
{
    const auto* human = dynamic_cast<const TFElementActorHuman*>(element);
    return human && !human->links.empty();
}

void TFEngine::CollectObstacles(const TFElement* element, TFIndexedList<TFObstacleLine*>& posts,
                                TFIndexedList<TFMotionEdgeLine*>& walls, const TFElement* asking) const
{
    // The element's obstacle records are its own to place: asking moves them.
    const_cast<TFElement*>(element)->CollectObstacles(posts, walls, asking);
}
