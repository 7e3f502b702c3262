/*
 * Flies a wasp that seeks out a soldier, stings him once and disappears. Update is driven by one
 * timer: while it runs the wasp keeps its velocity, and when it reaches zero UpdateTarget and
 * Steer choose the next leg. Coming close to the target starts the sting, which reuses the same
 * timer as a delay before the soldier is made to react and the wasp leaves. The waspAttack flag on
 * the soldier is shared between wasps, so that a soldier already claimed is not picked by another.
 */
#include "game/elements/TFElementWasp.h"

#include "game/ai/TFArtificialIntelligence.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/script/TFSequenceElement.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"

#include <cmath>

namespace
{
constexpr u32 kRemarkSpoiledSwarm = 118;
constexpr u32 kSteerTries = 10;

bool WaspFailed(VXFile& file)
{
    TFSaveFields(file).Failed("wasp");
    return false;
}

float WaspLength(const VXGeoVector3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

VXGeoVector3D WithWaspLength(const VXGeoVector3D& v, float length)
{
    const float l = WaspLength(v);
    // A zero vector has no direction and would divide by zero, so it stays zero. Otherwise (3, 0,
    // 4) with length 10 becomes (6, 0, 8).
    return l > 0.0f ? VXGeoVector3D(v.x * length / l, v.y * length / l, v.z * length / l) : VXGeoVector3D(0, 0, 0);
}

VXGeoVector3D EyeOf(const TFElementActorHuman* human)
{
    VXGeoVector3D eye;
    human->GetEyePoint(eye, human->GetPosture());
    return eye;
}

TFElementActorSoldier* SoldierOf(TFElement* e)
{
    return TFElementActorNPC::IsSoldier(e) ? static_cast<TFElementActorSoldier*>(e) : nullptr;
}

bool IsAppleMarked(const TFElementActorHuman* human)
{
    const auto* soldier = TFElementActorNPC::IsSoldier(human) ? static_cast<const TFElementActorSoldier*>(human) : nullptr;
    return soldier && soldier->appleHitTime > 0;
}
} // namespace

TFElementWasp::TFElementWasp() : TFElementProjectile(0, nullptr)
{
    itemIndex = ItemWasp;
}

TFElementWasp::TFElementWasp(TFElementWaspNest* from) : TFElementWasp()
{
    nest = from;
}

bool TFElementWasp::InitFromTemplate(u8 activeByte)
{
    if (!InitThrownFromTemplate(activeByte, kFlying))
        return false;
    // The wasp starts at the exact world point of its nest; one built without a nest skips this
    // step.
    if (nest)
    {
        CopyPlacement(*nest, false);
        GetPlacement().SetWorldPoint(nest->GetPlacement().worldPoint);
        GetPlacement().Validate();
        SyncFromSprite();
    }
    return true;
}

void TFElementWasp::DropTarget()
{
    // The claim has to be released while target still points at the soldier, or FindTarget would
    // go on passing him over.
    if (auto* soldier = SoldierOf(target))
        soldier->waspAttack = 0;
    target = nullptr;
}

TFElementActorHuman* TFElementWasp::FindTarget()
{
    TFEngine* engine = TFEngine::GetInstance();
    if (!engine)
        return nullptr;
    const VXGeoVector3D here = GetPlacement().worldPoint;
    TFElementActorSoldier* marked = nullptr;
    TFElementActorSoldier* plain = nullptr;
    float markedBest = 0.0f, plainBest = 0.0f;
    // Counting down with the test before the decrement is safe for an unsigned index and for an
    // empty list. Because the distance tests are strict, the soldier met first wins a tie.
    for (u32 i = engine->soldiers.Size(); i-- > 0;)
    {
        TFElementActorSoldier* soldier = SoldierOf(engine->soldiers[i]);
        // Only soldiers of side 1 who are in the world, have no links and are not claimed by a
        // wasp qualify.
        if (!soldier || !soldier->inWorld || soldier->GetSide() != 1 || !soldier->links.empty() || soldier->waspAttack)
            continue;
        const bool isMarked = soldier->appleHitTime > 0;
        const float d = WaspLength(EyeOf(soldier) - here);
        if (d > (isMarked ? kMarkedFindRange : kFindRange))
            continue;
        // A VIP is never chosen, but one within range makes a remark; the range test above keeps
        // distant ones silent.
        if (soldier->IsVIP())
        {
            if (TFArtificialIntelligence* mind = TFArtificialIntelligence::Of(soldier))
                mind->PlayRemark(kRemarkSpoiledSwarm, 0);
            continue;
        }
        if (isMarked && (!marked || d < markedBest))
            marked = soldier, markedBest = d;
        else if (!isMarked && (!plain || d < plainBest))
            plain = soldier, plainBest = d;
    }
    // An apple mark outranks distance: the nearest marked soldier is taken even when an unmarked
    // one is closer.
    return marked ? marked : plain;
}

void TFElementWasp::UpdateTarget()
{
    if (!target)
    {
        target = FindTarget();
        if (auto* soldier = SoldierOf(target))
            soldier->waspAttack = 1;
        // A fresh target is not measured against the chase range until the next call.
        return;
    }
    // The range is picked anew on each call, so a soldier whose apple mark has run out is held to
    // the unmarked range.
    const float range = IsAppleMarked(target) ? kMarkedChaseRange : kChaseRange;
    if (WaspLength(EyeOf(target) - GetPlacement().worldPoint) >= range)
        DropTarget();
}

void TFElementWasp::Steer()
{
    const VXGeoVector3D here = GetPlacement().worldPoint;
    // Without a nest the wasp counts as being at home wherever it is, so the pull back below never
    // applies.
    const VXGeoVector3D home = nest ? nest->GetPlacement().worldPoint : here;
    TFFastFindGrid* levelGrid = grid ? grid : TFFastFindGrid::GetInstance();
    for (u32 attempt = 0; attempt < kSteerTries; ++attempt)
    {
        auto component = [] { return static_cast<float>(static_cast<i32>(TFRandom::Below(11)) - 6); };
        const float x = component(), y = component(), z = component();
        VXGeoVector3D v = WithWaspLength(VXGeoVector3D(x, y, z), kSpeed);
        // Within 20 units of the nest's height the wasp may not descend: the vertical part loses
        // its fraction and its sign, so -2.7 becomes 2.
        if (std::fabs(here.z - home.z) <= 20.0f)
            v.z = std::fabs(std::trunc(v.z));
        // A target replaces the random heading with the straight line to his eyes, which is the
        // same on every try.
        if (target)
            v = EyeOf(target) - here;
        else if (WaspLength(home - here) > 50.0f)
        {
            // The pull grows with distance: 100 units away along one axis adds 8 to that
            // component, 200 units adds 16. The rescaling below changes only the speed, so a
            // distant wasp turns more firmly towards home.
            const VXGeoVector3D back = home - here;
            v = VXGeoVector3D(v.x + 0.08f * back.x, v.y + 0.08f * back.y, v.z + 0.08f * back.z);
        }
        v = WithWaspLength(v, kSpeed);
        const VXGeoVector3D ahead(here.x + 7.0f * v.x, here.y + 7.0f * v.y, here.z + 7.0f * v.z);
        // The heading is accepted only if seven steps along it are unobstructed; with no grid the
        // first try is taken.
        if (!levelGrid || levelGrid->IsLineOfSightFree(here, ahead, 1))
        {
            velocity = v;
            return;
        }
    }
    // Boxed in: the wasp gives up and is gone.
    DropTarget();
    LeaveLevel(0);
}

bool TFElementWasp::Update()
{
    if (!inWorld)
        return false;
    if (timer > 0)
        --timer;
    else if (stinging)
    {
        // The soldier may have died, been knocked out or become linked during the delay, so his
        // state is tested again; the wasp leaves either way.
        if (target && !target->IsDead() && !target->knockedOut && target->links.empty())
        {
            target->CancelActions(5);
            if (TFSequenceManager* manager = TFSequenceManager::GetInstance())
                manager->LaunchElement(new TFSequenceElement(1, kSwatAction, target));
        }
        LeaveLevel(0);
        return false;
    }
    else
    {
        UpdateTarget();
        Steer();
        // Steer may have given up and removed the wasp, which must then neither move nor get a new
        // timer.
        if (!inWorld)
            return false;
        // With a timer of 7 the wasp moves on this update and the next seven before it steers
        // again.
        timer = 7 + TFRandom::Below(3);
    }
    // During the sting delay the wasp stays where it is, even if the soldier walks on.
    if (!stinging)
    {
        TFPositionInterface& pos = GetPlacement();
        previousWorld = pos.worldPoint;
        pos.SetWorldPoint(pos.worldPoint + velocity);
        pos.Validate();
        sprite->SetDepthNextTo(nullptr, 1);
        SyncFromSprite();
    }
    // Contact is tested after every move rather than only when steering, so a target passed in the
    // middle of a leg is still stung.
    if (target && !stinging && WaspLength(EyeOf(target) - GetPlacement().worldPoint) <= 10.0f)
    {
        stinging = 1;
        timer = 1 + TFRandom::Below(60);
    }
    return true;
}

void TFElementWasp::LeaveLevel(u32)
{
    // Leaving twice would take the same wasp off the nest's count twice.
    if (!inWorld)
        return;
    if (TFEngine* engine = TFEngine::GetInstance())
        engine->RemoveElement(this, false, true);
    else
        inWorld = 0;
    if (nest)
        nest->DecrementWaspCount();
}

bool TFElementWasp::Serialize(VXFile& file)
{
    const bool reading = file.IsReading();
    if (!SerializeClassSignature(file, "TFElementWasp"))
        return WaspFailed(file);
    // The pointer helper works on plain TFElement pointers, so both links pass through local
    // copies.
    TFElement* nestSlot = nest;
    TFElement* targetSlot = target;
    if (!SerializeElementPointer(file, nestSlot, "TFElementWasp nest") ||
        !SerializeElementPointer(file, targetSlot, "TFElementWasp target"))
        return false;
    TFSaveFields f(file);
    // The timer counts down from at most 60 frames of a sting.
    if (!f.Flag("TFElementWasp stinging", stinging) || !f.Range("TFElementWasp timer", timer, 0u, 1000u) ||
        !f.Coordinate("TFElementWasp velocity", velocity.x) ||
        !f.Coordinate("TFElementWasp velocity", velocity.y) ||
        !f.Coordinate("TFElementWasp velocity", velocity.z))
        return false;
    if (reading)
    {
        // A loaded element of the wrong type turns into null here instead of being used as a nest
        // or a human.
        nest = dynamic_cast<TFElementWaspNest*>(nestSlot);
        target = dynamic_cast<TFElementActorHuman*>(targetSlot);
    }
    // The base class data follows the wasp's own fields; reading and writing share this order, so
    // changing it would break existing saves.
    return TFElementObject::Serialize(file);
}
