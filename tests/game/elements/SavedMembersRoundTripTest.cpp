// Each member that the member list marks saved, for the element classes, comes back through its
// class's record: an element with every such member varied is written and read into a fresh one
// of its class, made on the demo level as the load makes it.

#include "game/campaign/support/SavedMembersRoundTrip.h"
#include "game/engine/DemoLevelFixture.h"

#include "game/characters/TFBow.h"
#include "game/characters/TFElementActorPC.h"
#include "game/characters/TFElementActorSoldier.h"
#include "game/characters/TFOrder.h"
#include "game/elements/TFElementArrow.h"
#include "game/elements/TFElementCoin.h"
#include "game/elements/TFElementFXMasked.h"
#include "game/elements/TFElementNet.h"
#include "game/elements/TFElementPurse.h"
#include "game/elements/TFElementScroll.h"
#include "game/elements/TFElementTarget.h"
#include "game/elements/TFElementWasp.h"
#include "game/elements/TFElementWaspNest.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFPatch.h"

using saved_members::Context;
using saved_members::Custom;
using saved_members::Field;
using saved_members::Record;

// The probe that tells the round trip which saved members TFElement has. Each entry pairs a
// change, made to the element before it is written, with a comparison against the fresh element
// that read the record. The specializations below follow the same plan, one for each class, and
// list only what that class adds, so a member newly marked saved needs its entry in the probe of
// the class that declares it.
template <> struct TFSavedMembersProbe<TFElement>
{
    static constexpr const char* kListed = "TFElement";
    // Three kinds of entry are used. TF_SAVED_FIELD names the member alone, TF_SAVED_FIXED also
    // gives the value to set, as for flags, enumerated states and pointers that must name an
    // object of the level, and Custom brings its own change and comparison. A Custom comparison
    // returns an empty string for agreement and otherwise a text showing both sides.
    static std::vector<saved_members::Member<TFElement>> Members()
    {
        return {
            TF_SAVED_FIXED(TFElement, blip, u8(1)),
            TF_SAVED_FIELD(TFElement, code),
            // The load reads a body into the element of its serial: the round trip gives the fresh
            // element the saved serial, and the record holds it to that.
            Custom<TFElement>(
                "serial", [](TFElement& e, Context&) { e.serial += 1000; },
                [](const TFElement& a, const TFElement& b)
                {
                    // With 1012 written and 12 in the fresh element this yields "1012 against 12".
                    // The change adds to the serial instead of setting it, so it differs from
                    // whatever the element was made with.
                    return a.serial == b.serial
                               ? std::string()
                               : std::to_string(a.serial) + " against " + std::to_string(b.serial);
                }),
            TF_SAVED_FIXED(TFElement, inWorld, u8(0)),
            // The sprite's own record (the sprites' list holds its members): here, where it stands.
            Custom<TFElement>(
                "sprite",
                [](TFElement& e, Context&)
                {
                    // The three coordinates are all different, so axes swapped between writing and
                    // reading would show in the comparison.
                    e.GetPlacement().SetWorldPoint(VXGeoVector3D(333.0f, 444.0f, 5.0f));
                    e.GetPlacement().direction = 5;
                },
                [](const TFElement& a, const TFElement& b)
                {
                    // World point and direction must both agree, but the text shows only the
                    // points. Two equal points in a report therefore mean that the direction
                    // differs.
                    const auto& pa = a.GetPlacement();
                    const auto& pb = b.GetPlacement();
                    return saved_members::Same(pa.worldPoint, pb.worldPoint) && pa.direction == pb.direction
                               ? std::string()
                               : saved_members::Show(pa.worldPoint) + " against " +
                                     saved_members::Show(pb.worldPoint);
                }),
            TF_SAVED_FIXED(TFElement, moveTo3DPending, u8(1)),
            TF_SAVED_FIXED(TFElement, moveTo2DPending, u8(1)),
            TF_SAVED_FIELD(TFElement, moveTarget3D),
            TF_SAVED_FIELD(TFElement, moveTarget2D),
            TF_SAVED_FIXED(TFElement, offMap, u8(1)),
            TF_SAVED_FIELD(TFElement, registryIndex),
            TF_SAVED_FIELD(TFElement, minimapCode),
            TF_SAVED_FIELD(TFElement, outlineColors),
            TF_SAVED_FIELD(TFElement, outlineColorIndex),
            TF_SAVED_FIELD(TFElement, outlineWidth),
            TF_SAVED_FIXED(TFElement, inPortal, u8(1)),
            TF_SAVED_FIXED(TFElement, posture, 3u),
            TF_SAVED_FIXED(TFElement, previousPosture, 2u),
            TF_SAVED_FIXED(TFElement, available, u8(0)),
        };
    }
};

