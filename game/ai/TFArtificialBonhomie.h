#pragma once

#include "game/ai/TFArtificialIntelligence.h"

// The mind of a townsperson: the civilian AI on the shared AI base. A civilian never fights,
// searches or chases: an enemy in sight makes it stare, run to the nearest soldier of its side to
// raise the alarm and then flee; a body makes it mourn and do the same; the hero is admired;
// children come to a whistle and run from a soldier chasing them.
class TFArtificialBonhomie : public virtual TFArtificialIntelligence
{
    template <class> friend struct TFSavedMembersProbe;

public:
    TFArtificialBonhomie();
    ~TFArtificialBonhomie() override = default;

    // --- The AI interface ---
    void ReturnToDuty(u32 mode) override;
    void PlayLookSequence(u32) override {}
    bool SerializeConcreteAI(VXFile& file) override;
    // The level file's 6-byte settings: profile index, class mode, mission flag.
    u32 SerializeSettings(VXFile* file) override;
    void SetState(u32 newState, u32 newSubstate) override;
    void Start() override;
    void PeriodicCheck(u8 phase) override;
    void EvaluateSituation() override {}
    bool HandleEvent(const TFStimulus* event) override;
    bool TryIdleAction() override { return false; }
    void ReservedHook12(u32, u32) override {}
    void ReservedHook13(u32, u32) override {}
    void SetCivilianFlag(bool flag) override { civilianFlag = flag ? 0 : 1; }
    void ExecuteWaypointCommand(u32, u32, u32) override {}

    // What the civilian actor is (the actor answers from its profile).
    virtual bool IsBeggar() const { return false; }
    virtual bool IsChild() const { return false; }

    // A beggar's pleas: the civilian's share of every tick, handed the NPC's frame phase as its
    // busy value, so that he may plead only on the tick of phase 0, once in 256 ticks.
    void OwnFrameStep(u8 phase) override { BeggarIdleTalk(phase); }
    void BeggarIdleTalk(u8 busy);

    // --- Events (TFArtificialBonhomieEvents.cpp) ---
    bool HandlePerception(const TFStimulus* event);
    bool HandleOtherEvent(const TFStimulus* event);
    void ReactToActorSeen(TFElement* actor);
    void ReactToNoise(const TFMapLocation& location, u32 kind);
    void ReactToBody(TFElement* body);

    // --- Substates (TFArtificialBonhomieSubstates.cpp) ---
    bool AdvanceSubstate(const TFStimulus* event);
    // Sets off toward the cheapest free soldier of the civilian's side; bit 0 of flags: only
    // soldiers a route reaches count, and the detection list is left alone.
    bool RunToAlertSoldiers(u8 flags);
    // A free straight run away from the chaser (otherPerson), widest radius first.
    bool FindEscapePoint(TFMapLocation& out);

    u8 firstStart = 1;
    TFElementHandle spareActor;
    u8 civilianFlag = 1;
    u32 profileIndex = 0;
    u16 begCooldown = 0;
    u16 cryCount = 0;

private:
    void FleeFromLocation(const TFMapLocation& location) { FleeFrom(location.x, location.y, 8, 2); }
    void RaiseReport(const TFMapLocation& location, i32 priority, i32 below);
    bool IsInFight(TFElement* actor) const;
    void AlarmArrival();
    void ChildRun(bool supplemental);
    void StopAndTurnToChaser(u32 ticks);
};
