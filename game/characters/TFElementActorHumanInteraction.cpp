// What a human offers a player character that points at it or acts on it: the treatment of a
// body (reviving a knocked-out companion, lifting a body to bear it away), and the walk up to it
// that every such action of a PC begins with.

#include "game/characters/TFElementActorHuman.h"

#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorNPC.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFPCAction.h"
#include "game/elements/TFActionCode.h"
#include "game/elements/TFHitTestMode.h"
#include "game/elements/TFPosture.h"
#include "game/engine/TFEngine.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/start/TFButtonMessage.h"
#include "game/start/TFMessenger.h"
#include "game/world/TFPositionInterface.h"

#include <cmath>

namespace
{

// Skills of the acting PC.
// The interface message that ends recording a slot.
constexpr u32 kEndRecording = 6;
// Interaction codes: a body to carry, one that cannot be carried, a companion to revive.
constexpr u16 kOfferCarry = 91;
constexpr u16 kOfferCannotCarry = 92;
constexpr u16 kOfferRevive = 93;
// The icons that mark a body in a prepared slot: revive, carry.
constexpr u16 kMarkRevive = 40;
constexpr u16 kMarkCarry = 39;

const TFElementActorPC* ActingPC(const TFElement* actor)
{
    return dynamic_cast<const TFElementActorPC*>(actor);
}

} // namespace

bool TFElementActorHuman::PixelHit(const VXGeoPoint2D& point, u8 blipFlag) const
{
    // Not drawn yet (or no drawing at all): the footprint on the map stands in for the pixels.
    if (renderSurface < 0 || !sprite)
        return GetPlacement().GetBoundingBox().Contains(point);
    return sprite->HitTest(point, static_cast<u32>(renderSurface), blipFlag);
}

bool TFElementActorHuman::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    if (!inWorld)
        return false;
    const TFEngine* engine = TFEngine::GetInstance();
    if (engine && engine->selection.GetCount() > 1 && mode != HitTouch && mode != HitPrepared)
        return false;
    const bool pc = TFElementActorNPC::IsPC(this);
    const bool civilian = TFElementActorNPC::IsCivilian(this);
    if (mode == HitInteract)
    {
        // A companion knocked out (not one the amulet holds asleep), for a PC who revives.
        if (!blip && !IsDead() && GetSide() == 0 && !civilian && knockedOut && !(pc && IsKnockedOut()) &&
            TFElementActorPC::ActorHasSkill(actor, PCActionResuscitate))
            return PixelHit(point, 0);
        // A body to bear away, for a PC who can carry one.
        if (blip || !IsOutOfAction() || posture == PostureCarried || netCount || IsRider() || inPortal ||
            !TFElementActorPC::CanCarryBodies(actor))
            return false;
        return PixelHit(point, 0);
    }
    if (mode != HitPrepared)
        return false;
    // Preparing a slot: any human that one of the acting PC's skills can act on.
    const TFElementActorPC* a = ActingPC(actor);
    if (!a)
        return false;
    const auto* beggar = dynamic_cast<const TFElementActorCivilian*>(this);
    const auto* asNPC = dynamic_cast<const TFElementActorNPC*>(this);
    const bool npc = asNPC != nullptr;
    const bool deadWithMoney = npc && IsDead() && asNPC->money > 0;
    const bool hit =
        (a->CanCarryBodies() && (blip || !IsRider())) ||
        (a->IsVIP() && (blip || (beggar && beggar->IsBeggar()))) ||
        (a->HasSkill(PCActionSearch) &&
         (blip || ((a->IsHero() || !IsVIP()) && (!IsDead() || deadWithMoney)))) ||
        (a->HasSkill(PCActionKillOnGround) &&
         (blip || (!IsDead() && TFElementActorNPC::IsSoldier(this) && !IsVIP()))) ||
        (a->HasSkill(PCActionResuscitate) && (blip || (!IsDead() && !civilian && GetSide() == 0))) ||
        (a->HasSkill(PCActionTie) && (blip || (!IsDead() && npc && !IsVIP() && !IsRider())));
    return hit && PixelHit(point, blip);
}

