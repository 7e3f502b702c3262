// Each member that the member list marks saved, for the minds of the level's people, comes back
// through the mind's record: a civilian's mind with every such member varied is written and
// read into a fresh civilian's.

#include "game/campaign/support/SavedMembersRoundTrip.h"
#include "game/campaign/support/SavedMembersLevel.h"
#include "game/engine/DemoLevelFixture.h"

#include "game/ai/TFArtificialBonhomie.h"
#include "game/ai/TFArtificialMalignity.h"
#include "game/campaign/TFReconnaissanceReport.h"
#include "game/characters/TFElementActorCivilian.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/engine/TFEngine.h"
#include "game/world/TFArcheryPath.h"
#include "game/world/TFFastFindGrid.h"
#include "game/world/TFGridLayer.h"
#include "game/world/TFHikingGuide.h"
#include "game/world/TFSectorArchery.h"
#include "game/world/TFSectorBuilding.h"
#include "game/world/TFSeekPoint.h"
#include "game/world/TFTacticLists.h"
#include "game/world/TFWayPoint.h"

template <> struct TFSavedMembersProbe<TFArtificialBonhomie>
{
    static constexpr const char* kListed = "TFArtificialBonhomie";
    static std::vector<saved_members::Member<TFArtificialBonhomie>> Members()
    {
        using B = TFArtificialBonhomie;
        return {
            TF_SAVED_FIXED(B, firstStart, u8(0)),
            TF_SAVED_FIELD(B, spareActor),
            TF_SAVED_FIXED(B, civilianFlag, u8(0)),
            TF_SAVED_FIELD(B, begCooldown),
            TF_SAVED_FIELD(B, cryCount),
        };
    }
};

// The civilian's own part of its mind's record, on the demo level with a PC and a soldier for
// the spare actor to name.
TEST(MindRoundTrip, ACivilianKeepsItsMind)
{
    DemoLevelFixture level;
    level::LevelCharacter hero;
    hero.x = 400;
    hero.y = 700;
    hero.direction = 4;
    hero.character = 1;
    level.LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}});
    saved_members::Record<TFArtificialBonhomie> record;
    record.make = [] { return std::unique_ptr<TFArtificialBonhomie>(new TFElementActorCivilian()); };
    record.serialize = [](TFArtificialBonhomie& mind, VXFile& file)
    { return mind.TFArtificialBonhomie::SerializeConcreteAI(file); };
    record.elements = {level.engine->pcs[0], level.engine->soldiers[0]};
    saved_members::ExpectRoundTrip(record);
}

