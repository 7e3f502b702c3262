// The AI base: construction, the program-wide data, the owner queries and the console switches.

#include "game/ai/TFArtificialIntelligence.h"

#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/sound/TFSound.h"
#include "game/start/TFConsole.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFSectorBuilding.h"
#include "VXLibNG/ReportError.h"

#include <cstdarg>
#include <cstdio>

// Gives an NPC's mind its shared ground: one record common to the whole program, the current tick,
// and the route by which actions reach the sequences. Global hands out that record, and the
// resets, Report, Now and the console handlers work on it directly, so a change made through one
// is seen by the others. Actor dereferences owner, so the queries test owner first, while
// LaunchAction needs it set once a manager exists. LaunchAction and RetryStalledMove both find
// their sequence manager through Manager.
TFArtificialIntelligence::TFArtificialIntelligence() = default;

TFArtificialIntelligence::~TFArtificialIntelligence() = default;

// The cast goes sideways, from the element to the AI base of the same object, and needs the
// run-time type. A null element gives null, as does one without an AI.
TFArtificialIntelligence* TFArtificialIntelligence::Of(TFElement* element)
{
    return dynamic_cast<TFArtificialIntelligence*>(element);
}

TFArtificialIntelligence::Globals& TFArtificialIntelligence::Global()
{
    // Built on the first call, so code that runs during static initialisation can already use it.
    static Globals globals;
    return globals;
}

void TFArtificialIntelligence::ResetAlertCounters()
{
    for (u16& counter : Global().alertCounters)
        counter = 0;
    // The music picks its next mood from them when a piece ends.
    TFSound::SetAlertCounters(Global().alertCounters);
}

void TFArtificialIntelligence::ResetGlobals()
{
    Globals& g = Global();
    // The clock pointer is carried across the reset, so a time source installed by a test or tool
    // still drives Now afterwards.
    const u32* clock = g.clock;
    g.nesting = 0;
    g.droppedEvents = 0;
    g.levelsPastNesting = 0;
    g.enemiesFrozen = g.soldiersStupid = g.invisibility = g.showAttributes = g.showRemarkLog = 0;
    ResetAlertCounters();
    g.sideFlags[0] = g.sideFlags[1] = 0;
    g.levelValueA = g.levelValueB = 0;
    g.remarkVariant = 0;
    g.buildingSetUp.Clear();
    ForgetRemarks();
    g.remarkLog.clear();
    g.lastReport.clear();
    g.clock = clock;
}

void TFArtificialIntelligence::Report(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters and the terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Global().lastReport = text;
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    // The line reported is this one, not the caller's.
    ReportError(0, "TFartificialintelligence", __LINE__, "%s", text);
}

u32 TFArtificialIntelligence::Now()
{
    // A running engine takes precedence over the installed clock; with neither, time stands at 0.
    if (const TFEngine* engine = TFEngine::GetInstance())
        return engine->GetTick();
    const u32* clock = Global().clock;
    return clock ? *clock : 0;
}

TFSequenceManager* TFArtificialIntelligence::Manager() const
{
    // The owner test must come first, because Actor dereferences it.
    if (owner && Actor().sequenceManager)
        return Actor().sequenceManager;
    return TFSequenceManager::GetInstance();
}

void TFArtificialIntelligence::RetryStalledMove()
{
    // Without a manager nothing counts as pending, so the check still counts as a still one.
    TFSequenceManager* manager = Manager();
    if (manager && manager->IsElementPending(&Actor(), 0))
    {
        movementValueB = 0;
        return;
    }
    // Three still checks are counted; the fourth acts.
    if (movementValueB < 3)
    {
        ++movementValueB;
        return;
    }
    // Cleared before acting, so the count starts afresh: checks take it 0, 1, 2, 3, then back to
    // 0. A target without a sector is no walk to repeat, so the event is sent instead.
    movementValueB = 0;
    if (movementTarget.sector)
        MoveTo(movementTarget, movementValueA, 1.0f);
    else
        SendEvent(EventCouldntReachPoint);
}

bool TFArtificialIntelligence::IsSoldier() const
{
    // Only the low five bits of kind are compared; higher bits do not affect the answer.
    return owner && (Actor().kind & 31) == ElementSoldier;
}

bool TFArtificialIntelligence::IsCivilian() const
{
    return owner && (Actor().kind & 31) == ElementCivilian;
}

void TFArtificialIntelligence::LaunchAction(u32 actionCode, i64 parameter0)
{
    TFSequenceManager* manager = Manager();
    if (!manager)
        return;
    auto* element = new TFSequenceElementGeneric(1, actionCode, &Actor());
    // A negative value means no parameter. The 64-bit type leaves room for that beside the full
    // u32 range, so 4294967295 is still passed on.
    if (parameter0 >= 0)
        element->SetParam(0, static_cast<u32>(parameter0));
    manager->LaunchElement(element);
}

const TFWayPoint* TFArtificialIntelligence::CurrentWayPoint() const
{
    const TFWayPointSet* set = path.GetSet();
    // The index may stand past the end: in a set of 3, indices 0 to 2 give a waypoint and 3 gives
    // null. The set keeps ownership of the result.
    if (!set || path.GetCurrent() >= set->size())
        return nullptr;
    return (*set)[path.GetCurrent()].get();
}

u32 TFArtificialIntelligence::WayPointCount() const
{
    const TFWayPointSet* set = path.GetSet();
    return set ? static_cast<u32>(set->size()) : 0;
}

// --- Console switches ---

void TFArtificialIntelligence::InstallConsoleCommands(TFConsole& console)
{
    // Each switch toggles one program-wide byte; the reply follows the new state.
    auto toggle = [](u8& flag) { return (flag = flag ? 0 : 1) != 0; };
    // The handler holds its own copy of the lambda, as it outlives this function, and looks the
    // byte up at each call.
    console.SetHandler("GOLDENEYE", [toggle](TFConsole& out, u32, char**)
                       { out.Printf("%s", toggle(Global().invisibility) ? "Invisibility On." : "Invisibility Off."); });
    console.SetHandler("AI", [toggle](TFConsole& out, u32, char**)
                       { out.Printf("%s", toggle(Global().showAttributes) ? "Attributes displayed" : "Attributes hidden"); });
    console.SetHandler("BABYLON", [toggle](TFConsole& out, u32, char**)
                       {
                           out.Printf("%s", toggle(Global().showRemarkLog)
                                                ? "Patati Patata Bla Bla Laber Rhabarber Patatitata..."
                                                : "Shht !");
                       });
    console.SetHandler("FREEZE", [toggle](TFConsole& out, u32, char**)
                       {
                           out.Printf("freeze");
                           out.Printf("%s", toggle(Global().enemiesFrozen) ? "Enemies frozen." : "Enemies defrosted.");
                       });
    console.SetHandler("GLITTER QUEEN", [toggle](TFConsole& out, u32, char**)
                       {
                           out.Printf("Glitter Queen");
                           out.Printf("%s", toggle(Global().soldiersStupid) ? "Soldiers are stupid !"
                                                                             : "Soldiers are smart !");
                       });
}
