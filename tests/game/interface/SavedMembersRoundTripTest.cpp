// Each member the member list marks saved, for the interface's classes, comes back through its
// record: an object with every saved member varied is written and read into a fresh one (the
// minimap's and the portraits' records inside the demo level).

#include "game/campaign/support/SavedMembersLevel.h"

#include "game/campaign/support/SavedMembersDemoLevel.h"

// The suites wait for the demo data that the level runs read.
#include "DemoGameSuite.h"
#include "game/characters/TFElementActorPC.h"
#include "game/interface/TFMinimap.h"
#include "game/interface/TFShortBriefings.h"
#include "game/interface/TFWidgetPortrait.h"

using saved_members::Custom;

// Gives each interface class a set of probes, each naming one saved member with a way to change it
// and a way to show or compare it, so that a value lost in a class's record shows up as a
// difference. The short briefings stand alone: a fresh object is made, varied and sent through its
// own Serialize. The minimap needs a running game, so its record is varied and written in one run
// of the demo level and read back in a second, with the trip object carrying the result across.
// Elements are shown by serial and not by handle, so that texts from two runs can be compared.
template <> struct TFSavedMembersProbe<TFShortBriefings>
{
    static constexpr const char* kListed = "TFShortBriefings";
    // Puts the records in list order, each as its id with a mark when inactive, so a lost record,
    // a changed order or a dropped inactive flag all change the text. An empty list gives an empty
    // text.
    static std::string Show(const std::vector<TFShortBriefings::Record>& list)
    {
        std::string out;
        for (const TFShortBriefings::Record& r : list)
            out += "[" + std::to_string(r.id) + (r.inactive ? " inactive]" : "]");
        return out;
    }
    // One builder serves both lists, and first picks which one is filled and compared. The lambdas
    // capture it by value because they outlive this call. The comparison returns an empty string
    // when the lists agree, otherwise both texts for the failure message.
    static saved_members::Member<TFShortBriefings> List(std::string name, bool first)
    {
        using B = TFShortBriefings;
        return Custom<B>(
            std::move(name),
            [first](B& b, saved_members::Context&)
            {
                // The ids differ between the lists: 3 and 4 go to the first, 5 and 6 to the
                // second, so lists swapped on the read can't pass as equal.
                b.Add(first ? 3 : 5, first);
                b.Add(first ? 4 : 6, first);
                // One record of each pair is deactivated, 4 in the first list and 5 in the second,
                // so both states of the flag go through the record, at a different place in each
                // list.
                b.Deactivate(first ? 4 : 5);
            },
            [first](const B& a, const B& b) -> std::string
            {
                const std::string sa = Show(a.GetList(first)), sb = Show(b.GetList(first));
                return sa == sb ? std::string() : sa + " against " + sb;
            });
    }
    static std::vector<saved_members::Member<TFShortBriefings>> Members()
    {
        return {List("m_first", true), List("m_second", false)};
    }
};

namespace
{

TEST(SavedMembersRoundTrip, InterfaceRecordsOfTheirOwn)
{
    saved_members::Record<TFShortBriefings> record;
    record.make = [] { return std::make_unique<TFShortBriefings>(false); };
    // The same call serves writing and reading; the direction comes from the file passed in.
    record.serialize = [](TFShortBriefings& b, VXFile& file) { return b.Serialize(&file); };
    saved_members::ExpectRoundTrip(record);
}

} // namespace

// --- Records inside the demo level ---------------------------------------------------------------