namespace
{

using saved_members::Context;
using saved_members::Custom;

// A place on the map: its point moved by the salt and its layer set; a location's sector is held
// by the grid's pointer record, which the world's round trip holds.
template <class T, class Get> saved_members::Member<T> Location(std::string name, Get get)
{
    return Custom<T>(
        std::move(name),
        [get](T& t, Context& context)
        {
            TFMapLocation& at = get(t);
            at.x += static_cast<float>(11 + context.salt++ % 7);
            at.y += static_cast<float>(23 + context.salt++ % 7);
            at.layer = 0;
        },
        [get](const T& a, const T& b) -> std::string
        {
            const TFMapLocation &la = get(const_cast<T&>(a)), &lb = get(const_cast<T&>(b));
            if (saved_members::Same(la.x, lb.x) && saved_members::Same(la.y, lb.y) && la.layer == lb.layer)
                return {};
            return saved_members::Show(la.x) + "," + saved_members::Show(la.y) + " layer " +
                   std::to_string(la.layer) + " against " + saved_members::Show(lb.x) + "," +
                   saved_members::Show(lb.y) + " layer " + std::to_string(lb.layer);
        });
}

// The values of an indexed list, in order.
template <class V> std::vector<V> Items(const TFIndexedList<V>& list)
{
    std::vector<V> items;
    for (i32 i = 0; i < list.GetCount(); ++i)
        items.push_back(*const_cast<TFIndexedList<V>&>(list).GetAt(i));
    return items;
}

std::vector<u32> HandleSerials(const TFIndexedList<TFElementHandle>& list)
{
    std::vector<u32> serials;
    for (const TFElementHandle& h : Items(list))
        serials.push_back(h.Get() ? h.Get()->serial : 0xFFFFFFFFu);
    return serials;
}

// A list of element handles given two of the level's elements that its kind of list takes
// (`takes`: an NPC, any human, an object).
template <class T, class Get>
saved_members::Member<T> Handles(std::string name, Get get, std::function<bool(const TFElement*)> takes)
{
    return Custom<T>(
        std::move(name),
        [get, takes](T& t, Context& context)
        {
            TFIndexedList<TFElementHandle>& list = get(t);
            list.Clear();
            for (size_t tries = 0; tries < context.elements.size() && list.GetCount() < 2; ++tries)
                if (TFElement* e = context.elements[(context.salt++) % context.elements.size()]; takes(e))
                    list.Append(TFElementHandle(e));
        },
        [get](const T& a, const T& b) -> std::string
        {
            const std::vector<u32> sa = HandleSerials(get(const_cast<T&>(a)));
            const std::vector<u32> sb = HandleSerials(get(const_cast<T&>(b)));
            return sa == sb ? std::string() : saved_members::Show(sa) + " against " + saved_members::Show(sb);
        });
}

// A list of plain values: two values of its own appended.
template <class T, class V, class Get>
saved_members::Member<T> Values(std::string name, Get get, V first, V second)
{
    return Custom<T>(
        std::move(name),
        [get, first, second](T& t, Context&)
        {
            get(t).Append(first);
            get(t).Append(second);
        },
        [get](const T& a, const T& b) -> std::string
        {
            const auto ia = Items(get(const_cast<T&>(a))), ib = Items(get(const_cast<T&>(b)));
            return ia == ib ? std::string() : saved_members::Show(ia) + " against " + saved_members::Show(ib);
        });
}

bool IsNPC(const TFElement* e)
{
    return e && (e->kind & 15) == ElementNPC;
}
bool IsHuman(const TFElement* e)
{
    return e && e->kind != ElementObject && (e->kind & 3) != 3;
}
bool IsObject(const TFElement* e)
{
    return e && (e->kind & 3) == 3;
}

// An event as the deferred queue and the pending alert hold it: its id, kind and first word.
std::string ShowStimulus(const TFStimulus& s)
{
    return "event " + std::to_string(s.eventId) + " kind " + std::to_string(s.parameterKind) + " word " +
           std::to_string(s.GetU16(0)) + " flag " + std::to_string(s.reservedFlag);
}
TFStimulus Stimulus(u32 id, u16 word)
{
    TFStimulus s(id);
    s.parameterKind = 9;
    s.SetU16(0, word);
    s.reservedFlag = 1;
    return s;
}

} // namespace

