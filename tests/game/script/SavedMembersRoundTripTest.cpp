// Each member that the member list marks saved, for the sequences and their elements, comes back
// through its class's record: an object with every such member varied is written and read into a
// fresh one, and the references the record defers are resolved as a load resolves them.

#include "game/campaign/support/SavedMembersRoundTrip.h"
#include "game/engine/DemoLevelFixture.h"

#include "game/campaign/TFProfileManager.h"
#include "game/characters/TFOrder.h"
#include "game/script/TFSequence.h"
#include "game/script/TFSequenceElementDamage.h"
#include "game/script/TFSequenceElementGeneric.h"
#include "game/script/TFSequenceElementMovement.h"
#include "game/script/TFSequenceElementTarget.h"
#include "game/script/TFSequenceManager.h"
#include "game/world/TFFastFindGrid.h"

using saved_members::Context;
using saved_members::Custom;
using saved_members::Record;

namespace
{

// Two elements running in the manager's sequences, for the links of an element to name.
struct LinkTargets
{
    // Null outside the suite: SetUpTestSuite sets both and TearDownTestSuite clears them. The
    // probes name this one for next and sequence, and the second for follower, parent and
    // linkedElement, so next and follower swapped in the record would show.
    TFSequenceElement* first = nullptr;
    TFSequenceElement* second = nullptr;
};
LinkTargets& Links()
{
    // A function-local static, because the probes' static Members() have no fixture object to
    // reach the two elements through.
    static LinkTargets links;
    return links;
}

template <class T, class Get>
saved_members::Member<T> Pointer(std::string name, Get get, std::function<void(T&)> vary)
{
    // Compared supplies the name and the comparison through get; its way of varying the member is
    // then replaced by the given one, which has no use for the Context.
    saved_members::Member<T> member = saved_members::Compared<T>(std::move(name), get);
    member.vary = [vary](T& t, Context&) { vary(t); };
    return member;
}

// The orders of an element, compared by code and point.
std::string OrdersDiffer(const std::vector<TFOrder*>& a, const std::vector<TFOrder*>& b)
{
    // An empty string means no difference. The sizes are compared first, so the loop never indexes
    // past the end of b. The serial counts as well, so an order that comes back renumbered is a
    // difference.
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        same = a[i]->code == b[i]->code && a[i]->point.x == b[i]->point.x && a[i]->serial == b[i]->serial;
    // The message gives just the sizes, so "1 orders against 1" means that the counts agree and
    // the contents of an order differ.
    return same ? std::string() : std::to_string(a.size()) + " orders against " + std::to_string(b.size());
}

// A sequence's elements, compared by kind, action and id.
std::string ElementsDiffer(const std::vector<TFSequenceElement*>& a, const std::vector<TFSequenceElement*>& b)
{
    // Position matters: the same elements in another order are a difference. Links, parameters and
    // the other members of an element are not looked at here; the probes of the element classes
    // cover those.
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
        same = a[i]->kindTag == b[i]->kindTag && a[i]->actionCode == b[i]->actionCode && a[i]->id == b[i]->id;
    return same ? std::string() : std::to_string(a.size()) + " elements against " + std::to_string(b.size());
}

} // namespace

template <> struct TFSavedMembersProbe<TFSequenceElement>
{
    static constexpr const char* kListed = "TFSequenceElement";
    static std::vector<saved_members::Member<TFSequenceElement>> Members()
    {
        using E = TFSequenceElement;
        // The links take fixed values because they must name elements that the manager is running,
        // or it could not resolve them after the read. Links().first is dereferenced for its
        // sequence, so SetUpTestSuite has to have run before that value is taken. The id 70001
        // does not fit in 16 bits: a record that cut it to a u16 would bring back 4465.
        return {
            TF_SAVED_FIXED(E, id, 70001u),
            TF_SAVED_FIXED(E, recorded, u8(1)),
            TF_SAVED_FIELD(E, actionCode),
            TF_SAVED_FIELD(E, level),
            TF_SAVED_FIELD(E, startActionState),
            TF_SAVED_FIELD(E, startPosture),
            TF_SAVED_FIELD(E, owner),
            TF_SAVED_FIXED(E, next, Links().first),
            TF_SAVED_FIXED(E, follower, Links().second),
            TF_SAVED_FIXED(E, sequence, Links().first->sequence),
            TF_SAVED_FIXED(E, state, u32(ElementStateQueued)),
            TF_SAVED_FIELD(E, priority),
            TF_SAVED_FIXED(E, scripted, u8(1)),
            TF_SAVED_FIXED(E, interrupted, u8(1)),
            TF_SAVED_FIXED(E, parent, Links().second),
            Custom<E>(
                "orders",
                [](E& e, Context&)
                {
                    // The serial is not set here, yet OrdersDiffer compares it, so the order read
                    // back must carry the serial this one has after its construction.
                    auto* order = new TFOrder();
                    order->code = 120;
                    order->point = VXGeoPoint2D(12.0f, 34.0f);
                    e.orders.push_back(order);
                },
                [](const E& a, const E& b) { return OrdersDiffer(a.orders, b.orders); }),
        };
    }
};

