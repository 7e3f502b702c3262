// Each member the member list marks saved, for the engine's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// engine's own record inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/engine/TFActorMarker.h"
#include "game/engine/TFGroundMark.h"
#include "game/engine/TFSprite.h"
#include "game/engine/TFTitbits.h"

#include <sstream>

using saved_members::Custom;
using saved_members::Field;
using saved_members::Fixed;

// Checks that saved members survive a write and a read. Each TFSavedMembersProbe specialisation
// names the saved members of one class and says how each is varied and how two objects are
// compared. The first test makes small objects, varies them, and reads their records into fresh
// ones. The engine cannot be made alone, so its members are varied in a running demo mission,
// saved with the whole game, and compared in a second run after the load. The varied values must
// be ones that the reads accept, since a refused record would compare nothing.
template <> struct TFSavedMembersProbe<TFActorMarker>
{
    static constexpr const char* kListed = "TFActorMarker";
    // Field leaves the new value to the shared support, while Fixed names it here. Fixed is for
    // members where not every value is possible, such as the step, where 6 lies within the nine
    // steps.
    static std::vector<saved_members::Member<TFActorMarker>> Members()
    {
        using M = TFActorMarker;
        // The pulse has nine steps and grows or shrinks.
        return {Field<M>(
                    "lastPhase", [](auto& m) -> auto& { return m.lastPhase; }),
                Fixed<M>(
                    "growing", [](auto& m) -> auto& { return m.growing; }, u8(0)),
                Fixed<M>(
                    "step", [](auto& m) -> auto& { return m.step; }, u16(6))};
    }
};

namespace
{

// Builds a member whose comparison goes through text, for lists and pointers that have no plain
// equality. One show function serves both objects. T has to be named at the call, because it
// cannot be deduced from a lambda passed as a std::function.
template <class T>
saved_members::Member<T> Shown(std::string name, std::function<void(T&, saved_members::Context&)> vary,
                               std::string (*show)(const T&))
{
    return Custom<T>(std::move(name), std::move(vary),
                     [show](const T& a, const T& b) -> std::string
                     {
                         // An empty string means that both are equal. Otherwise both texts come
                         // back, and the report shows the whole value on either side.
                         const std::string sa = show(a), sb = show(b);
                         return sa == sb ? std::string() : sa + " against " + sb;
                     });
}

} // namespace

template <> struct TFSavedMembersProbe<TFGroundMark>
{
    static constexpr const char* kListed = "TFGroundMark";
    // Also used by the engine's probe for the marks that the engine holds, so a field added here
    // is compared in both tests.
    static std::string Marks(const TFGroundMark& g)
    {
        std::ostringstream out;
        for (const TFGroundMark::Mark& m : g.marks)
            out << "[" << m.point.x << " " << m.point.y << " " << m.frame << " " << m.layer << "]";
        return out.str();
    }
    static std::vector<saved_members::Member<TFGroundMark>> Members()
    {
        return {Shown<TFGroundMark>(
            "marks",
            [](TFGroundMark& g, saved_members::Context&)
            {
                // The two marks differ in every value, so swapped marks or fields show up. The
                // 90.5 has a fraction, which a coordinate stored as a whole number would lose.
                g.marks.push_back({VXGeoPoint2D(120, 340), 2, 1});
                g.marks.push_back({VXGeoPoint2D(90.5f, 12), 5, 0});
            },
            Marks)};
    }
};

template <> struct TFSavedMembersProbe<TFTitbits>
{
    static constexpr const char* kListed = "TFTitbits";
    // Turns the marks into text in list order, so a lost mark, a changed field and a changed order
    // all make the texts differ.
    static std::string Titbits(const TFTitbits& t)
    {
        std::ostringstream out;
        // Nine significant digits are enough to tell any two different floats apart; the stream's
        // usual six could hide a small loss.
        out.precision(9);
        // Owner and linked element are shown by serial, with 0 for none, since a serial names the
        // element and does not depend on its address. The highlight is turned into an int so that
        // it prints as a number and not as a character.
        for (const TFTitbit& m : t.titbits)
            out << "[" << m.kind << " " << m.param << " " << m.sequence << " " << m.frame << " "
                << m.frameTimer << " " << (m.owner ? m.owner->serial : 0) << " "
                << (m.linkedElement ? m.linkedElement->serial : 0) << " " << m.layer << " " << m.position.x
                << " " << m.position.y << " " << m.position.z << " " << m.depth << " " << int(m.highlighted)
                << " " << m.id << "]";
        return out.str();
    }
    static std::vector<saved_members::Member<TFTitbits>> Members()
    {
        using T = TFTitbits;
        // The blink counter and the phase are given by hand because the read refuses values
        // outside their ranges: 6 lies within 0 to 15, and 3.5 within the range above 0 and up to
        // 10.
        return {Shown<T>(
                    "titbits",
                    [](T& t, saved_members::Context& c)
                    {
                        TFTitbit a;
                        a.kind = 3, a.param = 7, a.sequence = 9, a.frame = 2, a.frameTimer = 40, a.layer = 1;
                        // The two references name different elements, so a record that mixed up
                        // owner and linked element would be noticed. The at call throws if the
                        // context holds too few elements.
                        a.owner = c.elements.at(0), a.linkedElement = c.elements.at(1);
                        a.position = VXGeoVector3D(100, 200, 12), a.depth = 4.5f, a.highlighted = 1, a.id = 5;
                        TFTitbit b = a;
                        // The second mark starts as a copy and drops both references, so the
                        // record is tried with elements and with none in the same list.
                        b.kind = 10, b.owner = nullptr, b.linkedElement = nullptr, b.highlighted = 0,
                        b.depth = 9.0f;
                        // Replaces the list instead of adding to it, so the result does not depend
                        // on what the object held before.
                        t.titbits = {a, b};
                    },
                    Titbits),
                Fixed<T>(
                    "blinkCounter", [](auto& t) -> auto& { return t.blinkCounter; }, u32(6)),
                Fixed<T>(
                    "dotPhase", [](auto& t) -> auto& { return t.dotPhase; }, 3.5f),
                Field<T>(
                    "nextId", [](auto& t) -> auto& { return t.nextId; })};
    }
};

