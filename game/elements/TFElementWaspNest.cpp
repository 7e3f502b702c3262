/*
 * Turns a thrown nest into a swarm when it lands: the sprite takes its lying picture, the wasps
 * are filed with the engine and the count is set. Each update asks for the buzz while that count
 * is above zero, and DecrementWaspCount brings it down. The count is saved after the base class's
 * data.
 */
#include "game/elements/TFElementWaspNest.h"

#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFSaveFields.h"
#include "game/elements/TFElementWasp.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/sound/TFSound.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

TFElementWaspNest::TFElementWaspNest() : TFElementProjectile(0, nullptr)
{
    itemIndex = ItemNest;
}

bool TFElementWaspNest::InitFromTemplate(u8 activeByte)
{
    return InitThrownFromTemplate(activeByte, kFlying);
}

void TFElementWaspNest::Land()
{
    TFElementProjectile::Land();
    // A sprite without frames for kLying keeps the animation the base landing left it.
    if (sprite->GetSequenceLength(kLying) != 0)
    {
        animation = kLying;
        sprite->SetAnimation(kLying, GetPlacement().direction & 15);
    }
    TFEngine* engine = TFEngine::GetInstance();
    for (u32 i = 0; i < kSwarmSize; ++i)
    {
        auto* wasp = new TFElementWasp(this);
        if (!wasp->InitFromTemplate(1))
        {
            delete wasp;
            break;
        }
        if (engine)
            engine->AddElement(wasp, false, true);
        else
            delete wasp;
    }
    waspCount = kSwarmSize;
}

bool TFElementWaspNest::Update()
{
    if (!TFElementProjectile::Update())
        return false;
    if (waspCount > 0)
        if (TFSound* sound = TFSound::GetInstance())
            sound->PlayEffect(kBuzz, GetPlacement().mapPoint, 9);
    return true;
}

void TFElementWaspNest::DecrementWaspCount()
{
    // The count is unsigned: a step below zero would wrap and keep the nest buzzing.
    if (waspCount > 0)
        --waspCount;
}

bool TFElementWaspNest::Serialize(VXFile& file)
{
    if (!TFElementProjectile::Serialize(file))
        return false;
    // Older saves hold no count, so nothing is read and waspCount stays as it was.
    if (file.IsReading() && file.GetVersion() < ArchiveImpactPendingAndWaspCount)
        return true;
    return TFSaveFields(file).Range("TFElementWaspNest waspCount", waspCount, 0u, kSwarmSize);
}