template <> struct TFSavedMembersProbe<TFSequenceElementGeneric>
{
    static constexpr const char* kListed = "TFSequenceElementGeneric";
    static std::vector<saved_members::Member<TFSequenceElementGeneric>> Members()
    {
        using G = TFSequenceElementGeneric;
        // The map is varied through its three setters, so that an integer, a float and an element
        // reference are each stored under a key of their own (3, 5 and 6).
        return {Custom<G>(
            "parameters",
            [](G& g, Context& context)
            {
                g.SetParam(3, 17);
                g.SetParamFloat(5, 2.5f);
                g.SetParamElement(6, context.OtherElement(nullptr));
            },
            [](const G& a, const G& b)
            {
                // The two containers are walked in step, and the equal sizes keep ib valid as long
                // as ia is. Pointers are compared by identity, so the element parameter matches
                // only after the deferred reference was resolved to the very same element.
                bool same = a.parameters.size() == b.parameters.size();
                for (auto ia = a.parameters.begin(), ib = b.parameters.begin();
                     same && ia != a.parameters.end(); ++ia, ++ib)
                    same = ia->first == ib->first && ia->second.pointer == ib->second.pointer &&
                           std::equal(std::begin(ia->second.words), std::end(ia->second.words),
                                      std::begin(ib->second.words));
                return same ? std::string()
                            : std::to_string(a.parameters.size()) + " parameters against " +
                                  std::to_string(b.parameters.size());
            })};
    }
};

template <> struct TFSavedMembersProbe<TFSequenceElementTarget>
{
    static constexpr const char* kListed = "TFSequenceElementTarget";
    static std::vector<saved_members::Member<TFSequenceElementTarget>> Members()
    {
        return {TF_SAVED_FIELD(TFSequenceElementTarget, target)};
    }
};

template <> struct TFSavedMembersProbe<TFSequenceElementDamage>
{
    static constexpr const char* kListed = "TFSequenceElementDamage";
    static std::vector<saved_members::Member<TFSequenceElementDamage>> Members()
    {
        using D = TFSequenceElementDamage;
        // The sword goes through Pointer because its value has to be a weapon from the profile
        // manager's list. That list must not be empty, since back() is taken unchecked. The getter
        // spells out "-> auto&" because a lambda would otherwise return a copy of the member
        // instead of a reference to it.
        return {
            TF_SAVED_FIELD(D, attacker),
            TF_SAVED_FIELD(D, amount),
            TF_SAVED_FIELD(D, secondAmount),
            TF_SAVED_FIELD(D, flag),
            Pointer<D>(
                "sword", [](D & d) -> auto& { return d.sword; },
                [](D& d) { d.sword = TFProfileManager::GetInstance()->GetWeapons().back(); }),
            TF_SAVED_FIELD(D, damageKind),
            TF_SAVED_FIELD(D, projectile),
        };
    }
};

template <> struct TFSavedMembersProbe<TFSequenceElementMovement>
{
    static constexpr const char* kListed = "TFSequenceElementMovement";
    static std::vector<saved_members::Member<TFSequenceElementMovement>> Members()
    {
        using M = TFSequenceElementMovement;
        // The sector, passage and box are taken from the grid itself, so the grid must be in place
        // before Members() is called. With 5 sector slots the sector asked for is number 4, the
        // last; there must be at least one slot, as 0 - 1 cast to u16 is 65535. Without doors, or
        // without lines in layer 0, the value is null.
        TFFastFindGrid& grid = *TFFastFindGrid::GetInstance();
        return {
            TF_SAVED_FIXED(M, linkedElement, Links().second),
            Custom<M>(
                "heldSequence",
                [](M& m, Context&)
                {
                    // The movement element owns its held sequence through a unique_ptr, so it is
                    // built here with a single element instead of being borrowed from the manager.
                    m.heldSequence = std::make_unique<TFSequence>();
                    u16 level = 1;
                    m.heldSequence->Add(new TFSequenceElementGeneric(1, 44, nullptr), level);
                },
                [](const M& a, const M& b)
                {
                    // With either side missing, the pointers can be equal only if both are null,
                    // which is no difference; one held against none is reported. Past this point
                    // both can be dereferenced.
                    if (!a.heldSequence || !b.heldSequence)
                        return a.heldSequence == b.heldSequence ? std::string()
                                                                : std::string("held against none");
                    // Two held sequences have different addresses after a read, so their elements
                    // are compared. The counters of a sequence are left to the probe of
                    // TFSequence.
                    return ElementsDiffer(a.heldSequence->elements, b.heldSequence->elements);
                }),
            TF_SAVED_FIELD(M, destination),
            TF_SAVED_FIELD(M, destinationLayer),
            TF_SAVED_FIXED(M, destinationSector,
                           grid.GetSector(static_cast<u16>(grid.GetSectorSlotCount() - 1))),
            TF_SAVED_FIXED(M, passage, grid.GetDoors().empty() ? nullptr : grid.GetDoors().back()),
            TF_SAVED_FIXED(M, destinationBox,
                           grid.GetLayer(0)->lines.count ? grid.GetLayer(0)->lines.items[0] : nullptr),
            TF_SAVED_FIELD(M, approachElement),
            TF_SAVED_FIELD(M, flags),
            TF_SAVED_FIELD(M, stopDistance),
            TF_SAVED_FIELD(M, direction),
            TF_SAVED_FIELD(M, walkStyle),
            TF_SAVED_FIELD(M, speedFactor),
        };
    }
};

