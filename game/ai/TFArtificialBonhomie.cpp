// The civilian mind: construction, its save records, states, the start of the mission, the check
// that unsticks a walker, and the beggar's idle pleas.

#include "game/ai/TFArtificialBonhomie.h"

#include "VXLibNG/ReportError.h"
#include "VXLibNG/VXFile.h"
#include "VXLibNG/VXSerialize.h"
#include "game/campaign/TFArchiveVersion.h"
#include "game/campaign/TFRandom.h"
#include "game/campaign/TFSaveFields.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/characters/TFOrder.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFPositionInterface.h"

#include <initializer_list>

namespace
{

bool BonhomieInList(u32 value, std::initializer_list<u32> values)
{
    for (u32 v : values)
        if (v == value)
            return true;
    return false;
}

} // namespace

TFArtificialBonhomie::TFArtificialBonhomie()
{
    // Class code 2 is what a civilian has until SerializeSettings maps a mode; none of the modes
    // there yields 2.
    state = AIStateDefault;
    classCode = 2;
}

// The order of the fields is the archive format. Archives older than a version gate lack that
// field, which then keeps its present value; the first failure ends the record with false.
bool TFArtificialBonhomie::SerializeConcreteAI(VXFile& file)
{
    const u32 version = file.GetVersion();
    TFSaveFields f(file);
    if (!SerializeClassSignature(file, "TFArtificialBonhomie"))
        return false;
    if (version >= ArchiveCryCount && !f.Plain("TFArtificialBonhomie cryCount", cryCount))
        return false;
    if (version >= ArchiveCampaignHistoryAndBegCooldown &&
        !f.Plain("TFArtificialBonhomie begCooldown", begCooldown))
        return false;
    if (!f.Flag("TFArtificialBonhomie firstStart", firstStart))
        return false;
    if (!Nested(SerializeHandleIndex(spareActor, file)))
        return false;
    return f.Flag("TFArtificialBonhomie civilianFlag", civilianFlag);
}

// Everything is read into locals first, so a record cut short changes no member and returns 0. A
// whole record returns its size, 4 + 1 + 1 = 6 bytes.
u32 TFArtificialBonhomie::SerializeSettings(VXFile* file)
{
    u32 index = 0;
    u8 mode = 0;
    u8 flag = 0;
    if (file->Serialize(&index, 4) != VXFILE_OK || file->Serialize(&mode, 1) != VXFILE_OK ||
        file->Serialize(&flag, 1) != VXFILE_OK)
    {
        ReportError(0, __FILE__, __LINE__, "Serialize failed reason is %s", "settings record cut short");
        return 0;
    }
    profileIndex = index;
    // The top bit is masked off before the mode is mapped: 0x82 gives 2 and so class code 3. An
    // unknown mode leaves classCode as it was.
    switch (mode & 0x7F)
    {
    case 0: classCode = 0; break;
    case 1: classCode = 1; break;
    case 2: classCode = 3; break;
    case 3: classCode = 4; break;
    default: break;
    }
    missionFlag = flag;
    return 6;
}

// The script is asked before state and substate are assigned, so it still meets the old values,
// and a state set during that call is overwritten here. The range tests rest on the numeric order
// of the AIState values.
void TFArtificialBonhomie::SetState(u32 newState, u32 newSubstate)
{
    AppendEventHistory(HistoryStateChange, static_cast<u16>(newSubstate));
    if (newState <= AIStateWondering)
        SetAlertLevel(0, 0);
    else if (newState == AIStateSeeking || newState == AIStateFleeing)
        SetAlertLevel(1, 0);
    TFElementActorHuman& actor = Actor();
    if (newState <= AIStateFleeing && actor.IsScriptCallable())
    {
        // Up to AIStateSeeking the script is told of the civilian itself, beyond that of
        // personTarget. The filter code is 100 plus the state, so state 2 asks with 102.
        const TFElement* about = newState <= AIStateSeeking ? &actor : personTarget.Get();
        actor.AskScriptFilter(TFElementHandle(about).GetWord(), 100 + newState);
    }
    state = newState;
    substate = newSubstate;
}