// Holds the object's own additions; members such as inWorld and posture stay in the TFElement
// probe. The obstacle line is checked through its outer value alone, since its other members have
// a record and a list elsewhere.
template <> struct TFSavedMembersProbe<TFElementObject>
{
    static constexpr const char* kListed = "TFElementObject";
    static std::vector<saved_members::Member<TFElementObject>> Members()
    {
        return {
            TF_SAVED_FIELD(TFElementObject, subtype),
            TF_SAVED_FIELD(TFElementObject, reservedByte),
            TF_SAVED_FIELD(TFElementObject, state),
            TF_SAVED_FIELD(TFElementObject, itemIndex),
            TF_SAVED_FIELD(TFElementObject, animation),
            // Its own record (the world's list holds its members): here, how far it reaches.
            Custom<TFElementObject>(
                "obstacleLine", [](TFElementObject& o, Context&) { o.obstacleLine.outer += 7.5f; },
                [](const TFElementObject& a, const TFElementObject& b)
                {
                    // The comparison is exact, without a tolerance: a float that is stored and
                    // read unchanged keeps its value. Adding 7.5 moves it away from the value the
                    // constructor left.
                    return a.obstacleLine.outer == b.obstacleLine.outer
                               ? std::string()
                               : saved_members::Show(a.obstacleLine.outer) + " against " +
                                     saved_members::Show(b.obstacleLine.outer);
                }),
            TF_SAVED_FIXED(TFElementObject, hidden, u8(1)),
            TF_SAVED_FIXED(TFElementObject, taken, u8(1)),
            TF_SAVED_FIELD(TFElementObject, reservedWord),
        };
    }
};

// The status is pinned to one of the class's named states. The minimap code depends on it, so the
// scroll's test sets a settle step that brings the code in line with the status.
template <> struct TFSavedMembersProbe<TFElementScroll>
{
    static constexpr const char* kListed = "TFElementScroll";
    static std::vector<saved_members::Member<TFElementScroll>> Members()
    {
        return {TF_SAVED_FIXED(TFElementScroll, status, u32(TFElementScroll::StatusReading)),
                TF_SAVED_FIELD(TFElementScroll, hourglassTicks)};
    }
};

// The patch is a reference into the level's grid, so this probe needs a loaded level; the two
// flags are simply switched on.
template <> struct TFSavedMembersProbe<TFElementFX>
{
    static constexpr const char* kListed = "TFElementFX";
    static std::vector<saved_members::Member<TFElementFX>> Members()
    {
        return {
            Custom<TFElementFX>(
                "patch",
                [](TFElementFX& fx, Context&)
                {
                    // Takes the last patch the grid holds, so that the record names one the level
                    // knows. With no patches the pointer becomes null, and null on both sides
                    // counts as agreement.
                    const auto& patches = TFEngine::GetInstance()->grid.GetPatches();
                    fx.patch = patches.empty() ? nullptr : patches.back();
                },
                [](const TFElementFX& a, const TFElementFX& b)
                {
                    // Compares the pointers themselves: reading has to arrive at the level's own
                    // patch, and another patch with equal contents would not do.
                    return a.patch == b.patch
                               ? std::string()
                               : saved_members::Show(a.patch) + " against " + saved_members::Show(b.patch);
                }),
            TF_SAVED_FIXED(TFElementFX, patchDirty, u8(1)),
            TF_SAVED_FIXED(TFElementFX, alwaysLive, u8(1)),
        };
    }
};

// Only the speed is added here; the patch and the two flags are covered by the TFElementFX probe,
// which has a round trip of its own.
template <> struct TFSavedMembersProbe<TFElementFXMasked>
{
    static constexpr const char* kListed = "TFElementFXMasked";
    static std::vector<saved_members::Member<TFElementFXMasked>> Members()
    {
        return {TF_SAVED_FIELD(TFElementFXMasked, speed)};
    }
};