template <> struct TFSavedMembersProbe<TFArtificialIntelligence>
{
    static constexpr const char* kListed = "TFArtificialIntelligence";

    // Where a list of the waypoint's command program can stand (its cursor and the commands left),
    // the first the record's check takes; no commands without one.
    static std::pair<u32, u32> CommandListRest(const TFWayPoint* waypoint)
    {
        const u32 size = waypoint ? static_cast<u32>(waypoint->data.size()) : 0;
        for (u32 cursor = 0; cursor < size; ++cursor)
            for (u32 count = 1; cursor + count <= size; ++count)
                if (TFArtificialIntelligence::IsCommandListRest(*waypoint, cursor, count))
                    return {cursor, count};
        return {0, 0};
    }

    // Puts the mind on the first waypoint of the level's sets that has a command list.
    static void OnACommandWaypoint(TFArtificialIntelligence& mind)
    {
        const TFHikingGuide* guide = TFHikingGuide::GetInstance();
        for (u16 id = 0; guide && id < guide->GetSetCount(); ++id)
            for (size_t i = 0; i < guide->GetSet(id)->size(); ++i)
                if (CommandListRest((*guide->GetSet(id))[i].get()).second > 0)
                {
                    mind.path.SetWayPointSetById(id);
                    mind.path.current = static_cast<u8>(i);
                    return;
                }
        ADD_FAILURE() << "no waypoint of the level has a command list";
    }
    static std::vector<saved_members::Member<TFArtificialIntelligence>> Members()
    {
        using A = TFArtificialIntelligence;
        auto handles =
            [](const char* name, TFIndexedList<TFElementHandle> A::*list, bool (*takes)(const TFElement*))
        {
            return Handles<A>(
                name, [list](A & a) -> auto& { return a.*list; }, takes);
        };
        return {
            TF_SAVED_FIXED(A, state, 3u),
            TF_SAVED_FIXED(A, eventState, 5u),
            TF_SAVED_FIXED(A, substate, 200u),
            TF_SAVED_FIXED(A, alertLevel, 2u),
            TF_SAVED_FIXED(A, timerSubstate, 199u),
            TF_SAVED_FIXED(A, classCode, 3u),
            TF_SAVED_FIXED(A, missionFlag, u8(77)),
            TF_SAVED_FIELD(A, initialAction),
            TF_SAVED_FIELD(A, missionMark),
            Custom<A>(
                "path",
                [](A& a, Context&)
                {
                    // The set and the current waypoint are the command list's (the record's prepare).
                    a.path.previous = a.path.current == 0 ? 1 : 0;
                    a.path.forward = a.path.forward ? 0 : 1;
                },
                [](const A& a, const A& b) -> std::string
                {
                    auto show = [](const TFPath& p)
                    {
                        return "set " + std::to_string(p.GetSetId()) + " at " +
                               std::to_string(p.GetCurrent()) + "/" + std::to_string(p.GetPrevious()) +
                               (p.IsForward() ? " forward" : " back");
                    };
                    return show(a.path) == show(b.path) ? std::string()
                                                        : show(a.path) + " against " + show(b.path);
                }),
            TF_SAVED_FIXED(A, onPath, u8(1)),
            TF_SAVED_FIELD(A, reservedPathByte),
            TF_SAVED_FIXED(A, speedOverride, u8(1)),
            TF_SAVED_FIXED(A, walkOverride, u8(1)),
            TF_SAVED_FIELD(A, speedValue),
            // The rest of the current waypoint's command list, from its second command where it has one.
            Custom<A>(
                "commandCursor",
                [](A& a, Context&)
                {
                    a.commandWaypoint = a.CurrentWayPoint();
                    const auto rest = CommandListRest(a.commandWaypoint);
                    a.commandCursor = static_cast<u16>(rest.first);
                    a.waypointCommandCount = static_cast<u16>(rest.second);
                },
                [](const A& a, const A& b) -> std::string
                {
                    return a.commandCursor == b.commandCursor && a.commandWaypoint == b.commandWaypoint
                               ? std::string()
                               : std::to_string(a.commandCursor) + " against " +
                                     std::to_string(b.commandCursor);
                }),
            Custom<A>(
                "waypointCommandCount", [](A&, Context&) {}, // given with the cursor
                [](const A& a, const A& b) -> std::string
                {
                    return a.waypointCommandCount == b.waypointCommandCount
                               ? std::string()
                               : std::to_string(a.waypointCommandCount) + " against " +
                                     std::to_string(b.waypointCommandCount);
                }),
            TF_SAVED_FIXED(A, macroRunning, u8(1)),
            TF_SAVED_FIXED(A, waypointCommandFlag, u8(1)),
            TF_SAVED_FIELD(A, personTarget),
            TF_SAVED_FIELD(A, secondPerson),
            TF_SAVED_FIELD(A, thirdPerson),
            TF_SAVED_FIELD(A, objectTarget),
            TF_SAVED_FIELD(A, otherPerson),
            TF_SAVED_FIELD(A, eventElement),
            TF_SAVED_FIXED(A, timer0Armed, u8(1)),
            TF_SAVED_FIELD(A, timer0Due),
            TF_SAVED_FIXED(A, timer1Armed, u8(1)),
            TF_SAVED_FIELD(A, timer1Due),
            TF_SAVED_FIELD(A, eventWord),
            TF_SAVED_FIELD(A, watchValue),
            TF_SAVED_FIELD(A, reservedSubstates),
            TF_SAVED_FIELD(A, reservedCounters),
            TF_SAVED_FIXED(A, isGroupCaller, u8(1)),
            TF_SAVED_FIELD(A, auxPerson),
            Location<A>(
                "targetLocation", [](A & a) -> auto& { return a.targetLocation; }),
            Location<A>(
                "alertPoint", [](A & a) -> auto& { return a.alertPoint; }),
            TF_SAVED_FIXED(A, panicRunStarted, u8(1)),
            TF_SAVED_FIELD(A, dangerPoint),
            TF_SAVED_FIELD(A, panicRunsLeft),
            TF_SAVED_FIXED(A, fleeFromDanger, u8(1)),
            handles("humans", &A::humans, IsHuman),
            handles("npcsA", &A::npcsA, IsNPC),
            handles("npcsB", &A::npcsB, IsNPC),
            TF_SAVED_FIXED(A, couldntReachPending, u8(1)),
            TF_SAVED_FIXED(A, reachedPending, u8(1)),
            TF_SAVED_FIXED(A, donePending, u8(1)),
            TF_SAVED_FIXED(A, postLowState, u8(1)),
            TF_SAVED_FIXED(A, postStandState, u8(1)),
            TF_SAVED_FIELD(A, reservedFlagA),
            TF_SAVED_FIXED(A, alertGiven, u8(1)),
            TF_SAVED_FIXED(A, pathFlagC, u8(1)),
            TF_SAVED_FIELD(A, busyFlags),
            TF_SAVED_FIXED(A, wasBusy, u8(1)),
            Custom<A>(
                "deferredEvents",
                [](A& a, Context&)
                {
                    a.deferredEvents.Append(Stimulus(41, 7));
                    a.deferredEvents.Append(Stimulus(42, 9));
                },
                [](const A& a, const A& b) -> std::string
                {
                    std::string sa, sb;
                    for (const TFStimulus& s : Items(a.deferredEvents))
                        sa += ShowStimulus(s) + "; ";
                    for (const TFStimulus& s : Items(b.deferredEvents))
                        sb += ShowStimulus(s) + "; ";
                    return sa == sb ? std::string() : sa + " against " + sb;
                }),
            TF_SAVED_FIXED(A, locked, u8(1)),
            TF_SAVED_FIELD(A, queueWhileLocked),
            TF_SAVED_FIELD(A, buildingIndex),
            TF_SAVED_FIELD(A, startFrame),
            TF_SAVED_FIELD(A, reservedOne),
            // The level's last building and its first door.
            Custom<A>(
                "building",
                [](A& a, Context&)
                {
                    a.building = TFEngine::GetInstance()->grid.GetBuildings().back();
                    a.buildingEntry = *a.building->doors.GetAt(a.building->doors.GetCount() - 1);
                },
                [](const A& a, const A& b) -> std::string
                {
                    return a.building == b.building ? std::string()
                                                    : saved_members::Show(a.building) + " against " +
                                                          saved_members::Show(b.building);
                }),
            Custom<A>(
                "buildingEntry", [](A&, Context&) {}, // given with the building
                [](const A& a, const A& b) -> std::string
                {
                    return a.buildingEntry == b.buildingEntry
                               ? std::string()
                               : saved_members::Show(a.buildingEntry) + " against " +
                                     saved_members::Show(b.buildingEntry);
                }),
            handles("objects", &A::objects, IsObject),
            TF_SAVED_FIELD(A, causeElement),
            TF_SAVED_FIELD(A, watchedElement),
            TF_SAVED_FIELD(A, combatElement),
            TF_SAVED_FIXED(A, combatFlag, u8(1)),
            handles("npcsC", &A::npcsC, IsNPC),
            TF_SAVED_FIELD(A, walkingFlags),
            TF_SAVED_FIELD(A, walkingByte),
            Values<A>(
                "forbiddenRemarks", [](A & a) -> auto& { return a.forbiddenRemarks; }, 12u, 96u),
            TF_SAVED_FIELD(A, baseSpareWord),
            // A load ends the remark under way: the soldier's test holds it to that.
            saved_members::Unprobed<A>("currentRemark", "the load ends it: its own round trip"),
            TF_SAVED_FIELD(A, talkFlags),
            TF_SAVED_FIELD(A, storedPercent),
            TF_SAVED_FIXED(A, percentStored, u8(1)),
            TF_SAVED_FIELD(A, emoticon),
            TF_SAVED_FIELD(A, emoticonDue),
            TF_SAVED_FIXED(A, emoticonTimed, u8(1)),
            Custom<A>(
                "reconReport",
                [](A& a, Context& context)
                {
                    a.reconReport.level = 2;
                    a.reconReport.location.x = 140.0f;
                    a.reconReport.location.y = 260.0f;
                    a.reconReport.flag = 1;
                    a.reconReport.element.Set(context.OtherElement(nullptr));
                },
                [](const A& a, const A& b) -> std::string
                {
                    auto show = [](const TFReconnaissanceReport& r)
                    {
                        return std::to_string(r.level) + " at " + saved_members::Show(r.location.x) + "," +
                               saved_members::Show(r.location.y) + " flag " + std::to_string(r.flag) +
                               " element " + std::to_string(r.element.Get() ? r.element.Get()->serial : 0u);
                    };
                    return show(a.reconReport) == show(b.reconReport)
                               ? std::string()
                               : show(a.reconReport) + " against " + show(b.reconReport);
                }),
            TF_SAVED_FIXED(A, brawlKnockedOut, u8(1)),
            TF_SAVED_FIXED(A, unsavedFlag, u8(1)),
            TF_SAVED_FIELD(A, groupChief),
            handles("groupListA", &A::groupListA, IsNPC),
            handles("groupListB", &A::groupListB, IsNPC),
            handles("groupListC", &A::groupListC, IsNPC),
            TF_SAVED_FIXED(A, patrolStopped, u8(1)),
            TF_SAVED_FIELD(A, followDirection),
            TF_SAVED_FIXED(A, auxFlagB, u8(1)),
            Values<A>(
                "eventHistory", [](A & a) -> auto& { return a.eventHistory; }, A::HistoryEntry{3, 4, 5},
                A::HistoryEntry{6, 7, 8}),
            Location<A>(
                "movementTarget", [](A & a) -> auto& { return a.movementTarget; }),
            TF_SAVED_FIELD(A, movementValueA),
            TF_SAVED_FIELD(A, movementValueB),
        };
    }
};