// A return put off here loses its mode, because HandleEvent answers EventReturnToDuty with
// ReturnToDuty(0).
void TFArtificialBonhomie::ReturnToDuty(u32 mode)
{
    cryCount = 0;
    if (Actor().IsIncapacitated())
    {
        // Out of action: the return waits among the deferred events until the civilian can act.
        AddFlags(2);
        wasBusy = 1;
        SendEvent(EventReturnToDuty);
        return;
    }
    GoBackToDuty(mode);
}

void TFArtificialBonhomie::Start()
{
    TFElementActorHuman& actor = Actor();
    TFPositionInterface& placement = actor.GetPlacement();
    owner->RememberFacing();
    owner->ResetSightRange();
    actor.SetHealth(100, 0, 0);
    // The civilian watches for player characters whatever their side, but for soldiers only when
    // they are of side 0 and it is of side 1. The masks 7, 15 and 31 test ever finer classes of
    // the same kind value.
    if (TFEngine* engine = TFEngine::GetInstance())
        for (TFElement* element : engine->allElements.items)
        {
            if ((element->kind & 7) != ElementHuman)
                continue;
            const bool pc = (element->kind & 15) == ElementPC;
            const bool enemySoldier =
                (element->kind & 31) == ElementSoldier && element->GetSide() == 0 && actor.GetSide() == 1;
            if (pc || enemySoldier)
                owner->AddDetectable(element, 0);
        }
    // ApplyInitialAction comes first in the condition so that it runs in every case, and locked
    // and busyFlags are read after it because it may change them.
    const bool mayGoOn = ApplyInitialAction() && !locked && busyFlags == 0;
    path.SetWayPointSetById(missionValues[0]);
    firstStart = 0;
    owner->ResetViewDirection();
    if (IsBeggar())
        AddFlags(1);
    if (busyFlags == 0 && WayPointCount() > 0)
    {
        if (TFFastFindGrid* grid = TFFastFindGrid::GetInstance())
            path.CheckClearance(placement, *grid);
        onPath = 1;
        timerSubstate = substate;
        if (mayGoOn)
            ReturnToDuty(0);
    }
    else
    {
        onPath = 0;
        if (mayGoOn)
        {
            // The wait is 20 plus 0 to 39, so 20 to 59 ticks, and civilians started together need
            // not act together.
            SetAITimer(20 + TFRandom::Next() % 40);
            SetState(AIStateDefault, SubstateDefaultOnPost);
            timerSubstate = substate;
        }
    }
    startFrame = Now();
}

// Works only on phases 0, 64, 128 and 192.
void TFArtificialBonhomie::PeriodicCheck(u8 phase)
{
    if (phase % 64 != 0)
        return;
    // These are raw substate numbers, so they must follow any renumbering of the substates.
    static const std::initializer_list<u32> walking = {7, 9, 13, 23, 68, 142, 143, 220, 221, 224, 225, 226, 228, 238};
    if (!BonhomieInList(substate, walking) || Actor().GetCurrentActionCode() != 161)
    {
        movementValueB = 0;
        return;
    }
    RetryStalledMove();
}

void TFArtificialBonhomie::BeggarIdleTalk(u8 busy)
{
    if (busy)
        return;
    if (IsBeggar())
    {
        // The cooldown falls once per call that gets past the busy test, not once per tick: at one
        // such call in 256 ticks, a value of 3 lasts 768 ticks.
        if (begCooldown > 0)
            --begCooldown;
        else if (currentRemark == kNoRemark && TFRandom::Next() % 3 == 0)
        {
            // Picks 0, 1 and 2 ask for alms, so three pleas in five do; 3 and 4 give one other
            // remark each.
            const u32 pick = TFRandom::Next() % 5;
            PlayRemark(pick == 3 ? RemarkWhoDidThis : pick == 4 ? RemarkHorrible : RemarkAlms, 0);
        }
    }
    const TFOrder* order = Actor().currentOrder;
    if (order && order->code == 250)
        PlayRemark(RemarkHorrible, 0);
}

// Callers pass below as priority + 1, so an equal or weaker report is replaced and a stronger one
// stands. An enemy (5, 6) replaces a level 5 report, while a body (2, 3) leaves it alone.
void TFArtificialBonhomie::RaiseReport(const TFMapLocation& location, i32 priority, i32 below)
{
    if (reconReport.level < below)
        reconReport.RaiseAlertPoint(priority, location);
}

// Null counts as not fighting.
bool TFArtificialBonhomie::IsInFight(TFElement* actor) const
{
    return actor && actor->GetFightWord() != 0;
}