// The play mode gets a set value, while the other three members are changed without one. None of
// the entries needs a comparison of its own.
template <> struct TFSavedMembersProbe<TFElementTarget>
{
    static constexpr const char* kListed = "TFElementTarget";
    static std::vector<saved_members::Member<TFElementTarget>> Members()
    {
        return {
            TF_SAVED_FIELD(TFElementTarget, animation),
            TF_SAVED_FIXED(TFElementTarget, playMode, 8u),
            TF_SAVED_FIELD(TFElementTarget, interactionMask),
            TF_SAVED_FIELD(TFElementTarget, linkedEffects),
        };
    }
};

// Covers what the thrown and shot classes share; the arrow, net, coin, purse, nest and wasp probes
// list only their additions. The flight path has a Custom entry because it is a list of structures
// that must agree point by point.
template <> struct TFSavedMembersProbe<TFElementProjectile>
{
    static constexpr const char* kListed = "TFElementProjectile";
    static std::vector<saved_members::Member<TFElementProjectile>> Members()
    {
        return {
            TF_SAVED_FIELD(TFElementProjectile, startPoint),
            TF_SAVED_FIELD(TFElementProjectile, lastPoint),
            TF_SAVED_FIELD(TFElementProjectile, launchOrigin),
            TF_SAVED_FIXED(TFElementProjectile, direction, u16(9)),
            TF_SAVED_FIELD(TFElementProjectile, owner),
            TF_SAVED_FIELD(TFElementProjectile, stepCountdown),
            TF_SAVED_FIXED(TFElementProjectile, inFlight, u8(1)),
            TF_SAVED_FIXED(TFElementProjectile, inWater, u8(1)),
            TF_SAVED_FIXED(TFElementProjectile, dropped, u8(1)),
            TF_SAVED_FIXED(TFElementProjectile, noCollision, u8(1)),
            Custom<TFElementProjectile>(
                "flightPoints",
                [](TFElementProjectile& p, Context&)
                {
                    // Two points are appended, so the list also has to keep its length and order.
                    // They differ from each other in every value, which makes an exchange of the
                    // two visible.
                    p.flightPoints.push_back({VXGeoVector3D(10.0f, 20.0f, 3.0f), 6, 1, 4});
                    p.flightPoints.push_back({VXGeoVector3D(30.0f, 40.0f, 0.0f), 2, 0, 7});
                },
                [](const TFElementProjectile& a, const TFElementProjectile& b)
                {
                    // Sizes are compared first, so the loop cannot index past the end of the
                    // shorter list, and it stops at the first point that differs. Only the counts
                    // are reported: "2 points against 2" means that the lengths agree but some
                    // content does not.
                    bool same = a.flightPoints.size() == b.flightPoints.size();
                    for (size_t i = 0; same && i < a.flightPoints.size(); ++i)
                    {
                        const TFFlightPoint &pa = a.flightPoints[i], &pb = b.flightPoints[i];
                        // A point matches only if its position, duration, impact and material all
                        // do; one differing value ends the loop with same false.
                        same = saved_members::Same(pa.point, pb.point) && pa.duration == pb.duration &&
                               pa.impact == pb.impact && pa.material == pb.material;
                    }
                    return same ? std::string()
                                : std::to_string(a.flightPoints.size()) + " points against " +
                                      std::to_string(b.flightPoints.size());
                }),
        };
    }
};