template <> struct TFSavedMembersProbe<TFSequence>
{
    static constexpr const char* kListed = "TFSequence";
    static std::vector<saved_members::Member<TFSequence>> Members()
    {
        // The counters are assigned directly, not reached by running the sequence. They differ
        // from one another where it helps: nextIndex 2 beside currentLevel 1, and levelRemaining 2
        // beside runningCount 1, so such neighbours swapped in the record would show.
        return {
            TF_SAVED_FIELD(TFSequence, id),
            Custom<TFSequence>(
                "elements",
                [](TFSequence& s, Context&)
                {
                    u16 level = 1;
                    // The action codes 44, 45 and 46 are distinct, so elements lost or read back
                    // in another order are noticed, and the target element between two generic
                    // ones makes the read rebuild more than one class.
                    s.Add(new TFSequenceElementGeneric(1, 44, nullptr), level);
                    s.Add(new TFSequenceElementTarget(1, 45, nullptr, nullptr), level);
                    s.Add(new TFSequenceElementGeneric(2, 46, nullptr), level);
                },
                [](const TFSequence& a, const TFSequence& b)
                { return ElementsDiffer(a.elements, b.elements); }),
            TF_SAVED_FIXED(TFSequence, nextIndex, u16(2)),
            TF_SAVED_FIXED(TFSequence, currentLevel, u16(1)),
            TF_SAVED_FIXED(TFSequence, levelRemaining, u16(2)),
            TF_SAVED_FIXED(TFSequence, runningCount, u16(1)),
            TF_SAVED_FIXED(TFSequence, launched, 1u),
        };
    }
};

namespace
{

// The demo level, and a manager of the sequences in which two elements run for the links to
// name; loaded once for the suite.
class SequenceRoundTrip : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The level comes first: the probes take values from its grid, and Make passes on the
        // engine's element list.
        s_level = new DemoLevelFixture();
        level::LevelCharacter hero;
        hero.x = 400;
        hero.y = 700;
        hero.direction = 4;
        hero.character = 1;
        s_level->LoadContents({.pcs = {hero}, .soldiers = {demo_level::Soldiers()[0]}, .withShed = true});
        TFSequenceManager& manager = *TFSequenceManager::GetInstance();
        // Both elements are launched before a test starts, so that they belong to running
        // sequences when the probes name them and when ResolvePointers looks for them.
        Links().first = new TFSequenceElementGeneric(1, 44, nullptr);
        Links().second = new TFSequenceElementGeneric(1, 45, nullptr);
        manager.LaunchElement(Links().first);
        manager.LaunchElement(Links().second);
    }
    static void TearDownTestSuite()
    {
        delete s_level;
        s_level = nullptr;
        // Links() outlives the suite, so its pointers are cleared to keep later code from reaching
        // elements of the level just deleted.
        Links() = {};
    }

    // An element's record with its links, resolved by the manager as a load resolves them.
    template <class T> Record<T> Make(std::function<T*()> make)
    {
        // The engine's element list goes into the record, so s_level must be loaded before Make is
        // called.
        Record<T> record = saved_members::RecordOf<T>(std::move(make), s_level->engine->allElements.items);
        // The qualified call T::Serialize bypasses virtual dispatch. With T as TFSequenceElement
        // and a generic element as the object, the base's own Serialize runs and not the override.
        record.serialize = [](T& t, VXFile& file) { return t.T::Serialize(file, true); };
        // The element itself is ignored: the link targets run in the manager's sequences, so it is
        // the global manager that resolves the references.
        record.resolve = [](T&) { TFSequenceManager::GetInstance()->ResolvePointers(); };
        return record;
    }

    // Shared by the tests of the suite, so what one test changes in the level stays for the next.
    static inline DemoLevelFixture* s_level = nullptr;
};

} // namespace