namespace
{

// The demo level with a PC, two soldiers and two bonuses for the references to point at.
void LoadPeople(DemoLevelFixture& level)
{
    level::LevelCharacter hero;
    hero.x = 400;
    hero.y = 700;
    hero.direction = 4;
    hero.character = 1;
    level::LevelBonus arrows, food;
    arrows.x = 420;
    arrows.y = 720;
    food = arrows;
    food.x = 460;
    level.LoadContents({.pcs = {hero},
                        .soldiers = {demo_level::Soldiers()[0], demo_level::Soldiers()[1]},
                        .bonuses = {arrows, food}});
}

} // namespace

namespace
{

// A seek point as the soldier's search names it: its id (one of the soldier's own, or the level's
// table index) and where it lies.
std::string ShowSeekPoint(const TFSeekPoint* p)
{
    return p ? "point " + std::to_string(p->id) + " at " + saved_members::Show(p->x) + "," +
                   saved_members::Show(p->y)
             : "none";
}

} // namespace

template <> struct TFSavedMembersProbe<TFArtificialMalignity>
{
    static constexpr const char* kListed = "TFArtificialMalignity";
    static std::vector<saved_members::Member<TFArtificialMalignity>> Members()
    {
        using M = TFArtificialMalignity;
        auto handles =
            [](const char* name, TFIndexedList<TFElementHandle> M::*list, bool (*takes)(const TFElement*))
        {
            return Handles<M>(
                name, [list](M & m) -> auto& { return m.*list; }, takes);
        };
        // The soldier's own two seek points: made, on his route, the second the one he walks to.
        auto ownPoints = [](M& m, Context&)
        {
            if (m.ownSeekPointA)
                return;
            m.ownSeekPointA = std::make_unique<TFSeekPoint>();
            m.ownSeekPointA->id = TFSeekPoint::kOwnPointA;
            m.ownSeekPointA->x = 300.0f;
            m.ownSeekPointA->y = 500.0f;
            m.ownSeekPointA->layer = 0;
            m.ownSeekPointB = std::make_unique<TFSeekPoint>();
            m.ownSeekPointB->id = TFSeekPoint::kOwnPointB;
            m.ownSeekPointB->x = 320.0f;
            m.ownSeekPointB->y = 540.0f;
            m.ownSeekPointB->layer = 0;
            m.seekRoute.Clear();
            m.seekRoute.Append(m.ownSeekPointA.get());
            m.seekRoute.Append(m.ownSeekPointB.get());
            m.currentSeekPoint = m.ownSeekPointB.get();
        };
        auto seek = [ownPoints](const char* name, std::function<std::string(const M&)> show)
        {
            return Custom<M>(name, ownPoints,
                             [show](const M& a, const M& b) -> std::string {
                                 return show(a) == show(b) ? std::string() : show(a) + " against " + show(b);
                             });
        };
        return {
            TF_SAVED_FIELD(M, confrontedActor),
            TF_SAVED_FIELD(M, confrontMark),
            TF_SAVED_FIXED(M, confronting, u8(1)),
            TF_SAVED_FIELD(M, confrontDirection),
            TF_SAVED_FIELD(M, soughtActor),
            TF_SAVED_FIELD(M, reactionSeverity),
            TF_SAVED_FIELD(M, dutySeverity),
            TF_SAVED_FIELD(M, latestEventSeverity),
            TF_SAVED_FIELD(M, alarmKind),
            TF_SAVED_FIELD(M, worryRate),
            handles("checkList", &M::checkList, IsNPC),
            TF_SAVED_FIELD(M, checkListReady),
            TF_SAVED_FIELD(M, checkCount),
            handles("seenBodies", &M::seenBodies, IsHuman),
            handles("seekActors", &M::seekActors, IsHuman),
            Custom<M>(
                "seekLocations",
                [](M& m, Context&)
                {
                    m.seekLocations.Append(TFMapLocation{150.0f, 250.0f, nullptr, 0});
                    m.seekLocations.Append(TFMapLocation{170.0f, 290.0f, nullptr, 0});
                },
                [](const M& a, const M& b) -> std::string
                {
                    auto show = [](const M& m)
                    {
                        std::string out;
                        for (const TFMapLocation& at : Items(m.seekLocations))
                            out += saved_members::Show(at.x) + "," + saved_members::Show(at.y) + "/" +
                                   std::to_string(at.layer) + " ";
                        return out;
                    };
                    return show(a) == show(b) ? std::string() : show(a) + " against " + show(b);
                }),
            TF_SAVED_FIXED(M, seekFlagA, u8(1)),
            TF_SAVED_FIXED(M, seekFlagB, u8(1)),
            seek("seekRoute",
                 [](const M& m)
                 {
                     std::string out;
                     for (const TFSeekPoint* p : Items(m.seekRoute))
                         out += ShowSeekPoint(p) + "; ";
                     return out;
                 }),
            seek("ownSeekPointA", [](const M& m) { return ShowSeekPoint(m.ownSeekPointA.get()); }),
            seek("ownSeekPointB", [](const M& m) { return ShowSeekPoint(m.ownSeekPointB.get()); }),
            Location<M>(
                "seekTarget", [](M & m) -> auto& { return m.seekTarget; }),
            seek("currentSeekPoint", [](const M& m) { return ShowSeekPoint(m.currentSeekPoint); }),
            Values<M>(
                "seekDirections", [](M & m) -> auto& { return m.seekDirections; }, u16(3), u16(11)),
            TF_SAVED_FIELD(M, seekFlags),
            TF_SAVED_FIELD(M, startMark),
            TF_SAVED_FIELD(M, fightPlacementFlag),
            Location<M>(
                "groupLocation", [](M & m) -> auto& { return m.groupLocation; }),
            TF_SAVED_FIELD(M, groupDirection),
            saved_members::Unprobed<M>("leaveExit", "a map exit, which the demo level has not"),
            TF_SAVED_FIXED(M, groupToLocation, u8(1)),
            Custom<M>(
                "patrolLocations",
                [](M& m, Context&)
                {
                    m.patrolLocations.push_back(
                        std::make_unique<TFMapLocation>(TFMapLocation{210.0f, 310.0f, nullptr, 0}));
                    m.patrolLocations.push_back(
                        std::make_unique<TFMapLocation>(TFMapLocation{230.0f, 330.0f, nullptr, 0}));
                },
                [](const M& a, const M& b) -> std::string
                {
                    auto show = [](const M& m)
                    {
                        std::string out;
                        for (const auto& at : m.patrolLocations)
                            out += saved_members::Show(at->x) + "," + saved_members::Show(at->y) + "/" +
                                   std::to_string(at->layer) + " ";
                        return out;
                    };
                    return show(a) == show(b) ? std::string() : show(a) + " against " + show(b);
                }),
            Location<M>(
                "officerLocation", [](M & m) -> auto& { return m.officerLocation; }),
            TF_SAVED_FIXED(M, resumeState, 4u),
            TF_SAVED_FIXED(M, resumeSubstate, 150u),
            TF_SAVED_FIXED(M, officerCallFlag, u8(1)),
            TF_SAVED_FIELD(M, officerWaitCounter),
            TF_SAVED_FIELD(M, officerWaitLimit),
            handles("moneyList", &M::moneyList, IsObject),
            handles("aleQueue", &M::aleQueue, IsObject),
            handles("brawlList", &M::brawlList, IsNPC),
            handles("brawlVictims", &M::brawlVictims, IsNPC),
            TF_SAVED_FIELD(M, coveredArcher),
            TF_SAVED_FIELD(M, shieldBearer),
            TF_SAVED_FIELD(M, phalanxDirection),
            TF_SAVED_FIXED(M, phalanxFlag, u8(1)),
            TF_SAVED_FIXED(M, waypointSetPending, u8(1)),
            handles("otherHumans", &M::otherHumans, IsHuman),
            handles("otherObjects", &M::otherObjects, IsObject),
            // The last path of the level's archery sector, and the sector reserved.
            Custom<M>(
                "archeryPoint",
                [](M& m, Context&)
                { m.archeryPoint = TFTacticLists::ArcherySectors()[0]->paths.back().get(); },
                [](const M& a, const M& b) -> std::string
                {
                    return a.archeryPoint == b.archeryPoint
                               ? std::string()
                               : saved_members::Show(a.archeryPoint) + " against " +
                                     saved_members::Show(b.archeryPoint);
                }),
            Custom<M>(
                "archerySector",
                [](M& m, Context&) { m.archerySector = TFTacticLists::ArcherySectors()[0].get(); },
                [](const M& a, const M& b) -> std::string
                {
                    return a.archerySector == b.archerySector
                               ? std::string()
                               : saved_members::Show(a.archerySector) + " against " +
                                     saved_members::Show(b.archerySector);
                }),
            TF_SAVED_FIELD(M, archeryPathIndex),
            TF_SAVED_FIELD(M, archeryPointIndex),
            TF_SAVED_FIELD(M, archeryStep),
            TF_SAVED_FIXED(M, decisionFlag, u8(1)),
            TF_SAVED_FIELD(M, decisionValue),
            TF_SAVED_FIELD(M, searchRecord),
            Location<M>(
                "returnLocation", [](M & m) -> auto& { return m.returnLocation; }),
            TF_SAVED_FIELD(M, blockedRetries),
            TF_SAVED_FIELD(M, crowdValue),
            TF_SAVED_FIELD(M, spareWord),
            Custom<M>(
                "pendingAlert", [](M& m, Context&) { m.pendingAlert = Stimulus(57, 13); },
                [](const M& a, const M& b) -> std::string
                {
                    const std::string sa = ShowStimulus(a.pendingAlert), sb = ShowStimulus(b.pendingAlert);
                    return sa == sb ? std::string() : sa + " against " + sb;
                }),
            TF_SAVED_FIELD(M, startHealthA),
            TF_SAVED_FIELD(M, startHealthB),
            handles("seenEnemies", &M::seenEnemies, IsHuman),
            TF_SAVED_FIXED(M, bushValuesCleared, u8(1)),
            Custom<M>(
                "bushValues",
                [](M& m, Context&) { m.bushValues.assign(TFTacticLists::Bushes().size(), 37u); },
                [](const M& a, const M& b) -> std::string
                {
                    return a.bushValues == b.bushValues ? std::string()
                                                        : saved_members::Show(a.bushValues) + " against " +
                                                              saved_members::Show(b.bushValues);
                }),
            TF_SAVED_FIELD(M, decisionScore),
            TF_SAVED_FIXED(M, decisionReady, u8(0)),
            TF_SAVED_FIELD(M, courage),
            TF_SAVED_FIELD(M, leftNeighbour),
            TF_SAVED_FIELD(M, rightNeighbour),
            TF_SAVED_FIELD(M, formationFlagA),
            TF_SAVED_FIELD(M, formationFlagB),
            TF_SAVED_FIXED(M, alerted, u8(1)),
            TF_SAVED_FIELD(M, sleepingVictim),
            // A line of the map's first layer.
            Custom<M>(
                "layerObject",
                [](M& m, Context&)
                {
                    const TFFastFindGrid& grid = TFEngine::GetInstance()->grid;
                    if (grid.m_layerCount > 0 && grid.m_layers[0].lines.count > 0)
                        m.layerObject = grid.m_layers[0].lines.items[grid.m_layers[0].lines.count - 1];
                },
                [](const M& a, const M& b) -> std::string
                {
                    return a.layerObject == b.layerObject ? std::string()
                                                          : saved_members::Show(a.layerObject) + " against " +
                                                                saved_members::Show(b.layerObject);
                }),
            TF_SAVED_FIELD(M, decisionFlagB),
            TF_SAVED_FIELD(M, fightTestFlag),
        };
    }
};