// The bow needs a Custom entry because the two sides hold it differently: the written arrow
// borrows one, and the arrow that was read has a bow of its own.
template <> struct TFSavedMembersProbe<TFElementArrow>
{
    static constexpr const char* kListed = "TFElementArrow";
    static std::vector<saved_members::Member<TFElementArrow>> Members()
    {
        return {
            // The bow the arrow was shot from: its pointer record, read back as a bow of the same
            // profile that the arrow owns.
            Custom<TFElementArrow>(
                "bow",
                [](TFElementArrow& a, Context&)
                {
                    // The arrow only borrows this bow, so something else must keep it alive. Being
                    // static, it outlasts each arrow the round trip makes, and it is built once
                    // however often the change runs.
                    static TFBow shooter(0u);
                    a.bow.Borrow(&shooter);
                },
                [](const TFElementArrow& a, const TFElementArrow& b)
                {
                    const TFBow* ba = a.bow.Get();
                    const TFBow* bb = b.bow.Get();
                    // When at least one bow is null, the pointers are equal only if both are, so
                    // an arrow without a bow matches only another without one. Past this line both
                    // can be dereferenced.
                    if (!ba || !bb)
                        return ba == bb ? std::string() : std::string("a bow against none");
                    // The bow that was read is a different object from the borrowed one, so
                    // comparing pointers would always fail; the profile is what the two have in
                    // common.
                    return ba->m_profile == bb->m_profile ? std::string()
                                                          : std::string("bows of other profiles");
                }),
            TF_SAVED_FIXED(TFElementArrow, flatShot, u8(1)),
            TF_SAVED_FIXED(TFElementArrow, deflected, u8(1)),
            TF_SAVED_FIELD(TFElementArrow, spinDirection),
            TF_SAVED_FIELD(TFElementArrow, flightDirection),
            TF_SAVED_FIELD(TFElementArrow, pitch),
            TF_SAVED_FIXED(TFElementArrow, impactPending, u8(1)),
        };
    }
};

// The two flags are pinned to 1, while the other two members are changed without a given value.
template <> struct TFSavedMembersProbe<TFElementNet>
{
    static constexpr const char* kListed = "TFElementNet";
    static std::vector<saved_members::Member<TFElementNet>> Members()
    {
        return {
            TF_SAVED_FIELD(TFElementNet, caught),
            TF_SAVED_FIELD(TFElementNet, spreadCountdown),
            TF_SAVED_FIXED(TFElementNet, narrow, u8(1)),
            TF_SAVED_FIXED(TFElementNet, placementPending, u8(1)),
        };
    }
};

// The only addition is the reference to a purse. A coin's record names the purse by serial, and
// reading it lists the coin with that purse, so a purse has to be filed with the engine for the
// reference to lead anywhere.
template <> struct TFSavedMembersProbe<TFElementCoin>
{
    static constexpr const char* kListed = "TFElementCoin";
    static std::vector<saved_members::Member<TFElementCoin>> Members()
    {
        return {TF_SAVED_FIELD(TFElementCoin, purse)};
    }
};

// The counter is the only member listed. The purse's list of coins is absent because it is rebuilt
// from the other side: each coin that is read adds itself to the purse it names. The counter can
// be negative, as in the -5 of a burst purse.
template <> struct TFSavedMembersProbe<TFElementPurse>
{
    static constexpr const char* kListed = "TFElementPurse";
    static std::vector<saved_members::Member<TFElementPurse>> Members()
    {
        return {TF_SAVED_FIELD(TFElementPurse, coinCounter)};
    }
};

// The nest adds a single count, so no Custom entry is needed.
template <> struct TFSavedMembersProbe<TFElementWaspNest>
{
    static constexpr const char* kListed = "TFElementWaspNest";
    static std::vector<saved_members::Member<TFElementWaspNest>> Members()
    {
        return {TF_SAVED_FIELD(TFElementWaspNest, waspCount)};
    }
};

// The nest and target entries are changed without a given value, whereas the stinging flag is set
// to 1.
template <> struct TFSavedMembersProbe<TFElementWasp>
{
    static constexpr const char* kListed = "TFElementWasp";
    static std::vector<saved_members::Member<TFElementWasp>> Members()
    {
        return {
            TF_SAVED_FIELD(TFElementWasp, nest),     TF_SAVED_FIELD(TFElementWasp, target),
            TF_SAVED_FIELD(TFElementWasp, timer),    TF_SAVED_FIXED(TFElementWasp, stinging, u8(1)),
            TF_SAVED_FIELD(TFElementWasp, velocity),
        };
    }
};

// Two elements running in the level's sequences, the first with an order, for an actor's
// references to name.
struct ActorLinks
{
    // Both stay null until the suite's setup fills them, and go back to null in its teardown. This
    // struct only points at the elements and never deletes them.
    TFSequenceElement* running = nullptr;
    TFSequenceElement* idle = nullptr;
};
// Shared between the suite, which fills the links, and the actor's probe, which reads them while
// it builds its list. The static inside is created at the first call, so it does not depend on the
// order in which globals are initialized.
inline ActorLinks& Links()
{
    static ActorLinks links;
    return links;
}

