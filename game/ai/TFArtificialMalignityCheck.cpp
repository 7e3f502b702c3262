// The route commands that make a soldier check on a comrade: a look-out for him (after which a
// soldier who does not see him goes searching) or a wait until he has passed a waypoint of his
// own route. Broken level data ends the program naming the soldier's place; what depends on the
// game as it runs (what the soldier sees, whether his comrade still walks his route) is reported
// and the command skipped.

#include "game/ai/TFArtificialMalignity.h"

#include "game/campaign/TFRandom.h"
#include "game/characters/TFElementActorHuman.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFHikingGuide.h"
#include "VXLibNG/ReportError.h"

namespace
{

constexpr u32 kNoSync = 65535;

// The waypoint index a synchronisation value names: 0 to 500 directly, above relative to the
// soldier's own current waypoint (1000 = that waypoint), in u16 arithmetic.
u16 SyncIndex(u32 value, u8 ownCurrent)
{
    if (value <= 500)
        return static_cast<u16>(value);
    return static_cast<u16>(ownCurrent + value - 1000u);
}

} // namespace

void TFArtificialMalignity::ExecuteWaypointCommand(u32 comrade, u32 look, u32 sync)
{
    const TFMapLocation here = GetElementLocation(&Actor(), 0);
    const unsigned hx = static_cast<unsigned>(static_cast<int>(here.x));
    const unsigned hy = static_cast<unsigned>(static_cast<int>(here.y));
    auto goOn = [this]
    {
        SetState(AIStateDefault, SubstateDefaultInMacro);
        ExecuteWaypointCommands(0);
    };

    const TFEngine* engine = TFEngine::GetInstance();
    if (!engine || comrade >= engine->soldiers.Size())
    {
        ReportError(1, "TFartificialmalignity", __LINE__,
                    "Waypoint command 'CheckFor' at (%u, %u): Illegal ID for guy to check.", hx, hy);
        return;
    }
    TFElement* other = engine->soldiers[comrade];
    TFArtificialIntelligence* mind = Of(other);
    if (!other || (other->kind & 15) != ElementNPC || !mind)
    {
        ReportError(1, "TFartificialmalignity", __LINE__, "Waypoint command 'CheckFor' at (%u, %u): Can only check NPCs!",
                    hx, hy);
        return;
    }
    SetWatchedElement(other);
    if (watchedElement.Get() == &Actor())
    {
        ReportError(1, "TFartificialmalignity", __LINE__, "CheckFor at (%u, %u) applied on yourself? Funny idea... ", hx,
                    hy);
        return;
    }
    if (checkList.Find(TFElementHandle(other), 1) >= 0 || (crowdValue != 0 && Now() - crowdValue < 3000))
    {
        SetWatchedElement(nullptr);
        goOn();
        return;
    }

    if (look != 0 || sync == kNoSync)
    {
        if (mind->onPath)
        {
            const TFWayPointSet* set = mind->path.GetSet();
            bool seen = false;
            if (set)
                for (const auto& waypoint : *set)
                {
                    VXGeoVector3D p = ComputeLocationHeight(GetWayPointLocation(waypoint.get()));
                    p.z += 15.0f;
                    if (owner->CanSeePoint(p))
                    {
                        seen = true;
                        break;
                    }
                }
            if (!seen)
            {
                // A route without waypoints has no beginning: its owner's post stands in for it.
                const TFMapLocation start =
                    set && !set->empty() ? GetWayPointLocation((*set)[0].get()) : mind->owner->GetPost();
                ReportError(0, "TFartificialmalignity", __LINE__,
                            "Waypoint command 'CheckFor' at (%u, %u): No waypoint of the other guy's path is visible. "
                            "Path begins at (%d, %d).",
                            hx, hy, static_cast<int>(start.x), static_cast<int>(start.y));
                goOn();
                return;
            }
        }
        else
        {
            const TFMapLocation post = mind->owner->GetPost();
            VXGeoVector3D p = ComputeLocationHeight(post);
            if (!owner->CanSeePoint(p))
            {
                p.z += 15.0f;
                if (!owner->CanSeePoint(p))
                {
                    // What the soldier sees is the game's, not the level's: a drunk soldier's
                    // sight is short, and a comrade's post moves where he left his route. The
                    // command is skipped as an unseen route is.
                    ReportError(
                        0, "TFartificialmalignity", __LINE__,
                        "Waypoint command 'CheckFor' at (%u, %u): The other guy's post at (%u, %u) is not "
                        "visible.",
                        hx, hy, static_cast<unsigned>(static_cast<int>(post.x)),
                        static_cast<unsigned>(static_cast<int>(post.y)));
                    goOn();
                    return;
                }
            }
            if (sync != kNoSync)
            {
                // A comrade leaves his route in play (his last waypoint, a command to leave it):
                // the wait for one of his waypoints is skipped.
                ReportError(
                    0, "TFartificialmalignity", __LINE__,
                    "Waypoint command 'CheckForSynch' at (%u, %u): Hey, Anselm, you cannot synchronize with "
                    "the path pf someone who has no path!",
                    hx, hy);
                goOn();
                return;
            }
        }
        if (sync == kNoSync)
        {
            combatElement.Set(nullptr);
            checkCount = 65535;
        }
        else
        {
            combatElement.Set(other);
            checkCount = SyncIndex(sync, path.GetCurrent());
        }
        // The level check refuses look values past 2549, whose period would wrap to 0.
        missionMark = static_cast<u8>(look / 10 + 1);
        worryRate = static_cast<u16>(1000 / (missionMark ? missionMark : 1));
        SetState(AIStateDefault, SubstateDefaultLookingSidewardsForCharly);
        PlayLookSequence((TFRandom::Next() & 1) ? LookSequenceLeftThenRight : LookSequenceRightThenLeft);
        return;
    }

    checkCount = SyncIndex(sync, path.GetCurrent());
    combatElement.Set(other);
    SetWatchedElement(nullptr);
    if (mind->state != AIStateDefault || other->IsDead())
    {
        goOn();
        return;
    }
    bool reached = true;
    u16 r = 0;
    if (mind->macroRunning)
        r = mind->path.GetCurrent();
    else if (mind->substate == SubstateDefaultEnRoute)
        r = mind->path.GetPrevious();
    else
        reached = false;
    if (reached)
    {
        bool passed = false;
        if (sync < 500)
            passed = r == checkCount;
        else if (mind->path.IsForward() != path.IsForward())
            passed = path.IsForward();
        else
            passed = path.IsForward() ? r >= checkCount : r <= checkCount;
        if (passed)
        {
            goOn();
            return;
        }
    }
    const TFElementHandle me(&Actor());
    if (mind->npcsC.Find(me, 1) < 0)
        mind->npcsC.Append(me);
    SetState(AIStateDefault, SubstateDefaultSynchronizing);
}
