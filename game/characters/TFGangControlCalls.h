#pragma once

#include "game/characters/TFActorPassageUser.h"
#include "game/engine/TFEngineControlCalls.h"

class TFEngine;
class TFSequence;
class TFElementActorPC;

// The player control's answers on a level with the gang: the questions go to the PCs and the
// actors themselves, and the orders a click builds become real sequences launched through the
// level's sequence manager (or stored in a PC's action slot while the player prepares).
class TFGangControlCalls : public TFEngineControlCalls
{
public:
    explicit TFGangControlCalls(TFEngine& engine) : m_engine(engine) {}

    // --- Characters ---
    bool IsSelectable(TFElement* pc) override;
    bool IsHero(TFElement* e) override;
    void Speak(TFElement* e, u16 remark) override;
    u16 GetSelectedAction(TFElement* e) override;
    void SetSelectedAction(TFElement* e, u16 action) override;
    u16 GetActionState(TFElement* e) override;
    bool HasAction(TFElement* e, u16 action) override;
    bool HasSkill(TFElement* e, u16 skill) override;
    bool IsMoving(TFElement* e) override;
    bool GetProfileFlag(TFElement* e) override;
    void CancelActions(TFElement* e, u16 state) override;
    void InterruptCurrentAction(TFElement* e) override;
    VXGeoBoundingBox2D GetFootprint(TFElement* e) override;
    VXGeoBoundingBox2D GetBoundingBox(TFElement* e) override;
    bool GetMotionDirection(TFElement* e, VXGeoVector2D& direction) override;
    float GetStepSpeed(TFElement* e) override;
    TFElement* GetFightPartner(TFElement* e) override;
    u16 GetThrustReach(TFElement* e, u32 thrust) override;
    bool IsFightLinked(TFElement* e, TFElement* other) override;
    const TFPassageUser* GetPassageUser(TFElement* e) override;
    u32 CanReach(TFElement* e, TFElement* target, u32& shotKind) override;
    u16 GetAimValue(TFElement* e, const VXGeoPoint2D& point) override;
    void RequestGauges(TFElement* e) override;
    bool IsThrowInRange(TFElement* e, u32 kind, const VXGeoVector3D& point, TFElement* target) override;

    // --- Action slots ---
    bool HasSlotOrder(TFElement* e, u16 slot) override;
    void LaunchSlotOrder(TFElement* e, u16 slot) override;
    void ClearSlotOrder(TFElement* e, u16 slot) override;
    void RemovePreparedSlot(TFElement* e, u16 slot) override;
    void PendingToSelected(TFElement* e) override;
    void CommitSelectedAction(TFElement* e) override;
    void ClearFlaggedSlots(TFElement* e) override;
    bool EmptyPendingTargets(TFElement* e) override;
    void SetActionSlot(TFElement* e, u16 kind, u16 slot, i32 titbit, TFElement* target, u32 flag) override;
    void SetSlotSequences(TFElement* e, const TFControlOrder& order, u16 slot, i32 titbit) override;
    float GetAnimationReach(TFElement* e, u32 animation) override;
    void StartActionSequence(TFElement* e, const TFControlStep& step, bool run, float distance, u16 titbitParameter,
                             u32 flags) override;

    // --- Elements ---
    void Interact(TFElement* e, const VXGeoPoint2D& p, u32 flag, TFElement* actor) override;
    u16 GetInteraction(TFElement* e, TFElement* actor) override;

    // --- Sequences ---
    bool Launch(const TFControlOrder& order) override;

    // The sequence of the steps, levels counting up from 1; null when a path movement in it
    // cannot be built (nothing is left over then).
    TFSequence* BuildSequence(const std::vector<TFControlStep>& steps);

private:
    // The element of one step at a level; path movements are added by the sequence itself.
    bool AddStep(TFSequence& sequence, const TFControlStep& step, u16& level);
    TFEngine& m_engine;
    // The last actor asked about passages, as they see it.
    TFActorPassageUser m_passageUser;
};