// The actor has the most references to other objects: elements, sectors, sequence elements, an
// order and a sequence of its own. Most are fixed to objects the suite has already placed in the
// level, because a reference that was read can be compared by pointer only if it leads back to the
// same object.
template <> struct TFSavedMembersProbe<TFElementActor>
{
    static constexpr const char* kListed = "TFElementActor";
    // Must run on Links().running before Members() is called, since FirstOrder takes the front of
    // the order list and an empty list has none.
    static void GiveOrder(TFSequenceElement& element) { element.orders.push_back(new TFOrder()); }
    static TFOrder* FirstOrder(TFSequenceElement& element) { return element.orders.front(); }
    // Needs the loaded level and filled links: it takes the engine's grid and first PC at once and
    // dereferences Links().running for its order. Calling it before SetUpTestSuite has finished
    // would follow null pointers.
    static std::vector<saved_members::Member<TFElementActor>> Members()
    {
        using A = TFElementActor;
        // The entries below ask for sector 1 as the ground area and sector 2 as the move sector,
        // so a record that mixed up the two would be noticed.
        TFFastFindGrid& grid = TFEngine::GetInstance()->grid;
        TFElement* someone = TFEngine::GetInstance()->pcs[0];
        return {
            TF_SAVED_FIELD(A, reportedOrderCode),
            TF_SAVED_FIXED(A, freezeFlag, u8(1)),
            TF_SAVED_FIELD(A, lastOrderSerial),
            TF_SAVED_FIXED(A, inDoorway, u8(1)),
            TF_SAVED_FIELD(A, stateByteC),
            TF_SAVED_FIXED(A, auxElement, someone),
            TF_SAVED_FIXED(A, groundArea, grid.GetSector(1)),
            TF_SAVED_FIELD(A, groundHeight),
            TF_SAVED_FIELD(A, groundHeightPoint),
            TF_SAVED_FIXED(A, currentElement, Links().running),
            TF_SAVED_FIXED(A, currentOrder, FirstOrder(*Links().running)),
            TF_SAVED_FIXED(A, idleElement, Links().idle),
            TF_SAVED_FIXED(A, elementJustStarted, u8(1)),
            TF_SAVED_FIXED(A, orderStatus, u32(OrderAdvance)),
            TF_SAVED_FIELD(A, actionState),
            TF_SAVED_FIXED(A, newOrder, u8(0)),
            TF_SAVED_FIXED(A, held, u8(1)),
            TF_SAVED_FIELD(A, waitCounter),
            TF_SAVED_FIXED(A, pursuitTarget, someone),
            TF_SAVED_FIELD(A, targetPoint),
            Custom<A>(
                "pendingSequence",
                [](A& a, Context&)
                {
                    // The actor holds this sequence through a unique_ptr, so the assignment frees
                    // any earlier one and the actor takes ownership of the new one. A single
                    // element is enough to make its length differ from that of an empty sequence.
                    a.pendingSequence = std::make_unique<TFSequence>();
                    u16 level = 1;
                    a.pendingSequence->Add(new TFSequenceElementGeneric(1, 44, nullptr), level);
                },
                [](const A& a, const A& b)
                {
                    // With at least one side null, the pointers are equal only when both are.
                    // Otherwise the two are separate objects owned by separate actors, so only
                    // their lengths are compared: one element written must come back as one
                    // element.
                    if (!a.pendingSequence || !b.pendingSequence)
                        return a.pendingSequence == b.pendingSequence ? std::string()
                                                                      : std::string("one against none");
                    return a.pendingSequence->elements.size() == b.pendingSequence->elements.size()
                               ? std::string()
                               : std::string("sequences of other lengths");
                }),
            TF_SAVED_FIELD(A, arrivalDistance),
            TF_SAVED_FIELD(A, stateByteD),
            TF_SAVED_FIXED(A, moveToPoint, u8(1)),
            TF_SAVED_FIXED(A, moveSector, grid.GetSector(2)),
            TF_SAVED_FIELD(A, moveLayer),
            TF_SAVED_FIELD(A, stateByteE),
            TF_SAVED_FIELD(A, stateByteF),
            TF_SAVED_FIXED(A, linkedElement, someone),
            TF_SAVED_FIELD(A, auxPoint),
            TF_SAVED_FIELD(A, pathPoints),
            TF_SAVED_FIXED(A, passageSide, u8(1)),
            TF_SAVED_FIXED(A, doorSide, u8(1)),
        };
    }
};