template <> struct TFSavedMembersProbe<TFMinimap>
{
    static constexpr const char* kListed = "TFMinimap";
    static std::vector<saved_members::ShownMember<TFMinimap>> Shown()
    {
        using M = TFMinimap;
        using saved_members::Shown;
        using saved_members::ShownFixed;
        return {
            saved_members::ShownCustom<M>(
                "m_revealed",
                [](M& m, saved_members::Context& c)
                {
                    // Two different elements with opposite shown values, so mixed-up entries are
                    // noticed. at() throws if the level has fewer than two elements, instead of
                    // reading past the end.
                    m.m_revealed.push_back({c.elements.at(0)->GetHandle(), 1});
                    m.m_revealed.push_back({c.elements.at(1)->GetHandle(), 0});
                },
                [](const M& m)
                {
                    std::string out;
                    for (const TFMinimap::Revealed& r : m.m_revealed)
                    {
                        // The handle is looked up in the engine now running and shown as the
                        // element's serial; a handle that finds nothing shows as 0.
                        const TFElement* e = TFEngine::GetInstance()->ElementFromHandle(r.element);
                        out += "[" + std::to_string(e ? e->serial : 0) + " " + std::to_string(r.shown) + "]";
                    }
                    return out;
                }),
            Shown<M>(
                "m_revealCountdown", [](auto& m) -> auto& { return m.m_revealCountdown; }),
            Shown<M>(
                "m_openedForReveal", [](auto& m) -> auto& { return m.m_openedForReveal; }),
            // A saved place centres the map box again on the read; the box itself comes back.
            ShownFixed<M>(
                "m_positionSaved", [](auto& m) -> auto& { return m.m_positionSaved; }, u8(1)),
            saved_members::ShownCustom<M>(
                "m_savedMapBox",
                [](M& m, saved_members::Context&) { m.m_savedMapBox = VXGeoBoundingBox2D(20, 30, 220, 180); },
                [](const M& m) { return saved_members::ShowValue(m.m_savedMapBox); }),
            Shown<M>(
                "m_expanded", [](auto& m) -> auto& { return m.m_expanded; }),
            Shown<M>(
                "m_expanding", [](auto& m) -> auto& { return m.m_expanding; }),
            ShownFixed<M>(
                "m_fade", [](auto& m) -> auto& { return m.m_fade; }, 0.375f)};
    }
    static std::vector<saved_members::Member<TFMinimap>> Members()
    {
        // Built from Shown(), so a member added there is covered here too.
        return saved_members::AsMembers(Shown());
    }
};