// A soldier's mind on one level: the mind's record with his soldier's part (the spare word is
// written there), the soldier's part alone, and a remark under way at the save.
TEST(MindRoundTrip, ASoldierKeepsHisMind)
{
    DemoLevelFixture level;
    LoadPeople(level);
    ASSERT_FALSE(HasFatalFailure());
    {
        saved_members::Record<TFArtificialIntelligence> record;
        record.make = [] { return std::unique_ptr<TFArtificialIntelligence>(new TFElementActorSoldier()); };
        record.serialize = [](TFArtificialIntelligence& mind, VXFile& file)
        { return mind.SerializeLocal(file); };
        record.prepare = TFSavedMembersProbe<TFArtificialIntelligence>::OnACommandWaypoint;
        record.elements = level.engine->GetAllElements();
        saved_members::ExpectRoundTrip(record);

        // The remark is read and ended by the load, its talk flags left for its completion:
        // the record read again holds no remark.
        using A = TFArtificialIntelligence;
        record.prepare = nullptr;
        record.sameBytes = false;
        const saved_members::Outcome outcome = saved_members::RoundTrip<A>(
            {Custom<A>(
                "currentRemark",
                [](A& a, Context&)
                {
                    a.currentRemark = 17;
                    a.talkFlags = 0x15;
                },
                [](const A& saved, const A& loaded) -> std::string
                {
                    if (loaded.currentRemark == A::kNoRemark && loaded.talkFlags == 0 &&
                        loaded.talkDonePending == saved.talkFlags)
                        return {};
                    return "remark " + std::to_string(loaded.currentRemark) + ", talk flags " +
                           std::to_string(loaded.talkFlags) + ", pending " +
                           std::to_string(loaded.talkDonePending);
                })},
            record);
        EXPECT_TRUE(outcome.unvaried.empty() && outcome.lost.empty() && outcome.faults.empty())
            << "the remark under way: " << saved_members::Show(outcome.lost)
            << saved_members::Show(outcome.faults);
    }
    saved_members::Record<TFArtificialMalignity> record;
    record.make = [] { return std::unique_ptr<TFArtificialMalignity>(new TFElementActorSoldier()); };
    record.serialize = [](TFArtificialMalignity& mind, VXFile& file)
    { return mind.TFArtificialMalignity::SerializeConcreteAI(file); };
    record.elements = level.engine->GetAllElements();
    saved_members::ExpectRoundTrip(record);
}