namespace
{

constexpr u32 kBowHeroCharacter = 1; // the demo's town hero carries a bow

// The demo level with a PC and a soldier, loaded once for the suite; the elements the references
// point at are filed with its engine.
class ElementRoundTrip : public ::testing::Test
{
protected:
    // The order matters. The level comes first because it provides the engine, then the elements
    // that references may name, then the sequence elements. All of it must be in place before a
    // test asks the actor's probe for its members.
    static void SetUpTestSuite()
    {
        // Owned by the suite and shared by its tests, so whatever one test leaves in the level is
        // seen by the next.
        s_level = new DemoLevelFixture();
        level::LevelCharacter hero;
        hero.x = 400;
        hero.y = 700;
        hero.direction = 4;
        hero.character = kBowHeroCharacter;
        s_level->LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}, .withShed = true});
        TFEngine& engine = *s_level->engine;
        // Files a new element with the engine and hands it back. Once filed it appears in
        // allElements, the list that Make passes on to the round trip as the elements of the
        // level.
        auto file = [&](TFElement* e)
        {
            engine.AddElement(e, false, true);
            return e;
        };
        s_nest = static_cast<TFElementWaspNest*>(file(new TFElementWaspNest()));
        s_purse = static_cast<TFElementPurse*>(file(new TFElementPurse(nullptr)));
        for (int i = 0; i < 2; ++i)
            file(new TFElementCoin(nullptr));
        file(new TFElementFX());
        file(new TFElementFX());
        TFSequenceManager& manager = *TFSequenceManager::GetInstance();
        Links().running = new TFSequenceElementGeneric(1, 44, nullptr);
        // The order is added before the launch and before any test runs; the actor's currentOrder
        // is fixed to it.
        TFSavedMembersProbe<TFElementActor>::GiveOrder(*Links().running);
        Links().idle = new TFSequenceElementGeneric(1, 45, nullptr);
        // Launching makes both elements known to the manager, which later resolves the actor's
        // references to them. An element that was merely allocated could not be found that way.
        manager.LaunchElement(Links().running);
        manager.LaunchElement(Links().idle);
    }
    // The links are cleared before the level is deleted, so they never point into sequences that
    // are gone.
    static void TearDownTestSuite()
    {
        Links() = {};
        delete s_level;
        s_level = nullptr;
    }

    // Takes a factory instead of an element, because the round trip needs a varied element and a
    // fresh one of the same class. The engine's elements go along for the references, so the level
    // must be loaded.
    template <class T> Record<T> Make(std::function<T*()> make)
    {
        return saved_members::RecordOf<T>(std::move(make), s_level->engine->allElements.items);
    }
    // The level is loaded with a single PC, so index 0 is the hero. The cast is unchecked and
    // relies on that.
    static TFElementActorHuman* Hero() { return static_cast<TFElementActorHuman*>(s_level->engine->pcs[0]); }

    static inline DemoLevelFixture* s_level = nullptr;
    static inline TFElementWaspNest* s_nest = nullptr;
    static inline TFElementPurse* s_purse = nullptr;
};

} // namespace

// An effect serves as the object, but the record is that of TFElement: the type argument of
// OwnRecord picks the class whose record is written and read, whatever class the factory makes.
TEST_F(ElementRoundTrip, Element)
{
    Record<TFElement> record = Make<TFElement>([] { return new TFElementFX(); });
    record.serialize = saved_members::OwnRecord<TFElement>;
    saved_members::ExpectRoundTrip(record);
}

