#include "game/elements/TFElementCoin.h"

#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/elements/TFElementPurse.h"
#include "game/engine/TFSprite.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

TFElementCoin::TFElementCoin(TFElementActorHuman* thrower) : TFElementProjectile(4, thrower)
{
    itemIndex = ItemCoin;
}

bool TFElementCoin::InitFromTemplate(u8 activeByte)
{
    return InitThrownFromTemplate(activeByte, kFlying);
}

bool TFElementCoin::Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor)
{
    // A coin of a purse not yet taken sends the PC to the purse, which gathers them all.
    if (purse && !purse->taken)
        return purse->Interact(point, flags, actor);
    return TFElementObject::Interact(point, flags, actor);
}

void TFElementCoin::Land()
{
    // The coin lies where it was thrown to (its launch origin), not where the flight's last
    // contact happened to be filed.
    TFPositionInterface& pos = GetPlacement();
    if (launchOrigin.sector)
    {
        pos.sector = launchOrigin.sector;
        pos.layer = launchOrigin.layer;
    }
    TFElementProjectile::Land();
    TFElementActorNPC::BroadcastDetectable(this, kDetectableMoney);
}

bool TFElementCoin::Update()
{
    return UpdateFlyingThenLying(kLying);
}

bool TFElementCoin::Serialize(VXFile& file)
{
    TFElement* purseElement = purse;
    if (!SerializeElementPointer(file, purseElement, "TFElementCoin purse"))
        return false;
    if (file.IsReading())
    {
        // Only a purse may hold the coin: any other element named there is dropped.
        purse = dynamic_cast<TFElementPurse*>(purseElement);
        if (purse)
            purse->AddCoin(this);
    }
    return TFElementProjectile::Serialize(file);
}
