// The managers every element borrows from the running level: published when a level is loaded,
// so that the elements its files build find them, and withdrawn when the engine goes. While they
// are out the engine is also the level the walkers' anti-collision steps around, and its grid
// answers the sprites' straight-move test.

#include "game/elements/TFElement.h"
#include "game/engine/TFEngine.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFFrameHolder.h"
#include "game/campaign/TFCampaign.h"
#include "game/campaign/TFMission.h"
#include "game/campaign/TFMissionProfile.h"
#include "game/start/TFStartupRecord.h"
#include "VXLibNG/ReportError.h"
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
    services.suppressBlips = levelFlag;
    // The highlight blend darkens what a sprite's shadow pixels cover: the key is the level's
    // shadow colour, set by the ambiance before any element is made.
    services.ambianceColour = shadowColour;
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
    services.suppressBlips = 0;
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

bool TFEngine::IsInDoorway(const TFElement* element) const
{
    return (element->kind & ElementClassMask) == ElementActor && static_cast<const TFElementActor*>(element)->inDoorway;
}

void TFEngine::CollectObstacles(const TFElement* element, TFIndexedList<TFObstacleLine*>& posts,
                                TFIndexedList<TFMotionEdgeLine*>& walls, const TFElement* asking) const
{
    // The element's obstacle records are its own to place: asking moves them.
    const_cast<TFElement*>(element)->CollectObstacles(posts, walls, asking);
}

bool TFEngine::LoadMissionResources(u32 missionId)
{
    if (levelDatabase.Load(missionId, g_startupRecord.textFolder))
        return true;
    const std::string name = levelDatabase.MakeFileName(missionId);
    ReportError(0, "TFEngine", __LINE__, "Warning: unable to load the resource description for the mission '%s'\n",
                name.c_str());
    return false;
}

TFLevelRecord* TFEngine::GetMissionResources(u32 missionId)
{
    if (missionId == 0)
        if (const TFCampaign* campaign = TFCampaign::GetInstance(); campaign && campaign->GetCurrentMission() &&
                                                                   campaign->GetCurrentMission()->profile)
            missionId = campaign->GetCurrentMission()->profile->id;
    if (TFLevelRecord* record = levelDatabase.Find(missionId))
        return record;
    LoadMissionResources(missionId);
    return levelDatabase.Find(missionId);
}