// The scroll serves twice, first as the object behind TFElementObject's record and then for its
// own. Only the second trip changes the status, so only that one needs the settle step.
TEST_F(ElementRoundTrip, ObjectAndScroll)
{
    Record<TFElementObject> object = Make<TFElementObject>([] { return new TFElementScroll(); });
    object.serialize = saved_members::OwnRecord<TFElementObject>;
    saved_members::ExpectRoundTrip(object);
    Record<TFElementScroll> scroll = Make<TFElementScroll>([] { return new TFElementScroll(); });
    scroll.serialize = saved_members::OwnRecord<TFElementScroll>;
    // The minimap's mark follows the status, as play keeps it.
    scroll.settle = [](TFElementScroll& s) { s.UpdateMinimapCode(); };
    saved_members::ExpectRoundTrip(scroll);
}

// Three separate trips, since each class is tested through its own record and its own probe.
TEST_F(ElementRoundTrip, EffectsAndTarget)
{
    Record<TFElementFX> fx = Make<TFElementFX>([] { return new TFElementFX(); });
    fx.serialize = saved_members::OwnRecord<TFElementFX>;
    saved_members::ExpectRoundTrip(fx);
    Record<TFElementFXMasked> masked = Make<TFElementFXMasked>([] { return new TFElementFXMasked(); });
    masked.serialize = saved_members::OwnRecord<TFElementFXMasked>;
    saved_members::ExpectRoundTrip(masked);
    Record<TFElementTarget> target = Make<TFElementTarget>([] { return new TFElementTarget(); });
    target.serialize = saved_members::OwnRecord<TFElementTarget>;
    saved_members::ExpectRoundTrip(target);
}

// The factories pass null for owners and throwers, so a reference found after reading must come
// from the record and not from construction. The arrow is the exception, as it is made with the
// hero.
TEST_F(ElementRoundTrip, Projectiles)
{
    // The common part is tested on a stone, made directly as a TFElementProjectile without a
    // derived class.
    Record<TFElementProjectile> projectile = Make<TFElementProjectile>(
        [] { return new TFElementProjectile(TFElementProjectile::ItemStone, nullptr); });
    projectile.serialize = saved_members::OwnRecord<TFElementProjectile>;
    saved_members::ExpectRoundTrip(projectile);

    // An arrow shot from the hero's bow.
    Record<TFElementArrow> arrow = Make<TFElementArrow>([] { return new TFElementArrow(Hero(), nullptr); });
    // The factory looks up the hero each time it runs, so the level must still be loaded then. The
    // bow that gets written is not the hero's: the probe's change replaces it with the static one.
    arrow.serialize = saved_members::OwnRecord<TFElementArrow>;
    saved_members::ExpectRoundTrip(arrow);

    Record<TFElementNet> net = Make<TFElementNet>([] { return new TFElementNet(nullptr); });
    net.serialize = saved_members::OwnRecord<TFElementNet>;
    saved_members::ExpectRoundTrip(net);
    Record<TFElementCoin> coin = Make<TFElementCoin>([] { return new TFElementCoin(nullptr); });
    coin.serialize = saved_members::OwnRecord<TFElementCoin>;
    saved_members::ExpectRoundTrip(coin);
    Record<TFElementPurse> purse = Make<TFElementPurse>([] { return new TFElementPurse(nullptr); });
    purse.serialize = saved_members::OwnRecord<TFElementPurse>;
    saved_members::ExpectRoundTrip(purse);
    Record<TFElementWaspNest> nest = Make<TFElementWaspNest>([] { return new TFElementWaspNest(); });
    nest.serialize = saved_members::OwnRecord<TFElementWaspNest>;
    saved_members::ExpectRoundTrip(nest);
    Record<TFElementWasp> wasp = Make<TFElementWasp>([] { return new TFElementWasp(); });
    wasp.serialize = saved_members::OwnRecord<TFElementWasp>;
    saved_members::ExpectRoundTrip(wasp);
}

// An actor's record: its references to sequence elements and orders are resolved by the level's
// manager, as a load resolves them.
TEST_F(ElementRoundTrip, Actor)
{
    Record<TFElementActor> actor = Make<TFElementActor>([] { return new TFElementActor(ElementActor); });
    actor.serialize = saved_members::OwnRecord<TFElementActor>;
    // Without this step the actor that was read could not be compared: currentElement,
    // currentOrder and idleElement are checked against the launched objects, and it is the manager
    // that turns what was read into those pointers.
    actor.resolve = [](TFElementActor&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
    saved_members::ExpectRoundTrip(actor);
}
