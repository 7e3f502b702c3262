/*
 * Bursts a thrown purse into coins that roll to free spots around its landing point, and keeps the
 * purse on as the unseen holder of their list. The flight belongs to the base projectile; Land
 * ends it, launches each coin, hands it to the engine and lists it, then plays the ground's sound.
 * CollectCoins later turns the coins still in the world and the signed counter into money. Of its
 * own state the purse saves just the counter, because the coins list themselves again on reading.
 */
#include "game/elements/TFElementPurse.h"

#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/elements/TFElementCoin.h"
#include "game/elements/TFElementObjectTemplate.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/sound/TFSound.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"

#include <algorithm>

namespace
{
// How far the coins of a burst purse roll: up to seven tries at a free spot 10 to 41 away.
constexpr u32 kCoinPlacementTries = 7;

bool PurseFailed(VXFile& file)
{
    TFSaveFields(file).Failed("purse");
    return false;
}
} // namespace

TFElementPurse::TFElementPurse(TFElementActorHuman* thrower) : TFElementProjectile(4, thrower)
{
    itemIndex = ItemPurse;
}

bool TFElementPurse::InitFromTemplate(u8 activeByte)
{
    return InitThrownFromTemplate(activeByte, kFlying);
}

// Null and repeated coins are ignored, so CollectCoins cannot pay twice for one coin.
void TFElementPurse::AddCoin(TFElementCoin* coin)
{
    if (coin && std::find(coins.begin(), coins.end(), coin) == coins.end())
        coins.push_back(coin);
}

void TFElementPurse::PlayLandingSound()
{
    TFSound* sound = TFSound::GetInstance();
    if (!sound)
        return;
    // 474 stays for a ground material without a case of its own; material 1, for example, plays
    // 500 instead.
    u32 id = 474;
    switch (GetPlacement().groundMaterial)
    {
    case 0: id = 481; break;
    case 1: id = 500; break;
    case 2: id = 493; break;
    case 7: id = 487; break;
    default: break;
    }
    sound->PlayEffect(id, GetPlacement().mapPoint, 9);
}

void TFElementPurse::Land()
{
    TFElementProjectile::Land();
    TFPositionInterface& pos = GetPlacement();
    TFMapLocation at;
    pos.GetLocation(at);
    TFFastFindGrid* levelGrid = grid;
    // Without a grid, or with a layer beyond its count, the landing point is used as it is and the
    // loop below tries no other spot.
    const bool onLayer = levelGrid && at.layer < levelGrid->GetLayerCount();
    // The coins spill from a spot the thrower could stand on: pushed out of walls when it can be.
    if (onLayer)
    {
        const VXGeoBoundingBox2D footprint = owner ? owner->GetPlacement().footprint : pos.footprint;
        VXGeoBoundingBox2D box = footprint + VXGeoVector2D(at.x, at.y);
        if (levelGrid->ExtractBoxFromObstacles(box, at.layer))
        {
            const VXGeoPoint2D centre = box.GetCenter();
            at.x = centre.x;
            at.y = centre.y;
        }
    }
    TFElementActorNPC::BroadcastNoise(9, at, pos.worldPoint.z, this);

    TFEngine* engine = TFEngine::GetInstance();
    const VXGeoPoint2D from(at.x, at.y);
    for (u32 i = 0; i < kCoinsPerPurse; ++i)
    {
        auto* coin = new TFElementCoin(nullptr);
        if (!coin->InitFromTemplate(1))
        {
            // The coin has not reached the engine or the list yet, so it must be freed here.
            delete coin;
            break;
        }
        coin->SetState(1);
        // Starts at the spill point, so a coin whose seven tries all fail still comes down there.
        TFMapLocation destination = at;
        for (u32 attempt = 0; onLayer && attempt < kCoinPlacementTries; ++attempt)
        {
            VXGeoVector2D step;
            step.SetDirection16(static_cast<u8>(TFRandom::Below(16)), TFPositionInterface::kIsometricFactor);
            const float length = static_cast<float>(TFRandom::Below(32) + 10);
            const VXGeoPoint2D candidate(from.x + step.x * length, from.y + step.y * length);
            // The straight way from the spill point must be open for the purse's footprint, and
            // the end must lie in a sector of the same layer. Failing either test uses up one try.
            if (!levelGrid->CanMoveStraight(from, candidate, at.layer, pos.footprint))
                continue;
            TFSector* sector = nullptr;
            const u16 id = levelGrid->FindSectorOnLayer(candidate, from, at.layer, sector);
            if (id >= 65534 || !sector)
                continue;
            destination.x = candidate.x;
            destination.y = candidate.y;
            destination.sector = sector;
            break;
        }
        const VXGeoVector3D target =
            levelGrid ? levelGrid->LiftPointToFloor(VXGeoPoint2D(destination.x, destination.y), destination.sector)
                      : VXGeoVector3D(destination.x, destination.y, 0.0f);
        // Zero double-ticks lets the climb to height 3 decide the flight time, and the null target
        // means nothing is led.
        coin->Launch(pos.worldPoint, ComputeLaunchVelocity(target - pos.worldPoint, 3.0f, 0.1f, 0, nullptr));
        TFPositionInterface& coinPos = coin->GetPlacement();
        // Set after Launch and before the first Update, so the coin's first step already runs with
        // the layer and sector it is bound for.
        coinPos.layer = destination.layer;
        coinPos.sector = destination.sector;
        coin->Update();
        coin->launchOrigin = destination;
        coin->SetPurse(this);
        if (engine)
            engine->AddElement(coin, false, true);
        AddCoin(coin);
    }
    coinCounter = static_cast<i16>(coinCounter - static_cast<i16>(kCoinsPerPurse));
    PlayLandingSound();
    // The purse stays in the engine, unseen, as the holder of its coins.
    inWorld = 0;
}

bool TFElementPurse::Update()
{
    return UpdateFlyingThenLying(kLying);
}

i32 TFElementPurse::CollectCoins()
{
    // A counter of 2 with three coins in the world gives 20 + 30 = 50. A counter of -5 with the
    // same coins gives -20, which the clamp returns as 0. The 64-bit sum leaves room for the clamp
    // to work.
    i64 amount = static_cast<i64>(kCoinValue) * coinCounter;
    TFEngine* engine = TFEngine::GetInstance();
    for (TFElementCoin* coin : coins)
    {
        if (!coin->inWorld)
            continue;
        amount += kCoinValue;
        coin->taken = 1;
        if (engine)
            engine->RemoveElement(coin, true, true);
        else
            coin->inWorld = 0;
    }
    coins.clear();
    return static_cast<i32>(std::clamp<i64>(amount, 0, 0x7FFFFFFF));
}

bool TFElementPurse::Serialize(VXFile& file)
{
    if (!SerializeClassSignature(file, "TFElementPurse"))
        return PurseFailed(file);
    // The coins still to come out: a free counter, spent by the purse's bursts.
    u16 counter = static_cast<u16>(coinCounter);
    // The signed counter travels as its 16-bit pattern: -5 is written as 65531 and cast back to -5
    // on reading.
    if (!TFSaveFields(file).Plain("TFElementPurse coinCounter", counter))
        return false;
    if (file.IsReading())
    {
        coinCounter = static_cast<i16>(counter);
        // The coins list themselves again as they are read.
        coins.clear();
    }
    return TFElementProjectile::Serialize(file);
}