template <> struct TFSavedMembersProbe<TFSprite>
{
    static constexpr const char* kListed = "TFSprite";
    // Replacement tables of no sequence, as a look swapped in by a script has them before it plays.
    static void GiveReplacementTables(TFSprite& s)
    {
        // Static, because the sprite gets only the addresses: the tables must outlive each sprite
        // that is made with them, and all those sprites can share them.
        static TFSpriteSequenceTable sequences;
        // One entry for each animation, all set to no animation, so a lookup by any animation
        // number stays inside the table and finds nothing to play.
        static TFAnimationTable animations(kAnimationCount, kNoAnimation);
        s.m_replacementSequences = &sequences;
        s.m_replacementAnimations = &animations;
    }
    static std::vector<saved_members::Member<TFSprite>> Members()
    {
        using S = TFSprite;
        // The position is varied and compared by hand because only some of its fields are looked
        // at. The flags and the two lists further down take fixed values, and the remaining plain
        // numbers are left to the shared support.
        return {Custom<S>(
                    "m_position",
                    [](S& s, saved_members::Context&)
                    {
                        TFPositionInterface& p = s.m_position;
                        p.worldPoint = VXGeoVector3D(300, 400, 8);
                        p.drawOffset = VXGeoVector2D(3, -5);
                        // Direction and target direction get different values, so that one read
                        // into the other's place is noticed.
                        p.direction = 5, p.targetDirection = 9, p.layer = 1;
                        p.velocity = VXGeoVector3D(1, 2, 0);
                        // Set together with the world point, so that the position counts as having
                        // a valid one when it is written.
                        p.positionFlags = TFPositionInterface::kWorldValid;
                    },
                    [](const S& a, const S& b) -> std::string
                    {
                        const TFPositionInterface &p = a.m_position, &q = b.m_position;
                        // The position flags are set above but are not part of this comparison. A
                        // new saved field of the position has to be added both here and to the
                        // values above.
                        const bool same = saved_members::Same(p.worldPoint, q.worldPoint) &&
                                          saved_members::Same(p.drawOffset, q.drawOffset) &&
                                          p.direction == q.direction &&
                                          p.targetDirection == q.targetDirection && p.layer == q.layer &&
                                          saved_members::Same(p.velocity, q.velocity);
                        // The text names the world points only. If both look the same in a report,
                        // the difference lies in one of the other compared fields.
                        return same ? std::string()
                                    : saved_members::Show(p.worldPoint) + " against " +
                                          saved_members::Show(q.worldPoint);
                    }),
                Field<S>(
                    "m_orderSerial", [](auto& s) -> auto& { return s.m_orderSerial; }),
                Field<S>(
                    "m_sequence", [](auto& s) -> auto& { return s.m_sequence; }),
                Field<S>(
                    "m_frame", [](auto& s) -> auto& { return s.m_frame; }),
                Field<S>(
                    "m_tick", [](auto& s) -> auto& { return s.m_tick; }),
                Field<S>(
                    "m_lastEvent", [](auto& s) -> auto& { return s.m_lastEvent; }),
                Field<S>(
                    "m_finishFrame", [](auto& s) -> auto& { return s.m_finishFrame; }),
                Field<S>(
                    "m_finishTick", [](auto& s) -> auto& { return s.m_finishTick; }),
                Field<S>(
                    "m_repeatCount", [](auto& s) -> auto& { return s.m_repeatCount; }),
                Fixed<S>(
                    "m_frameDecoded", [](auto& s) -> auto& { return s.m_frameDecoded; }, u8(1)),
                Fixed<S>(
                    "m_frameMasked", [](auto& s) -> auto& { return s.m_frameMasked; }, u8(1)),
                Fixed<S>(
                    "m_replacementActive", [](auto& s) -> auto& { return s.m_replacementActive; }, u8(1)),
                Field<S>(
                    "m_frameWidth", [](auto& s) -> auto& { return s.m_frameWidth; }),
                Field<S>(
                    "m_frameHeight", [](auto& s) -> auto& { return s.m_frameHeight; }),
                saved_members::Box<S>(
                    "m_frameBox", [](auto& s) -> auto& { return s.m_frameBox; }),
                Field<S>(
                    "m_depth", [](auto& s) -> auto& { return s.m_depth; }),
                Fixed<S>(
                    "m_animation", [](auto& s) -> auto& { return s.m_animation; }, u32(12)),
                Fixed<S>(
                    "m_replaced", [](auto& s) -> auto& { return s.m_replaced; }, std::vector<u32>{3, 8}),
                Fixed<S>(
                    "m_replacing", [](auto& s) -> auto& { return s.m_replacing; }, std::vector<u32>{4, 9})};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, EngineRecordsOfTheirOwn)
{
    // Made before the records and kept to the end of the test, because the varied titbits point at
    // these elements.
    saved_members::ReferencedElements elements;
    {
        saved_members::Record<TFActorMarker> record;
        // A function and not an object, since the round trip needs more than one: the varied one
        // that is written and a fresh one to read into.
        record.make = [] { return std::make_unique<TFActorMarker>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFGroundMark> record;
        record.make = [] { return std::make_unique<TFGroundMark>(); };
        saved_members::ExpectRoundTrip(record);
    }
    {
        saved_members::Record<TFTitbits> record;
        record.make = [] { return std::make_unique<TFTitbits>(); };
        // Only the titbits refer to elements, so this is the one record here that is given any.
        // Their probe takes the first two.
        record.elements = elements.Elements();
        saved_members::ExpectRoundTrip(record);
    }
    {
        // A sprite of empty tables: the read checks a sequence and a frame only against a table's rows.
        saved_members::Record<TFSprite> record;
        // The tables are given to each sprite as it is made, the one written and the one read into
        // alike. The probe switches the replacement on, and both sprites then have tables to go
        // with it.
        record.make = []
        {
            auto s = std::make_unique<TFSprite>();
            TFSavedMembersProbe<TFSprite>::GiveReplacementTables(*s);
            return s;
        };
        saved_members::ExpectRoundTrip(record);
    }
}

} // namespace

// --- The engine's own record, inside the demo level -----------------------------------------------

#include "game/campaign/TFSaveGuard.h"
#include "game/campaign/support/SavedMembersDemoLevel.h"
#include "game/characters/TFElementActorPC.h"
#include "game/engine/TFEngine.h"
#include "game/interface/TFShortBriefings.h"
#include "game/menus/TFMenuMissionState.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFWaypointScript.h"
#include "game/start/TFGame.h"
#include "game/world/TFDoor.h"
#include "game/world/TFPathFinder.h"
#include "game/world/TFWayPoint.h"

// The suites wait for the demo data that the level runs read.
#include "DemoGameSuite.h"

namespace
{

using E = TFEngine;
using saved_members::ShownCustom;

// A member that is on or off. Flipping the lowest bit changes it from whatever value the running
// game has, 0 to 1 or 1 to 0, where a fixed value could happen to be the one it already holds.
template <class Get> saved_members::ShownMember<E> Flag(std::string name, Get get)
{
    return ShownCustom<E>(
        std::move(name), [get](E& e, saved_members::Context&) { get(e) ^= 1; },
        [get](const E& e) { return std::to_string(get(const_cast<E&>(e))); });
}

// Taking the array by reference keeps its length, so the text covers all its values whatever the
// size.
template <size_t N> std::string Floats(const float (&values)[N])
{
    return saved_members::Show(std::vector<float>(std::begin(values), std::end(values)));
}

// The two runs of the mission have elements at different addresses, so pointers cannot be compared
// between them. The serial names the same element in both.
std::string Serial(const TFElement* e)
{
    return e ? std::to_string(e->serial) : "none";
}

// The same for sequence elements, which are known by their id.
std::string SequenceElementId(const TFSequenceElement* e)
{
    return e ? std::to_string(e->id) : "none";
}

// The demo's waypoints name no script: the first one is given the well's, whose variable the
// hiking guide's record then holds, in the game that saves and in the game that loads alike.
void GiveAWaypointAScript(E& e)
{
    // Relies on the demo level having at least one waypoint set with a waypoint in it.
    TFWayPoint& first = *e.hikingGuide.GetSet(0)->front();
    first.hasScript = 1;
    first.scriptClass = "DemoWell";
    // Comes after the flag and the class name are set, since the binding works from what the
    // waypoints say.
    TFWaypointScript::BindAll(e.hikingGuide, true);
}

// Returns a copy of the list. The pointers in it stay good after the copy is gone, so a call such
// as PCs(e).front() may be used directly, and the engine's own list may change during a loop over
// the result.
std::vector<TFElement*> PCs(E& e)
{
    return e.pcs.items;
}

// The first element of a running sequence: a delay or a camera step names one such.
TFSequenceElement* LiveElement(E& e, size_t skip)
{
    // The skip counts only elements that are there, because the null test comes first. With skip 1
    // the first live element lowers it to 0 and the second one is returned, even if it belongs to
    // the next sequence.
    for (TFSequence* s : e.sequenceManager.GetRunningSequences())
        for (TFSequenceElement* element : s->elements)
            if (element && skip-- == 0)
                return element;
    // Reached when there are no more than skip live elements. The search for a delayed element
    // uses this as its end.
    return nullptr;
}

std::string ParkedRequests(const E& e)
{
    // Each request is shown with its actor and target by serial and in list order, so a request
    // that came back with its two elements exchanged differs.
    std::string out;
    for (const TFPathRequest* r : e.parkedPathRequests)
        out += "[" + std::to_string(r->motionCode) + " " + std::to_string(r->priority) + " " +
               std::to_string(r->movementClass) + " " + saved_members::Show(r->goal) + " " +
               saved_members::Show(r->start) + " " + Serial(r->actor) + " " + Serial(r->target) + "]";
    return out;
}

} // namespace

// The engine's saved members, each with a way to vary it in the running game and a way to show it
// as text. Text is needed because the engine that was written is gone by the time the loaded one
// can be looked at. Write and Read go through the game's own savegame, and Calm ends a run without
// the varied flags taking effect.
template <> struct TFSavedMembersProbe<TFEngine>
{
    static constexpr const char* kListed = "TFEngine";
    // The running game written as a savegame and read back through the guarded load, as F9 does.
    static bool Write(TFGame& g, VXFile& file) { return g.WriteGameFile(file, g.CurrentMissionId()); }
    // Returns whether the load was accepted. The reason for a refusal is reported here, as the
    // result carries only yes or no and the members compared afterwards would not explain it.
    static bool Read(TFGame& g, VXFile& file)
    {
        TFSaveGuard guard;
        std::string reason;
        const bool read = g.GuardedRead(file, true, reason);
        if (!read)
            ADD_FAILURE() << "refused: " << reason;
        return read;
    }
    // The test's game leaves on its next frame: no end acted on, no question asked before that.
    static void Calm(TFGame& g)
    {
        // Varying or loading the members sets requests to end the mission, which the next frame
        // would act on. They are cleared for the engine first and then for the game that holds it.
        E& e = *g.GetEngine();
        e.missionWon = e.victoryTextPending = e.victoryCheckRequested = 0;
        e.endWonRequest = e.endAbortRequest = e.endLostRequest = 0;
        g.missionEndDialogRequested = g.missionEndDialogOpen = 0;
        g.requestCode = GameRequestNone;
        // The window may not exist or may be closed already, and only an open one is shut.
        if (g.popupWindow && g.popupWindow->IsActive())
            g.popupWindow->SetActive(false);
    }
    // The order of the entries matters, because some vary functions build on earlier ones. The
    // previous zoom copies the zoom varied just before it, the camera's target is computed from
    // the centre set before it, and the noise ages need the noise added by the entry above. A
    // moved entry could vary nothing or reach into an empty list.
    static std::vector<saved_members::ShownMember<E>> Shown()
    {
        using saved_members::Shown;
        using saved_members::ShownFixed;
        using C = saved_members::Context;
        return {
            Flag(
                "partnerStepPending", [](E & e) -> auto& { return e.partnerStepPending; }),
            Shown<E>(
                "twoClickDestination", [](auto& e) -> auto& { return e.twoClickDestination; }),
            Shown<E>(
                "twoClickPartner", [](auto& e) -> auto& { return e.twoClickPartner; }),
            ShownCustom<E>(
                "reservedReferences",
                [](E& e, C& c)
                { e.reservedReferences[0] = c.elements.at(1), e.reservedReferences[1] = c.elements.at(2); },
                [](const E& e)
                { return Serial(e.reservedReferences[0]) + " " + Serial(e.reservedReferences[1]); }),
            Shown<E>(
                "followLastPoint", [](auto& e) -> auto& { return e.followLastPoint; }),
            Shown<E>(
                "followVelocity", [](auto& e) -> auto& { return e.followVelocity; }),
            Shown<E>(
                "followFrames", [](auto& e) -> auto& { return e.followFrames; }),
            Shown<E>(
                "cameraMoveFixedSpeed", [](auto& e) -> auto& { return e.cameraMoveFixedSpeed; }),
            Shown<E>(
                "cameraMoveSpeed", [](auto& e) -> auto& { return e.cameraMoveSpeed; }),
            Shown<E>(
                "cameraMoveStep", [](auto& e) -> auto& { return e.cameraMoveStep; }),
            ShownCustom<E>(
                "scriptMachine", [](E& e, C&) { SavedMembersDemoLevel::VaryScriptWords(e.scriptMachine, 3); },
                [](const E& e)
                { return SavedMembersDemoLevel::ScriptWords(const_cast<E&>(e).scriptMachine); }),
            ShownCustom<E>(
                "scriptGlobals", [](E& e, C&) { e.scriptGlobals.Words().push_back(4321); },
                [](const E& e) { return saved_members::Show(const_cast<E&>(e).scriptGlobals.Words()); }),
            Shown<E>(
                "savedName", [](auto& e) -> auto& { return e.savedName; }),
            ShownCustom<E>(
                "currentActor", [](E& e, C&) { e.currentActor = PCs(e).back(); },
                [](const E& e) { return Serial(e.currentActor); }),
            ShownCustom<E>(
                "followTarget", [](E& e, C&) { e.followTarget = PCs(e).front(); },
                [](const E& e) { return Serial(e.followTarget); }),
            ShownCustom<E>(
                "grid",
                [](E& e, C&)
                {
                    // The list holds passages of several kinds. Only real doors have the barred
                    // flag, so the cast passes over the others.
                    for (TFPassage* p : e.grid.GetDoors())
                        if (auto* d = dynamic_cast<TFDoor*>(p))
                            d->pcBarred ^= 1;
                },
                [](const E& e)
                {
                    // One digit for each door, in the grid's order. The position of a digit tells
                    // which door came back wrong.
                    std::string out;
                    for (TFPassage* p : const_cast<E&>(e).grid.GetDoors())
                        if (auto* d = dynamic_cast<TFDoor*>(p))
                            out += std::to_string(d->pcBarred);
                    return out;
                }),
            ShownCustom<E>(
                "pathFinder",
                [](E& e, C&)
                {
                    // A door's state is one of two bit pairs: the lowest pair swapped.
                    for (auto& words : e.pathFinder->m_doorWords)
                        for (u32& word : words)
                            word ^= 3u;
                },
                [](const E& e)
                {
                    // Folds all the words into one number that depends on their order: the words 1
                    // and 2 give 1 * 31 + 2 = 33, while 2 and 1 give 63. Overflow simply wraps, as
                    // the sum is unsigned.
                    u64 sum = 0;
                    for (const auto& words : e.pathFinder->m_doorWords)
                        for (u32 word : words)
                            sum = sum * 31 + word;
                    return std::to_string(sum);
                }),
            ShownCustom<E>(
                "parkedPathRequests",
                [](E& e, C& c)
                {
                    // Made on the heap because the engine's list takes a pointer and the request
                    // has to be there after this function returns.
                    auto* r = new TFPathRequest();
                    r->motionCode = 7, r->priority = 2, r->movementClass = 1;
                    r->goal = VXGeoPoint2D(400, 420), r->start = VXGeoPoint2D(380, 400);
                    // The actor is a PC of the running level and the target another of its
                    // elements, so the record has to find both again by more than an address.
                    r->actor = PCs(e).front(), r->target = c.elements.at(3);
                    e.parkedPathRequests.Append(r);
                },
                ParkedRequests),
            ShownCustom<E>(
                "hikingGuide",
                [](E& e, C&)
                {
                    // Walks all waypoints of all sets and varies the variables of those that have
                    // a script. Without the script given to the first waypoint, the demo would
                    // have none to vary.
                    for (u16 s = 0; s < e.hikingGuide.GetSetCount(); ++s)
                        for (const auto& w : *e.hikingGuide.GetSet(s))
                            if (TFWaypointScript* script = TFWaypointScript::Of(w.get()))
                                SavedMembersDemoLevel::VaryScriptWords(script->machine, 5);
                },
                [](const E& e)
                {
                    // Visits the waypoints in the same order as the change above. A waypoint
                    // without a script adds nothing, so a script missing after the load shortens
                    // the text.
                    std::string out;
                    for (u16 s = 0; s < e.hikingGuide.GetSetCount(); ++s)
                        for (const auto& w : *e.hikingGuide.GetSet(s))
                            if (TFWaypointScript* script = TFWaypointScript::Of(w.get()))
                                out += "[" + SavedMembersDemoLevel::ScriptWords(script->machine) + "]";
                    return out;
                }),
            ShownCustom<E>(
                "actorMarker", [](E& e, C&) { e.actorMarker.step = 6, e.actorMarker.growing = 0; },
                [](const E& e)
                { return std::to_string(e.actorMarker.step) + std::to_string(e.actorMarker.growing); }),
            ShownCustom<E>(
                "groundMarks",
                [](E& e, C&) {
                    // Here one mark is enough, since the list's own test tries the record with
                    // two.
                    e.groundMarks.marks.push_back({VXGeoPoint2D(120, 340), 2, 0});
                },
                [](const E& e) { return TFSavedMembersProbe<TFGroundMark>::Marks(e.groundMarks); }),
            ShownCustom<E>(
                "titbits", [](E& e, C&) { e.titbits.nextId += 3; },
                [](const E& e) { return std::to_string(e.titbits.nextId); }),
            ShownCustom<E>(
                "sequenceManager",
                [](E& e, C&)
                {
                    // Changes the sequences that run already instead of making new ones. The step
                    // of 2 sets the saved level apart from the one that a fresh run has reached.
                    for (TFSequence* s : e.sequenceManager.GetRunningSequences())
                        s->currentLevel += 2;
                },
                [](const E& e)
                {
                    // The id stands beside the level, so a sequence that is missing, or one that
                    // took another's level, is seen as well.
                    std::string out;
                    for (const TFSequence* s : e.sequenceManager.GetRunningSequences())
                        out += "[" + std::to_string(s->id) + " " + std::to_string(s->currentLevel) + "]";
                    return out;
                }),
            ShownCustom<E>(
                "delayedElements",
                [](E& e, C&)
                {
                    // Tries the live elements one after the other until one is of the generic
                    // kind, the only kind this list takes. The loop ends when LiveElement returns
                    // null, and the list then stays as it was.
                    for (size_t i = 0; TFSequenceElement* element = LiveElement(e, i); ++i)
                        if (auto* generic = dynamic_cast<TFSequenceElementGeneric*>(element))
                        {
                            e.delayedElements.push_back(generic);
                            return;
                        }
                },
                [](const E& e)
                {
                    // Shows the elements by id and in order, as their addresses differ after a
                    // load.
                    std::string out;
                    for (const TFSequenceElementGeneric* d : e.delayedElements)
                        out += SequenceElementId(d) + " ";
                    return out;
                }),
            ShownCustom<E>(
                "cameraElement", [](E& e, C&) { e.cameraElement = LiveElement(e, 1); },
                [](const E& e) { return SequenceElementId(e.cameraElement); }),
            Flag(
                "followActive", [](E & e) -> auto& { return e.followActive; }),
            ShownCustom<E>(
                "spareProjectile", [](E& e, C&) { e.spareProjectile->stepCountdown += 5; },
                [](const E& e) { return std::to_string(e.spareProjectile->stepCountdown); }),
            ShownCustom<E>(
                "origin", [](E& e, C&) { e.origin = e.ComputeCameraOrigin(VXGeoPoint2D(700, 650)); },
                [](const E& e) { return saved_members::ShowValue(e.origin); }),
            // The view is drawn at one of the three zooms, and the zoom is remembered with it.
            ShownCustom<E>(
                "zoom", [](E& e, C&) { e.zoom = e.zoomLevels[2]; },
                [](const E& e) { return saved_members::ShowValue(e.zoom); }),
            ShownCustom<E>(
                "previousZoom", [](E& e, C&) { e.previousZoom = e.zoom; },
                [](const E& e) { return saved_members::ShowValue(e.previousZoom); }),
            ShownCustom<E>(
                "cameraMoveCentre", [](E& e, C&) { e.cameraMoveCentre = VXGeoPoint2D(640, 610); },
                [](const E& e) { return saved_members::ShowValue(e.cameraMoveCentre); }),
            ShownCustom<E>(
                "cameraMoveTarget",
                [](E& e, C&) { e.cameraMoveTarget = e.ComputeCameraOrigin(e.cameraMoveCentre); },
                [](const E& e) { return saved_members::ShowValue(e.cameraMoveTarget); }),
            Shown<E>(
                "cameraTargetZoom", [](auto& e) -> auto& { return e.cameraTargetZoom; }),
            Shown<E>(
                "scrollNegativeX", [](auto& e) -> auto& { return e.scrollNegativeX; }),
            Shown<E>(
                "scrollNegativeY", [](auto& e) -> auto& { return e.scrollNegativeY; }),
            ShownFixed<E>(
                "scrollStepX", [](auto& e) -> auto& { return e.scrollStepX; }, u16(5)),
            ShownFixed<E>(
                "scrollStepY", [](auto& e) -> auto& { return e.scrollStepY; }, u16(9)),
            Shown<E>(
                "zoomFrame", [](auto& e) -> auto& { return e.zoomFrame; }),
            Shown<E>(
                "zoomFrameCount", [](auto& e) -> auto& { return e.zoomFrameCount; }),
            ShownCustom<E>(
                "scrollSpeedX", [](E& e, C& c) { saved_members::Vary(e.scrollSpeedX, c); },
                [](const E& e) { return Floats(e.scrollSpeedX); }),
            ShownCustom<E>(
                "scrollSpeedY", [](E& e, C& c) { saved_members::Vary(e.scrollSpeedY, c); },
                [](const E& e) { return Floats(e.scrollSpeedY); }),
            ShownFixed<E>(
                "zoomLevel", [](auto& e) -> auto& { return e.zoomLevel; }, u16(2)),
            Shown<E>(
                "zoomFocusOffset", [](auto& e) -> auto& { return e.zoomFocusOffset; }),
            Shown<E>(
                "zoomClampOffset", [](auto& e) -> auto& { return e.zoomClampOffset; }),
            Shown<E>(
                "scrollVelocity", [](auto& e) -> auto& { return e.scrollVelocity; }),
            Flag(
                "showDebugMarkers", [](E & e) -> auto& { return e.showDebugMarkers; }),
            ShownCustom<E>(
                "pointer", [](E& e, C&) { e.pointer = VXGeoPoint2D(e.pointer.x + 13, e.pointer.y + 17); },
                [](const E& e) { return saved_members::ShowValue(e.pointer); }),
            ShownCustom<E>(
                "allElements", [](E& e, C&) { PCs(e).front()->GetPlacement().worldPoint.x += 6; },
                [](const E& e)
                {
                    // Stands for the whole list of elements: their number and the place of the
                    // first PC, which was moved by 6 for this check. The elements' other members
                    // are not looked at here.
                    std::string out = std::to_string(e.allElements.items.size()) + " elements, ";
                    const TFElement* pc = const_cast<E&>(e).pcs.items.front();
                    return out + saved_members::Show(const_cast<TFElement*>(pc)->GetPlacement().worldPoint);
                }),
            ShownCustom<E>(
                "selection",
                [](E& e, C&)
                {
                    // The demo's one PC stands selected: the varied game has none selected.
                    e.selection.Clear();
                },
                [](const E& e) { return saved_members::ShowValue(e.selection); }),
            ShownCustom<E>(
                "savedSelection",
                [](E& e, C&)
                {
                    // Emptied first, so that the saved selection holds each PC once whatever it
                    // held before.
                    e.savedSelection.Clear();
                    for (TFElement* pc : PCs(e))
                        e.savedSelection.Append(pc);
                },
                [](const E& e) { return saved_members::ShowValue(e.savedSelection); }),
            Shown<E>(
                "missionLossElement", [](auto& e) -> auto& { return e.missionLossElement; }),
            Flag(
                "missionWon", [](E & e) -> auto& { return e.missionWon; }),
            Flag(
                "victoryTextPending", [](E & e) -> auto& { return e.victoryTextPending; }),
            Flag(
                "endWonRequest", [](E & e) -> auto& { return e.endWonRequest; }),
            Flag(
                "endAbortRequest", [](E & e) -> auto& { return e.endAbortRequest; }),
            Flag(
                "endLostRequest", [](E & e) -> auto& { return e.endLostRequest; }),
            Flag(
                "victoryCheckRequested", [](E & e) -> auto& { return e.victoryCheckRequested; }),
            ShownCustom<E>(
                "missionStat",
                [](E& e, C&) { e.missionStat.moneyGained += 40, e.missionStat.scoreGained += 9; },
                [](const E& e) {
                    // The space between the two numbers keeps them apart. Without it, 4 and 09
                    // would read the same as 40 and 9.
                    return std::to_string(e.missionStat.moneyGained) + " " +
                           std::to_string(e.missionStat.scoreGained);
                }),
            ShownCustom<E>(
                "shortBriefings",
                [](E& e, C&) {
                    e.shortBriefings->m_first.push_back({1, 1});
                },
                [](const E& e)
                {
                    // Goes through the list that the briefings give out, with the id and the
                    // inactive state of each entry, so both have to come back.
                    std::string out;
                    for (const auto& r : e.shortBriefings->GetList(true))
                        out += std::to_string(r.id) + "/" + std::to_string(r.inactive) + " ";
                    return out;
                }),
            Shown<E>(
                "tick", [](auto& e) -> auto& { return e.tick; }),
            Flag(
                "levelFlag", [](E & e) -> auto& { return e.levelFlag; }),
            Shown<E>(
                "debriefingId", [](auto& e) -> auto& { return e.debriefingId; }),
            Flag(
                "showDoors", [](E & e) -> auto& { return e.showDoors; }),
            Flag(
                "showMotionObstacles", [](E & e) -> auto& { return e.showMotionObstacles; }),
            Flag(
                "showPathGraph", [](E & e) -> auto& { return e.showPathGraph; }),
            Flag(
                "showElevation", [](E & e) -> auto& { return e.showElevation; }),
            Flag(
                "showActorInfos", [](E & e) -> auto& { return e.showActorInfos; }),
            Flag(
                "showNoises", [](E & e) -> auto& { return e.showNoises; }),
            Flag(
                "show3DObstacles", [](E & e) -> auto& { return e.show3DObstacles; }),
            Flag(
                "showProjectionAreas", [](E & e) -> auto& { return e.showProjectionAreas; }),
            Flag(
                "showRailroads", [](E & e) -> auto& { return e.showRailroads; }),
            Flag(
                "showCompanies", [](E & e) -> auto& { return e.showCompanies; }),
            Flag(
                "showAnimationLines", [](E & e) -> auto& { return e.showAnimationLines; }),
            Flag(
                "showLightZones", [](E & e) -> auto& { return e.showLightZones; }),
            Flag(
                "showScriptZones", [](E & e) -> auto& { return e.showScriptZones; }),
            Flag(
                "showPCSight", [](E & e) -> auto& { return e.showPCSight; }),
            Flag(
                "showPathGraphDetails", [](E & e) -> auto& { return e.showPathGraphDetails; }),
            ShownCustom<E>(
                "recordedNoises",
                [](E& e, C&)
                {
                    // All seven words start at zero, so those not set below have a known value
                    // when they are written.
                    std::array<u32, 7> ring{};
                    const float x = 420.0f, y = 380.0f;
                    // The noise keeps its coordinates as the bits of floats inside whole-number
                    // words. Copying the bytes keeps those bits, where an assignment would turn
                    // 420.0 into the integer 420.
                    std::memcpy(&ring[0], &x, 4);
                    std::memcpy(&ring[1], &y, 4);
                    ring[5] = 90;
                    e.recordedNoises.push_back(ring);
                    // Each recorded noise has its age at the same place in a second list, so the
                    // two must grow together.
                    e.noiseAges.push_back(0);
                },
                [](const E& e) { return saved_members::Show(e.recordedNoises.size()); }),
            ShownCustom<E>(
                "noiseAges", [](E& e, C&) { e.noiseAges.back() = 12; },
                [](const E& e) { return saved_members::Show(e.noiseAges); }),
            Shown<E>(
                "sightRange", [](auto& e) -> auto& { return e.sightRange; }),
            Flag(
                "freeShadowPolygon", [](E & e) -> auto& { return e.freeShadowPolygon; }),
            Flag(
                "showShadowSphere", [](E & e) -> auto& { return e.showShadowSphere; }),
            Shown<E>(
                "freeShadowEye", [](auto& e) -> auto& { return e.freeShadowEye; }),
            Shown<E>(
                "animationPaused", [](auto& e) -> auto& { return e.animationPaused; }),
            Shown<E>(
                "cheatFlags", [](auto& e) -> auto& { return e.cheatFlags; }),
            ShownCustom<E>(
                "freeShadowParams", [](E& e, C& c) { saved_members::Vary(e.freeShadowParams.direction, c); },
                [](const E& e) { return saved_members::ShowValue(e.freeShadowParams.direction); })};
    }
    // Gives the same list in the form that the other probes use, so the engine's members are
    // written down only once.
    static std::vector<saved_members::Member<E>> Members() { return saved_members::AsMembers(Shown()); }
};

namespace
{

// Adds nothing to the demo level's fixture except a name of its own for this test.
class SavedEngineMembers : public SavedMembersDemoLevel
{
};

// The engine's record, written with the running game's savegame in one run of the demo mission and
// read into the next through the guarded load.
TEST_F(SavedEngineMembers, TheEnginesRecordComesBack)
{
    // Tells the shared support how to find the engine, make it ready, and write or read it. The
    // same record serves both runs, so it holds functions and no pointer to an engine.
    saved_members::LevelRecord<TFEngine> record;
    // Looked up at each use, because the second run of the mission has another game and another
    // engine than the first.
    record.find = [] { return TFGame::GetInstance()->GetEngine(); };
    // The engine passed in is not used, since its record lies inside the game's savegame. The
    // direction of the file decides between loading and saving, so one function does both.
    record.serialize = [](TFEngine&, VXFile& file)
    {
        TFGame& g = *TFGame::GetInstance();
        if (file.IsReading())
        {
            // The loading game starts from the demo level, where no waypoint has a script. It
            // needs the same one as the saving game before the read, so that the saved variables
            // have a machine to go to.
            GiveAWaypointAScript(*g.GetEngine());
            return TFSavedMembersProbe<TFEngine>::Read(g, file);
        }
        return TFSavedMembersProbe<TFEngine>::Write(g, file);
    };
    // The sequences that ended are let go first, as the write does before it saves.
    record.prepare = [](TFEngine& e)
    {
        // Must come before the members are varied. The delayed element and the camera's element
        // are picked from the running sequences, and one picked from a sequence that had ended
        // would no longer be there in the savegame.
        e.UpdateSequenceManager();
        GiveAWaypointAScript(e);
    };
    // Carries the saved bytes and the shown values from the first run to the second, so it is
    // declared outside both.
    saved_members::LevelTrip trip;
    AtTheSecondFrame(
        [&](TFGame& g, const std::vector<TFElement*>& elements)
        {
            // Varies the members, notes how they look and writes the game, with the level's
            // elements at hand for the members that refer to one.
            trip = saved_members::WriteVaried(record, elements);
            // Only after the write, so that the savegame still holds the varied flags and just the
            // running game loses them.
            TFSavedMembersProbe<TFEngine>::Calm(g);
        });
    AtTheSecondFrame(
        [&](TFGame& g, const std::vector<TFElement*>&)
        {
            // Loads into a newly started mission, whose members have the level's usual values, so
            // a member that the record left out would not show the varied one.
            saved_members::ExpectReadBack(record, trip);
            // The load brings the varied flags back into this game, so it needs the same calming
            // as the first one before its next frame.
            TFSavedMembersProbe<TFEngine>::Calm(g);
        });
}

} // namespace