TEST_F(SequenceRoundTrip, Elements)
{
    // The object is a generic element, but the record is the base's. The derived probes list just
    // their own members, so the common ones such as next, state and orders are covered by this
    // call.
    saved_members::ExpectRoundTrip(Make<TFSequenceElement>([] { return new TFSequenceElementGeneric(); }));
    saved_members::ExpectRoundTrip(
        Make<TFSequenceElementGeneric>([] { return new TFSequenceElementGeneric(); }));
    saved_members::ExpectRoundTrip(
        Make<TFSequenceElementTarget>([] { return new TFSequenceElementTarget(); }));
    saved_members::ExpectRoundTrip(
        Make<TFSequenceElementDamage>([] { return new TFSequenceElementDamage(); }));
    saved_members::ExpectRoundTrip(
        Make<TFSequenceElementMovement>([] { return new TFSequenceElementMovement(); }));
}

// A sequence read outside the manager: its elements without their links.
TEST_F(SequenceRoundTrip, Sequence)
{
    // No resolve step is set: Serialize is told false, which leaves the links out, and
    // ElementsDiffer does not look at them.
    Record<TFSequence> record;
    record.make = [] { return TFSequence::CreateForLoad(); };
    record.serialize = [](TFSequence& s, VXFile& file) { return s.Serialize(file, false); };
    saved_members::ExpectRoundTrip(record);
}

template <> struct TFSavedMembersProbe<TFSequenceManager>
{
    static constexpr const char* kListed = "TFSequenceManager";
    static std::vector<saved_members::Member<TFSequenceManager>> Members()
    {
        using S = TFSequenceManager;
        // Elements read back are new objects at other addresses, so they are compared by id and in
        // order. The lambdas below capture this helper by value because they are returned and
        // outlive the call.
        auto ids = [](const auto& elements)
        {
            std::vector<u32> out;
            for (const TFSequenceElement* e : elements)
                out.push_back(e->id);
            return out;
        };
        // The order of the two entries matters: varying pendingElements takes the front element of
        // the last running sequence, and back() on an empty list is undefined, so the launches of
        // the first entry must come before it.
        return {
            Custom<S>(
                "runningSequences",
                [](S& s, Context&)
                {
                    s.LaunchElement(new TFSequenceElementGeneric(1, 44, nullptr));
                    s.LaunchElement(new TFSequenceElementTarget(1, 45, nullptr, nullptr));
                },
                [ids](const S& a, const S& b)
                {
                    // Sequences match when their own ids and the id lists of their elements agree,
                    // position by position.
                    bool same = a.runningSequences.size() == b.runningSequences.size();
                    for (size_t i = 0; same && i < a.runningSequences.size(); ++i)
                        same = a.runningSequences[i]->id == b.runningSequences[i]->id &&
                               ids(a.runningSequences[i]->elements) == ids(b.runningSequences[i]->elements);
                    return same ? std::string()
                                : std::to_string(a.runningSequences.size()) + " sequences against " +
                                      std::to_string(b.runningSequences.size());
                }),
            Custom<S>(
                "pendingElements",
                [](S& s, Context&)
                { s.pendingElements.push_back(s.runningSequences.back()->elements.front()); },
                [ids](const S& a, const S& b)
                {
                    // The pending element also sits in a running sequence, so the list refers to
                    // an element that the first entry already holds. Here the message shows the
                    // ids themselves, not counts.
                    return ids(a.pendingElements) == ids(b.pendingElements)
                               ? std::string()
                               : saved_members::Show(ids(a.pendingElements)) + " against " +
                                     saved_members::Show(ids(b.pendingElements));
                }),
        };
    }
};

// The manager's record holds its running sequences and the elements waiting to start; the
// references its elements name are resolved after the read.
TEST(SequenceManagerRoundTrip, RunningSequencesAndPendingElements)
{
    Record<TFSequenceManager> record;
    // Each object is a manager of its own rather than the one the level uses, which is why the
    // resolve step below calls ResolvePointers on the object it is given and not on GetInstance().
    record.make = [] { return std::make_unique<TFSequenceManager>(); };
    record.resolve = [](TFSequenceManager& m) { m.ResolvePointers(); };
    saved_members::ExpectRoundTrip(record);
}