TFElementSignal* TFElementActorHuman::GetInteraction(TFElement* actor)
{
    auto offer = [this](u16 code, bool outline)
    {
        signal.Post(code, 0, nullptr);
        if (outline)
        {
            outlineRequested = 1;
            outlineColorIndex = 0;
            outlineWidth = 2;
        }
        return &signal;
    };
    const bool companion =
        TFElementActorNPC::IsPC(this) || (TFElementActorNPC::IsSoldier(this) && actor && GetSide() == actor->GetSide());
    if (knockedOut && TFElementActorPC::ActorHasSkill(actor, PCActionResuscitate) && companion)
        return offer(kOfferRevive, true);
    if (!knockedOut && !IsDead())
        return nullptr;
    if (!TFElementActorPC::CanCarryBodies(actor) || posture == PostureCarried)
        return nullptr;
    if (GetProfileFlagC())
        return offer(kOfferCannotCarry, false);
    return offer(kOfferCarry, true);
}

bool TFElementActorHuman::Interact(const VXGeoPoint2D& /*point*/, u32 flags, TFElement* actor)
{
    auto* pc = dynamic_cast<TFElementActorPC*>(actor);
    if (!pc)
        return false;
    const bool companion =
        TFElementActorNPC::IsPC(this) || (TFElementActorNPC::IsSoldier(this) && GetSide() == pc->GetSide());
    if (companion && knockedOut && pc->HasSkill(PCActionResuscitate))
    {
        StartPCAction(pc, new TFSequenceElementTarget(1, ActionRevive, pc, this), flags,
                      static_cast<float>(pc->GetAnimationReach(189)), kMarkRevive, 0);
        return true;
    }
    if ((!IsDead() && !knockedOut) || !TFElementActorPC::CanCarryBodies(pc) || GetProfileFlagC())
        return false;
    StartPCAction(pc, new TFSequenceElementTarget(1, ActionCarryBody, pc, this), flags,
                  static_cast<float>(pc->GetAnimationReach(185)), kMarkCarry, 0x80000);
    return true;
}

void TFElementActorHuman::StartPCSequence(TFElementActorPC* pc, TFSequence* sequence, bool special, float range,
                                        u16 markParameter, u32 movementFlags)
{
    TFMessenger& messenger = TFMessenger::Instance();
    const bool recording = messenger.groupSlotMode != 0;
    TFSequenceManager* manager = TFElementActor::Manager();
    if ((special && !recording) || !manager || (recording && messenger.valueWord >= TFElementActorPC::kSlotCount))
    {
        if (special && !recording)
            pc->InterruptCurrentAction();
        delete sequence;
        return;
    }
    const VXGeoPoint2D from = pc->GetPlacement().mapPoint;
    const VXGeoPoint2D to = GetPlacement().mapPoint;
    TFSequence* first = sequence;
    if (std::hypot(to.x - from.x, to.y - from.y) > range || pc->GetPlacement().sector != GetPlacement().sector)
    {
        const u32 walkStyle = special                          ? WalkStyleRun
                              : pc->posture == PostureCrouched ? WalkStyleCrouched
                                                               : WalkStyleWalk;
        auto* approach =
            new TFSequenceElementMovement(1, ActionApproach, pc, walkStyle, this, range, movementFlags);
        first = new TFSequence();
        approach->AddToSequence(first);
        approach->heldSequence.reset(sequence);
    }
    if (recording)
    {
        TFTitbits* titbits = TFTitbits::GetInstance();
        const i32 mark = titbits ? titbits->AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, this, markParameter, pc,
                                                      special, -1)
                                 : -1;
        pc->SetSlotSequences(first, nullptr, messenger.valueWord, mark);
        TFButtonMessage end(kEndRecording, 0, 0);
        messenger.Dispatch(end);
        return;
    }
    manager->Launch(first);
}

void TFElementActorHuman::StartPCAction(TFElementActorPC* pc, TFSequenceElement* element, u32 flags, float range,
                                      u16 markParameter, u32 movementFlags)
{
    auto* sequence = new TFSequence();
    element->AddToSequence(sequence);
    StartPCSequence(pc, sequence, (flags & 8) != 0, range, markParameter, movementFlags);
}
