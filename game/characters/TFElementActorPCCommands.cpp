// What a PC answers under the cursor.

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
#include "game/world/TFSector.h"

namespace
{

// A PC braced with its hands cupped for a partner's foot.
// How near a climber walks to its lifter before it steps on (the step needs it within 40).
constexpr float kStepOnReach = 20.0f;
constexpr u32 kRecordingEnds = 6;
// The icon a recorded deed on a PC shows over it (the engine's mark for a prepared use of a PC).
constexpr u16 kMarkOnPC = 53;
constexpr u32 kSectorHidden = 0x2000;

} // namespace

bool TFElementActorPC::HitTest(const VXGeoPoint2D& point, TFElement* actor, u32 mode)
{
    const TFEngine* engine = TFEngine::GetInstance();
    if (mode != HitSelect && mode != HitPrepared && engine && engine->selection.GetCount() > 1)
        return false;
    // The pixels the PC was last drawn with; a PC not drawn yet is picked by its footprint.
    auto pixels = [&]
    {
        if (renderSurface < 0)
            return GetPlacement().GetBoundingBox().Contains(point);
        return sprite->HitTest(point, static_cast<u32>(renderSurface), 0);
    };
    const bool jumper = actor && ActorHasSkill(actor, PCActionJump);
    const bool carrier = actor && CanCarryBodies(actor);
    switch (mode)
    {
    case HitSelect:
        if (!inWorld || !IsSelectable() || (posture == PostureBraced && jumper))
            return false;
        return pixels();
    case HitInteract:
        if (!inWorld)
            return false;
        if (posture == PostureBraced && jumper && links.empty())
            return pixels();
        // A PC out of action (not netted, not already carried) for one who can carry
        // it; a PC felled by a blow is the human's case: a partner who revives picks him.
        if (IsOutOfAction() && carrier && !netCount && !this->carrier)
            return pixels();
        return TFElementActorHuman::HitTest(point, actor, mode);
    case HitHeal:
    case HitHealAnyPixel:
    {
        const TFSector* sector = GetPlacement().sector;
        if (!inWorld && !(sector && (sector->kind & kSectorHidden)))
            return false;
        // Recording a slot: any living PC may be cared for by the time the slot runs.
        if (TFMessenger::Instance().groupSlotMode != 0)
            return !IsDead() && (mode == HitHealAnyPixel || pixels());
        if (IsDead() || GetHealth() >= 100 || IsKnockedOut() || netCount || posture == PostureCarried)
            return false;
        return mode == HitHealAnyPixel || pixels();
    }
    case HitHelpPartner:
    case HitHelpPartnerAnyPixel:
        if (!inWorld || IsDead())
            return false;
        return mode == HitHelpPartnerAnyPixel || pixels();
    default:
        return TFElementActorHuman::HitTest(point, actor, mode);
    }
}

TFElementSignal* TFElementActorPC::GetInteraction(TFElement* actor)
{
    auto outline = [this]
    {
        outlineRequested = 1;
        outlineColorIndex = 0;
        outlineWidth = 2;
    };
    // Dead, or felled by a blow without being knocked out as a PC: the human's answer (revive).
    if (IsDead() || (knockedOut && !IsKnockedOut()))
        return TFElementActorHuman::GetInteraction(actor);
    if (!IsKnockedOut())
    {
        u16 code = 17;
        if (actor && posture == PostureBraced && ActorHasSkill(actor, PCActionJump))
        {
            outline();
            code = 99;
        }
        pcSignal.Post(code, 0, nullptr);
        return &pcSignal;
    }
    if (!actor || !CanCarryBodies(actor))
        return nullptr;
    signal.Post(91, 0, nullptr);
    outline();
    return &signal;
}

bool TFElementActorPC::Interact(const VXGeoPoint2D& point, u32 flags, TFElement* actor)
{
    auto* other = dynamic_cast<TFElementActorPC*>(actor);
    if (!other || other == this)
        return TFElementActorHuman::Interact(point, flags, actor);
    const bool jumpOnto = posture == PostureBraced && other->HasSkill(PCActionJump);
    const bool carryOff = !jumpOnto && IsKnockedOut() && other->CanCarryBodies();
    if (!jumpOnto && !carryOff)
        return TFElementActorHuman::Interact(point, flags, actor);
    TFMessenger& messenger = TFMessenger::Instance();
    const bool recording = messenger.groupSlotMode != 0;
    // The special click stops the other PC instead (outside recording).
    if ((flags & 8) && !recording)
    {
        other->InterruptCurrentAction();
        return true;
    }
    auto* follow = new TFSequence();
    auto* first = new TFSequence();
    const bool special = (flags & 8) != 0;
    const u16 style = special                                  ? WalkStyleRun
                      : other->GetPosture() == PostureCrouched ? WalkStyleCrouched
                                                               : WalkStyleWalk;
    TFSequenceElementMovement* approach = nullptr;
    if (jumpOnto)
    {
        // The climber walks up, turns to the lifter and steps onto its hands.
        (new TFSequenceElementTarget(1, ActionTurnToTarget, other, this))->AddToSequence(follow);
        (new TFSequenceElementTarget(2, ActionClimbOnLifter, other, this))->AddToSequence(follow);
        approach = new TFSequenceElementMovement(1, ActionApproach, other, style, this, kStepOnReach, 0);
    }
    else
    {
        // The bearer walks to the spot beside the body where the lying pose has its hands to
        // take it by, then lifts it.
        (new TFSequenceElementTarget(1, ActionCarryBody, other, this))->AddToSequence(follow);
        const TFPositionInterface& at = GetPlacement();
        const VXGeoPoint2D beside = sprite ? sprite->GetAnchorPoint() : at.mapPoint;
        approach = new TFSequenceElementMovement(1, ActionApproach, other, style, beside, at.sector, at.layer,
                                                 0.0f, 0);
    }
    approach->AddToSequence(first);
    approach->heldSequence.reset(follow);
    if (recording)
    {
        if (messenger.valueWord >= kSlotCount)
        {
            delete first;
            return true;
        }
        // The recorded deed shows its mark over this PC until the slot runs or is emptied.
        TFTitbits* titbits = TFTitbits::GetInstance();
        const i32 mark = titbits ? titbits->AddTitbit(VXGeoVector3D(), 0, TitbitKindIcon, this, kMarkOnPC, other,
                                                      special, -1)
                                 : -1;
        other->SetSlotSequences(first, nullptr, messenger.valueWord, mark);
        TFButtonMessage end(kRecordingEnds, 0, 0);
        messenger.Dispatch(end);
        return true;
    }
    if (TFSequenceManager* manager = Manager())
        manager->Launch(first);
    else
        delete first;
    return true;
}