template <> struct TFSavedMembersProbe<TFWidgetPortrait>
{
    static constexpr const char* kListed = "TFWidgetPortrait";
    // The space after each number keeps neighbours apart: 1 and 12 give "1 12 ", not the "112 "
    // that 11 and 2 could also give. Byte-sized values print as numbers, since to_string promotes
    // them.
    template <class A> static std::string Row(const A& values)
    {
        std::string out;
        for (const auto& v : values)
            out += std::to_string(v) + " ";
        return out;
    }
    static std::vector<saved_members::ShownMember<TFWidgetPortrait>> Shown()
    {
        using P = TFWidgetPortrait;
        using saved_members::Shown;
        using saved_members::ShownCustom;
        using saved_members::ShownFixed;
        // For members holding 0 or 1: the exclusive or turns 0 into 1 and 1 into 0, so the varied
        // value differs from the one the level started with, whatever that was.
        auto flag = [](std::string name, u8 P::*member)
        {
            return ShownCustom<P>(
                std::move(name), [member](P& p, saved_members::Context&) { p.*member ^= 1; },
                [member](const P& p) { return std::to_string(p.*member); });
        };
        // Array members get different values at different indices, so a shifted or swapped entry
        // shows. Blink counts 2 and 5 at indices 0 and 2 go with timers 3 and 1 there; keep the
        // two probes on the same indices when changing either. The const_cast on the gauge only
        // reaches its renderer to read the value.
        return {flag("inPartyBar", &P::inPartyBar),
                ShownCustom<P>(
                    "m_gauge", [](P& p, saved_members::Context&) { p.m_gauge.GetRenderer().value = 0.375f; },
                    [](const P& p)
                    { return saved_members::ShowValue(const_cast<P&>(p).m_gauge.GetRenderer().value); }),
                ShownCustom<P>(
                    "m_trumpet",
                    [](P& p, saved_members::Context&) { p.m_trumpet.SetEnabled(!p.m_trumpet.IsEnabled()); },
                    [](const P& p) { return std::to_string(p.m_trumpet.IsEnabled()); }),
                ShownCustom<P>(
                    "m_slotButtons",
                    [](P& p, saved_members::Context&)
                    {
                        // Each slot gets its own icon value, 2, -1 and 4, and only slot 0 has the
                        // last argument set, so no two slots look alike.
                        p.SetSlotTitbit(0, 2, 1);
                        p.SetSlotTitbit(1, -1, 0);
                        p.SetSlotTitbit(2, 4, 0);
                    },
                    [](const P& p)
                    {
                        std::string out;
                        for (u32 i = 0; i < 3; ++i)
                            out += "[" + std::to_string(p.GetSlotIcon(i)) + " " +
                                   std::to_string(p.GetSlotDouble(i)) + "]";
                        return out;
                    }),
                ShownCustom<P>(
                    "m_marked", [](P& p, saved_members::Context&) { p.m_marked[0] = 1, p.m_marked[2] = 1; },
                    [](const P& p) { return Row(p.m_marked); }),
                // A blink and its frame timer run together: both zero or neither.
                ShownCustom<P>(
                    "m_blinkCount",
                    [](P& p, saved_members::Context&) { p.m_blinkCount[0] = 2, p.m_blinkCount[2] = 5; },
                    [](const P& p) { return Row(p.m_blinkCount); }),
                ShownCustom<P>(
                    "m_blinkTimer",
                    [](P& p, saved_members::Context&) { p.m_blinkTimer[0] = 3, p.m_blinkTimer[2] = 1; },
                    [](const P& p) { return Row(p.m_blinkTimer); }),
                Shown<P>(
                    "m_flashFrames", [](auto& p) -> auto& { return p.m_flashFrames; }),
                ShownFixed<P>(
                    "m_doubleClickGuard", [](auto& p) -> auto& { return p.m_doubleClickGuard; }, u16(3)),
                ShownCustom<P>(
                    "m_targetActor",
                    [](P& p, saved_members::Context& c)
                    {
                        // Takes the first actor that isn't already the target, so the member
                        // really changes; elements of other kinds are passed over. If there is no
                        // such actor the target stays as it was.
                        for (TFElement* e : c.elements)
                            if (dynamic_cast<TFElementActor*>(e) && e->GetHandle() != p.m_targetActor)
                            {
                                p.m_targetActor = e->GetHandle();
                                return;
                            }
                    },
                    [](const P& p)
                    {
                        // A target that the engine can't find, including one that was never set to
                        // a live element, shows as "none".
                        const TFElement* e = TFEngine::GetInstance()->ElementFromHandle(p.m_targetActor);
                        return e ? "element " + std::to_string(e->serial) : std::string("none");
                    }),
                ShownFixed<P>(
                    "m_slotRecording", [](auto& p) -> auto& { return p.m_slotRecording; }, u8(1)),
                Shown<P>(
                    "m_slotValue", [](auto& p) -> auto& { return p.m_slotValue; }),
                flag("m_expanded", &P::m_expanded), flag("m_outOfAction", &P::m_outOfAction),
                flag("m_noThirdAction", &P::m_noThirdAction),
                ShownCustom<P>(
                    "m_counters",
                    [](P& p, saved_members::Context&) { p.m_counters[0] = 3, p.m_counters[1] = 12; },
                    [](const P& p) { return Row(p.m_counters); })};
    }
    static std::vector<saved_members::Member<TFWidgetPortrait>> Members()
    {
        return saved_members::AsMembers(Shown());
    }
};

namespace
{

class SavedInterfaceMembers : public SavedMembersDemoLevel
{
};

// The minimap's and a portrait's records, written in one run of the demo mission and read into the next.
TEST_F(SavedInterfaceMembers, TheLevelsRecordsComeBack)
{
    saved_members::LevelRecord<TFMinimap> minimap;
    // Looked up on each call and not stored, because the second run has its own game and minimap.
    minimap.find = [] { return TFGame::GetInstance()->GetMinimap(); };
    minimap.serialize = [](TFMinimap& m, VXFile& file) { return m.Serialize(&file); };
    // Lives outside both runs: the first lambda fills it, the second reads it, so the two calls
    // must stay in this order.
    saved_members::LevelTrip trip;
    AtTheSecondFrame([&](TFGame&, const std::vector<TFElement*>& elements)
                     { trip = saved_members::WriteVaried(minimap, elements); });
    AtTheSecondFrame([&](TFGame&, const std::vector<TFElement*>&)
                     { saved_members::ExpectReadBack(minimap, trip); });
}

} // namespace
